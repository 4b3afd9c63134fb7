// The script editor as users meet it: its categories, runs, the questions
// before edits are dropped, saving, the translation export, and the Tools
// menu command that opens it.

#include "core/qmugenmodel.h"
#include "engine/qscriptmanager.h"
#include "engine/toolscriptsinstall.h"
#include "testeditors.h"
#include "scripteditor/scripted.h"
#include "scripteditor/scripteditorinstall.h"
#include "shell/mainwindow.h"
#include "shellenvironment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Creates the parent folders and replaces an existing file. It gives false if the file cannot be
// opened or is written short, so callers wrap it in QVERIFY. The file is closed when the function
// returns, so the bytes are on hand for whatever reads them next.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, so a comparison with non-empty bytes also fails
// when the file was never written.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the event loop turning for at least the given time, where a plain sleep would keep timers
// on this thread from firing.
void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The expected result is "; héllo,5" and a line break. Setting objectName logs the first entry.
// The second comes from ping, whose int parameter cuts 5.7 to 5, and whose name is written with
// extra spaces in emit_signal, so both spellings must mean the same signal.
const char snippet[] = R"(class 'Emitter' (Object)
function Emitter:__init() Object.__init(self) end
function Emitter:ping(v) end                               -- a Lua signal needs its member
function codeSnippet()
  local o, log = Emitter(), {}
  connect(o, 'objectNameChanged(QString)', function(n) log[#log + 1] = n end)
  o.objectName = "héllo"
  connect(o, 'ping(int)', function(v) log[#log + 1] = tostring(v) end); emit_signal(o, 'ping( int )', 5.7)
  Timer.singleShot(50, function() print("too late") end)   -- still pending when the run ends
  return "; " .. table.concat(log, ",") .. "\n"
end
)";

} // namespace

// Each test starts from its own environment, script folders, index and visible editor. Questions
// and file dialogs go to m_env->prompt, which a test loads beforehand through answers and
// fileNames and reads afterwards through count and shown.
class TestScriptEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real display (runs again under Xvfb)");
    }

    void init()
    {
        // The order matters: the index is filled from the shipped scripts before the editor is
        // built, as formAndCategories expects them listed without a rescan.
        m_env = std::make_unique<ShellEnvironment>();
        m_dirs = std::make_unique<QTemporaryDir>();
        m_shipped = m_dirs->filePath(QStringLiteral("program"));
        m_user = m_dirs->filePath(QStringLiteral("user"));
        QVERIFY(writeFile(m_shipped + QStringLiteral("/scripts/tool/Alpha.lua"), "function main() print('alpha') end"));
        // The byte e9 is é in a single-byte Western code page and is not valid UTF-8 here.
        // asksBeforeDroppingEdits uses it to check how a script's bytes are decoded.
        QVERIFY(writeFile(m_shipped + QStringLiteral("/scripts/tool/Beta.lua"), "-- caf\xe9\n"));
        QVERIFY(writeFile(m_shipped + QStringLiteral("/scripts/snippet/Hello.lua"), "function codeSnippet() return 'hi' end"));
        m_index = std::make_unique<QScriptManager>(nullptr, m_shipped, m_user);
        m_editor = std::make_unique<ScriptEd>();
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    }

    void cleanup()
    {
        // Taken down in the reverse order of init, so the editor goes while the index, the folders
        // and the environment still exist. Pointers that a test has already reset are simply empty
        // here.
        m_editor.reset();
        m_index.reset();
        m_dirs.reset();
        m_env.reset();
    }

    void formAndCategories()
    {
        QCOMPARE(m_editor->objectName(), QStringLiteral("ScriptEd"));
        QCOMPARE(m_editor->windowTitle(), QStringLiteral("Script Editor"));
        QStringList categories;
        for (int i = 0; i < m_editor->categoryBox()->count(); ++i)
            categories << m_editor->categoryBox()->itemText(i);
        // Other tests select by position in this list, 2 for code snippets and 3 for tools, so a
        // change of order would send them to the wrong category. Index 4 lies past the end and has
        // an empty name.
        QCOMPARE(categories, (QStringList{"Common", "Project", "Code snippet", "Tool"}));
        QCOMPARE(m_editor->categoryBox()->currentIndex(), 3);
        QCOMPARE(m_editor->scriptList()->stringList(), (QStringList{"Alpha", "Beta"}));
        QCOMPARE(m_editor->findChild<QToolBar *>()->actions().size(), 6);
        m_editor->categoryBox()->setCurrentIndex(2);
        QCOMPARE(m_editor->scriptList()->stringList(), QStringList{"Hello"});
        QCOMPARE(ScriptEd::categoryName(4), QString());
    }

    void snippetRunsAndLeavesNothingBehind()
    {
        m_editor->categoryBox()->setCurrentIndex(2);
        m_editor->scriptDocument()->setPlainText(QString::fromUtf8(snippet));
        m_editor->sRun();
        QCOMPARE(ScriptEd::debugDocument()->toPlainText(), QStringLiteral("; héllo,5\n"));
        // The snippet's timer was due after 50 ms. Waiting 150 ms gives it time to fire if it had
        // outlived the run, and its text would then show up in the messages.
        settle(150);
        QCOMPARE(m_editor->messages()->stringList(), QStringList());
        QCOMPARE(m_env->prompt->count(QStringLiteral("critical")), 0);
        m_editor->grab().save(QStringLiteral("scripteditor.png"));

        // A code snippet has to return a string. The number 42 cannot be converted to one, and
        // that must reach the user as a single error box.
        m_editor->scriptDocument()->setPlainText(QStringLiteral("function codeSnippet() return 42 end"));
        m_editor->sRun();
        QCOMPARE(m_env->prompt->count(QStringLiteral("critical")), 1);
        QCOMPARE(m_env->prompt->shown.constLast().title, QStringLiteral("Script error"));
        QVERIFY(m_env->prompt->shown.constLast().text.contains(QLatin1String("unable to make cast")));
    }

    void toolRunFillsBothOutputsAndTheNextRunClearsThem()
    {
        // The editor starts in the tool category, so the run calls main. print joins its arguments
        // with a tab and adds one message line, while debugOutput appends without a break, so two
        // calls give "ab".
        m_editor->scriptDocument()->setPlainText(
            QStringLiteral("function main() print('one', 2) debugOutput('a') debugOutput('b') end"));
        m_editor->sRun();
        QCOMPARE(m_editor->messages()->stringList(), QStringList{"one\t2"});
        QCOMPARE(ScriptEd::debugDocument()->toPlainText(), QStringLiteral("ab"));
        // This script prints nothing, so text found after its run could only be left over from the
        // one before.
        m_editor->scriptDocument()->setPlainText(QStringLiteral("function main() end"));
        m_editor->sRun();
        QCOMPARE(m_editor->messages()->stringList(), QStringList());
        QCOMPARE(ScriptEd::debugDocument()->toPlainText(), QString());
    }

    void asksBeforeDroppingEdits()
    {
        QListView *list = m_editor->scriptView();
        list->setCurrentIndex(m_editor->scriptList()->index(0));
        QCOMPARE(m_editor->scriptDocument()->toPlainText(), QStringLiteral("function main() print('alpha') end"));
        m_editor->scriptDocument()->setPlainText(QStringLiteral("edited"));

        // Cancel keeps the edits and the list on the script being edited.
        m_env->prompt->answers = {QUserPrompt::Cancel};
        // The view has already moved to row 1 when the question is answered, so Cancel must put it
        // back on row 0. That move back must not ask again, which the count of one shows.
        list->setCurrentIndex(m_editor->scriptList()->index(1));
        QCOMPARE(m_env->prompt->count(QStringLiteral("question")), 1);
        QCOMPARE(m_editor->scriptDocument()->toPlainText(), QStringLiteral("edited"));
        QCOMPARE(list->currentIndex().row(), 0);
        // A new script and closing the window go through the same question as a change of
        // selection, so both are cancelled here and must leave text and window as they were.
        m_env->prompt->answers = {QUserPrompt::Cancel};
        m_editor->sNew();
        QCOMPARE(m_editor->scriptDocument()->toPlainText(), QStringLiteral("edited"));
        m_env->prompt->answers = {QUserPrompt::Cancel};
        m_editor->reject();
        QVERIFY(m_editor->isVisible());

        // Discard loads the other script, read in its own code page.
        m_env->prompt->answers = {QUserPrompt::Discard};
        list->setCurrentIndex(m_editor->scriptList()->index(1));
        QCOMPARE(m_editor->scriptDocument()->toPlainText(), QStringLiteral("-- café\n"));
        QVERIFY(!m_editor->scriptDocument()->isModified());
        m_editor->reject();
        QVERIFY(!m_editor->isVisible());
        // Three cancelled questions and one discarded make 4. The final reject adds none, because
        // the script just loaded is unmodified.
        QCOMPARE(m_env->prompt->count(QStringLiteral("question")), 4);
    }

    void savingListsTheScriptAndFailuresSaySo()
    {
        int changes = 0;
        m_editor->setScriptsChanged([&changes] { ++changes; });
        // The é checks the encoding on the way out: the file must hold the UTF-8 bytes c3 a9.
        m_editor->scriptDocument()->setPlainText(QStringLiteral("function main() end -- é"));
        const QString path = m_user + QStringLiteral("/scripts/tool/Gamma.lua");
        m_env->prompt->fileNames = {path};
        m_editor->sSave(); // a new script: asks for a name
        QCOMPARE(m_env->prompt->shown.constLast().kind, QStringLiteral("save"));
        // The file dialog has to open in the user's folder for the current category, not in the
        // shipped one.
        QCOMPARE(m_env->prompt->shown.constLast().folder, m_user + QStringLiteral("/scripts/tool"));
        QCOMPARE(readFile(path), QByteArray("function main() end -- \xc3\xa9"));
        QCOMPARE(m_editor->scriptList()->stringList(), (QStringList{"Alpha", "Beta", "Gamma"}));
        // One save must notify the listener exactly once.
        QCOMPARE(changes, 1);
        QVERIFY(!m_editor->scriptDocument()->isModified());

        // Saving a selected script writes its file without asking.
        m_editor->scriptDocument()->setPlainText(QStringLiteral("changed"));
        m_editor->sSave();
        QCOMPARE(readFile(path), QByteArray("changed"));

        // A shipped script is saved as the user's own copy.
        m_env->prompt->answers = {QUserPrompt::Discard};
        m_editor->scriptView()->setCurrentIndex(m_editor->scriptList()->index(0));
        m_editor->scriptDocument()->setPlainText(QStringLiteral("mine"));
        m_editor->sSave();
        // Reading both files shows that the save went to the user's folder and that the shipped
        // script kept its text.
        QCOMPARE(readFile(m_user + QStringLiteral("/scripts/tool/Alpha.lua")), QByteArray("mine"));
        QCOMPARE(readFile(m_shipped + QStringLiteral("/scripts/tool/Alpha.lua")),
                 QByteArray("function main() print('alpha') end"));

        // Earlier steps may have raised error boxes, so the check is for one more than before.
        // Nothing can be created under /proc, which makes the save fail whatever rights the test
        // runs with. The document must stay modified so that the unsaved text is still asked
        // about.
        const int criticals = m_env->prompt->count(QStringLiteral("critical"));
        m_editor->scriptDocument()->setPlainText(QStringLiteral("lost?"));
        m_env->prompt->fileNames = {QStringLiteral("/proc/no/such/folder/x.lua")};
        m_editor->sSaveAs();
        QCOMPARE(m_env->prompt->count(QStringLiteral("critical")), criticals + 1);
        QVERIFY(m_editor->scriptDocument()->isModified());
    }

    void translationExport()
    {
        // The script lies in a subfolder so that the export has a folder name to translate as well
        // as a script name.
        const QString script = m_user + QStringLiteral("/scripts/tool/Sub/Demo.lua");
        QVERIFY(writeFile(script, "x = translate(\"Save\") y = translate(\"Load\") z = translate(\"Save\")\n"
                                  "w = translate(\"a \\\"q\\\" & b\\n\")\n"));
        // No script is selected yet, so the export must end in an error box.
        m_env->prompt->fileNames = {QStringLiteral("unused")};
        m_editor->sTrans();
        QCOMPARE(m_env->prompt->shown.constLast().title, QStringLiteral("Error!"));

        // The file was written after the index had been built. The rescan finds it, and switching
        // the category away and back makes the editor refill its list.
        m_index->rescan();
        m_editor->categoryBox()->setCurrentIndex(0);
        m_editor->categoryBox()->setCurrentIndex(3);
        const int row = m_editor->scriptList()->stringList().indexOf(QStringLiteral("Sub/Demo"));
        QVERIFY(row >= 0);
        m_editor->scriptView()->setCurrentIndex(m_editor->scriptList()->index(row));
        QCOMPARE(m_editor->currentPath(), script);
        const QString ts = m_dirs->filePath(QStringLiteral("demo.ts"));
        m_env->prompt->fileNames = {ts};
        m_editor->sTrans();
        // The script's name and its folder come first, then the strings in order of first use,
        // with "Save" listed once although it is used twice. The Lua escapes are resolved, so \n
        // is a real line break in the output, and & is written as &amp;amp; while the quotes stay
        // as they are.
        const QByteArray expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.0\">\n"
                                    "<context>\n\t<name>QScriptManager</name>\n"
                                    "\t<message>\n\t\t<source>Demo</source>\n"
                                    "\t\t<translation type=\"unfinished\"></translation>\n"
                                    "\t\t<comment>tool/Sub/Demo</comment>\n\t</message>\n"
                                    "\t<message>\n\t\t<source>Sub</source>\n"
                                    "\t\t<translation type=\"unfinished\"></translation>\n"
                                    "\t\t<comment>tool</comment>\n\t</message>\n"
                                    "\t<message>\n\t\t<source>Save</source>\n"
                                    "\t\t<translation type=\"unfinished\"></translation>\n"
                                    "\t\t<comment>tool/Sub/Demo</comment>\n\t</message>\n"
                                    "\t<message>\n\t\t<source>Load</source>\n"
                                    "\t\t<translation type=\"unfinished\"></translation>\n"
                                    "\t\t<comment>tool/Sub/Demo</comment>\n\t</message>\n"
                                    "\t<message>\n\t\t<source>a \"q\" &amp; b\n</source>\n"
                                    "\t\t<translation type=\"unfinished\"></translation>\n"
                                    "\t\t<comment>tool/Sub/Demo</comment>\n\t</message>\n"
                                    "</context>\n</TS>";
        QCOMPARE(readFile(ts), expected);

        // A scripts folder inside another "scripts/" folder names the script
        // from its own root.
        QCOMPARE(ScriptEd::scriptName(QStringLiteral("/home/u/scripts/x/scripts/tool/Demo.lua"),
                                      {QStringLiteral("/home/u/scripts/x/scripts")}),
                 QStringLiteral("tool/Demo"));
        // The category folder is not offered for translation; only the names below it are.
        QVERIFY(!ScriptEd::translationSource(QStringLiteral("tool/Demo"), QString()).contains("<source>tool</source>"));

        const int criticals = m_env->prompt->count(QStringLiteral("critical"));
        m_env->prompt->fileNames = {QStringLiteral("/proc/no/such/folder/x.ts")};
        m_editor->sTrans();
        QCOMPARE(m_env->prompt->count(QStringLiteral("critical")), criticals + 1);
    }

    // Tools > Script editor opens the editor; a tool script saved under a
    // new name is in the Tools menu before the editor closes.
    void toolsMenuOpensTheEditor()
    {
        // The window builds its own editor, so the one from init is dropped first; otherwise the
        // search through the top-level widgets could find that one.
        m_editor.reset();
        m_index.reset();
        installToolScripts();
        QEditorFactories factories = testEditorFactories();
        factories.tools.append(installScriptEditor);
        MainWindow window(factories, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAction *action = window.controller()->actions()->action(QStringLiteral("tools_script_editor"));
        QVERIFY(action);
        QMenu *tools = window.findChild<QMenu *>(QStringLiteral("menuTools"));
        QVERIFY(tools);
        // This path is in the program's real writable folder, not in the temporary one, so the
        // file is removed both before and after the test.
        const QString saved = QMugenModel::writableFolder() + QStringLiteral("/scripts/tool/ZzFromEditor.lua");
        QFile::remove(saved);
        QStringList listed;
        bool seen = false;
        // Scheduled before the trigger because opening the editor blocks. The timer fires inside
        // that call, saves the script, reads the menu while the editor is still open and then
        // closes it, which lets trigger return.
        QTimer::singleShot(0, &window, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *editor = qobject_cast<ScriptEd *>(widget);
                if (!editor || !editor->isVisible())
                    continue;
                seen = true;
                editor->scriptDocument()->setPlainText(QStringLiteral("function main() end"));
                m_env->prompt->fileNames = {saved};
                editor->sSaveAs();
                // iconText gives the entry's name without the mnemonic & that the menu text may
                // carry, so it can be compared with the plain script name.
                for (QAction *entry : tools->actions())
                    listed << entry->iconText();
                editor->reject();
            }
        });
        action->trigger();
        // Removed before the checks, since a failing check leaves the function at once and would
        // leave the file behind.
        QFile::remove(saved);
        QVERIFY(seen);
        QVERIFY2(listed.contains(QStringLiteral("ZzFromEditor")), qPrintable(listed.join(QLatin1Char(','))));
        QCOMPARE(m_env->prompt->count(QStringLiteral("information")), 0);
        QInterface::setToolScripts({});
    }

private:
    // Declared in the order init fills them. Should they ever be destroyed without cleanup, C++
    // still releases the editor before the index, the folders and the environment.
    std::unique_ptr<ShellEnvironment> m_env;
    std::unique_ptr<QTemporaryDir> m_dirs;
    std::unique_ptr<QScriptManager> m_index;
    std::unique_ptr<ScriptEd> m_editor;
    QString m_shipped;
    QString m_user;
};

QTEST_MAIN(TestScriptEditor)
#include "tst_scripteditor_xvfb.moc"
