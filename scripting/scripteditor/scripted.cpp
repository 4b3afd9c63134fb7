/*
 * Lets the user edit Lua scripts in a dialog, file them under four categories, run them and export
 * their texts for translation. A script enters the text document through load, which records its
 * path, and leaves it through write, which both save slots call. The slots that replace the script
 * or close the dialog ask maybeDiscard first. During a run, print and debugOutput find their
 * targets through two file-wide pointers, because a plain Lua C function cannot carry the dialog;
 * sRun sets both before the script starts. Names relative to the script folders tie the list, the
 * marked row and the export together.
 */
#include "scripteditor/scripted.h"

#include "engine/qscriptmanager.h"
#include "engine/qscriptrunner.h"
#include "engine/qscriptstate.h"
#include "project/modelrefs.h"
#include "qtobjects/qluaobjects.h"
#include "values/qluavalues.h"

#include "actions/qactionmanager.h"
#include "appearance/qiconsetmanager.h"
#include "core/qmugenmodel.h"
#include "core/qtextcodeclist.h"
#include "core/quserprompt.h"
#include "editor/qtextdoclayout.h"
#include "editor/qtexteditor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "lua/qluasyntaxprocessor.h"
#include "qproject.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "syntax/qmugensyntaxproperties.h"
#include "text/qsyntaxformats.h"

#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

// Set by the constructor and again by each run, cleared by the destructor. As a QPointer it also
// turns null by itself when the document is deleted, so debugOutput then does nothing.
QPointer<QTextDocument> currentDebugDocument;
// The message output of the run under way.
QPointer<QStringListModel> currentMessages;

// The order is shared with the items of m_category, the switch in sRun and the index 3 the
// constructor selects: index 1 is "project" in all of them. Change them together.
const char *const categoryFolders[] = {"common", "project", "snippet", "tool"};

QScriptManager *scriptIndex()
{
    // The running application's index is preferred, so a rescan made here is seen by its other
    // users as well.
    if (QScriptManager *index = QScriptManager::instance())
        return index;
    static std::unique_ptr<QScriptManager> own;
    own = std::make_unique<QScriptManager>(nullptr, QMugenModel::programFolder());
    return own.get();
}

// debugOutput(text): the text, as it is, at the end of the text output.
int debugOutput(lua_State *L)
{
    const QString text = shownScriptText(luaToQString(L, 1));
    if (QTextDocument *document = currentDebugDocument.data()) {
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }
    return 0;
}

// print(...): one line of the message output, the values separated by tabs.
int printMessage(lua_State *L)
{
    // The count is taken before the loop because luaL_tolstring pushes its result; popping it each
    // time keeps the stack from growing. Nil and tables get a text too, so print(1, nil) gives
    // "1", a tab and "nil".
    const int count = lua_gettop(L);
    QStringList parts;
    for (int i = 1; i <= count; ++i) {
        parts << QString::fromUtf8(luaL_tolstring(L, i, nullptr));
        lua_pop(L, 1);
    }
    if (QStringListModel *messages = currentMessages.data()) {
        // The row count before the insertion is the index of the new last row: with 3 messages
        // (rows 0 to 2) the new one is row 3.
        const int row = messages->rowCount();
        messages->insertRows(row, 1);
        messages->setData(messages->index(row), shownScriptText(parts.join(QLatin1Char('\t'))));
    }
    return 0;
}

// Calls a global function of the state with the values pushed by push; its
// result stays on the stack. Throws as the runners expect on failure.
template <class Push>
void callGlobal(QScriptState &state, const char *name, int results, Push push)
{
    lua_State *L = state.state();
    lua_getglobal(L, name);
    // On failure the message is left on top of the stack and the exception carries a fixed text.
    // The value that is not a function is popped first, so the message takes its place.
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        lua_pushfstring(L, "the script has no function \"%s\"", name);
        throw std::runtime_error("lua runtime error");
    }
    // The function already lies on the stack, and push must put its arguments above it and return
    // how many there are, since the protected call finds the function by that count.
    const int count = push(L);
    if (QScriptState::protectedCall(L, count, results) != LUA_OK)
        throw std::runtime_error("lua runtime error");
}

