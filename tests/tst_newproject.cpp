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
#include "enginetext/qsyntaxtexteditor.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "testpaths.h"

#include <QDir>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QtTest>

// Each test drives a real MainWindow through its QInterface. The template chooser is answered by
// the hook set on ScriptProjectTemplates and the file dialogs by paths queued in m_prompt, which
// also records what was shown. QObject stays the first base, as moc requires.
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
        // The hook outlives the test that set it, and newProject's lambda refers to that test's
        // locals, so it has to go before another test calls fileNew. QtTest runs cleanup after a
        // failed check too.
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
        // answer is what the hook returns as the dialog's result. The last 0 is not read, since
        // newProject stops after the count when nothing is added.
        QTest::newRow("cancel") << int(QDialog::Rejected) << QString() << 0 << 0;
        // Accepting with nothing selected still adds a project: a Character, told from the
        // template row by its empty sprite list.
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
        // Runs inside fileNew, in place of a user, while the captured locals are still alive. The
        // tab titles are carried out and checked below, because a failing QCOMPARE returns without
        // a value and so cannot stand in a lambda that returns int.
        ScriptProjectTemplates::setChooserHook([&](ProjDlg &dialog) {
            for (int i = 0; i < dialog.tabs()->count(); ++i)
                tabs.append(dialog.tabs()->tabText(i));
            auto *list = dialog.tabs()->currentWidget()->findChild<QListWidget *>();
            // An empty chosen matches no titled entry, so the "no choice" row accepts the dialog
            // with nothing selected.
            for (int i = 0; i < list->count(); ++i) {
                if (list->item(i)->text() == chosen)
                    list->item(i)->setSelected(true);
            }
            return answer;
        });
        c->fileNew();
        // Also shows that the hook ran, in the cancel row too: had the chooser not come up, tabs
        // would be empty.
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

    // Project > Save of a new character: a name typed without its extension
    // is saved as a DEF that File > Open and the engine take.
    void savedUnderATypedName()
    {
        // Declared before the window, so the folder is removed after the window has been
        // destroyed.
        QTemporaryDir out;
        MainWindow window(testEditorFactories(), false);
        QInterface *c = window.controller();
        QProject *p = newCharacter(c);
        QVERIFY(p);
        m_prompt->fileNames << out.filePath(QStringLiteral("hero"));
        c->fileSave();
        QCOMPARE(m_prompt->count(QStringLiteral("save")), 1);
        QCOMPARE(m_prompt->shown.constFirst().text, QStringLiteral("Definitions (*.def)"));
        // The DEF takes the typed name, while the five parts keep the template's newcomer name.
        // Sorting by name makes the two lists comparable in order.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
                 QStringList({"hero.def", "newcomer.act", "newcomer.air", "newcomer.cmd", "newcomer.cns",
                              "newcomer.sff"}));
        QCOMPARE(p->definitions->fileName(), out.filePath(QStringLiteral("hero.def")));
        QVERIFY(!p->isNew());
    }

    void partSavedAloneNamedInTheNewDef_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("asked"); // the project asks its name; else the part's own save (an editor's)
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("file");
        // A states file is named on two lines, cns and st, and both have to follow the new name.
        QTest::newRow("states, asked") << int(FileST) << true << QStringList({"cns", "st"}) << "hero.cns";
        QTest::newRow("states, own save") << int(FileST) << false << QStringList({"cns", "st"}) << "hero.cns";
        QTest::newRow("sprites") << int(FileSFF) << false << QStringList({"sprite"}) << "hero.sff";
        QTest::newRow("animations") << int(FileAIR) << true << QStringList({"anim"}) << "hero.air";
        QTest::newRow("commands") << int(FileCMD) << true << QStringList({"cmd"}) << "hero.cmd";
        // The template names no sounds: the DEF gets a line for them.
        QTest::newRow("sounds") << int(FileSND) << false << QStringList({"sound"}) << "hero.snd";
    }

    // In a project never saved, a part saved alone under a new name is named
    // by its DEF line at once, as in a saved one; the project's save then
    // writes it under that name, and no file under the template's.
    void partSavedAloneNamedInTheNewDef()
    {
        QFETCH(int, type);
        QFETCH(bool, asked);
        QFETCH(QStringList, keys);
        QFETCH(QString, file);
        QTemporaryDir out;
        MainWindow window(testEditorFactories(), false);
        QInterface *c = window.controller();
        QProject *p = newCharacter(c);
        QVERIFY(p);
        if (type == FileSND) {
            REQUIRE_CORPUS();
            QVERIFY(p->sounds->fromFile(corpusPath(QStringLiteral("kfm/kfm.snd")), true));
        }
        const QString before = p->definitions->text();
        const QString path = out.filePath(file);
        if (asked) {
            // Typed without its extension, as in the dialog.
            m_prompt->fileNames << out.filePath(QStringLiteral("hero"));
            // The prompt answers with "hero"; the check on path below holds only if the type's own
            // extension was added, such as hero.air for animations.
            QVERIFY(p->saveFile(QProjectFileType(type), false, 0));
        } else if (type == FileST) {
            QVERIFY(p->state(0)->save(path, false, false));
        } else if (type == FileSFF) {
            QVERIFY(p->sprites->toFile(path, 0, false));
        } else {
            QVERIFY(p->sounds->toFile(path));
        }
        QVERIFY(QFile::exists(path));
        // Writing one part does not count as saving the project, so the save further down still
        // asks for a DEF name.
        QVERIFY(p->isNew());
        for (const QString &key : std::as_const(keys))
            QCOMPARE(defValue(p, key), file);
        // One edit of the DEF, which Undo takes back.
        p->definitions->document->undo();
        // One undo has to restore the whole text. For states that means cns and st were changed in
        // a single edit, not in two.
        QCOMPARE(p->definitions->text(), before);
        p->definitions->document->redo();
        QCOMPARE(defValue(p, keys.first()), file);

        m_prompt->shown.clear();
        m_prompt->fileNames << out.filePath(QStringLiteral("hero.def"));
        c->fileSave();
        QCOMPARE(m_prompt->count(QStringLiteral("save")), 1);
        QCOMPARE(m_prompt->count(QStringLiteral("question")), 0); // its own file is no other's to replace
        QCOMPARE(m_prompt->count(QStringLiteral("warning")), 0);
        QStringList expected = {"hero.def", "newcomer.act", "newcomer.air", "newcomer.cmd", "newcomer.cns",
                                "newcomer.sff"};
        // For hero.air, newcomer.air leaves the list and hero.air joins it, six files as before.
        // There is no newcomer.snd to remove, so with hero.snd the folder holds seven.
        expected.removeOne(QStringLiteral("newcomer.") + QFileInfo(file).suffix());
        expected << file;
        expected.sort();
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), expected);

        QProject reopened;
        QVERIFY(reopened.fromFile(out.filePath(QStringLiteral("hero.def")), 0, false, false));
        QString name;
        switch (type) {
        case FileST: name = reopened.state(0)->fileName(); break;
        case FileSFF: name = reopened.sprites->fileName(); break;
        case FileAIR: name = reopened.airText->fileName(); break;
        case FileCMD: name = reopened.commands->fileName(); break;
        default: name = reopened.sounds->fileName(); break;
        }
        QCOMPARE(name, path);
    }

