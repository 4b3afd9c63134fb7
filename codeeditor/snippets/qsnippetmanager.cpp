/*
 * Lists snippet files as model rows and turns a snippet's XML into text ready to insert. One walk
 * through the elements both collects the code and builds a dialog input for each usable field;
 * once the dialog is accepted, the inputs are read back and their values take the place of the
 * placeholders. Titles are translated with the snippet's name as comment, and the catalogue writer
 * produces the same pairs of source and comment, so a change to the lookup has to be made in both.
 */
#include "snippets/qsnippetmanager.h"

#include "core/quserprompt.h"
#include "core/qxmlparser.h"
#include "snippets/qsnipfield.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace {

QSnippetManager::DialogRunner &dialogRunner()
{
    // One runner shared by all managers, returned by reference so that the setter can assign to
    // it. While it is empty, the dialog runs by exec().
    static QSnippetManager::DialogRunner runner;
    return runner;
}

} // namespace

QSnippetManager::QSnippetManager(QWidget *dialogParent, const QString &folder, const QString &userFolder)
    : m_folders(folder, userFolder)
    , m_parent(dialogParent)
{
    rescan();
}

void QSnippetManager::rescan()
{
    beginResetModel();
    m_names.clear();
    for (const QString &fileName : m_folders.fileNames(QString())) {
        // Only the last extension is cut, so "a.b.xml" is listed as "a.b"; "x.xml" and "x.txt"
        // share the one row "x".
        const QString name = QFileInfo(fileName).completeBaseName();
        if (!m_names.contains(name))
            m_names.append(name);
    }
    endResetModel();
}

QString QSnippetManager::filePath(int row) const
{
    if (row < 0 || row >= m_names.size())
        return QString();
    // The lookup asks for ".xml" whatever extension the listed file had.
    const QString fileName = m_names.at(row) + QStringLiteral(".xml");
    const QString found = m_folders.find(fileName);
    // A listed name without its ".xml" names the file it would have.
    return found.isEmpty() ? m_folders.shipped() + QLatin1Char('/') + fileName : found;
}

QString QSnippetManager::snippet(int row)
{
    const QString path = filePath(row);
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The reader decodes by the document's own declaration (UTF-8 without one).
    QXmlParser parser(&file);
    return expandReader(parser, m_names.at(row));
}

QString QSnippetManager::expand(const QString &xml, const QString &name)
{
    QXmlParser parser(xml);
    return expandReader(parser, name);
}