QString xmlEscaped(const QString &text)
{
    // Quotes need no escaping in element text, so they are turned back. A literal &quot; in the
    // script survives: its ampersand has become &amp; by then and the replacement no longer
    // matches it.
    return text.toHtmlEscaped().replace(QLatin1String("&quot;"), QLatin1String("\""));
}

// The text a Lua string literal stands for: its escape sequences resolved.
QString unescapeLua(const QString &literal)
{
    // The work is done on UTF-8 bytes because Lua's numeric escapes stand for bytes, not
    // characters: \195\169 gives two bytes that become one é when the result is decoded at the
    // end.
    const QByteArray bytes = literal.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // A backslash that is the very last byte has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 >= bytes.size()) {
            out += c;
            continue;
        }
        const char e = bytes.at(++i);
        switch (e) {
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case '\n': out += '\n'; break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // Takes at most two hex digits: \x41 gives 4 * 16 + 1 = 65, the letter A. With no
            // digit after it, the x stands for itself.
            while (digits < 2 && i + 1 < bytes.size() && isxdigit(static_cast<unsigned char>(bytes.at(i + 1)))) {
                value = value * 16 + QByteArray(1, bytes.at(++i)).toInt(nullptr, 16);
                ++digits;
            }
            out += digits ? char(value) : 'x';
            break;
        }
        case 'z':
            // Skips the whole run of white space, line breaks included, and adds nothing to the
            // output.
            while (i + 1 < bytes.size() && isspace(static_cast<unsigned char>(bytes.at(i + 1))))
                ++i;
            break;
        default:
            if (isdigit(static_cast<unsigned char>(e))) {
                int value = e - '0';
                int digits = 1;
                // At most three decimal digits belong to the escape, so \0651 is byte 65 (A)
                // followed by the character 1.
                while (digits < 3 && i + 1 < bytes.size() && isdigit(static_cast<unsigned char>(bytes.at(i + 1)))) {
                    value = value * 10 + (bytes.at(++i) - '0');
                    ++digits;
                }
                out += char(value & 0xff);
            } else {
                // \\, \", \' and any other character stand for themselves.
                out += e;
            }
        }
    }
    return QString::fromUtf8(out);
}

} // namespace

