#include "enginetext/qsyntaxtexteditor.h"

#include "enginetext/createsyntaxprocessor.h"
#include "core/fileutils.h"
#include "core/qsavedfile.h"
#include "text/qfilewatchermanager.h"
#include "text/qluasyntaxproperties.h"
#include "text/qnullsyntaxproperties.h"
#include "text/qparamgroup.h"
#include "text/qsyntaxformats.h"
#include "text/qsyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"
#include "core/qtextcodeclist.h"
#include "text/qtexteditorblockdata.h"
#include "core/quserprompt.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextDocument>

#include <algorithm>
#include <typeinfo>

namespace {
QSyntaxProperties *mugenTable = nullptr;
QLuaSyntaxProperties *luaTable = nullptr;
SyntaxPropertiesFactory mugenFactory = nullptr;
QString tablesFolder;

QSyntaxProperties *newMugenTable()
{
    QSyntaxProperties *table = mugenFactory ? mugenFactory() : nullptr;
    return table ? table : new QNullSyntaxProperties;
}

const int outlineDelay = 1000; // ms after the last change

QList<QSyntaxTextEditor *> &liveTexts()
{
    static QList<QSyntaxTextEditor *> texts;
    return texts;
}

int utf8CodePage()
{
    return QTextCodecList::indexOf("UTF-8");
}

QTextCodec *codecOf(int codePage)
{
    if (codePage <= 0 || codePage >= QTextCodecList::count())
        return QTextCodec::codecForLocale();
    QTextCodec *codec = QTextCodec::codecForName(QTextCodecList::name(codePage).toLatin1());
    return codec ? codec : QTextCodec::codecForLocale();
}
// What a file written by a Windows editor in UTF-8 often starts with.
const QByteArray utf8ByteOrderMark("\xEF\xBB\xBF", 3);

} // namespace

// ---------------------------------------------------------------------------

QSyntaxTextEditorData::QSyntaxTextEditorData(QTextDocument *document, QSyntaxTextEditor *owner,
                                             int codePage)
    : QObject(document)
    , m_owner(owner)
    , m_codePage(codePage)
{
}

QSyntaxTextEditorData *QSyntaxTextEditorData::of(const QTextDocument *document)
{
    return document ? document->findChild<QSyntaxTextEditorData *>(QString(), Qt::FindDirectChildrenOnly)
                    : nullptr;
}

// ---------------------------------------------------------------------------

QSyntaxTextEditor::QSyntaxTextEditor(QProjectFileOwner *project, QProjectFileType type, bool elementTracking,
                                     uint processorFlags, bool outlineEnabled)
    : QElementTextEditor(elementTracking)
    , QProjectFile(project, type)
    , m_outlineEnabled(outlineEnabled)
{
    QTextDocument *doc = document;
    m_data = new QSyntaxTextEditorData(doc, this, utf8CodePage());
    doc->setDefaultFont(QSyntaxFormats::instance()->font());
    connect(doc, &QTextDocument::contentsChanged, this, &QSyntaxTextEditor::docChanged);
    m_cursor = QTextCursor(doc);

    setProcessor(1);
    m_processor->setFlags(processorFlags);

    m_outlineTimer.setSingleShot(true);
    m_outlineTimer.setInterval(outlineDelay);
    connect(&m_outlineTimer, &QTimer::timeout, this, &QSyntaxTextEditor::updateHierarchyLater);

    enableElements(true, UnknownGroup, QTextElementSubType::None);
    liveTexts().append(this);
}

