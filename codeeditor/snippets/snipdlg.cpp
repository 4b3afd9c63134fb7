/*
 * Edits one code snippet as a piece of text plus an ordered list of fields, and turns both into
 * the XML of a snippet file. The constructor builds the widgets, wires the buttons to slots by
 * object name, then takes the given code or reads the given file. From there the field buttons
 * change m_fields and rebuild the visible list, whose rows must match m_fields index for index.
 * Saving, preview and translation all start from toXml(), so they work on what is in the dialog,
 * not on what is on disk.
 */
#include "snippets/snipdlg.h"

#include "core/fileutils.h"
#include "core/quserprompt.h"
#include "core/qxmlparser.h"
#include "editor/qtextdoclayout.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "snippets/qsnippetmanager.h"
#include "snippets/snipfielddlg.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "syntax/qmugensyntaxproperties.h"
#include "text/qsyntaxformats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextDocument>
#include <QXmlStreamReader>

namespace {

// The object name is what ties a button to its slot: connectSlotsByName() pairs "saveBut" with
// on_saveBut_clicked(), so renaming one without the other leaves the button dead.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Replaces the file at path with text in UTF-8, or leaves it as it was and
// tells the user why not (the caption names the command).
bool writeUtf8(const QString &path, const QString &text, const QString &caption)
{
    // QSaveFile collects the bytes in a temporary file and replaces the target only on commit;
    // leaving without one keeps the old content.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    QString reason;
    // A failed open or write takes its reason from the file itself, while the commit is handed
    // reason to fill in.
    if (!file.open(QIODevice::WriteOnly) || !writeWhole(file, bytes))
        reason = file.errorString();
    else if (commitSaveFile(file, &reason))
        return true;
    QUserPrompt::instance()->warning(caption, SnipDlg::tr("The file \"%1\" could not be written: %2")
                                                  .arg(QDir::toNativeSeparators(path), reason));
    return false;
}

} // namespace

SnipDlg::SnipDlg(QWidget *parent, QSnippetManager *manager, const QString &code, const QString &path)
    : QDialog(parent)
    , m_manager(manager)
{
    setObjectName(QStringLiteral("SnipDlg"));
    setWindowTitle(tr("Code snippet editor"));
    resize(558, 272);
    setMinimumSize(452, 272);
    auto *grid = new QGridLayout(this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(button(this, "saveBut", tr("Save")));
    buttons->addWidget(button(this, "previewBut", tr("Preview")));
    buttons->addWidget(button(this, "saveTSBut", tr("Save for translation")));
    buttons->addWidget(button(this, "insertBut", tr("Insert selected")));
    grid->addLayout(buttons, 0, 0);
    auto *fieldButtons = new QHBoxLayout;
    fieldButtons->setSpacing(0);
    // The first of each pair is the object name that picks the slot, such as on_up_clicked(), and
    // the second is the visible label.
    for (auto [name, text] : {std::pair{"add", "+"}, {"del", "-"}, {"up", "\u02c4"}, {"down", "\u02c5"}}) {
        QPushButton *b = button(this, name, QString::fromUtf8(text));
        b->setMaximumWidth(32);
        fieldButtons->addWidget(b);
    }
    grid->addLayout(fieldButtons, 0, 1);
    m_code = new QPlainTextEdit(this);
    m_code->setObjectName(QStringLiteral("snipEdit"));
    m_code->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The code is shown in the editor font of every text, coloured as the
    // engine's language; a snippet is a fragment, so it is not checked.
    m_document = std::make_unique<QTextDocument>();
    m_document->setDefaultFont(QSyntaxFormats::instance()->font());
    // QPlainTextEdit takes only a document that already has a plain text layout, so this comes
    // before setDocument().
    m_document->setDocumentLayout(new QTextDocLayout(m_document.get()));
    // The false becomes m_check, which makes addError() return before it records or underlines
    // anything.
    m_highlighter = std::make_unique<QMugenSyntaxProcessor>(
        m_document.get(), dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties()), false);
    m_code->setDocument(m_document.get());
    m_code->setFont(QSyntaxFormats::instance()->font());
    grid->addWidget(m_code, 1, 0);
    m_fieldList = new QListWidget(this);
    m_fieldList->setObjectName(QStringLiteral("snipFields"));
    m_fieldList->setMaximumWidth(128);
    grid->addWidget(m_fieldList, 1, 1);
    // Looks the children up by object name, so every button must exist by now.
    QMetaObject::connectSlotsByName(this);

    if (path.isEmpty()) {
        m_code->setPlainText(code);
    } else {
        // Kept even if load() fails: save() then still knows the target and can ask before
        // replacing it.
        m_path = path;
        m_name = QFileInfo(path).completeBaseName();
        load(path);
    }
}