ScriptEd::ScriptEd(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ScriptEd"));
    setWindowTitle(tr("Script Editor"));
    resize(538, 355);

    m_actions = new QActionManager(this);
    auto *toolbar = new QToolBar(this);
    // The slots are given as SLOT strings, which the compiler does not check: renaming one of
    // these slots in the class means changing its entry here too.
    const struct
    {
        const char *name;
        uint id;
        const char *slot;
    } actions[] = {
        {"script_new", 408, SLOT(sNew())},       {"script_open", 409, SLOT(sOpen())},
        {"script_save", 410, SLOT(sSave())},     {"script_saveas", 411, SLOT(sSaveAs())},
        {"script_run", 412, SLOT(sRun())},       {"script_translate", 413, SLOT(sTrans())},
    };
    for (const auto &a : actions)
        toolbar->addAction(m_actions->createAction({8}, QString::fromLatin1(a.name), a.id, false, this, a.slot));
    m_actions->setScope(8);
    m_actions->applyIcons();
    m_actions->retranslate();
    // The translation command has no text of its own in the action table.
    if (QAction *translate = m_actions->action(QStringLiteral("script_translate"))) {
        if (translate->text().isEmpty())
            translate->setText(tr("Export for translation..."));
        if (translate->icon().isNull())
            translate->setIconText(tr("Translate"));
    }
    toolbar->setToolButtonStyle(Qt::ToolButtonFollowStyle);

    const QFont font = QSyntaxFormats::instance() ? QSyntaxFormats::instance()->font() : QFont();
    m_scriptDocument = new QTextDocument(this);
    // The layout is set before a view gets the document, since QPlainTextEdit accepts a document
    // only with a layout of the plain text kind. The same holds for the debug document below.
    m_scriptDocument->setDocumentLayout(new QTextDocLayout(m_scriptDocument));
    m_scriptDocument->setDefaultFont(font);
    m_scriptHighlighter = new QLuaSyntaxProcessor(m_scriptDocument, luaSyntaxProperties());
    m_debugDocument = new QTextDocument(this);
    m_debugDocument->setDocumentLayout(new QTextDocLayout(m_debugDocument));
    m_debugDocument->setDefaultFont(font);
    // When the tables are of another type, or there are none, the output stays without
    // highlighting and m_debugHighlighter stays null, which the destructor's delete accepts.
    if (auto *tables = dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties()))
        m_debugHighlighter = new QMugenSyntaxProcessor(m_debugDocument, tables, false);
    currentDebugDocument = m_debugDocument;

    m_editor = new QTextEditor(this);
    m_editor->setDocument(m_scriptDocument);
    m_editor->setMinimumSize(550, 300);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_messages = new QStringListModel(this);
    auto *messageView = new QListView(this);
    messageView->setModel(m_messages);
    messageView->setToolTip(tr("Message output"));
    messageView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    messageView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_debugView = new QPlainTextEdit(this);
    m_debugView->setDocument(m_debugDocument);
    m_debugView->setReadOnly(true);
    m_debugView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_debugView->setToolTip(tr("Text output (debug)"));
    m_debugView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_category = new QComboBox(this);
    m_category->addItems({tr("Common"), tr("Project"), tr("Code snippet"), tr("Tool")});
    m_scriptList = new QStringListModel(this);
    m_scriptView = new QListView(this);
    m_scriptView->setModel(m_scriptList);
    m_scriptView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_scriptView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(toolbar);
    left->addWidget(m_editor);
    left->addWidget(messageView);
    left->addWidget(m_debugView);
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(m_category);
    right->addWidget(m_scriptView);
    auto *columns = new QHBoxLayout(this);
    columns->setSpacing(0);
    columns->addLayout(left);
    columns->addLayout(right);

    connect(m_category, &QComboBox::currentIndexChanged, this, &ScriptEd::categChanged);
    // The selection model is created by setModel, so this connection must come after that call; a
    // later setModel would bring a new selection model and leave this connection behind.
    connect(m_scriptView->selectionModel(), &QItemSelectionModel::currentChanged, this, &ScriptEd::currChanged);
    adjustSize();

    scriptIndex()->rescan();
    // Adding the items made index 0 current before the signal was connected. The change from 0 to
    // 3 is therefore what first calls categChanged and fills the list.
    m_category->setCurrentIndex(3);
}

ScriptEd::~ScriptEd()
{
    // Another editor may have put its own document here since; that one must stay.
    if (currentDebugDocument == m_debugDocument)
        currentDebugDocument = nullptr;
    // The highlighters before their documents.
    delete m_scriptHighlighter;
    delete m_debugHighlighter;
}

QTextDocument *ScriptEd::debugDocument()
{
    return currentDebugDocument.data();
}

QString ScriptEd::categoryName(int index)
{
    // An index of -1, which a combo box gives when nothing is chosen, yields an empty name instead
    // of a read before the table.
    return index >= 0 && index < 4 ? QString::fromLatin1(categoryFolders[index]) : QString();
}

QString ScriptEd::userCategoryFolder() const
{
    return scriptIndex()->userFolder() + QLatin1Char('/') + categoryName(m_category->currentIndex());
}

void ScriptEd::fillScriptList()
{
    // Marking a row here is not a choice by the user. With its signals blocked, the selection
    // model does not call currChanged, which could ask about unsaved edits or load a file.
    const QSignalBlocker blocker(m_scriptView->selectionModel());
    m_scriptList->setStringList(scriptIndex()->scripts(categoryName(m_category->currentIndex())));
    // The loaded script stays marked when the category lists it.
    const QString name = scriptName(m_currentPath, {scriptIndex()->userFolder(), scriptIndex()->folder()});
    const QString prefix = categoryName(m_category->currentIndex()) + QLatin1Char('/');
    // For the name "tool/Sub/Demo" and the category "tool", the prefix "tool/" is cut and
    // "Sub/Demo" is looked up in the list. A new script or one outside the folders has no such
    // prefix and leaves no row marked.
    if (name.startsWith(prefix)) {
        const int row = m_scriptList->stringList().indexOf(name.mid(prefix.size()));
        if (row >= 0)
            m_scriptView->selectionModel()->setCurrentIndex(m_scriptList->index(row),
                                                             QItemSelectionModel::ClearAndSelect);
    }
}