QString QSnippetManager::expandReader(QXmlParser &parser, const QString &name)
{
    QXmlStreamReader &reader = parser.reader;
    QString result;
    // Skips the declaration and comments before the root. Text without any element ends the loop
    // at its end or at the first error, and the result is empty without a dialog.
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (!reader.isStartElement() || reader.name() != QLatin1String("snippet"))
        return result;

    // Kept in a variable of its own because translate gets a bare pointer to these bytes, which
    // must stay valid for each call of the lambda below.
    const QByteArray comment = name.toUtf8();
    auto tr = [&comment](const QString &text) {
        const QByteArray source = text.toUtf8();
        return QCoreApplication::translate("QSnippetManager", source.constData(), comment.constData());
    };

    // The inputs are children of this dialog on the stack, so every return below destroys them
    // with it.
    QDialog dialog(m_parent);
    dialog.setWindowTitle(name);
    auto *box = new QVBoxLayout(&dialog);
    auto *grid = new QGridLayout;
    box->addLayout(grid);
    // The next free grid row of each column. The ten entries match the clamp of the column number
    // to 0 to 9 below.
    int rows[10] = {};
    QList<QWidget *> inputs;

    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("code")) {
            // Several code elements are joined in document order. Reading the text also moves the
            // reader to the element's end, and text inside child elements counts as code.
            result += codeText(reader.readElementText(QXmlStreamReader::IncludeChildElements));
            continue;
        }
        if (reader.name() != QLatin1String("field"))
            continue;
        const QXmlStreamAttributes attrs = reader.attributes();
        QString type = attrs.value(QLatin1String("type")).toString();
        if (type.isEmpty())
            type = QStringLiteral("string");
        const QString fieldName = attrs.value(QLatin1String("name")).toString();
        // A field without a name has no placeholder to fill.
        if (fieldName.isEmpty())
            continue;
        QWidget *input = nullptr;
        if (type == QLatin1String("string")) {
            input = new QLineEdit(&dialog);
        } else if (type == QLatin1String("int")) {
            auto *spin = new QSpinBox(&dialog);
            spin->setRange(-99999999, 99999999);
            spin->setValue(0);
            input = spin;
        } else if (type == QLatin1String("float")) {
            auto *spin = new QDoubleSpinBox(&dialog);
            spin->setRange(-99999999.0, 99999999.0);
            spin->setDecimals(2);
            spin->setValue(0);
            input = spin;
        } else if (type == QLatin1String("items")) {
            const QStringList values = attrs.value(QLatin1String("value")).toString().split(QLatin1Char(','));
            const QStringList titles =
                attrs.value(QLatin1String("value_title")).toString().split(QLatin1Char(','));
            // Values and titles pair up by position: "1,2" with "One,Two" shows One for 1 and Two
            // for 2. Lists of different length make no input, so the field is skipped.
            if (values.size() == titles.size()) {
                auto *combo = new QComboBox(&dialog);
                for (int i = 0; i < values.size(); ++i)
                    combo->addItem(tr(titles.at(i)), values.at(i));
                input = combo;
            }
        }
        // An unknown type ends here too; with no value for the field, its placeholders stay in the
        // code as written.
        if (!input)
            continue;
        bool ok = false;
        // A missing or non-numeric column reads as 0; 12 becomes 9 and -3 becomes 0, which keeps
        // the index within rows.
        const int column = qBound(0, attrs.value(QLatin1String("column")).toInt(&ok), 9);
        grid->addWidget(new QLabel(tr(attrs.value(QLatin1String("title")).toString()), &dialog), rows[column],
                        column);
        // The label stands above its input: the first field of a column takes rows 0 and 1, the
        // second rows 2 and 3.
        grid->addWidget(input, rows[column] + 1, column);
        rows[column] += 2;
        // The object name carries the field's name to the loop that reads the values after the
        // dialog.
        input->setObjectName(fieldName);
        inputs.append(input);
    }
    // The shared "XML Error" box; what was read before the error is used.
    parser.showError();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    box->addWidget(buttons);
    dialog.adjustSize();

    // A snippet without usable fields is inserted without asking. A cancelled dialog gives a null
    // string, even when code was read.
    if (!inputs.isEmpty()) {
        const int code = dialogRunner() ? dialogRunner()(dialog) : dialog.exec();
        if (code != QDialog::Accepted)
            return QString();
    }
    QList<QPair<QString, QString>> values;
    for (QWidget *input : inputs) {
        QString value;
        if (auto *edit = qobject_cast<QLineEdit *>(input))
            value = edit->text();
        else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(input))
            value = QString::number(dspin->value());   // C locale: a dot, as the engine reads
        else if (auto *spin = qobject_cast<QSpinBox *>(input))
            value = QString::number(spin->value());
        else if (auto *combo = qobject_cast<QComboBox *>(input))
            value = combo->currentData().toString();
        // The entries keep document order, which decides between two fields of the same name.
        values.append({input->objectName(), value});
    }
    // All placeholders in one pass over the code: a value typed into a field
    // is the user's text and is never read for placeholders of later fields.
    return replacePlaceholders(result, values);
}