// Members are destroyed before QDialog deletes its child widgets, so m_code would otherwise
// outlive the m_document it shows.
SnipDlg::~SnipDlg()
{
    // The editor lets go of the code before the code goes.
    m_code->setDocument(nullptr);
}

// Fills the code and the fields from a snippet file. If the file cannot be opened or its root is
// not "snippet", both stay empty and m_loaded stays false, which save() checks later.
void SnipDlg::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlParser parser(&file);
    QXmlStreamReader &reader = parser.reader;
    // Skips the XML declaration and comments before the root; a parse error also ends the loop,
    // since atEnd() is then true.
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (!reader.isStartElement() || reader.name() != QLatin1String("snippet"))
        return;
    m_loaded = true;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("code")) {
            // Reads through to the closing tag, so the loop goes on after the element. Nested
            // elements add their text instead of raising an error.
            const QString text =
                QSnippetManager::codeText(reader.readElementText(QXmlStreamReader::IncludeChildElements));
            m_code->setPlainText(text);
        } else if (reader.name() == QLatin1String("field")) {
            const QXmlStreamAttributes a = reader.attributes();
            QString type = a.value(QLatin1String("type")).toString();
            // A field without a type counts as a string; any type other than "items" is passed on
            // as written.
            if (type.isEmpty())
                type = QStringLiteral("string");
            std::unique_ptr<QSnipField> field;
            if (type == QLatin1String("items"))
                field = std::make_unique<QComboSnipField>(a.value(QLatin1String("value")).toString(),
                                                          a.value(QLatin1String("value_title")).toString());
            else
                field = std::make_unique<QRegularSnipField>(type);
            field->name = a.value(QLatin1String("name")).toString();
            field->title = a.value(QLatin1String("title")).toString();
            addField(std::move(field));
        }
    }
    parser.showError();
}

void SnipDlg::addField(std::unique_ptr<QSnipField> field)
{
    m_fields.push_back(std::move(field));
    refreshFields();
}

void SnipDlg::refreshFields()
{
    // Read before clear(), which drops the current row.
    const int row = m_fieldList->currentRow();
    m_fieldList->clear();
    for (const auto &f : m_fields)
        m_fieldList->addItem(f->title);
    // The same row is selected again if it still exists. With three fields, deleting row 1 selects
    // the field that moved up into it; deleting row 2 leaves a count of 2, so nothing is restored.
    if (row >= 0 && row < m_fieldList->count())
        m_fieldList->setCurrentRow(row);
}

QString SnipDlg::toXml() const
{
    return toXml(m_fields, m_code->toPlainText());
}

QString SnipDlg::toXml(const std::vector<std::unique_ptr<QSnipField>> &fields, const QString &code)
{
    const QString crlf = QStringLiteral("\r\n");
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<snippet>") + crlf + crlf;
    for (const auto &f : fields) {
        // All three values go into one arg() call, so a "%2" inside a name is not taken for a
        // placeholder.
        out += QStringLiteral("\t<field name=\"%1\" title=\"%2\" type=\"%3\" ")
                   .arg(xmlEscaped(f->name, true), xmlEscaped(f->title, true), xmlEscaped(f->type(), true));
        out += f->attributes() + QStringLiteral("/>") + crlf;
    }
    out += crlf + QStringLiteral("\t<code>") + crlf;
    QString body = code;
    // One final line feed is dropped, or split() would yield an extra empty line: "a\nb\n" is
    // written as two lines, "a" and "b".
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    // Empty lines are kept: they are part of the code's layout.
    if (!body.isEmpty()) {
        // Each code line ends in a lone carriage return, which an XML reader passes on as a line
        // feed.
        for (const QString &line : body.split(QLatin1Char('\n')))
            out += QStringLiteral("\t\t") + xmlEscaped(line, false) + QLatin1Char('\r');
    }
    out += QStringLiteral("\t</code>") + crlf + crlf + QStringLiteral("</snippet>");
    return out;
}

