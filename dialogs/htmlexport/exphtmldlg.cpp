/*
 * Fills a layout file's tokens to make a character's web page. The dialog's fields, the DEF's info
 * values and the elements for the generated pictures are gathered in one table from token to HTML,
 * which exportPage applies to the layout in a single pass. Portraits and previews are written
 * before the page, because an element is entered only for a picture that was really written. A
 * failure of the layout, the folder or the page ends the export with a message, while a failed
 * picture is only noted. The OK slot asks for the path, runs the export and reports both kinds of
 * problem.
 */
#include "htmlexport/exphtmldlg.h"

#include "core/fileutils.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "htmlexport/commandglyphs.h"
#include "htmlexport/qcommandslist.h"
#include "qproject.h"
#include "saveanimationgif.h"
#include "sprites/qremapmodel.h"
#include "sprites/qsprite.h"
#include "sprites/qsprites.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Tokens "!zd anim1!" to "!zd anim12!" get a value. A higher number in a layout is not in the
// table and stays on the page as written.
const int previewCount = 12;

// Writes bytes whole or not at all; a file that holds them already is left
// alone (a page exported again into its folder rewrites only what changed).
bool writeIfChanged(const QByteArray &bytes, const QString &path)
{
    const QFileInfo info(path);
    // The sizes are compared first, so a file of another length is never read; only one of equal
    // length is compared byte for byte.
    if (info.isFile() && info.size() == bytes.size()) {
        QByteArray existing;
        if (readRegularFile(path, existing) && existing == bytes)
            return true;
    }
    // QSaveFile writes beside the target and replaces it on commit, so a failure on the way leaves
    // the former file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !writeWhole(file, bytes)) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}

// Empty bytes mean failure, for a null image as for an encoder error. Partial output is cleared so
// that callers need only test isEmpty().
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image))
        bytes.clear();
    return bytes;
}

bool savePng(const QImage &image, const QString &path)
{
    const QByteArray bytes = pngBytes(image);
    return !bytes.isEmpty() && writeIfChanged(bytes, path);
}

// The notation's pictures as PNG, drawn once a run.
const QByteArray &glyphPng(const QString &name)
{
    // Kept until the program ends, empty results included, so a picture that could not be encoded
    // is not tried again. The returned reference points into this hash and a later insert may move
    // it: use it before the next call, as exportPage's loop does. Nothing locks the cache, so
    // calls must stay on one thread.
    static QHash<QString, QByteArray> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, pngBytes(CommandGlyphs::image(name)));
    return *it;
}

// The layout as text: a byte-order mark names its encoding, else the
// system's.
QString decodeLayout(const QByteArray &bytes)
{
    if (std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
        bom && bytes.size() >= 2) {
        // encodingForData also guesses from the first bytes without a mark;
        // only a real mark chooses.
        const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE")
            || bytes.startsWith("\xFE\xFF");
        if (marked) {
            // The encoding comes from encodingForData, not from the test above: bytes FF FE 00 00
            // pass as marked through their first two, yet are decoded as UTF-32. The decoder drops
            // the mark itself, so it does not reach the page.
            QStringDecoder decoder(*bom);
            return decoder.decode(bytes);
        }
    }
    return QString::fromLocal8Bit(bytes);
}

// Lends the archive's remap table one row on top for the previews and gives
// it back as it was, whatever way the export ends.
class PreviewRemap
{
public:
    explicit PreviewRemap(QRemapModel *remap)
        : m_remap(remap)
    {
        // The destructor takes away row 0 without looking at it, so nothing else may insert or
        // remove a row at the top while this object lives.
        if (m_remap)
            m_remap->insertRemap(0);
    }
    ~PreviewRemap()
    {
        if (m_remap)
            m_remap->removeRemap(0);
    }
    // Rewrites the one lent row for each preview, pairing palette 1,1 with 1,index; for the third
    // preview the pair is 1,1 and 1,3. Without a remap table this does nothing.
    void showPalette(quint32 index)
    {
        if (m_remap)
            m_remap->setRemap(0, QSubItem(1, 1), QSubItem(1, index));
    }

private:
    QRemapModel *m_remap;
};

} // namespace

