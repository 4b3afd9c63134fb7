/*
 * Lists effect templates from two folders and reads and writes them as XML. reload() gathers both
 * folders into a map by base name and copies it into the entries that the row methods read, so a
 * row number may mean another template after a reload. Reading and writing are static and do not
 * touch the list: a newly written file appears only once reload() runs. A read changes the
 * caller's parameters only after the whole document has parsed, and a write goes to a save file
 * that replaces the target at the end.
 */
#include "palfx/qpalfxmodel.h"

#include "core/fileutils.h"
#include "core/qxmlparser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

// The names of the templates the program ships, for the translators.
[[maybe_unused]] const struct {
    // Has to equal the file's base name, because data() looks the translation up by that name,
    // with the same "PalFX" as its comment.
    const char *source;
    const char *comment;
} standardNames[] = {
    QT_TRANSLATE_NOOP3("QPalFXModel", "Blue - Violet - Crimson Burn", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Shock (bluish)", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Shock (Black & White)", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Dust - Gray Burn", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Evil (purple)", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Evil (red)", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Fire", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Ice", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Red - Blood Burn", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Poison (purple)", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Poison (green)", "PalFX"),
    QT_TRANSLATE_NOOP3("QPalFXModel", "Yellow - Orange Burn", "PalFX"),
};

// The files of a folder by complete base name: regular, readable, no links.
void listFolder(const QString &folder, QMap<QString, QString> &into)
{
    // An empty path would make QDir list the current directory.
    if (folder.isEmpty())
        return;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &info : files) {
        if (info.isSymLink() || !info.isFile())
            continue;
        // insert() replaces an equal key, so the last file listed under a base name wins. Only the
        // last suffix is cut: "Fire.v2.xml" has the key "Fire.v2".
        into.insert(info.completeBaseName(), info.absoluteFilePath());
    }
}

// An attribute as a number; absent gives fallback, text that is no number 0.
int number(const QXmlStreamAttributes &attributes, const char *name, int fallback)
{
    const QString key = QString::fromLatin1(name);
    if (!attributes.hasAttribute(key))
        return fallback;
    // A value too large for int ends as 0 as well. For a mul attribute that means 0, not the
    // fallback of 256.
    return attributes.value(key).toString().toInt(nullptr, 10);
}

} // namespace

QPalFXModel::QPalFXModel(QObject *parent, const QString &folder, const QString &userFolder)
    : QAbstractListModel(parent)
    , m_folder(folder)
    , m_userFolder(userFolder)
{
    reload();
}

void QPalFXModel::reload()
{
    // Views drop their indexes across a reset, so m_entries may change only between the begin and
    // end calls.
    beginResetModel();
    QMap<QString, QString> files;
    listFolder(m_folder, files);
    // The user's own files come second, so theirs stand for a shared name.
    listFolder(m_userFolder, files);
    m_entries.clear();
    // The map is walked in key order, so rows are sorted by the untranslated name and no name
    // occurs twice.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        m_entries.append({it.key(), it.value()});
    endResetModel();
}

int QPalFXModel::rowCount(const QModelIndex &) const
{
    return int(m_entries.size());
}

QVariant QPalFXModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size() || role != Qt::DisplayRole)
        return QVariant();
    // Held in a variable because translate() gets a bare pointer into it. A name without a
    // translation comes back unchanged, which is how the user's own names are shown.
    const QByteArray key = m_entries.at(index.row()).name.toUtf8();
    return QCoreApplication::translate("QPalFXModel", key.constData(), "PalFX");
}

QString QPalFXModel::name(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).name : QString();
}

QString QPalFXModel::path(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).path : QString();
}

// Compares exactly, case included, with the untranslated name and not with the text that data()
// shows.
int QPalFXModel::row(const QString &name) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).name == name)
            return i;
    }
    return -1;
}

