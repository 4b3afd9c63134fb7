// Lua snippets on a copy of a real character, each in a fresh state, the way a
// Tools script reaches the open project.

#include "core/qmessages.h"
#include "engine/qscriptmanager.h"
#include "engine/qscriptrunner.h"
#include "engine/qscriptstate.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "project/projectbinding.h"
#include "kfmscriptfixture.h"
#include "qproject.h"
#include "sprites/qsprites.h"
#include "corpuscopy.h"
#include "scriptedprompt.h"
#include "testpaths.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// The version word of an SFF file's header.
uint sffVersion(const QByteArray &bytes)
{
    if (bytes.size() < 16)
        return 0;
    return uint(uchar(bytes[12])) | uint(uchar(bytes[13])) << 8 | uint(uchar(bytes[14])) << 16
        | uint(uchar(bytes[15])) << 24;
}

QString firstLine(const QSyntaxTextEditor *text)
{
    return text->document->firstBlock().text();
}

} // namespace

class TestProjectBinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_kfm.start(); }

    void cleanupTestCase() { m_kfm.stop(); }

    void init()
    {
        REQUIRE_CORPUS();
        QVERIFY(m_kfm.open());
        scriptMessages().clear();
    }

    void cleanup() { m_kfm.close(); }

    // What a user's own Tools script does to kfm, and Undo taking it back.
    void checkScript()
    {
        QSyntaxTextEditor *states = m_kfm.project->state(0);
        QCommands *cmds = m_kfm.project->commands;
        const QString statesText = states->text();
        const QString commandsText = cmds->text();
        const uint commandCount = cmds->count();
        const QString secondName = cmds->at(1)->name(false);

        const QString error = runSnippet(QStringLiteral(R"(
_SCRIPT = "tool/Sub/Check"
local p = project(); local d = p.definitions
print(string.format("%s %dx%d", d.name, d.localCoord.x, d.localCoord.y))
local st = p:states(0); st.position = 0; st:insertText("; checked by " .. _SCRIPT .. " - ünï ✓\n")
local c = p.commands:add(); c.name = "Test ✓"
local first = p.commands:at(0); p.commands:remove(0)
local ok, err = pcall(function() return first.name end)
assert(not ok and err:find("object no longer exists"), err)
assert(p:states(p.statesCount) == nil and p:states(-1) == nil)
assert(coroutine and not os and not require and not debug)
assert(Util.toUint32({255,255,255,255}) == 4294967295)
)"));
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QCOMPARE(scriptMessages().rowCount(), 1);
        QCOMPARE(scriptMessages().at(0).text, QStringLiteral("Kung Fu Man 320x240"));
        QCOMPARE(scriptMessages().at(0).kind, QMessage::Info);
        QCOMPARE(firstLine(states), QStringLiteral("; checked by tool/Sub/Check - ünï ✓"));
        QCOMPARE(cmds->count(), commandCount);
        QCOMPARE(cmds->at(0)->name(false), secondName);
        QCOMPARE(cmds->at(cmds->count() - 1)->name(false), QStringLiteral("Test ✓"));

        // Each edit is an undo step of its text.
        states->document->undo();
        QCOMPARE(states->text(), statesText);
        while (cmds->document->isUndoAvailable())
            cmds->document->undo();
        QCOMPARE(cmds->text(), commandsText);
        QCOMPARE(cmds->count(), commandCount);
    }

    // The same through the Tools runner: the file's real name (any case of
    // its suffix) and _SCRIPT set from the name the menu runs it under.
    void checkAsToolScript()
    {
        QTemporaryDir base;
        QTemporaryDir user;
        QVERIFY(QDir(user.path()).mkpath(QStringLiteral("scripts/tool/Sub")));
        const QString script = QStringLiteral(
            "function main()\n"
            "  local st = project():states(0); st.position = 0\n"
            "  st:insertText(\"; checked by \" .. _SCRIPT .. \" - ünï ✓\\n\")\n"
            "  print(project().definitions.name)\n"
            "end\n");
        QVERIFY(writeAll(user.filePath(QStringLiteral("scripts/tool/Sub/Check.LUA")), script.toUtf8()));
        QScriptManager index(nullptr, base.path(), user.path());
        QString message;
        QVERIFY2(QScriptRunner::runTool(QStringLiteral("tool/Sub/Check"), &message), qPrintable(message));
        QCOMPARE(firstLine(m_kfm.project->state(0)), QStringLiteral("; checked by tool/Sub/Check - ünï ✓"));
        QCOMPARE(scriptMessages().at(scriptMessages().rowCount() - 1).text, QStringLiteral("Kung Fu Man"));
    }

    // A reference outlives its element: reading or writing it must fail,
    // never reach the element that reuses the object.
    void staleReferences_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("use");

        const QString command = QStringLiteral("local x = cmds:at(0)");
        const QString param = QStringLiteral("local x = cmds:at(0):findByName('name')");
        QTest::newRow("removed command") << command << "cmds:remove(0); cmds:add()" << "x.name";
        QTest::newRow("written after remove") << command << "cmds:remove(0); cmds:add()" << "x.name = 'hijack'";
        QTest::newRow("cleared commands") << command << "cmds:clear(); cmds:add()" << "x.length";
        QTest::newRow("reloaded file") << command << "cmds:fromFile(path, 0, true)" << "x.command";
        QTest::newRow("reloaded project") << command << "project():fromFile(def, 0, false, true)" << "x.name";
        // The project reads its state files into the texts it has: what a
        // script kept of one is gone all the same.
        QTest::newRow("state text of a reloaded project")
            << "local x = project():states(0)" << "project():fromFile(def, 0, false, true)"
            << "x:insertText('; kept')";
        QTest::newRow("cursor of a reloaded state") << "local x = project():states(0)"
                                                    << "project():fromFile(def, 0, false, true)" << "x.position";
        QTest::newRow("removed parameter") << param << "cmds:remove(0)" << "x.value";
        QTest::newRow("group of removed") << "local x = cmds:at(0)" << "cmds:remove(0)" << "x:at(0)";
    }

    void staleReferences()
    {
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(QString, use);
        const QString path = m_kfm.copy->filePath(QStringLiteral("kfm.cmd"));
        const QString def = m_kfm.copy->filePath(QStringLiteral("kfm.def"));
        const QString code = QStringLiteral(R"(
local cmds = project().commands
local path, def = "%1", "%2"
%3
%4
local ok, err = pcall(function() return %5 end)
assert(not ok, "the stale reference still works")
assert(err:find("object no longer exists", 1, true), err)
)").arg(path, def, setup, action, use.contains(QLatin1Char('=')) ? QStringLiteral("(function() %1 end)()").arg(use) : use);
        const QString error = runSnippet(code);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (uint i = 0; i < m_kfm.project->commands->count(); ++i)
            QVERIFY(m_kfm.project->commands->at(i)->name(false) != QStringLiteral("hijack"));
        for (int i = 0; i < m_kfm.project->stateCount(); ++i)
            QVERIFY(!m_kfm.project->state(i)->text().contains(QStringLiteral("; kept")));
    }

    // A closed project's references fail the same way.
    void closedProject()
    {
        QScriptState state;
        state.runString(QStringLiteral("p = project(); d = p.definitions; cmds = p.commands; c = cmds:at(0)"));
        m_kfm.closeProject();
        for (const char *use : {"p.statesCount", "d.name", "c.name", "cmds:at(0)", "cmds.count", "project()"}) {
            const QString code = QStringLiteral("local ok, err = pcall(function() return %1 end)\n"
                                                "assert(%2, err)")
                                     .arg(QLatin1String(use),
                                          QLatin1String(qstrcmp(use, "project()") == 0
                                                            ? "ok and err == nil"
                                                            : "not ok and err:find('object no longer exists')"));
            try {
                state.runString(code);
            } catch (const std::exception &) {
                QFAIL(qPrintable(QLatin1String(use) + QLatin1String(": ") + state.lastError()));
            }
        }
    }

    // Every edit a script makes goes through the text and comes back with Undo.
    void editsUndo_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("check");
        QTest::newRow("insert") << "cmds:insert(2)" << "cmds.count == n + 1 and cmds:at(2).name == ''";
        QTest::newRow("append") << "cmds:add().name = 'new'" << "cmds:at(n).name == 'new'";
        QTest::newRow("rename") << "cmds:at(1).name = 'renamed'" << "cmds:at(1).name == 'renamed'";
        QTest::newRow("remove") << "cmds:remove(1)" << "cmds.count == n - 1";
        QTest::newRow("duplicate") << "cmds:duplicate(1)" << "cmds:at(2).name == cmds:at(1).name";
        QTest::newRow("move") << "local a = cmds:at(0).name; cmds:move(0, 3)" << "cmds:at(3).name == a";
        QTest::newRow("clear") << "cmds:clear()" << "cmds.count == 0 and cmds:isModified()";
        QTest::newRow("organize") << "cmds:autoOrganize()"
                                  << "cmds:at(0).length >= cmds:at(cmds.count - 1).length";
        QTest::newRow("replace selection") << "cmds.position = 0; cmds:movePosition(TextDocument.NextLine, "
                                              "TextDocument.KeepAnchor, 1); cmds:removeSelectedText()"
                                           << "cmds.position == 0";
        QTest::newRow("out of range") << "cmds:remove(-1); cmds:remove(n); cmds:move(0, -1); cmds:duplicate(n)"
                                      << "cmds.count == n and not cmds:isModified()";
    }

    void editsUndo()
    {
        QFETCH(QString, code);
        QFETCH(QString, check);
        QCommands *cmds = m_kfm.project->commands;
        const QString before = cmds->text();
        const QString error = runSnippet(QStringLiteral("local cmds = project().commands; local n = cmds.count\n%1\n"
                                                 "assert(%2)")
                                      .arg(code, check));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        while (cmds->document->isUndoAvailable())
            cmds->document->undo();
        QCOMPARE(cmds->text(), before);
        QVERIFY(!cmds->isModified());
        // The file keeps its name through a clear.
        QCOMPARE(cmds->fileName(), m_kfm.copy->filePath(QStringLiteral("kfm.cmd")));
    }

    // Members at the edges of their lists and calls that match no signature.
    void edges_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("commands outside") << "local c = project().commands\n"
                                             "assert(c:at(-1) == nil and c:at(c.count) == nil and c:at(1e10) == nil)"
                                          << "";
        QTest::newRow("parameters outside") << "local g = project().commands:at(0)\n"
                                               "assert(g:at(-1) == nil and g:at(g.count) == nil and g:findByName('x') == nil)"
                                            << "";
        QTest::newRow("find") << "local c = project().commands\n"
                                 "local i = c:find(0, c:at(3).name)\n"
                                 "assert(i >= 0 and i <= 3 and c:find(-1, 'x') == -1 and c:find(c.count, 'x') == -1)"
                              << "";
        QTest::newRow("project 99") << "assert(projectCount() == 1 and project(99).statesCount == project(-1).statesCount)"
                                    << "";
        QTest::newRow("constants") << "assert(Project.Character == 2 and Project.FightFX == 64)\n"
                                      "assert(TextDocument.EndOfLine == 15 and TextDocument.LineUnderCursor == 2)\n"
                                      "assert(TextDocument.Def == 29 and Project.EndOfLine == nil)\n"
                                      "assert(project().type == Project.Character and Commands.NextLine == 16)\n"
                                      "assert(project().commands.NextLine == 16 and project().Stage == 8)"
                                   << "";
        QTest::newRow("element kinds") << "local c = project().commands:at(0)\n"
                                          "assert(c.type == 4096 + 6 and c:at(0).type == 16 + 1)"
                                       << "";
        QTest::newRow("definitions") << "local d = project().definitions\n"
                                        "assert(d.type == Project.Character and d.version > 0)\n"
                                        "assert(d.baseDirectory ~= '' and d:sectionExists('Info'))\n"
                                        "assert(d:singletonGroup(TextDocument.Info):findByName('name').value:find('Kung Fu Man'))\n"
                                        "assert(d:singletonGroup(TextDocument.StageInfo) == nil)"
                                     << "";
        QTest::newRow("translate") << "assert(translate(nil) == '' and translate('Kept ✓') == 'Kept ✓')" << "";
        QTest::newRow("loaded text from its start") << "local st = project():states(0)\n"
                                                       "assert(st.atStart and st.position == 0 and not st.atEnd)"
                                                    << "";
        QTest::newRow("print number") << "print(5)" << "No matching overload";
        QTest::newRow("print two") << "print('a', 'b')" << "No matching overload";
        // The commands' at and a command's name take a shorter way than the
        // other members; what it does not expect must still reach luabind.
        QTest::newRow("at with text") << "project().commands:at('x')" << "No matching overload";
        QTest::newRow("at with no position") << "project().commands:at()" << "No matching overload";
        QTest::newRow("at on a command") << "local c = project().commands\n"
                                            "c.at(c:at(0), 0)"
                                         << "No matching overload";
        QTest::newRow("name set to a number") << "project().commands:at(0).name = 5" << "No matching overload";
        // A command asked for again is handed the object made last time, as
        // long as that still refers to it: after the model reused the removed
        // command's object, the old reference stays stale and at() gives a
        // working one; after many such rounds the kept objects are pruned and
        // every old reference still fails.
        QTest::newRow("at after reuse") << "local cmds = project().commands\n"
                                           "local x = cmds:at(0)\n"
                                           "cmds:remove(0); cmds:insert(0)\n"
                                           "local y = cmds:at(0)\n"
                                           "y.name = 'again'\n"
                                           "assert(cmds:at(0).name == 'again' and rawequal(cmds:at(0), y))\n"
                                           "assert(not pcall(function() return x.name end))"
                                        << "";
        QTest::newRow("at over many reuses") << "local cmds = project().commands\n"
                                                "local old = {}\n"
                                                "for k = 1, 2 * cmds.count + 100 do\n"
                                                "  old[k] = cmds:at(1)\n"
                                                "  cmds:remove(1); cmds:insert(1); cmds:at(1).name = 'n' .. k\n"
                                                "end\n"
                                                "for k = 1, #old do\n"
                                                "  assert(not pcall(function() return old[k].name end), k)\n"
                                                "end\n"
                                                "assert(cmds:at(1).name == 'n' .. #old and cmds:at(0).name ~= '')"
                                             << "";
        // Objects handed out before a move are not handed out again for the
        // positions whose command changed.
        QTest::newRow("at after move") << "local cmds = project().commands\n"
                                          "local old = {}\n"
                                          "for i = 0, 4 do old[i] = cmds:at(i).name end\n"
                                          "cmds:move(0, 3)\n"
                                          "assert(cmds:at(3).name == old[0] and cmds:at(0).name == old[1])\n"
                                          "assert(cmds:at(2).name == old[3] and cmds:at(4).name == old[4])"
                                       << "";
        // The interpreter's memory: blocks that grow across sizes keep what
        // they hold, and blocks a script dropped serve again.
        QTest::newRow("script memory") << "local function fill(c)\n"
                                          "  local t = {}\n"
                                          "  for i = 1, 2000 do t[i] = string.rep(c, i % 300) .. i end\n"
                                          "  for i = 1, 2000 do assert(t[i] == string.rep(c, i % 300) .. i, i) end\n"
                                          "end\n"
                                          "fill('x'); collectgarbage(); fill('y')\n"
                                          "local s = '' for i = 1, 400 do s = s .. 'y' end\n"
                                          "assert(#s == 400 and s:find('^y+$'))"
                                       << "";
        // An object at() made is a Command like one luabind made (here add's):
        // the members of its bases, the class, tostring, and its collection
        // once no script holds it.
        QTest::newRow("at object as a Command") << "local cmds = project().commands\n"
                                                   "local made = cmds:add(); made.name = 'added'\n"
                                                   "local c = cmds:at(cmds.count - 1)\n"
                                                   "assert(c.name == 'added' and c.count == made.count and c.type == made.type)\n"
                                                   "assert(class_info(c).name == 'Command' and class_info(made).name == 'Command')\n"
                                                   "local ok1, s1 = pcall(tostring, c)\n"
                                                   "local ok2, s2 = pcall(tostring, made)\n"
                                                   "assert(ok1 == ok2 and s1:gsub('0x%x+', '') == s2:gsub('0x%x+', ''), s1)\n"
                                                   "assert(c:findByName('name') ~= nil and c:findByName('x') == nil and c:at(0).name == 'name')\n"
                                                   "c = nil; made = nil\n"
                                                   "for i = 0, cmds.count - 1 do local x = cmds:at(i).name end\n"
                                                   "cmds:clear(); collectgarbage(); collectgarbage()\n"
                                                   "assert(cmds.count == 0 and cmds:at(0) == nil)"
                                                << "";
        // The objects at() makes carry metamethods of their own, which trust
        // what they are called on: a script must not reach them.
        QTest::newRow("metamethods hidden") << "local mt = getmetatable(project().commands:at(0))\n"
                                               "assert(type(mt) ~= 'table' and mt == getmetatable(project()))"
                                            << "";
        QTest::newRow("unknown kind") << "project().type = 3" << "unknown project kind";
        QTest::newRow("unknown operation") << "project().commands:movePosition(99, 0, 1)" << "bad argument: cursor operation 99 out of range (0 to 24)";
        QTest::newRow("unknown selection") << "project().commands:select(2^32 + 3)"
                                           << "bad argument: selection 4294967299 out of range (0 to 3)";
        QTest::newRow("no constructor") << "Command()" << "";
    }

    void edges()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        const QString got = runSnippet(code);
        if (QTest::currentDataTag() == QByteArray("no constructor")) {
            QVERIFY(!got.isEmpty());
            return;
        }
        if (error.isEmpty())
            QVERIFY2(got.isEmpty(), qPrintable(got));
        else
            QVERIFY2(got.contains(error), qPrintable(got));
    }

    // A move by lines with KeepAnchor selects the lines passed over.
    void cursorSelectsLines()
    {
        QSyntaxTextEditor *states = m_kfm.project->state(0);
        states->document->setPlainText(QStringLiteral("one\ntwo\nthree"));
        const QString error = runSnippet(QStringLiteral(R"(
local st = project():states(0)
st.position = 0
assert(st.atStart and st.lineNumber == 0)
st:movePosition(TextDocument.NextLine, TextDocument.KeepAnchor, 2)
assert(st.lineNumber == 2 and st.atLineStart and st.selectedText == "one\ntwo\n", st.selectedText)
st.position = 100000
assert(st.atEnd and st.columnNumber == 5)
st.position = -4
assert(st.atStart)
st:select(TextDocument.LineUnderCursor)
st:insertText("ONE")
)"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(states->text(), QStringLiteral("ONE\ntwo\nthree"));
    }

    // A count far past the text moves no further than the text goes.
    void cursorMovesFarPastTheText()
    {
        QSyntaxTextEditor *states = m_kfm.project->state(0);
        states->document->setPlainText(QStringLiteral("one\ntwo\nthree"));
        const QString error = runSnippet(QStringLiteral(R"(
local st = project():states(0)
local far = 2^31 - 1
st.position = 5
st:movePosition(TextDocument.NoMove, TextDocument.MoveAnchor, far)
assert(st.position == 5)
st:movePosition(TextDocument.NextCharacter, TextDocument.KeepAnchor, far)
assert(st.atEnd and st.selectedText == "wo\nthree", st.selectedText)
st:movePosition(TextDocument.PreviousCharacter, TextDocument.MoveAnchor, far)
assert(st.atStart)
st:movePosition(TextDocument.NextLine, TextDocument.MoveAnchor, far)
assert(st.lineNumber == 2)
st:movePosition(TextDocument.Start, TextDocument.MoveAnchor, far)
assert(st.atStart)
st:movePosition(TextDocument.NextCharacter, TextDocument.MoveAnchor, 2)
assert(st.position == 2)
)"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // LineUnderCursor is Qt's block under the cursor: the line with the line
    // break before it; the reference's recipe selects the line alone.
    void lineUnderCursor()
    {
        QSyntaxTextEditor *states = m_kfm.project->state(0);
        states->document->setPlainText(QStringLiteral("one\ntwo\n\nfour"));
        const QString error = runSnippet(QStringLiteral(R"(
local st = project():states(0)
st.position = 5
st:select(TextDocument.LineUnderCursor)
assert(st.selectedText == "\ntwo", st.selectedText)
st.position = 1
st:select(TextDocument.LineUnderCursor)
assert(st.selectedText == "one", st.selectedText)
st.position = 8
st:select(TextDocument.LineUnderCursor)
assert(st.selectedText == "", st.selectedText)
st.position = 5
st:movePosition(TextDocument.StartOfLine, TextDocument.MoveAnchor, 1)
st:movePosition(TextDocument.EndOfLine, TextDocument.KeepAnchor, 1)
assert(st.selectedText == "two", st.selectedText)
)"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // sectionExists knows a section by the text in its brackets, at once
    // after a script wrote it.
    void sectionNames()
    {
        const QString error = runSnippet(QStringLiteral(R"(
local p = project()
local st, cmd, def = p:states(0), p.commands, p.definitions
assert(st:sectionExists("Statedef 200") and st:sectionExists("state 200, 1") and st:sectionExists(" Data "))
assert(cmd:sectionExists("Statedef -1") and cmd:sectionExists("Command") and def:sectionExists("Info"))
assert(not st:sectionExists("Statedef 9999") and not st:sectionExists("Statedef") and not def:sectionExists("Info name"))
st:insertText("[Statedef 9999] ; new\n")
assert(st:sectionExists("Statedef 9999"))
)"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // A copy in another version leaves the archive as it was: its version,
    // its modified state, and what the next save writes.
    void spritesCopyKeepsVersion()
    {
        QSprites *sprites = m_kfm.project->sprites;
        const uint version = sprites->version();
        QCOMPARE(version, uint(QSprites::Version201));
        const QString sff = m_kfm.copy->filePath(QStringLiteral("kfm.sff"));
        const QByteArray before = readAll(sff);
        const QString copy = m_kfm.copy->filePath(QStringLiteral("copy.sff"));
        const QString error = runSnippet(QStringLiteral(R"(
local s = project().sprites
assert(s:toFile("%1", Sprites.Version_101, true))
assert(s.version == Sprites.Version_201 and not s.isModified)
)").arg(copy));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sffVersion(readAll(copy)), uint(QSprites::Version101));
        QCOMPARE(sprites->version(), version);
        QCOMPARE(sprites->fileName(), sff);
        // The project's own save writes the archive as it was.
        sprites->setModified(true);
        QVERIFY(m_kfm.project->save());
        QCOMPARE(sffVersion(readAll(sff)), version);
        // Written as 1.01 it would be more than twice the size.
        QVERIFY(readAll(sff).size() < before.size() * 11 / 10);
    }

    // A run reads back what it has just written: a section by the outline's
    // short name, a value it changed.
    void runSeesItsOwnEdits()
    {
        const QString error = runSnippet(QStringLiteral(R"(
local st = project():states(0)
assert(st:findValue("Data", "life") == "1000")
st.position = 0
st:insertText("[Statedef 4242]\ntype = S\n\n[Data]\nlife = 700\n\n")
assert(st:sectionExists("4242") and st:sectionExists("Statedef 4242") and st:sectionExists("200"))
assert(not st:sectionExists("4243") and not st:sectionExists("Statedef4242"))
assert(st:findValue("Data", "life") == "700", st:findValue("Data", "life"))
st.position = #"[Statedef 4242]\ntype = S\n\n[Data]\n"
st:movePosition(TextDocument.EndOfLine, TextDocument.KeepAnchor, 1)
st:removeSelectedText(); st:insertText("life = 650")
assert(st:findValue("Data", "life") == "650", st:findValue("Data", "life"))
)"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // A script's save asks nothing and opens no box: every part keeps its
    // name in the new folder, and the copy opens whole.
    void scriptSaveAsksNothing()
    {
        QProject *p = m_kfm.project.get();
        int asked = 0;
        connect(p, &QProject::saveFileName, this, [&asked](QProjectFileType, const QString &) {
            ++asked;
            return QString();
        });
        connect(p, &QProject::spritesVersionToSave, this, [&asked](quint32) {
            ++asked;
            return quint32(0);
        });
        QTemporaryDir out;
        const QString def = out.filePath(QStringLiteral("copy/fighter.def"));
        QVERIFY(QDir().mkpath(out.filePath(QStringLiteral("copy"))));
        const QString error = runSnippet(QStringLiteral(R"(
assert(project():toFile("%1", false) == true)
)").arg(def));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(asked, 0);
        QCOMPARE(filesBelow(out.filePath(QStringLiteral("copy"))),
                 QStringList({"common1.cns", "fighter.def", "kfm.air", "kfm.cmd", "kfm.cns", "kfm.sff", "kfm.snd"}));
        QProject copy;
        QVERIFY(copy.fromFile(def, 0, false, false));
        QCOMPARE(copy.fileMessages()->rowCount(), 0);
        QCOMPARE(copy.sprites->count(), p->sprites->count());
        QCOMPARE(copy.stateCount(), 2);
        QCOMPARE(copy.state(1)->text(), p->state(1)->text());
    }

    // Every part a script's save writes follows the script file rule, not
    // only the DEF: a part whose place below the DEF is a linked folder into
    // /dev is refused, and nothing is written there.
    void scriptSaveJudgesEveryPart()
    {
        QProject *p = m_kfm.project.get();
        const QString before = p->commands->fileName();
        const QString base = p->definitions->baseDirectory();
        p->commands->takeFile(base + QStringLiteral("/sub/kfm.cmd"), false);
        QTemporaryDir out;
        QTemporaryDir shared(QStringLiteral("/dev/shm/zandrel-XXXXXX"));
        if (!shared.isValid())
            QSKIP("no /dev/shm here");
        QVERIFY(QDir().mkpath(out.filePath(QStringLiteral("copy"))));
        QVERIFY(QFile::link(shared.path(), out.filePath(QStringLiteral("copy/sub"))));
        const QString error = runSnippet(QStringLiteral(R"(
assert(project():toFile("%1", false) == false)
)").arg(out.filePath(QStringLiteral("copy/fighter.def"))));
        p->commands->takeFile(before, false);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // The notice that an image is not indexed goes to the script messages,
    // one line per sprite, never a box.
    void imageNoticesGoToTheScriptMessages()
    {
        m_kfm.project->sprites->setVersion(QSprites::Version200);
        ScriptedPrompt prompt;
        const QString error = runSnippet(QStringLiteral(R"(
local s = project().sprites
for i = 0, 2 do s:at(i):setImage(Image(4, 4, 5), Sprite.NoShare, false, Sprite.OwnPalette, 0, 0) end
)"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(prompt.shown.isEmpty());
        QCOMPARE(scriptMessages().rowCount(), 3);
        QCOMPARE(scriptMessages().at(0).kind, QMessage::Warning);
        QVERIFY2(scriptMessages().at(2).text.contains(QLatin1String("isn't color indexed")),
                 qPrintable(scriptMessages().at(2).text));
    }

private:
    KfmScriptFixture m_kfm;
};

QTEST_MAIN(TestProjectBinding)
#include "tst_projectbinding.moc"