ExpHtmlDlg::ExpHtmlDlg(QWidget *parent, QProject *project, const QString &layoutsFolder)
    : QDialog(parent)
    , m_project(project)
    , m_layoutsFolder(layoutsFolder.isEmpty() ? QMugenModel::programFolder() + QStringLiteral("/layouts/")
                                              : layoutsFolder)
{
    setWindowTitle(tr("Export to HTML"));
    resize(549, 431);

    m_layout = new QComboBox(this);
    m_layout->setObjectName(QStringLiteral("lay"));
    m_mailLabel = new QLabel(tr("E-Mail:"), this);
    m_mail = new QLineEdit(this);
    m_mail->setObjectName(QStringLiteral("mail"));
    m_siteLabel = new QLabel(tr("Home page:"), this);
    m_site = new QLineEdit(this);
    m_site->setObjectName(QStringLiteral("site"));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_textLabel = new QLabel(tr("Text:"), this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    m_hline = new QCheckBox(tr("Horizontal line between commands"), this);
    m_hline->setObjectName(QStringLiteral("hline"));
    m_bold = new QCheckBox(tr("Command names in bold"), this);
    m_bold->setObjectName(QStringLiteral("bold"));
    m_commandsLabel = new QLabel(tr("Commands:"), this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("cmds"));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    // Connected by hand although the slot has the on_object_signal form. Calling
    // connectSlotsByName as well would run the export twice for each click, since the object name
    // matches too.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &ExpHtmlDlg::on_buttonBox_accepted);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *left = new QVBoxLayout;
    auto *fields = new QFormLayout;
    fields->addRow(tr("Layout:"), m_layout);
    fields->addRow(m_mailLabel, m_mail);
    fields->addRow(m_siteLabel, m_site);
    left->addLayout(fields);
    auto *group = new QGroupBox(tr("Acknowledgements, comments:"), this);
    auto *groupForm = new QFormLayout(group);
    groupForm->addRow(tr("Title:"), m_title);
    groupForm->addRow(m_textLabel, m_text);
    left->addWidget(group, 1);
    left->addWidget(m_hline);
    left->addWidget(m_bold);
    auto *right = new QVBoxLayout;
    right->addWidget(m_commandsLabel);
    right->addWidget(m_table, 1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *all = new QVBoxLayout(this);
    all->addLayout(columns, 1);
    all->addWidget(m_buttons);

    fillLayouts();
    // Made after the table because the table is its parent and deletes it. The rows are copied
    // here, once, so commands changed later do not appear in an open dialog.
    m_commands = new QCommandsList(m_table, m_project ? m_project->commands : nullptr);
    m_table->setModel(m_commands);
    m_table->resizeColumnToContents(0);
}

ExpHtmlDlg::~ExpHtmlDlg() = default;

// Takes the files directly in the folder, sorted by name. The complete suffix is everything after
// the first dot, so "page.HTML" is listed as "page" while "my.page.html" is passed over. The full
// path goes into the item's data, from where layoutPath reads it.
void ExpHtmlDlg::fillLayouts()
{
    const QFileInfoList entries =
        QDir(m_layoutsFolder).entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.completeSuffix().compare(QLatin1String("html"), Qt::CaseInsensitive) != 0)
            continue;
        // Listed by name; the file keeps its own, whatever the case of its
        // suffix, so that it opens on a case-sensitive file system.
        m_layout->addItem(entry.completeBaseName(), entry.absoluteFilePath());
    }
    if (m_layout->count() > 0)
        m_layout->setCurrentIndex(0);
}

