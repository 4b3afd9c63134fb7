/*
 * Wraps QXmlStreamReader for the loaders: readNext keeps the kind of the last token in token, and
 * readNextElement moves on from there. Errors stay in the reader until errorText or showError
 * turns them into words.
 */
#include "core/qxmlparser.h"

#include "core/fileutils.h"
#include "core/quserprompt.h"

#include <QFile>
#include <QFileInfo>

QXmlParser::QXmlParser(QIODevice *device)
    : reader(device)
{
    reader.setNamespaceProcessing(false);
}

QXmlParser::QXmlParser(const QString &text)
    : reader(text)
{
    reader.setNamespaceProcessing(false);
}

bool QXmlParser::readNextElement(const char *name)
{
    // This step leaves the element found by the previous call; without it token would still be
    // StartElement and the same element would be reported again.
    readNext();
    while (!reader.atEnd()) {
        if (reader.hasError() || token == QXmlStreamReader::StartElement)
            break;
        readNext();
    }
    if (token != QXmlStreamReader::StartElement)
        return false;
    return reader.name() == QString::fromUtf8(name);
}

void QXmlParser::readNext()
{
    token = reader.readNext();
}

QString QXmlParser::errorText(bool withFile) const
{
    if (!reader.hasError())
        return QString();
    // The odd comma after "line" is the program's established wording.
    QString text = QStringLiteral("%1 at line, %2, column %3")
                       .arg(reader.errorString())
                       .arg(reader.lineNumber())
                       .arg(reader.columnNumber());
    // A parser built from text has no device, so the cast gives null and no file name is added.
    if (auto *file = withFile ? qobject_cast<QFile *>(reader.device()) : nullptr)
        text = QStringLiteral("%1 on '%2'").arg(text, file->fileName());
    return text;
}

void QXmlParser::showError()
{
    if (!reader.hasError())
        return;
    QUserPrompt::instance()->critical(tr("XML Error"), errorText());
}

bool QXmlParser::openFile(QFile &file, QString *damage)
{
    if (damage)
        damage->clear();
    // Tested before opening, so that a missing file leaves damage empty and differs from an
    // unreadable one.
    if (!file.exists())
        return false;
    QString why;
    if (!openRegularFile(file, file.fileName(), &why)) {
        if (damage)
            *damage = why;
        return false;
    }
    return true;
}
