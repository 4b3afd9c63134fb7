// File > New as the user meets it: the template chooser, answered through its
// test hook, then the chosen template filling the new project.

#include "dialogs/projdlg.h"
#include "dialogs/scriptprojecttemplates.h"
#include "enginetext/qdefinitions.h"
#include "testeditors.h"
#include "qproject.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "shellenvironmentfixture.h"
#include "sprites/qsprites.h"
#include "testpaths.h"

#include <QListWidget>
#include <QTabWidget>
#include <QtTest>

class TestNewProject : public QObject, private ShellEnvironmentFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        openEnvironment();
        installProjectTemplates();
    }

    void cleanup()
    {
        ScriptProjectTemplates::setChooserHook(nullptr);
        QProjectTemplates::setInstance(nullptr);
        closeEnvironment();
    }

    void newProject_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("kind");
        QTest::newRow("cancel") << int(QDialog::Rejected) << QString() << 0 << 0;
        QTest::newRow("no choice") << int(QDialog::Accepted) << QString() << 1 << int(Character);
        QTest::newRow("character") << int(QDialog::Accepted) << QStringLiteral("Character") << 1 << int(Character);
        QTest::newRow("stage") << int(QDialog::Accepted) << QStringLiteral("Stage") << 1 << int(Stage);
    }

    void newProject()
    {
        QFETCH(int, answer);
        QFETCH(QString, chosen);
        QFETCH(int, added);
        QFETCH(int, kind);
        MainWindow window(testEditorFactories(), false);
        QInterface *c = window.controller();
        const int before = c->projectCount();
        QStringList tabs;
        ScriptProjectTemplates::setChooserHook([&](ProjDlg &dialog) {
            for (int i = 0; i < dialog.tabs()->count(); ++i)
                tabs.append(dialog.tabs()->tabText(i));
            auto *list = dialog.tabs()->currentWidget()->findChild<QListWidget *>();
            for (int i = 0; i < list->count(); ++i) {
                if (list->item(i)->text() == chosen)
                    list->item(i)->setSelected(true);
            }
            return answer;
        });
        c->fileNew();
        QCOMPARE(tabs, QStringList{QStringLiteral("Basic")});
        QCOMPARE(c->projectCount(), before + added);
        QVERIFY2(m_prompt->shown.isEmpty(), m_prompt->shown.isEmpty() ? "" : qPrintable(m_prompt->shown.first().text));
        if (!added)
            return;
        QProject *made = c->project(c->projectCount() - 1);
        QCOMPARE(int(made->type()), kind);
        QVERIFY(made->definitions->name().startsWith(QStringLiteral("Project ")));
        QCOMPARE(made->sprites->count(), chosen.isEmpty() ? 0u : 1u);
    }
};

QTEST_MAIN(TestNewProject)
#include "tst_newproject.moc"
