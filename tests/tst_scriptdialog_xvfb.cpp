// A tool script's dialog as a user meets it: it opens modal over the program,
// Rename renames the first command, Escape changes nothing, and no widget of
// the script is left after the run.

#include "corpuscopy.h"
#include "engine/qscriptmanager.h"
#include "engine/qscriptrunner.h"
#include "enginetext/qcommands.h"
#include "qproject.h"
#include "testpaths.h"
#include "toolscriptfixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// How the dialog ends decides the result: a click on the button calls accept, exec returns 1 and
// the edit's text becomes the name of command 0, while Escape makes exec return 0 and skips the
// assignment. The dialog is built with visible = false, so it first appears inside exec.
const char renameScript[] = "function main()\n"
                            "  local cmds = project().commands\n"
                            "  local name = LineEdit{ text = cmds:at(0).name }\n"
                            "  local ok = PushButton{ text = 'Rename', default = true, checkable = true, checked = true }\n"
                            "  local d = Dialog{ windowTitle = 'Rename', visible = false, modal = true }\n"
                            "  d.layout = VBoxLayout{ Label{ text = 'New name:' }, name, HBoxLayout{ ok } }\n"
                            "  ok.clicked = function() d:accept() end\n"
                            "  assert(ok.checked)\n"
                            "  if d:exec() == 1 then cmds:at(0).name = name.text end\n"
                            "end\n";

} // namespace

class TestScriptDialog : public QObject, private ToolScriptFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real display (runs again under Xvfb)");
        startToolScripts();
    }

    // Qt Test calls this even after initTestCase has skipped, so endToolScripts also runs without
    // a startToolScripts before it.
    void cleanupTestCase() { endToolScripts(); }

    void renameAndEscape()
    {
        REQUIRE_CORPUS();
        CorpusCopy copy(QStringLiteral("kfm"));
        QProject project;
        QVERIFY(project.fromFile(copy.filePath(QStringLiteral("kfm.def")), 0, false, false));
        // The script reaches its commands through project(), so the copy has to be current before
        // the first run.
        m_projects.current = &project;
        ToolScriptFolders folders;
        QVERIFY(folders.addTool(QStringLiteral("Rename"), renameScript));
        QScriptManager index(nullptr, folders.base.path(), folders.user.path());
        const QString original = project.commands->at(0)->name(false);
        // The count is taken once the project and the index exist but before the first run, so
        // widgets made by that setup are not blamed on the script.
        const int widgetsBefore = QApplication::allWidgets().size();

        // Escape: nothing changes.
        auto escape = whenDialogShows([](QDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QString message;
        QVERIFY2(QScriptRunner::runTool(QStringLiteral("tool/Rename"), &message), qPrintable(message));
        QCOMPARE(project.commands->at(0)->name(false), original);
        QCOMPARE(QApplication::allWidgets().size(), widgetsBefore);

        // Rename, the same every time.
        for (int run = 0; run < 3; ++run) {
            const QString wanted = QStringLiteral("renamed%1").arg(run);
            // runTool does not return while the dialog is open, so the handler is set up first and
            // runs inside the dialog's event loop. It captures run and wanted by reference, which
            // works because both outlive that blocking call.
            auto rename = whenDialogShows([&](QDialog *dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Rename"));
                QVERIFY(dialog->isModal());
                auto *edit = dialog->findChild<QLineEdit *>();
                auto *button = dialog->findChild<QPushButton *>();
                QVERIFY(edit && button);
                QVERIFY(button->isChecked() && button->isDefault());
                // The edit opens with the command's current name, which in run 1 is "renamed0".
                // Selecting it all makes the typed "renamed1" replace that text instead of being
                // added to it.
                edit->selectAll();
                QTest::keyClicks(edit, wanted);
                if (run == 0)
                    dialog->grab().save(QCoreApplication::applicationDirPath()
                                        + QStringLiteral("/../scriptdialog_rename.png"));
                // The button starts checked, so this click also unchecks it. The script listens to
                // clicked, which fires either way.
                QTest::mouseClick(button, Qt::LeftButton);
            });
            QVERIFY2(QScriptRunner::runTool(QStringLiteral("tool/Rename"), &message), qPrintable(message));
            QCOMPARE(project.commands->at(0)->name(false), wanted);
            QCOMPARE(QApplication::allWidgets().size(), widgetsBefore);
        }
        // The project is a local object, so the fixture must not keep its address after this
        // function returns.
        m_projects.current = nullptr;
    }
};

QTEST_MAIN(TestScriptDialog)
#include "tst_scriptdialog_xvfb.moc"