QString ExpHtmlDlg::layoutPath() const
{
    // With no item the data is an invalid QVariant, which becomes an empty string; both callers
    // take that as "no layout".
    return m_layout->currentData().toString();
}

// Joins the ticked rows in table order. With both boxes ticked, a row gives its name in bold, a
// line break, the notation's pictures and a horizontal line; with neither, the name is plain and a
// second break ends the row.
QString ExpHtmlDlg::commandList() const
{
    const bool bold = m_bold->isChecked();
    const QString end = m_hline->isChecked() ? QStringLiteral("<hr/>") : QStringLiteral("<br/>");
    // Relative to the page, so it must stay the same folder name that exportPage creates beside
    // the page.
    const QString folder = QStringLiteral("images/");
    QString out;
    for (const QCommandsList::CommandRow &row : m_commands->rows()) {
        if (!row.include)
            continue;
        if (bold)
            out += QStringLiteral("<strong>");
        out += row.name.toHtmlEscaped();
        if (bold)
            out += QStringLiteral("</strong>");
        out += QStringLiteral("<br/>");
        // toHtml escapes the notation itself; escaping it here as well would show entities as
        // text.
        out += CommandGlyphs::toHtml(row.command, folder);
        out += end;
    }
    return out;
}

bool ExpHtmlDlg::exportPage(const QString &path, QString *error, QStringList *failedImages)
{
    // Returns false so that each check can leave with one statement; the message is dropped when
    // the caller passed no error string.
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // The project is held by a QPointer, so this also catches one deleted while the dialog was
    // open.
    if (!m_project || !m_project->definitions)
        return fail(tr("There is no character to export."));
    const QString layoutFile = layoutPath();
    if (layoutFile.isEmpty())
        return fail(tr("There is no layout in %1.").arg(QDir::toNativeSeparators(m_layoutsFolder)));
    QByteArray bytes;
    if (!readRegularFile(layoutFile, bytes))
        return fail(tr("The layout %1 could not be read.").arg(QDir::toNativeSeparators(layoutFile)));
    const QString layout = decodeLayout(bytes);

    // Made only after the layout has been read, so an unusable layout leaves nothing on disk.
    // mkpath also succeeds when the folder is already there.
    const QString imagesFolder = QFileInfo(path).absolutePath() + QStringLiteral("/images/");
    if (!QDir().mkpath(imagesFolder))
        return fail(tr("The folder %1 could not be made.").arg(QDir::toNativeSeparators(imagesFolder)));
    const auto imageFailed = [failedImages](const QString &file) {
        if (failedImages)
            failedImages->append(file);
    };

    // DEF values come from whoever made the character: they go into the
    // page as text, never as markup.
    const QDefinitions *def = m_project->definitions;
    const auto info = [def](const char *key) {
        // Shown as the engine shows it: without the quotes around it.
        QString value = def->findValue(QStringLiteral("info"), QString::fromLatin1(key)).trimmed();
        // The length test keeps a lone quote from counting as both opening and closing one. A
        // value of two quotes becomes empty, and spaces inside the quotes are kept, since trimming
        // came before.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        return value.toHtmlEscaped();
    };
    const QString displayName = info("displayname");
    QHash<QString, QString> values;
    // The pattern consumes the opening title tag, so the value has to put it back before the name.
    // Whatever the layout has after that tag follows the name.
    values.insert(QStringLiteral("<title>"), QStringLiteral("<title>") + displayName);
    values.insert(QStringLiteral("!zd displayname!"), displayName);
    values.insert(QStringLiteral("!zd titlename!"), tr("Name: ").toHtmlEscaped());
    values.insert(QStringLiteral("!zd titledate!"), tr("Date: ").toHtmlEscaped());
    values.insert(QStringLiteral("!zd titleversion!"), tr("Version: ").toHtmlEscaped());
    values.insert(QStringLiteral("!zd titleauthor!"), tr("Author: ").toHtmlEscaped());
    values.insert(QStringLiteral("!zd charname!"), displayName);
    values.insert(QStringLiteral("!zd chardate!"), info("versiondate"));
    values.insert(QStringLiteral("!zd mugenversion!"), info("mugenversion"));
    values.insert(QStringLiteral("!zd author!"), info("author"));
    values.insert(QStringLiteral("!zd titleanim!"), tr("Palettes: ").toHtmlEscaped());
    // Captions are read from the labels, so the page carries the same translated wording as the
    // dialog.
    values.insert(QStringLiteral("!zd titleemail!"), m_mailLabel->text().toHtmlEscaped());
    values.insert(QStringLiteral("!zd titlehomepage!"), m_siteLabel->text().toHtmlEscaped());
    // What the user typed is text as well: "a<b & c>d" is shown as typed,
    // and a layout may put the address or the home page inside an
    // attribute's quotes. Only the text's line ends become markup.
    values.insert(QStringLiteral("!zd email!"), m_mail->text().toHtmlEscaped());
    values.insert(QStringLiteral("!zd homepage!"), m_site->text().toHtmlEscaped());
    values.insert(QStringLiteral("!zd title!"), m_title->text().toHtmlEscaped());
    values.insert(QStringLiteral("!zd titletext!"), m_textLabel->text().toHtmlEscaped());
    // Escaping comes first; the other way round, the inserted breaks would be escaped and shown as
    // text.
    values.insert(QStringLiteral("!zd text!"),
                  m_text->toPlainText().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>")));
    values.insert(QStringLiteral("!zd titlecomm!"), m_commandsLabel->text().toHtmlEscaped());

    QSprites *sprites = m_project->sprites;
    // Writes one sprite of group 9000 as PNG and enters its element. The sprite is looked up only
    // when the layout uses the token. A character without the sprite is no failure: the element
    // stays empty and the token vanishes from the page. Only a picture that could not be saved is
    // reported.
    const auto portrait = [&](const char *token, quint32 index, const QString &file, bool sized) {
        QString element;
        const QString key = QString::fromLatin1(token);
        const int position = sprites && layout.contains(key) ? sprites->find(0, 9000, index) : -1;
        if (position >= 0) {
            const QImage image = sprites->at(uint(position))->image(Remapped);
            if (savePng(image, imagesFolder + file)) {
                element = sized ? QStringLiteral("<img src=\"images/%1\" width=\"%2\" height=\"%3\">")
                                      .arg(file)
                                      .arg(image.width())
                                      .arg(image.height())
                                : QStringLiteral("<img src=\"images/%1\">").arg(file);
            } else {
                imageFailed(file);
            }
        }
        // Entered even when empty, because a token missing from the table would be left visible on
        // the page.
        values.insert(key, element);
    };
    // Both portraits are drawn with the remap table applied, so they must be made before the block
    // below lends that table its extra row.
    portrait("!zd bigportrait!", 1, QStringLiteral("big.png"), true);
    portrait("!zd smallportrait!", 0, QStringLiteral("small.png"), false);

    {
        // The block ends the loan as soon as the previews are done, before the page is written.
        PreviewRemap remap(sprites ? sprites->remapModel() : nullptr);
        // The previews show the animation found under the name "0"; without it, the preview tokens
        // become empty.
        const int animation = m_project->animations ? m_project->animations->findByName(0, QStringLiteral("0")) : -1;
        for (int n = 1; n <= previewCount; ++n) {
            const QString key = QStringLiteral("!zd anim%1!").arg(n);
            QString element;
            // Palettes are tried one by one, so gaps are allowed: with only 1,1 and 1,3 present,
            // previews 1 and 3 are made and the others are left empty without being reported.
            if (layout.contains(key) && animation >= 0 && sprites && sprites->findPalette(0, 1, uint(n)) >= 0) {
                // Must come before the GIF is saved: the palette number is not passed to
                // saveAnimationGif, and this row is the only thing that differs between previews
                // besides the file name.
                remap.showPalette(quint32(n));
                const QString file = QStringLiteral("anim_%1.gif").arg(n);
                if (saveAnimationGif(imagesFolder + file, m_project, animation))
                    element = QStringLiteral("<img src=\"images/%1\">").arg(file);
                else
                    imageFailed(file);
            }
            values.insert(key, element);
        }
    }

    // The whole set is written, whichever pictures the chosen commands use. A failed one is
    // reported, but the command list still refers to it.
    for (const QString &name : CommandGlyphs::names()) {
        const QString file = name + QStringLiteral(".png");
        const QByteArray &png = glyphPng(name);
        if (png.isEmpty() || !writeIfChanged(png, imagesFolder + file))
            imageFailed(file);
    }
    values.insert(QStringLiteral("!zd commands!"), commandList());

    // One pass: a value that happens to hold a token stays as it is.
    static const QRegularExpression tokenPattern(QStringLiteral("<title>|!zd [a-z0-9]+!"));
    QString page;
    page.reserve(layout.size() * 2);
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = tokenPattern.globalMatch(layout); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto value = values.constFind(match.captured());
        // An unknown token does not move from, so it is copied unchanged with the next stretch of
        // layout.
        if (value == values.constEnd())
            continue;
        // For the layout "Hi !zd author!." the token spans 3 to 14: characters 0 to 2 are copied,
        // then the value, and from becomes 14.
        page += QStringView(layout).sliced(from, match.capturedStart() - from);
        page += *value;
        from = match.capturedEnd();
    }
    // Copies what follows the last replaced token, here the final "."; without any replacement
    // this is the whole layout.
    page += QStringView(layout).sliced(from);

    QSaveFile file(path);
    QString reason;
    const QByteArray out = page.toLocal8Bit();
    if (!file.open(QIODevice::WriteOnly) || !writeWhole(file, out) || !commitSaveFile(file, &reason)) {
        // Only commitSaveFile fills reason; after a failed open or write the text comes from the
        // file. It is fetched before cancelWriting, which sets an error of its own.
        if (reason.isEmpty())
            reason = file.errorString();
        file.cancelWriting();
        return fail(tr("The page %1 could not be written: %2").arg(QDir::toNativeSeparators(path), reason));
    }
    return true;
}