private:
    // Project > New > Character.
    QProject *newCharacter(QInterface *c)
    {
        // Captures nothing, so it may stay installed after this method returns, until cleanup or
        // the next hook replaces it.
        ScriptProjectTemplates::setChooserHook([](ProjDlg &dialog) {
            auto *list = dialog.tabs()->currentWidget()->findChild<QListWidget *>();
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(list->item(i)->text() == QStringLiteral("Character"));
            return int(QDialog::Accepted);
        });
        const int before = c->projectCount();
        c->fileNew();
        // Reports failure by a null pointer, since QVERIFY cannot leave a function that returns a
        // value; the callers verify the result.
        if (c->projectCount() != before + 1)
            return nullptr;
        return c->project(c->projectCount() - 1);
    }

    // The value of the DEF's line key, as written.
    static QString defValue(QProject *project, const QString &key)
    {
        // Captures the key and the value up to the first blank or semicolon: "cns = a.cns ; main"
        // gives cns and a.cns. Static, so it is compiled once.
        static const QRegularExpression line(QStringLiteral("^\\s*(\\w+)\\s*=\\s*([^;\\s]*)"));
        for (const QString &text : project->definitions->text().split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = line.match(text);
            // The whole key is compared, so asking for st passes over a line such as "st0 = x.st".
            // Sections are not told apart: the first line with the key wins.
            if (match.hasMatch() && match.captured(1).compare(key, Qt::CaseInsensitive) == 0)
                return match.captured(2);
        }
        return QString();
    }
};

QTEST_MAIN(TestNewProject)
#include "tst_newproject.moc"