QSyntaxTextEditor::~QSyntaxTextEditor()
{
    // The document outlives this part of the object; its last signals must not reach it.
    disconnect(document, nullptr, this, nullptr);
    liveTexts().removeOne(this);
    m_outlineTimer.stop();
    if (QFileWatcherManager *watcher = QFileWatcherManager::instance())
        watcher->removeObject(this);
    trimTextElementPools();
    // The processor goes with the document, as its child, right after this:
    // deleting it first would take the colours off every line one by one
    // (giving each line a layout) only for the document to free them. Gone
    // after the document, it finds no document to take them off. Nothing of
    // it may call back into this half-destroyed object meanwhile.
    if (m_processor && document) {
        disconnect(m_processor, nullptr, this, nullptr);
        if (QSyntaxHierarchy *outline = m_processor->hierarchy())
            disconnect(outline, nullptr, this, nullptr);
        m_processor->setParent(document);
        m_processor = nullptr;
    }
    deleteProcessor();
}

void QSyntaxTextEditor::deleteProcessor()
{
    // A highlighter going away wipes its formats off the lines, which the
    // document reports as a change of every line; the text did not change.
    ++suppressCount;
    delete m_processor;
    m_processor = nullptr;
    --suppressCount;
}

QString QSyntaxTextEditor::fileName() const
{
    return document->metaInformation(QTextDocument::DocumentUrl);
}

void QSyntaxTextEditor::reload(const QString &path)
{
    load(path, uint(codePage()), true);
}

QString QSyntaxTextEditor::title() const
{
    return document->metaInformation(QTextDocument::DocumentTitle);
}

void QSyntaxTextEditor::setTitle(const QString &title)
{
    document->setMetaInformation(QTextDocument::DocumentTitle, title);
}

void QSyntaxTextEditor::setFilePath(const QString &path)
{
    QFileWatcherManager *watcher = QFileWatcherManager::instance();
    if (watcher)
        watcher->removeObject(this);
    setFileName(path);
    setTitle(QFileInfo(path).fileName());
    if (watcher)
        watcher->addObject(this);
}

void QSyntaxTextEditor::setFileName(const QString &path)
{
    document->setMetaInformation(QTextDocument::DocumentUrl, path);
}

QString QSyntaxTextEditor::text() const
{
    // The raw text keeps what the plain-text export would change (no-break
    // spaces among them); only the block separators become line feeds, as
    // the outline reads it.
    return QSyntaxHierarchy::documentText(*document);
}

int QSyntaxTextEditor::codePage() const
{
    return m_data->codePage();
}

void QSyntaxTextEditor::setCodePage(int codePage)
{
    m_data->setCodePage(codePage);
}

QString QSyntaxTextEditor::codePageName() const
{
    return QTextCodecList::name(codePage());
}

int QSyntaxTextEditor::detectLanguage(const QString &text)
{
    static const QRegularExpression engine(QStringLiteral("^\\s*[;\\[]"));
    static const QRegularExpression lua(QStringLiteral("\\bfunction\\b"));
    if (engine.match(text).hasMatch())
        return 1;
    if (lua.match(text).hasMatch())
        return 2;
    return 0;
}

void QSyntaxTextEditor::setProcessor(int language)
{
    if (m_processor && m_processor->language() == language)
        return;
    deleteProcessor();
    m_processor = createSyntaxProcessor(language, document);
    if (QSyntaxHierarchy *outline = m_processor->hierarchy()) {
        connect(outline, &QSyntaxHierarchy::updated, this, &QSyntaxTextEditor::hierarchyUpdated);
        // As after a rebuild at once: the type follows the outline, then
        // the text file tells its own listeners.
        connect(outline, &QSyntaxHierarchy::rebuiltLater, this, [this]() {
            updateType();
            emit hierarchyUpdated();
        });
    }
}

bool QSyntaxTextEditor::sectionExists(const QString &section) const
{
    QSyntaxHierarchy *outline = m_processor ? m_processor->hierarchy() : nullptr;
    return outline && outline->sectionExists(section);
}

QString QSyntaxTextEditor::findValue(const QString &section, const QString &key) const
{
    QSyntaxHierarchy *outline = m_processor ? m_processor->hierarchy() : nullptr;
    return outline ? outline->findValue(section, key) : QString();
}

