// The Tools menu as the program composes it: the user's own scripts listed
// with the shipped ones, and choosing one runs it and refreshes the editors.

#include "composition/programfactories.h"
#include "core/qmessages.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "qproject.h"
#include "shellenvironment.h"
#include "testpaths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QtTest>

#include <memory>

// Every slot builds its own ShellEnvironment, writes its Lua files, and only then makes the
// factories and the window, so the first listing of the menu already finds them. Locals go in
// reverse order, so the window is gone before the environment it ran in.
class TestToolScripts : public QObject
{
    Q_OBJECT

private slots:
    void menuListsAndRuns();
    void scriptBesideFolderOfItsName();
    void scriptCopiedInIsListedWhenTheMenuOpens();
    void outputAndHandlerErrorsShowAtTheRunsEnd();
    void oneUndoTakesARunBackInEveryStateFile();
};

namespace {

// Writes one script file, replacing what was there. A QVERIFY that fails here returns from this
// helper only: the slot is marked failed but still runs on.
void writeScript(const QString &path, const QByteArray &code)
{
    // QFile creates no missing folders, so the path is made first; this also lets a caller name a
    // new sub-folder such as Sub.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(code);
}

// Searches depth first and returns the first match, or null. An entry is compared before its own
// sub-menu is entered, so a folder's entry wins over one inside it. iconText() is used because it
// leaves out mnemonic marks, which text() would keep.
QAction *findAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->iconText() == text)
            return action;
        if (action->menu()) {
            if (QAction *inner = findAction(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

} // namespace

void TestToolScripts::menuListsAndRuns()
{
    ShellEnvironment env;
    const QString user = QInterface::settingsFolder() + QStringLiteral("/scripts/tool/");
    // The script fails on purpose with its own _SCRIPT in the message, which makes the name it
    // runs under visible. The upper-case extension must be listed too.
    writeScript(user + QStringLiteral("Sub/Check.LUA"), "function main() error('ran ' .. _SCRIPT) end");
    writeScript(user + QStringLiteral("Plain.lua"), "function main() end");
    QEditorFactories f = programFactories();
    MainWindow window(f, false);
    auto *tools = window.findChild<QMenu *>(QStringLiteral("menuTools"));
    QVERIFY(tools);

    // The shipped example and the user's own, the sub-folder as a sub-menu.
    QVERIFY(findAction(tools, QStringLiteral("Summary")));
    QAction *plain = findAction(tools, QStringLiteral("Plain"));
    QAction *check = findAction(tools, QStringLiteral("Check"));
    QVERIFY(plain && check);
    // The entry carries the script's path below the scripts folder, with forward slashes and
    // without the extension.
    QCOMPARE(check->data().toString(), QStringLiteral("tool/Sub/Check"));
    QVERIFY(findAction(tools, QStringLiteral("Sub"))->menu());

    // The script that works runs first, so the empty prompt list proves that a good run shows
    // nothing, and the one message counted later can come only from Check.
    plain->trigger();
    QVERIFY(env.prompt->shown.isEmpty());
    check->trigger();
    QCOMPARE(env.prompt->count(QStringLiteral("critical")), 1);
    QCOMPARE(env.prompt->shown.last().title, QStringLiteral("Tool script error"));
    QCOMPARE(env.prompt->shown.last().text,
             QStringLiteral("lua runtime error tool/Sub/Check.lua:1: ran tool/Sub/Check"));
}

// Sub.lua and the folder Sub both have an entry, in either order of listing:
// the script's, then the folder's sub-menu.
void TestToolScripts::scriptBesideFolderOfItsName()
{
    ShellEnvironment env;
    const QString user = QInterface::settingsFolder() + QStringLiteral("/scripts/tool/");
    writeScript(user + QStringLiteral("Sub.lua"), "function main() end");
    writeScript(user + QStringLiteral("Sub/x.lua"), "function main() end");
    QEditorFactories f = programFactories();
    MainWindow window(f, false);
    auto *tools = window.findChild<QMenu *>(QStringLiteral("menuTools"));
    QVERIFY(tools);
    // findAction() would stop at the first of the two entries named Sub, so the loop tells them
    // apart by whether they have a menu.
    QAction *script = nullptr;
    QAction *folder = nullptr;
    for (QAction *action : tools->actions()) {
        if (action->iconText() != QLatin1String("Sub"))
            continue;
        if (action->menu())
            folder = action;
        else
            script = action;
    }
    QVERIFY(script && folder);
    QCOMPARE(script->data().toString(), QStringLiteral("tool/Sub"));
    QVERIFY(tools->actions().indexOf(script) < tools->actions().indexOf(folder));
    QAction *x = findAction(folder->menu(), QStringLiteral("x"));
    QVERIFY(x);
    QCOMPARE(x->data().toString(), QStringLiteral("tool/Sub/x"));
}

// No restart: the folders are read again when the menu opens.
void TestToolScripts::scriptCopiedInIsListedWhenTheMenuOpens()
{
    ShellEnvironment env;
    const QString user = QInterface::settingsFolder() + QStringLiteral("/scripts/tool/");
    writeScript(user + QStringLiteral("First.lua"), "function main() end");
    QEditorFactories f = programFactories();
    MainWindow window(f, false);
    auto *tools = window.findChild<QMenu *>(QStringLiteral("menuTools"));
    QVERIFY(tools);
    QVERIFY(findAction(tools, QStringLiteral("First")));
    QVERIFY(!findAction(tools, QStringLiteral("Copied")));

    // Three changes are made behind the built menu: a new script, a new folder with a script in
    // it, and a removed script. One opening has to pick up all of them.
    writeScript(user + QStringLiteral("Copied.lua"), "function main() end");
    writeScript(user + QStringLiteral("More/Inner.lua"), "function main() end");
    QFile::remove(user + QStringLiteral("First.lua"));
    // popup() returns at once, where exec() would block the test until the menu closed.
    tools->popup(QPoint(0, 0));
    QAction *copied = findAction(tools, QStringLiteral("Copied"));
    QVERIFY(copied);
    QCOMPARE(copied->data().toString(), QStringLiteral("tool/Copied"));
    QVERIFY(findAction(tools, QStringLiteral("Inner")));
    QVERIFY(!findAction(tools, QStringLiteral("First")));
    tools->hide();
    // Opened again with nothing new, the entries stay the ones made.
    tools->popup(QPoint(0, 0));
    // Compares the action pointers, not the texts: entries that are unchanged must not be made
    // anew.
    QCOMPARE(findAction(tools, QStringLiteral("Copied")), copied);
    tools->hide();
}

// What a run prints, and an error in a handler (which the run goes on
// past), are in the Issues window once the run ends, without F7.
void TestToolScripts::outputAndHandlerErrorsShowAtTheRunsEnd()
{
    ShellEnvironment env;
    // The message list is shared by the whole program, so it is emptied before the run and again
    // at the end; the row count below then covers this run alone.
    scriptMessages().clear();
    const QString user = QInterface::settingsFolder() + QStringLiteral("/scripts/tool/");
    // The failing handler stands on the fourth line of the script, hence the 4 in the expected
    // message. The print after the click shows that the run went on.
    writeScript(user + QStringLiteral("Talk.lua"), "function main()\n"
                                                   "  print('hello')\n"
                                                   "  local b = PushButton('OK')\n"
                                                   "  b.clicked = function() local x = nil .. 'x' end\n"
                                                   "  b:click()\n"
                                                   "  print('after')\n"
                                                   "end\n");
    QEditorFactories f = programFactories();
    MainWindow window(f, false);
    // A child widget does not count as visible while its parents are hidden, so the main window is
    // really shown before visibility is tested.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tools = window.findChild<QMenu *>(QStringLiteral("menuTools"));
    QWidget *issues = window.controller()->issuesWindow();
    QVERIFY(tools && issues);
    QVERIFY(!issues->isVisible());
    QAction *talk = findAction(tools, QStringLiteral("Talk"));
    QVERIFY(talk);
    talk->trigger();
    QVERIFY(env.prompt->shown.isEmpty());
    // Waits with the event loop running, so the window may also open shortly after trigger() has
    // returned.
    QTRY_VERIFY(issues->isVisible());
    QStringList texts;
    for (int row = 0; row < scriptMessages().rowCount(); ++row)
        texts << scriptMessages().at(row).text;
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts.at(0), QStringLiteral("hello"));
    // Only the start is compared; the rest is Lua's own wording of the error.
    QVERIFY2(texts.at(1).startsWith(QStringLiteral("Error in a handler: tool/Talk.lua:4: ")), qPrintable(texts.at(1)));
    QCOMPARE(texts.at(2), QStringLiteral("after"));
    QCOMPARE(scriptMessages().at(1).kind, QMessage::Error);
    issues->hide();
    scriptMessages().clear();
}

// A run that edited both state files of kfm: one Edit > Undo in the states
// editor gives back both, one Redo does both again, and the DEF the run also
// edited is left to its own editor.
void TestToolScripts::oneUndoTakesARunBackInEveryStateFile()
{
    if (!corpusAvailable())
        QSKIP("no corpus");
    ShellEnvironment env;
    const QString user = QInterface::settingsFolder() + QStringLiteral("/scripts/tool/");
    // Two insertions go into each state file, so that one undo has to take back more than a single
    // insertion. The second lands after the first, which gives '; one' above '; two'.
    writeScript(user + QStringLiteral("Both.lua"), "function main()\n"
                                                   "  local p = project()\n"
                                                   "  for i = 0, p.statesCount - 1 do\n"
                                                   "    local s = p:states(i); s.position = 0\n"
                                                   "    s:insertText('; one\\n'); s:insertText('; two\\n')\n"
                                                   "  end\n"
                                                   "  p.definitions:insertText('; def\\n')\n"
                                                   "end\n");
    QEditorFactories f = programFactories();
    MainWindow window(f, false);
    QInterface *c = window.controller();
    QVERIFY(c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    QProject *p = c->project();
    // With fewer than two state files the test could not show that one undo reaches beyond the
    // shown file.
    QCOMPARE(p->stateCount(), 2);
    // The texts before the run, which the undo must restore exactly.
    const QString first = p->state(0)->text(), second = p->state(1)->text(), def = p->definitions->text();
    auto *tools = window.findChild<QMenu *>(QStringLiteral("menuTools"));
    QVERIFY(tools);
    QAction *both = findAction(tools, QStringLiteral("Both"));
    QVERIFY(both);
    both->trigger();
    QVERIFY(env.prompt->shown.isEmpty());
    QVERIFY(p->state(0)->text().startsWith(QLatin1String("; one\n; two\n")));
    QVERIFY(p->state(1)->text().startsWith(QLatin1String("; one\n; two\n")));

    c->setCurrentEditor(4);
    QAction *undo = c->actions()->action(QStringLiteral("edit_undo"));
    QAction *redo = c->actions()->action(QStringLiteral("edit_redo"));
    QVERIFY(undo && redo);
    undo->trigger();
    QCOMPARE(p->state(0)->text(), first);
    QCOMPARE(p->state(1)->text(), second);
    // The DEF must still hold the inserted line, since the undo covers the state files only.
    QVERIFY(p->definitions->text() != def);
    redo->trigger();
    QVERIFY(p->state(0)->text().startsWith(QLatin1String("; one\n; two\n")));
    QVERIFY(p->state(1)->text().startsWith(QLatin1String("; one\n; two\n")));

    // Typed after the run, the shown file's own step comes first.
    p->state(0)->document->undo();
    // The first file's step was just undone on its document alone, so its text differs from the
    // second's. The undo below may take back only this typed line, and the second file keeps what
    // the run wrote.
    p->state(0)->insertText(QStringLiteral("; typed\n"));
    undo->trigger();
    QVERIFY(p->state(1)->text().startsWith(QLatin1String("; one\n")));
}

QTEST_MAIN(TestToolScripts)
#include "tst_toolscripts.moc"