QString QSnippetManager::translationSource(const QString &xml, const QString &name)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<!DOCTYPE TS>\n"
                                 "<TS version=\"2.0\">\n"
                                 "<context>\n"
                                 "\t<name>QSnippetManager</name>\n");
    // Every text is looked up with the snippet's name as comment (see expand).
    const QString comment = xmlEscaped(name, false);
    // Escapes the source here, while the comment was escaped once above, so callers pass plain
    // text.
    const auto message = [&out, &comment](const QString &source) {
        out += QStringLiteral("\t<message>\n\t\t<source>") + xmlEscaped(source, false)
            + QStringLiteral("</source>\n\t\t<comment>") + comment
            + QStringLiteral("</comment>\n"
                             "\t\t<translation type=\"unfinished\"></translation>\n"
                             "\t</message>\n");
    };
    // The name is its own comment, as in the lookup that data() makes.
    message(name);

    QXmlParser parser(xml);
    if (parser.readNextElement("snippet")) {
        while (!parser.reader.atEnd()) {
            parser.readNext();
            if (parser.token != QXmlStreamReader::StartElement || parser.reader.name() != QLatin1String("field"))
                continue;
            const QXmlStreamAttributes attrs = parser.reader.attributes();
            if (attrs.value(QLatin1String("type")) == QLatin1String("items")) {
                // Split at commas just as the dialog does, so that each source equals the text
                // looked up there; "One,Two" gives two messages.
                const QStringList titles =
                    attrs.value(QLatin1String("value_title")).toString().split(QLatin1Char(','));
                for (const QString &title : titles)
                    message(title);
            }
            message(attrs.value(QLatin1String("title")).toString());
        }
        parser.showError();
    }
    out += QStringLiteral("</context>\n</TS>");
    return out;
}

QString QSnippetManager::codeText(const QString &text)
{
    // Traced: a line feed, "  a", a line feed, "  b" and a line feed split into "", "  a", "  b"
    // and "", which leaves the lines "a" and "b". Only one blank line goes at each end; blank
    // lines further in stay as empty lines.
    QStringList parts = text.split(QLatin1Char('\n'));
    if (!parts.isEmpty() && parts.first().trimmed().isEmpty())
        parts.removeFirst();
    // The list is checked again because the step above may have removed its only part, as it does
    // for an empty text.
    if (!parts.isEmpty() && parts.last().trimmed().isEmpty())
        parts.removeLast();
    QString result;
    for (const QString &part : parts)
        result += part.trimmed() + QLatin1Char('\n');
    return result;
}

void QSnippetManager::setDialogRunner(DialogRunner runner)
{
    // An empty function tests as false where the dialog is run, which brings exec() back.
    dialogRunner() = std::move(runner);
}

int QSnippetManager::rowCount(const QModelIndex &) const
{
    return int(m_names.size());
}

QVariant QSnippetManager::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_names.size())
        return QVariant();
    // The name serves as both source and comment, the pair the catalogue holds for it. Without a
    // translation, translate returns the name itself.
    const QByteArray name = m_names.at(index.row()).toUtf8();
    return QCoreApplication::translate("QSnippetManager", name.constData(), name.constData());
}

void QSnippetManager::replacePlaceholder(QString &text, const QString &name, const QString &value)
{
    text = replacePlaceholders(text, {{name, value}});
}

QString QSnippetManager::replacePlaceholders(const QString &text, const QList<QPair<QString, QString>> &values)
{
    // Only ASCII letters, digits and the underscore continue a name; an accented letter right
    // after a name ends the placeholder.
    const auto wordChar = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
    };
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        bool replaced = false;
        if (c == QLatin1Char('@')) {
            // A view of the text after the "@", so that no copy is made for each one found.
            const QStringView rest = QStringView(text).mid(i + 1);
            for (const auto &entry : values) {
                const QString &name = entry.first;
                if (name.isEmpty() || !rest.startsWith(name))
                    continue;
                // With entries a and ab, "@ab" fails here for a and goes on to match ab, so a name
                // that begins another may stand before it in the list.
                if (rest.size() > name.size() && wordChar(rest.at(name.size())))
                    continue;
                result += entry.second;
                // Steps over the "@" and the name in the source text. The value went to the result
                // only, so it is not scanned: "x=@a+@ab" with a as 1 gives "x=1+@ab".
                i += 1 + name.size();
                replaced = true;
                break;
            }
        }
        // An "@" that matched no entry is copied like other characters, and the scan goes on with
        // the one after it.
        if (!replaced) {
            result += c;
            ++i;
        }
    }
    return result;
}