bool QSyntaxTextEditor::readTextFile(const QString &path, QByteArray &bytes)
{
    // Engine texts are kilobytes; past 64 MB the name is not one of them
    // (a file of /proc, say) and the editor would choke on it.
    return readRegularFile(path, bytes, qint64(64) << 20);
}

bool QSyntaxTextEditor::load(const QString &path, uint codePage, bool keepNames)
{
    QByteArray bytes;
    if (!readTextFile(path, bytes))
        return false;
    loadBytes(bytes, path, codePage, keepNames);
    return true;
}

void QSyntaxTextEditor::loadBytes(QByteArray &bytes, const QString &path, uint codePage, bool keepNames)
{
    QString decoded;
    {
        int used = m_data->codePage();
        decoded = QTextCodecList::decode(bytes, codePage, &used);
        m_data->setCodePage(used);
        m_data->setUtf8ByteOrderMark(used == utf8CodePage() && bytes.startsWith(utf8ByteOrderMark));
        bytes = QByteArray();
    }

    setProcessor(detectLanguage(decoded));

    const QString oldTitle = title();
    const QString oldPath = fileName();
    document->setPlainText(decoded);
    // The document holds the text now: the copy goes before the outline
    // reads the text once more, which a long text would feel at its peak.
    decoded = QString();
    // The text went in at the script cursor, which would stay behind it;
    // scripts read a freshly loaded text from its start.
    m_cursor.setPosition(0);

    if (keepNames) {
        setTitle(oldTitle);
        setFileName(oldPath);
    } else {
        const QFileInfo info(path);
        setTitle(info.fileName());
        setFileName(oldPath);
        QFileWatcherManager *watcher = QFileWatcherManager::instance();
        if (watcher)
            watcher->removeObject(this);
        setFileName(info.absoluteFilePath());
        if (watcher)
            watcher->addObject(this);
    }

    document->setModified(false);
    updateHierarchy();
}

bool QSyntaxTextEditor::decodesBack(const QByteArray &bytes, const QString &text, int codePage) const
{
    if (codePage == utf8CodePage())
        return true;
    return codecOf(codePage)->toUnicode(bytes) == text;
}

bool QSyntaxTextEditor::save(const QString &path, bool asUtf8, bool asCopy)
{
    bool switchedToUtf8 = false;
    if (!writeFile(path, asUtf8, switchedToUtf8))
        return false;
    if (!asCopy)
        takeFile(path, switchedToUtf8);
    return true;
}

bool QSyntaxTextEditor::writeFile(const QString &path, bool asUtf8, bool &switchedToUtf8, QString *reason)
{
    switchedToUtf8 = false;
    QSavedFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }

    QString content = text();
    content.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    int page = asUtf8 ? utf8CodePage() : codePage();
    QByteArray bytes = QTextCodecList::encode(content, page);
    bool adoptUtf8 = false;
    if (!decodesBack(bytes, content, page)) {
        // The code page lacks some of the characters: writing on would turn
        // them into replacement characters on disk. A script's save asks
        // nothing and takes the default answer; the script hears why.
        if (QUserPrompt::quiet()) {
            const QString why = tr("its code page lacks some of the characters; save it as UTF-8");
            QUserPrompt::instance()->warning(tr("Save as UTF-8"), QStringLiteral("%1: %2").arg(path, why));
            if (reason)
                *reason = why;
            file.cancelWriting();
            return false;
        }
        const QUserPrompt::Button answer = QUserPrompt::instance()->question(
            tr("Save as UTF-8"),
            tr("You want to save the file as UTF-8? This ensures that all characters are saved in the "
               "same form in which they are viewed in the program. Otherwise, the source encoding "
               "detected when the file was opened will be used."),
            QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No);
        if (answer != QUserPrompt::Yes) {
            file.cancelWriting();
            return false;
        }
        page = utf8CodePage();
        bytes = QTextCodecList::encode(content, page);
        adoptUtf8 = true;
    }

    // The mark is the file's, not the text's: it goes back only in the code
    // page it came with.
    if (page == utf8CodePage() && m_data->utf8ByteOrderMark() && !bytes.startsWith(utf8ByteOrderMark))
        bytes.prepend(utf8ByteOrderMark);

    if (!writeWhole(file, bytes)) {
        if (reason)
            *reason = file.errorString();
        file.cancelWriting();
        return false;
    }

    // Only a save over the watched file itself comes back as a change
    // notification; a flag left set by a save elsewhere would swallow the
    // next real change made by another program.
    const bool wasOwnSave = ownSave;
    if (isWatchedFile(path))
        ownSave = true;
    if (!commitSaveFile(file, reason)) {
        ownSave = wasOwnSave;
        return false;
    }
    switchedToUtf8 = adoptUtf8;
    return true;
}