bool SnipDlg::save()
{
    QString target = m_path;
    // A shipped snippet edited is saved as the user's own of the same name.
    if (m_manager && !target.isEmpty()
        && QFileInfo(target).absolutePath() == QFileInfo(m_manager->folder()).absoluteFilePath()) {
        // The file name is kept and only the folder changes, so "x.xml" from folder() goes to
        // "x.xml" in writableFolder().
        const QString own = m_manager->writableFolder() + QLatin1Char('/') + QFileInfo(target).fileName();
        if (QFileInfo(own).absoluteFilePath() != QFileInfo(target).absoluteFilePath())
            target = own;
    }
    if (target.isEmpty()) {
        target = QUserPrompt::instance()->saveFileName(tr("Save code snippet"), m_manager ? m_manager->writableFolder() : QString(),
                                                       QStringLiteral("Extensible Markup Language (*.xml)"));
        if (target.isEmpty())
            return false;
    } else if (!m_loaded && QFileInfo::exists(target)) {
        // The file did not read as a snippet: it may be anything the user keeps.
        if (QUserPrompt::instance()->question(tr("Save code snippet"),
                                              tr("The file \"%1\" is not a code snippet. Do you want to replace it?")
                                                  .arg(QFileInfo(target).fileName()),
                                              QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No)
            != QUserPrompt::Yes)
            return false;
    }
    if (!writeUtf8(target, toXml(), tr("Save code snippet")))
        return false;
    // Reached only after a successful write, so a failed or cancelled save keeps the earlier path
    // and name. With m_loaded set, the next save to this file does not ask about replacing it.
    m_path = target;
    m_name = QFileInfo(target).completeBaseName();
    m_loaded = true;
    return true;
}

void SnipDlg::on_saveBut_clicked()
{
    // The manager rescans only when a file was really written.
    if (save() && m_manager)
        m_manager->rescan();
}

void SnipDlg::on_previewBut_clicked()
{
    // Expands the text as it stands, unsaved edits included; m_name is empty for a snippet that
    // has never been saved.
    if (m_manager)
        m_manager->expand(toXml(), m_name);
}

// Exports beside the snippet: m_path and m_name stay as they are, so a later save still goes to
// the snippet file.
bool SnipDlg::saveTranslation()
{
    // The filter is a file pattern, the same in every language.
    const QString target = QUserPrompt::instance()->saveFileName(tr("Save for translation"), QString(),
                                                                 QStringLiteral("Qt translation sources (*.ts)"));
    if (target.isEmpty())
        return false;
    return writeUtf8(target, QSnippetManager::translationSource(toXml(), m_name), tr("Save for translation"));
}

void SnipDlg::on_saveTSBut_clicked()
{
    saveTranslation();
}

void SnipDlg::on_insertBut_clicked()
{
    const int row = m_fieldList->currentRow();
    // With no row selected the row is -1 and nothing happens. Otherwise a field named "time" puts
    // "@time" at the cursor, replacing any selected text.
    if (row >= 0 && row < int(m_fields.size()))
        m_code->insertPlainText(QLatin1Char('@') + m_fields[size_t(row)]->name);
}

void SnipDlg::on_add_clicked()
{
    SnipFieldDlg dialog(this);
    // The field is built from the dialog's widgets, so it is fetched while the dialog still
    // exists.
    if (dialog.exec() == QDialog::Accepted)
        addField(dialog.field());
}

void SnipDlg::on_del_clicked()
{
    const int row = m_fieldList->currentRow();
    if (row < 0 || row >= int(m_fields.size()))
        return;
    // Erasing the pointer destroys the field too; the list must be rebuilt right after to match
    // again.
    m_fields.erase(m_fields.begin() + row);
    refreshFields();
}

void SnipDlg::on_up_clicked()
{
    const int row = m_fieldList->currentRow();
    // Covers both no selection (-1) and the first row, which has nothing above it.
    if (row < 1 || row >= int(m_fields.size()))
        return;
    std::swap(m_fields[size_t(row)], m_fields[size_t(row - 1)]);
    refreshFields();
    // refreshFields() selects the old row again, so the selection is moved afterwards to follow
    // the field; repeated clicks keep moving the same one.
    m_fieldList->setCurrentRow(row - 1);
}

void SnipDlg::on_down_clicked()
{
    const int row = m_fieldList->currentRow();
    // The last row cannot go down: with three fields, row 2 gives 3 >= 3 and returns.
    if (row < 0 || row + 1 >= int(m_fields.size()))
        return;
    std::swap(m_fields[size_t(row)], m_fields[size_t(row + 1)]);
    refreshFields();
    m_fieldList->setCurrentRow(row + 1);
}