void ExpHtmlDlg::on_buttonBox_accepted()
{
    const QString title = windowTitle();
    // Said before a file name is asked: without a layout there is no page.
    const QString layoutFile = layoutPath();
    // exportPage makes its own checks of the layout, since it can be called without this slot and
    // the file may change while the name is being asked.
    if (layoutFile.isEmpty() || !QFileInfo(layoutFile).isReadable()) {
        QUserPrompt::instance()->warning(
            title, layoutFile.isEmpty()
                       ? tr("There is no layout in %1.").arg(QDir::toNativeSeparators(m_layoutsFolder))
                       : tr("The layout %1 could not be read.").arg(QDir::toNativeSeparators(layoutFile)));
        return;
    }
    const QString path = QUserPrompt::instance()->saveFileName(
        QString(), m_project ? m_project->pathSetting(QStringLiteral("proj_path")) : QString(),
        tr("HyperText Markup Language (*.html)"));
    // An empty path means that the user gave no name; the dialog stays open with its entries.
    if (path.isEmpty())
        return;
    QString error;
    QStringList failed;
    if (!exportPage(path, &error, &failed)) {
        QUserPrompt::instance()->critical(title, error);
        return;
    }
    // Missing pictures do not undo the export: the user is warned and the dialog still closes as
    // accepted.
    if (!failed.isEmpty())
        QUserPrompt::instance()->warning(
            title, tr("The page was written, but these pictures could not be: %1").arg(failed.join(QStringLiteral(", "))));
    accept();
}