void QSyntaxTextEditor::takeFile(const QString &path, bool switchedToUtf8)
{
    document->setModified(false);
    if (switchedToUtf8)
        m_data->setCodePage(utf8CodePage());
    setTitle(QFileInfo(path).fileName());
    const QString previousName = fileName();
    if (path != previousName) {
        // Watch the file under the name it now has.
        QFileWatcherManager *watcher = QFileWatcherManager::instance();
        if (watcher)
            watcher->removeObject(this);
        setFileName(path);
        if (watcher)
            watcher->addObject(this);
        tookFile(previousName, path);
    }
}

bool QSyntaxTextEditor::isWatchedFile(const QString &path) const
{
    const QString watched = fileName();
    return !watched.isEmpty() && QFileInfo(watched).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
}

bool QSyntaxTextEditor::save()
{
    const QString path = fileName();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return save(path, false, false);
}

void QSyntaxTextEditor::clear()
{
    if (QFileWatcherManager *watcher = QFileWatcherManager::instance())
        watcher->removeObject(this);
    document->clear();
    document->setModified(false);
    setTitle(QString());
    setFileName(QString());
    m_data->setCodePage(utf8CodePage());
    updateHierarchy();
}

void QSyntaxTextEditor::docChanged()
{
    m_outlineTimer.start(outlineDelay);
}

void QSyntaxTextEditor::updateHierarchy()
{
    m_outlineTimer.stop();
    if (m_outlineEnabled && m_processor) {
        if (QSyntaxHierarchy *outline = m_processor->hierarchy())
            outline->rebuildFromDocument(*document);
    }
    updateType();
    emit hierarchyUpdated();
    check();
}

void QSyntaxTextEditor::settleOutline()
{
    if (m_outlineTimer.isActive()) {
        updateHierarchy();
        return;
    }
    QSyntaxHierarchy *outline = m_outlineEnabled && m_processor ? m_processor->hierarchy() : nullptr;
    if (outline && outline->rebuildPending())
        outline->finishRebuild();
}

void QSyntaxTextEditor::updateHierarchyLater()
{
    m_outlineTimer.stop();
    QSyntaxHierarchy *outline = m_outlineEnabled && m_processor ? m_processor->hierarchy() : nullptr;
    if (!outline) {
        updateHierarchy();
        return;
    }
    // The outline's arrival updates the type and emits hierarchyUpdated().
    // The text is read here, once per pause: a copy kept up to date with
    // every key would hold each text twice.
    outline->rebuildLaterFromDocument(*document);
    check();
}

void QSyntaxTextEditor::updateType()
{
}

QString QSyntaxTextEditor::discardMessage()
{
    // Edits of a text are work like any other: closing must not drop them
    // without a word.
    const QString name = title().isEmpty() ? QFileInfo(fileName()).fileName() : title();
    if (name.isEmpty())
        return tr("Do you really want to discard the changes made in the text?");
    return tr("Do you really want to discard the changes made in '%1'?").arg(name);
}

bool QSyntaxTextEditor::canSave(uint version)
{
    Q_UNUSED(version)
    return true;
}