void ScriptEd::categChanged(int)
{
    fillScriptList();
}

void ScriptEd::currChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Setting the row back below emits currentChanged again; m_restoring stops that second call
    // from asking the user once more.
    if (m_restoring || !current.isValid())
        return;
    const QString name = categoryName(m_category->currentIndex()) + QLatin1Char('/') + current.data().toString();
    // The path is worked out before the question is asked, because answering with Save can refill
    // the list and make the index passed in invalid.
    const QString path = scriptIndex()->filePath(name);
    // An empty path is let through on purpose, so that load reports the script as missing.
    if (path == m_currentPath && !path.isEmpty())
        return;
    if (!maybeDiscard()) {
        // The list goes back to the script still being edited.
        m_restoring = true;
        m_scriptView->selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
        m_restoring = false;
        return;
    }
    load(path);
}

bool ScriptEd::maybeDiscard()
{
    if (!m_scriptDocument->isModified())
        return true;
    const QUserPrompt::Button answer = QUserPrompt::instance()->question(
        tr("Script Editor"), tr("The script has unsaved changes. Save them first?"),
        QUserPrompt::Buttons(QUserPrompt::Save | QUserPrompt::Discard | QUserPrompt::Cancel), QUserPrompt::Cancel);
    if (answer == QUserPrompt::Discard)
        return true;
    if (answer != QUserPrompt::Save)
        return false;
    // The answer Save may still end without a saved file, when the file dialog is cancelled or the
    // writing fails. The document then stays modified, and false keeps the caller from dropping
    // the edits.
    sSave();
    return !m_scriptDocument->isModified();
}

bool ScriptEd::load(const QString &path)
{
    QFile file(path);
    // Everything that can fail comes before the document is touched, so after a failure the old
    // script, its edits and its path are still in place.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        QUserPrompt::instance()->critical(tr("Open script"),
                                          tr("The script %1 cannot be read: %2")
                                              .arg(QDir::toNativeSeparators(path),
                                                   path.isEmpty() ? tr("no such script") : file.errorString()));
        return false;
    }
    // Scripts come in UTF-8 or in an 8-bit code page (older ones in
    // Windows-1252): the code editor's detector tells them apart.
    const QString text = QTextCodecList::decode(file.readAll(), uint(QTextCodecList::indexOf("UTF-8")));
    m_scriptDocument->setPlainText(text);
    m_scriptDocument->setModified(false);
    m_currentPath = path;
    return true;
}