QPalFXModel::ReadResult QPalFXModel::readTemplate(const QString &path, PalFXParams &params, QString *error)
{
    QFile file(path);
    // Checked before opening, so that a missing path or a folder gets this message and not a
    // system error.
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = tr("The file does not exist.");
        return NotTemplate;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return NotTemplate;
    }
    QXmlParser parser(&file);
    if (!parser.readNextElement("palfx")) {
        if (error) {
            // The size is asked before the reader's error, because an empty document is a parse
            // error too and would get the less helpful text.
            if (parser.token == QXmlStreamReader::StartElement)
                *error = tr("Its first element is <%1>, where a template has <palfx>.")
                             .arg(parser.reader.name().toString());
            else if (file.size() == 0)
                *error = tr("The file is empty.");
            else if (parser.reader.hasError())
                *error = tr("It holds no XML element: %1").arg(parser.errorText(false));
            else
                *error = tr("It holds no XML element.");
        }
        return NotTemplate;
    }
    // Read into a copy: a file broken halfway must not leave half a template.
    PalFXParams next = params;
    // atEnd() is also true after a parse error, so hasError() has to tell the two endings apart
    // after the loop.
    for (parser.readNext(); !parser.reader.atEnd(); parser.readNext()) {
        if (parser.token != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = parser.reader.name();
        const QXmlStreamAttributes a = parser.reader.attributes();
        // An element that is present sets all its channels: an add with only red="5" makes green
        // and blue 0, while a file without add leaves the caller's three values.
        if (element == QLatin1String("add")) {
            next.addRed = number(a, "red", 0);
            next.addGreen = number(a, "green", 0);
            next.addBlue = number(a, "blue", 0);
        } else if (element == QLatin1String("mul")) {
            next.mulRed = number(a, "red", 256);
            next.mulGreen = number(a, "green", 256);
            next.mulBlue = number(a, "blue", 256);
        } else if (element == QLatin1String("sin")) {
            next.sinRed = number(a, "red", 0);
            next.sinGreen = number(a, "green", 0);
            next.sinBlue = number(a, "blue", 0);
            next.period = number(a, "period", 1);
        } else if (element == QLatin1String("color")) {
            next.color = number(a, "value", 256);
        } else if (element == QLatin1String("invert")) {
            // Without a value the element means true. With one, only the exact text "true" does,
            // so "1" reads as false.
            next.invert = !a.hasAttribute(QLatin1String("value")) || a.value(QLatin1String("value")) == QLatin1String("true");
        }
    }
    if (parser.reader.hasError()) {
        if (error)
            *error = parser.errorText();
        return Malformed;
    }
    // Out-of-range numbers are corrected here: a period of 0 becomes 1 and a color of 300 becomes
    // 256.
    params = next.clamped();
    return Read;
}

bool QPalFXModel::writeTemplate(const QString &path, const PalFXParams &params, QString *error)
{
    makeFilePath(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("palfx"));
    // Leaves the element open, so that sin can still take its period. The caller must close it.
    const auto channels = [&xml](const char *name, int r, int g, int b) {
        xml.writeStartElement(QString::fromLatin1(name));
        xml.writeAttribute(QStringLiteral("red"), QString::number(r));
        xml.writeAttribute(QStringLiteral("green"), QString::number(g));
        xml.writeAttribute(QStringLiteral("blue"), QString::number(b));
    };
    channels("add", params.addRed, params.addGreen, params.addBlue);
    xml.writeEndElement();
    channels("mul", params.mulRed, params.mulGreen, params.mulBlue);
    xml.writeEndElement();
    channels("sin", params.sinRed, params.sinGreen, params.sinBlue);
    xml.writeAttribute(QStringLiteral("period"), QString::number(params.period));
    xml.writeEndElement();
    // An empty element takes attributes until the next write and needs no writeEndElement().
    xml.writeEmptyElement(QStringLiteral("color"));
    xml.writeAttribute(QStringLiteral("value"), QString::number(params.color));
    xml.writeEmptyElement(QStringLiteral("invert"));
    xml.writeAttribute(QStringLiteral("value"), params.invert ? QStringLiteral("true") : QStringLiteral("false"));
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) {
        // Discards the temporary file, so a template already at path stays as it was.
        file.cancelWriting();
        if (error)
            *error = QCoreApplication::translate("QPalFXModel", "The template could not be written.");
        return false;
    }
    return commitSaveFile(file, error);
}

bool QPalFXModel::isValidName(const QString &name)
{
    // Blanks around a name are refused, not trimmed away. listFolder() does not ask for hidden
    // files, so on Unix a name with a leading dot would be saved but not listed.
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && trimmed == name && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.startsWith(QLatin1Char('.'));
}