bool QSyntaxTextEditor::confirmDiscard()
{
    if (!document->isModified())
        return true;
    const QString message = discardMessage();
    if (message.isEmpty())
        return true;
    return QUserPrompt::instance()->question(tr("Discard changes"), discardText(message),
                                             QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No)
        == QUserPrompt::Yes;
}

bool QSyntaxTextEditor::isModified() const
{
    return document->isModified();
}

bool QSyntaxTextEditor::isEmpty() const
{
    return document->isEmpty();
}

void QSyntaxTextEditor::check()
{
    // Only the lines highlighted since the last collection can have new
    // messages; the others keep theirs, read again at their current line.
    const QExplicitlySharedDataPointer<QDiagnosticIndex> index =
        m_processor ? m_processor->diagnosticIndex() : QExplicitlySharedDataPointer<QDiagnosticIndex>();
    QList<QPair<int, const QTextEditorBlockData *>> lines;
    bool complete = bool(index);
    if (index && index->touchedAll) {
        // Every line was highlighted since: each is read once, and the lines
        // with messages are found again.
        index->touchedAll = false;
        index->flagged.clear();
        int number = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++number) {
            QTextBlockUserData *raw = block.userData();
            if (!raw || typeid(*raw) != typeid(QTextEditorBlockData))
                continue;
            auto *data = static_cast<QTextEditorBlockData *>(raw);
            if (data->index() != index || data->diagnostics().isEmpty())
                continue;
            index->flagged.insert(data, block);
            lines.append({number, data});
        }
    } else if (index) {
        for (auto it = index->touched.cbegin(); it != index->touched.cend(); ++it) {
            if (it.key()->diagnostics().isEmpty())
                index->flagged.remove(it.key());
            else
                index->flagged.insert(it.key(), it.value());
        }
        index->touched.clear();
        lines.reserve(index->flagged.size());
        for (auto it = index->flagged.cbegin(); it != index->flagged.cend(); ++it) {
            // A line's data stays with its block; anything else means the
            // index cannot be trusted, and every line is read.
            const QTextBlock &block = it.value();
            if (block.document() != document || block.userData() != it.key()) {
                complete = false;
                break;
            }
            lines.append({block.blockNumber(), it.key()});
        }
    }
    if (!complete) {
        lines.clear();
        int number = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++number) {
            // Every processor gives each line this data, and nothing derives
            // from it: the exact type test is all the cast needs.
            const QTextBlockUserData *raw = block.userData();
            if (!raw || typeid(*raw) != typeid(QTextEditorBlockData))
                continue;
            const auto *data = static_cast<const QTextEditorBlockData *>(raw);
            if (!data->diagnostics().isEmpty())
                lines.append({number, data});
        }
    }
    std::sort(lines.begin(), lines.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    // One refresh of the project's message list for the whole refill, not
    // one per message.
    messages.beginRefill();
    for (const auto &line : std::as_const(lines)) {
        for (const QSyntaxDiagnostic &diagnostic : line.second->diagnostics()) {
            messages.add(diagnostic.kind == QSyntaxDiagnostic::Error ? QMessage::Error : QMessage::Warning,
                         diagnostic.message, diagnostic.start, line.first);
        }
    }
    messages.endRefill();
}

QTextElement *QSyntaxTextEditor::singletonGroup(QTextElementSubType subType) const
{
    return m_singletons.value(subType, nullptr);
}

void QSyntaxTextEditor::elementsChanged(QList<QTextElementChange> &changes)
{
    linkParameterGroups(changes);

    // The entry of a kind is the first valid group of that kind in document
    // order; any change to groups of the kind finds it again from the top.
    QList<QTextElementSubType> touched;
    for (const QTextElementChange &change : std::as_const(changes)) {
        if (change.element->type() == SingletonGroup && change.kind != QTextElementChangeKind::Updated) {
            const QTextElementSubType kind = change.element->subType();
            if (!touched.contains(kind))
                touched.append(kind);
        }
    }
    for (QTextElementSubType kind : std::as_const(touched)) {
        QTextElement *first = nullptr;
        for (QTextElement *e = firstElement; e; e = e->next) {
            if (e->valid && e->type() == SingletonGroup && e->subType() == kind) {
                first = e;
                break;
            }
        }
        if (first)
            m_singletons.insert(kind, first);
        else
            m_singletons.remove(kind);
    }

    QElementTextEditor::elementsChanged(changes);
}