// Leaves m_currentPath alone: the callers that write to a new place set it themselves, and only
// after success. The missing folders of the path are created first.
bool ScriptEd::write(const QString &path)
{
    // Written whole or not at all; in UTF-8, which every runner reads.
    QSaveFile file(path);
    QString error;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly))
        error = file.errorString();
    else if (file.write(m_scriptDocument->toPlainText().toUtf8()) < 0 || !file.commit())
        error = file.errorString();
    if (!error.isNull()) {
        QUserPrompt::instance()->critical(
            tr("Save script"), tr("The script could not be saved to %1: %2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    m_scriptDocument->setModified(false);
    return true;
}

void ScriptEd::sNew()
{
    if (!maybeDiscard())
        return;
    // With an empty path the next sSave goes to sSaveAs and sTrans refuses to export.
    m_currentPath.clear();
    m_scriptDocument->clear();
    m_scriptDocument->setModified(false);
    const QSignalBlocker blocker(m_scriptView->selectionModel());
    // This drops the current index as well as the selection, so clicking the same script again
    // counts as a change and loads it.
    m_scriptView->selectionModel()->clear();
}

void ScriptEd::sOpen()
{
    if (!maybeDiscard())
        return;
    const QString path
        = QUserPrompt::instance()->openFileName(tr("Open script"), QDir::currentPath(), tr("Lua Script (*.lua)"));
    if (!path.isEmpty())
        load(path);
}

void ScriptEd::sSave()
{
    // A file that has been deleted or moved meanwhile is treated like a new script, and the user
    // picks the place.
    if (m_currentPath.isEmpty() || !QFileInfo::exists(m_currentPath)) {
        sSaveAs();
        return;
    }
    // A shipped script is not the user's to change: a copy goes to the
    // user's own folder, which the index lists over the shipped one.
    const QString shipped = QDir(scriptIndex()->folder()).absolutePath() + QLatin1Char('/');
    if (QFileInfo(m_currentPath).absoluteFilePath().startsWith(shipped)) {
        // The place below the folder is kept: tool/Sub/Demo.lua in the shipped folder becomes
        // tool/Sub/Demo.lua in the user's.
        const QString copy = scriptIndex()->userFolder() + QLatin1Char('/')
                             + QDir(shipped).relativeFilePath(QFileInfo(m_currentPath).absoluteFilePath());
        if (write(copy)) {
            // From here on the copy is the script being edited, so the next save writes to it
            // directly.
            m_currentPath = copy;
            scriptIndex()->rescan();
            fillScriptList();
        }
        return;
    }
    write(m_currentPath);
}

void ScriptEd::sSaveAs()
{
    // Created beforehand so that the file dialog can open in it even when the user has no script
    // of this category yet.
    QDir().mkpath(userCategoryFolder());
    QString path
        = QUserPrompt::instance()->saveFileName(tr("Save script"), userCategoryFolder(), tr("Lua Script (*.lua)"));
    if (path.isEmpty())
        return;
    // "Demo" becomes "Demo.lua", while a name with a suffix of its own, such as "Demo.txt", is
    // kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".lua");
    if (!write(path))
        return;
    m_currentPath = path;
    scriptIndex()->rescan();
    fillScriptList();
    if (m_scriptsChanged)
        m_scriptsChanged();
}

void ScriptEd::sRun()
{
    const int category = m_category->currentIndex();
    const QString code = m_scriptDocument->toPlainText();
    m_debugDocument->clear();
    m_messages->setStringList({});
    // Another editor may have taken the pointer since this one was built, so each run claims it
    // again.
    currentDebugDocument = m_debugDocument;
    currentMessages = m_messages;
    QScriptRunner::run(tr("Script error"), [&](QScriptState &state) {
        lua_State *L = state.state();
        lua_pushcfunction(L, &debugOutput);
        lua_setglobal(L, "debugOutput");
        lua_pushcfunction(L, &printMessage);
        lua_setglobal(L, "print");
        state.setOutput([](const QString &text) {
            if (QStringListModel *messages = currentMessages.data()) {
                const int row = messages->rowCount();
                messages->insertRows(row, 1);
                messages->setData(messages->index(row), text);
            }
        });
        state.runString(code);
        // The category box, not the script's folder, decides what is called after the top-level
        // code. With "Common" chosen, nothing more is called, even if the script defines main.
        switch (category) {
        case 1: {
            // A project of no tab, for the template to fill and then to go.
            auto project = std::make_unique<QProject>(1, true);
            // The script receives a reference to a project it does not own; the unique_ptr deletes
            // it at the end of this case, also when the call throws.
            QProject *raw = project.get();
            callGlobal(state, "template", 0, [raw](lua_State *S) {
                luabind::object(S, ProjectRef(raw)).push(S);
                return 1;
            });
            break;
        }
        case 2: {
            callGlobal(state, "codeSnippet", 1, [](lua_State *) { return 0; });
            // The type is compared exactly, so a number is refused although Lua would convert it
            // to a string.
            if (lua_type(L, -1) != LUA_TSTRING)
                throw std::runtime_error("unable to make cast");
            const QString result = luaToQString(L, -1);
            lua_pop(L, 1);
            QTextCursor cursor(m_debugDocument);
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(result);
            break;
        }
        case 3:
            state.callEntry("main");
            break;
        default:
            break;
        }
    });
    currentMessages = nullptr;
}

QString ScriptEd::scriptName(const QString &path, const QStringList &scriptsFolders)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    QString name = QFileInfo(path).completeBaseName();
    for (const QString &folder : scriptsFolders) {
        const QString root = QDir(folder).absolutePath() + QLatin1Char('/');
        // An empty folder is skipped because QDir takes it for the working directory, and files
        // below that would wrongly match. The first folder that matches wins.
        if (!folder.isEmpty() && file.startsWith(root)) {
            name = file.mid(root.size());
            break;
        }
    }
    if (name.endsWith(QLatin1String(".lua"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QByteArray ScriptEd::translationSource(const QString &name, const QString &code)
{
    struct Message
    {
        QString source;
        QString comment;
    };
    QList<Message> messages;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString base = name.mid(slash + 1).section(QLatin1Char('.'), 0, 0);
    messages.append({base, name});
    const QStringList folder = slash < 0 ? QStringList() : name.left(slash).split(QLatin1Char('/'));
    // For "tool/Sub/Demo" the messages are "Demo" with the whole name as comment and "Sub" with
    // the comment "tool". A script directly in "tool" has no folder title to translate.
    if (folder.size() == 2)
        messages.append({folder.at(1), folder.at(0)});
    // Matches a double-quoted literal directly after the opening bracket. An escaped quote does
    // not end it: translate("Say \"hi\"") is captured whole and unescaped to Say "hi".
    static const QRegularExpression pattern(QStringLiteral("translate\\(\"((?:\\\\\"|[^\"])+)"));
    QStringList texts;
    for (auto it = pattern.globalMatch(code); it.hasNext();) {
        const QString text = unescapeLua(it.next().captured(1));
        // Compared after unescaping, so two spellings of one text, such as "A" and "\65", give a
        // single message. The order of first appearance is kept.
        if (!texts.contains(text))
            texts.append(text);
    }
    for (const QString &text : texts)
        messages.append({text, name});

    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.0\">\n"
                                 "<context>\n\t<name>QScriptManager</name>\n");
    // Both values go into one arg call, which fills the two places in a single pass; with two
    // chained calls, a %2 inside a script's text would be replaced as well.
    for (const Message &m : messages)
        out += QStringLiteral("\t<message>\n\t\t<source>%1</source>\n"
                              "\t\t<translation type=\"unfinished\"></translation>\n"
                              "\t\t<comment>%2</comment>\n\t</message>\n")
                   .arg(xmlEscaped(m.source), xmlEscaped(m.comment));
    out += QStringLiteral("</context>\n</TS>");
    return out.toUtf8();
}

void ScriptEd::sTrans()
{
    // The name in the export is derived from the path, so a path is required. The texts themselves
    // come from the editor, including edits not yet saved.
    if (m_currentPath.isEmpty()) {
        QUserPrompt::instance()->critical(tr("Error!"), tr("You must save the script before use this function."));
        return;
    }
    const QString path = QUserPrompt::instance()->saveFileName(tr("Save for translation"), QDir::currentPath(),
                                                               tr("Qt translation sources (*.ts)"));
    if (path.isEmpty())
        return;
    const QString name = scriptName(m_currentPath, {scriptIndex()->userFolder(), scriptIndex()->folder()});
    QSaveFile file(path);
    // The steps run in this order and stop at the first failure; without the commit, QSaveFile
    // leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(translationSource(name, m_scriptDocument->toPlainText())) < 0
        || !file.commit()) {
        QUserPrompt::instance()->critical(tr("Save for translation"),
                                          tr("The translation source could not be written to %1: %2")
                                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

void ScriptEd::done(int result)
{
    // QDialog sends accept, reject, Escape and the window's close button through done, so this one
    // check covers them. Returning early leaves the dialog open.
    if (!maybeDiscard())
        return;
    QDialog::done(result);
}