// Script cursor ------------------------------------------------------------

bool QSyntaxTextEditor::atLineStart() const { return m_cursor.atBlockStart(); }
bool QSyntaxTextEditor::atLineEnd() const { return m_cursor.atBlockEnd(); }
bool QSyntaxTextEditor::atStart() const { return m_cursor.atStart(); }
bool QSyntaxTextEditor::atEnd() const { return m_cursor.atEnd(); }
int QSyntaxTextEditor::lineNumber() const { return m_cursor.blockNumber(); }
int QSyntaxTextEditor::columnNumber() const { return m_cursor.positionInBlock(); }
int QSyntaxTextEditor::position() const { return m_cursor.position(); }

void QSyntaxTextEditor::setPosition(int position)
{
    m_cursor.setPosition(position);
}

bool QSyntaxTextEditor::movePosition(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode,
                                     int count)
{
    return m_cursor.movePosition(operation, mode, count);
}

void QSyntaxTextEditor::select(QTextCursor::SelectionType selection)
{
    m_cursor.select(selection);
}

QString QSyntaxTextEditor::selectedText() const
{
    QString selected = m_cursor.selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return selected;
}

void QSyntaxTextEditor::clearSelection()
{
    m_cursor.clearSelection();
}

void QSyntaxTextEditor::removeSelectedText()
{
    m_cursor.removeSelectedText();
}

void QSyntaxTextEditor::insertText(const QString &text)
{
    m_cursor.insertText(text);
}

// Language tables ------------------------------------------------------------

void createSyntaxProperties(const QString &folder)
{
    deleteSyntaxProperties();
    tablesFolder = folder;
    mugenTable = newMugenTable();
    luaTable = new QLuaSyntaxProperties;
    // No folder, no tables: never a file of the file system's root.
    if (folder.isEmpty())
        return;
    mugenTable->load(folder + QStringLiteral("/syntax_mugen.xml"));
    luaTable->load(folder + QStringLiteral("/syntax_lua.xml"));
}

void deleteSyntaxProperties()
{
    delete mugenTable;
    mugenTable = nullptr;
    delete luaTable;
    luaTable = nullptr;
}

QSyntaxProperties *mugenSyntaxProperties()
{
    return mugenTable;
}

void setMugenSyntaxPropertiesFactory(SyntaxPropertiesFactory factory)
{
    // The same factory again changes nothing: the tables are not read anew.
    if (factory == mugenFactory)
        return;
    mugenFactory = factory;
    if (!mugenTable)
        return;
    delete mugenTable;
    mugenTable = newMugenTable();
    if (!tablesFolder.isEmpty())
        mugenTable->load(tablesFolder + QStringLiteral("/syntax_mugen.xml"));
}

QLuaSyntaxProperties *luaSyntaxProperties()
{
    return luaTable;
}

void rehighlightAllTexts()
{
    for (QSyntaxTextEditor *text : std::as_const(liveTexts()))
        text->refreshFormats();
}

void QSyntaxTextEditor::refreshFormats()
{
    // The highlighter's pass reports every line changed, but no text
    // changed: the outline is not read again, which would collapse its view.
    const bool outlineDue = m_outlineTimer.isActive();
    document->setDefaultFont(QSyntaxFormats::instance()->font());
    // The highlighter lays every line out again, also where only the family
    // of the font changed (the document re-lays itself out only for a size).
    if (m_processor)
        m_processor->rehighlight();
    if (!outlineDue)
        m_outlineTimer.stop();
}
