// Project > New's template chooser and the shipped templates, answered through
// the chooser's test hook, never a modal box.

#include "core/qmessagelist.h"
#include "dialogs/projdlg.h"
#include "dialogs/scriptprojecttemplates.h"
#include "engine/qscriptmanager.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "qmodelstartup.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "syntax/installmugensyntax.h"
#include "sprites/qsprite.h"
#include "sprites/qspritepalette.h"
#include "sprites/qsprites.h"
#include "testpaths.h"
#include "text/qsyntaxprocessor.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QListWidget *listOf(QTabWidget *tabs, int i)
{
    return tabs->widget(i)->findChild<QListWidget *>();
}

} // namespace

class TestProjectTemplates : public QObject
{
    Q_OBJECT

private slots:
    // The engine-language tables the program ships: the texts the templates
    // write are checked as F7 checks them.
    void initTestCase()
    {
        installMugenSyntax();
        m_model = std::make_unique<QModelStartup>(QStringLiteral(ZANDREL_DATA_DIR));
    }

    void cleanupTestCase()
    {
        m_model.reset();
        uninstallMugenSyntax();
    }

    // Folders become tabs in name order, templates keep the index's order,
    // a template without its picture has an empty icon, and one outside a
    // folder is refused with a note rather than read as a folder.
    void chooserLists()
    {
        QTemporaryDir base;
        QTemporaryDir user;
        const QString root = base.path() + QStringLiteral("/scripts/project/");
        const QByteArray body = "function template(p) return true end\n";
        writeFile(root + QStringLiteral("Basic/Character.lua"), body);
        writeFile(root + QStringLiteral("Basic/Stage.lua"), body);
        writeFile(root + QStringLiteral("Advanced/Screen.lua"), body);
        writeFile(root + QStringLiteral("Loose.lua"), body);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(root + QStringLiteral("Basic/Character.png")));
        QScriptManager index(nullptr, base.path(), user.path());

        ProjDlg dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("ProjDlg"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Project template"));
        QTabWidget *tabs = dialog.tabs();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Advanced"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Basic"));
        QCOMPARE(tabs->currentIndex(), 0);
        QListWidget *basic = listOf(tabs, 1);
        QCOMPARE(basic->count(), 2);
        QCOMPARE(basic->item(0)->text(), QStringLiteral("Character"));
        QVERIFY(!basic->item(0)->icon().isNull());
        QVERIFY(basic->item(1)->icon().isNull());
        QVERIFY(!dialog.note()->isHidden());
        QVERIFY(dialog.note()->text().contains(QStringLiteral("Loose")));

        QCOMPARE(dialog.selectedTemplate(), QString());
        tabs->setCurrentIndex(1);
        basic->item(0)->setSelected(true);
        QCOMPARE(dialog.selectedTemplate(), QStringLiteral("Basic/Character"));
    }

    // The chooser as Project > New shows it, with the shipped templates.
    void chooserPicture()
    {
        QTemporaryDir user;
        QScriptManager index(nullptr, QStringLiteral(ZANDREL_DATA_DIR), user.path());
        ProjDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QListWidget *list = listOf(dialog.tabs(), 0);
        QVERIFY(list->count() >= 3);
        for (int i = 0; i < list->count(); ++i)
            QVERIFY2(!list->item(i)->icon().isNull(), qPrintable(list->item(i)->text()));
        list->item(0)->setSelected(true);
        QVERIFY(dialog.grab().save(QStringLiteral("projdlg.png")));
    }

    // The hook answers the chooser; Cancel makes no project, OK without a
    // choice an empty one.
    void chooserAnswers()
    {
        QTemporaryDir user;
        QScriptManager index(nullptr, QStringLiteral(ZANDREL_DATA_DIR), user.path());
        ScriptProjectTemplates templates;
        QString name = QStringLiteral("unchanged");
        ScriptProjectTemplates::setChooserHook([](ProjDlg &) { return int(QDialog::Rejected); });
        QVERIFY(!templates.choose(nullptr, name));
        ScriptProjectTemplates::setChooserHook([](ProjDlg &) { return int(QDialog::Accepted); });
        QVERIFY(templates.choose(nullptr, name));
        QCOMPARE(name, QString());
        ScriptProjectTemplates::setChooserHook([](ProjDlg &d) {
            listOf(d.tabs(), 0)->item(0)->setSelected(true);
            return int(QDialog::Accepted);
        });
        QVERIFY(templates.choose(nullptr, name));
        QCOMPARE(name, QStringLiteral("Basic/Character"));
        ScriptProjectTemplates::setChooserHook(nullptr);
    }

    // Each shipped template fills a new project of its kind.
    void shippedTemplates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("character") << "Basic/Character" << int(Character);
        QTest::newRow("stage") << "Basic/Stage" << int(Stage);
        QTest::newRow("screen") << "Basic/Screen" << int(SystemScreen);
    }

    void shippedTemplates()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QTemporaryDir user;
        QScriptManager index(nullptr, QStringLiteral(ZANDREL_DATA_DIR), user.path());
        ScriptedPrompt prompt;
        ScriptProjectTemplates templates;
        QProject project;
        QVERIFY(templates.fill(nullptr, name, &project));
        QVERIFY2(prompt.shown.isEmpty(), prompt.shown.isEmpty() ? "" : qPrintable(prompt.shown.first().text));
        QCOMPARE(int(project.type()), kind);
        QVERIFY(!project.definitions->text().isEmpty());
        QCOMPARE(project.sprites->count(), 1u);
        QVERIFY(!project.sprites->at(0)->image(Default).isNull());
        if (kind == Character) {
            QCOMPARE(project.definitions->name(), QStringLiteral("Newcomer"));
            QCOMPARE(project.commands->count(), 4u);
            QCOMPARE(project.animations->count(), 1);
            // The box reaches the feet on the axis, as the engine's own boxes do.
            QVERIFY2(project.animations->source()->text().contains(QStringLiteral("Clsn2[0] = -10, -46, 10, 0")),
                     qPrintable(project.animations->source()->text()));
            QVERIFY(project.sprites->at(0)->palette());
            // Colour 0 is the see-through ground of an indexed sprite.
            const QRGBPal *colours = project.sprites->at(0)->palette()->colorData();
            QVERIFY(colours);
            QCOMPARE(int((*colours)[0].alpha), 0);
            QCOMPARE(int((*colours)[200].alpha), 255);
            // The state file the DEF names, with the character's constants.
            QCOMPARE(project.stateCount(), 1);
            QCOMPARE(project.state(0)->title(), QStringLiteral("newcomer.cns"));
            for (const char *group : {"[Data]", "[Size]", "[Velocity]", "[Movement]"})
                QVERIFY2(project.state(0)->text().contains(QLatin1String(group)), group);
        }
    }

    // Saving a new project asks one name, the DEF's, and writes every part
    // the project holds beside it under the DEF's names; the DEF then goes
    // by its own name. A second save asks nothing.
    void savedTemplatesWriteEveryPart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("def");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("title");
        QTest::newRow("character") << "Basic/Character" << "newcomer.def"
                                   << QStringList({"newcomer.def", "newcomer.sff", "newcomer.air", "newcomer.cmd",
                                                   "newcomer.cns", "newcomer.act"})
                                   << "Newcomer";
        QTest::newRow("stage") << "Basic/Stage" << "newstage.def" << QStringList({"newstage.def", "newstage.sff"})
                               << "New stage";
        QTest::newRow("screen") << "Basic/Screen" << "system.def" << QStringList({"system.def", "system.sff"})
                                << "New screen pack";
    }

    void savedTemplatesWriteEveryPart()
    {
        QFETCH(QString, name);
        QFETCH(QString, def);
        QFETCH(QStringList, files);
        QFETCH(QString, title);
        QTemporaryDir user;
        QTemporaryDir out;
        QScriptManager index(nullptr, QStringLiteral(ZANDREL_DATA_DIR), user.path());
        ScriptedPrompt prompt;
        ScriptProjectTemplates templates;
        QProject project;
        QVERIFY(templates.fill(nullptr, name, &project));
        project.definitions->setName(QStringLiteral("Project 1")); // as Project > New names it
        QVERIFY(project.isNew());
        QList<int> asked;
        const QString path = out.filePath(def);
        connect(&project, &QProject::saveFileName, [&](QProjectFileType type, const QString &) {
            asked << int(type);
            return type == FileDEF ? path : QString();
        });
        QStringList names;
        connect(project.definitions, &QDefinitions::nameChanged,
                [&names](QProject *, const QString &now) { names << now; });
        QVERIFY2(project.save(), qPrintable(prompt.shown.isEmpty() ? QString() : prompt.shown.first().text));
        QCOMPARE(asked, QList<int>({int(FileDEF)}));
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.shown.isEmpty() ? QString() : prompt.shown.first().text));
        QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
        files.sort();
        QCOMPARE(written, files);
        QCOMPARE(project.definitions->fileName(), path);
        QCOMPARE(project.definitions->name(), title);
        QCOMPARE(names, QStringList({title}));
        QVERIFY(!project.isNew());
        QVERIFY(!project.sprites->isModified());

        // Saved again in place, without a question.
        QVERIFY(project.save());
        QCOMPARE(asked.size(), 1);

        // What was written opens as the same project.
        QProject reopened;
        QVERIFY(reopened.fromFile(path, 0, false, false));
        QCOMPARE(int(reopened.type()), int(project.type()));
        QCOMPARE(reopened.sprites->count(), project.sprites->count());
        QCOMPARE(reopened.animations->count(), project.animations->count());
        QCOMPARE(reopened.commands->count(), project.commands->count());
        QCOMPARE(reopened.stateCount(), project.stateCount());
    }

    // Files of the same names in the chosen folder are replaced only when the
    // user agrees; a cancelled DEF name writes nothing.
    void newProjectSaveAsksBeforeReplacing()
    {
        QTemporaryDir user;
        QTemporaryDir out;
        QScriptManager index(nullptr, QStringLiteral(ZANDREL_DATA_DIR), user.path());
        ScriptedPrompt prompt;
        ScriptProjectTemplates templates;
        QProject project;
        QVERIFY(templates.fill(nullptr, QStringLiteral("Basic/Character"), &project));
        QString answer;
        connect(&project, &QProject::saveFileName, [&answer](QProjectFileType, const QString &) { return answer; });
        QVERIFY(!project.save());
        QVERIFY(project.saveAsCancelled());
        QVERIFY(project.writeFailures().isEmpty());
        QVERIFY(QDir(out.path()).isEmpty());

        writeFile(out.filePath(QStringLiteral("newcomer.cmd")), "; someone else's");
        answer = out.filePath(QStringLiteral("newcomer.def"));
        prompt.answers << QUserPrompt::No;
        QVERIFY(!project.save());
        QVERIFY(project.saveAsCancelled());
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        QVERIFY2(prompt.shown.first().text.contains(QStringLiteral("newcomer.cmd")), qPrintable(prompt.shown.first().text));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList({"newcomer.cmd"}));
        QVERIFY(project.isNew());

        prompt.answers << QUserPrompt::Yes;
        QVERIFY(project.save());
        QVERIFY(!project.isNew());
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("newcomer.def"))));
        QFile cmd(out.filePath(QStringLiteral("newcomer.cmd")));
        QVERIFY(cmd.open(QIODevice::ReadOnly));
        QVERIFY(cmd.readAll().contains("holdfwd"));
    }

    // What a template gives back decides: false drops the project quietly,
    // anything but a boolean is an error, as is a missing function.
    void templateResults_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("message");
        QTest::newRow("true") << QByteArray("function template(p) return true end") << true << QString();
        QTest::newRow("false") << QByteArray("function template(p) return false end") << false << QString();
        QTest::newRow("nothing") << QByteArray("function template(p) end") << false
                                 << QStringLiteral("project/Test/T: the function \"template\" did not return true "
                                                   "or false");
        QTest::newRow("no function") << QByteArray("x = 1") << false
                                     << QStringLiteral("project/Test/T: the script has no function");
        // The help page's example, as a user copies it.
        QFile help(QStringLiteral(ZANDREL_DATA_DIR "/../docs/help/en-us/scripts.html"));
        QVERIFY(help.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(help.readAll());
        const qsizetype start = page.indexOf(QStringLiteral("<pre><code>function template(p)"));
        QVERIFY(start >= 0);
        const qsizetype end = page.indexOf(QStringLiteral("</code></pre>"), start);
        QString example = page.mid(start + 11, end - start - 11);
        example.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        example.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        QTest::newRow("help page example") << example.toUtf8() << true << QString();
        QTest::newRow("error") << QByteArray("function template(p) error('broken') end") << false
                               << QStringLiteral("broken");
    }

    void templateResults()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, kept);
        QFETCH(QString, message);
        QTemporaryDir base;
        QTemporaryDir user;
        writeFile(base.path() + QStringLiteral("/scripts/project/Test/T.lua"), body);
        QScriptManager index(nullptr, base.path(), user.path());
        ScriptedPrompt prompt;
        ScriptProjectTemplates templates;
        QProject project;
        QCOMPARE(templates.fill(nullptr, QStringLiteral("Test/T"), &project), kept);
        if (message.isEmpty()) {
            QCOMPARE(prompt.shown.size(), 0);
        } else {
            QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
            QCOMPARE(prompt.shown.first().title, QStringLiteral("Template script error"));
            QVERIFY2(prompt.shown.first().text.contains(message), qPrintable(prompt.shown.first().text));
        }
    }

    // What a shipped template writes passes the check (F7) once saved and
    // opened again: no file it names is missing and no key is unknown. A
    // new character lacks only the sprites the engine's common states show,
    // which its DEF says in a comment.
    void savedTemplatesPassTheCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("def");
        QTest::newRow("character") << "Basic/Character" << "newcomer.def";
        QTest::newRow("stage") << "Basic/Stage" << "newstage.def";
        QTest::newRow("screen") << "Basic/Screen" << "system.def";
    }

    void savedTemplatesPassTheCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, def);
        QTemporaryDir user;
        QTemporaryDir out;
        QScriptManager index(nullptr, QStringLiteral(ZANDREL_DATA_DIR), user.path());
        ScriptedPrompt prompt;
        ScriptProjectTemplates templates;
        {
            QProject project;
            QVERIFY(templates.fill(nullptr, name, &project));
            const QString path = out.filePath(def);
            connect(&project, &QProject::saveFileName, [&path](QProjectFileType, const QString &) { return path; });
            QVERIFY(project.save());
            if (name == QLatin1String("Basic/Character"))
                QVERIFY(project.definitions->text().contains(QStringLiteral("Required sprite")));
        }
        QProject project;
        QVERIFY(project.fromFile(out.filePath(def), 0, false, false));
        QTest::qWait(1600);
        project.messages.refresh();
        QStringList rows;
        for (int row = 0; row < project.messages.rowCount(); ++row) {
            uint file = 0;
            const QMessage m = project.messages.at(row, file);
            const QString text = QMessageList::rowText(m, file);
            if (!text.contains(QStringLiteral("Required sprite")))
                rows << text;
        }
        QVERIFY2(rows.isEmpty(), qPrintable(rows.join(QLatin1Char('\n'))));
    }

    // The project's list (F7) and the code editor's count check a stage's
    // text at the version its DEF names, on opening and after the version is
    // edited: keys of 1.1 are right in a 1.1 stage, wrong in a 1.0 one.
    void stageCheckedAtItsVersion_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("editedTo");
        QTest::addColumn<int>("errors");
        QTest::newRow("1.1") << QByteArray("1.1") << QByteArray() << 0;
        QTest::newRow("1.0") << QByteArray("1.0") << QByteArray() << 2;
        QTest::newRow("1.0 edited to 1.1") << QByteArray("1.0") << QByteArray("1.1") << 0;
        QTest::newRow("1.1 edited to 1.0") << QByteArray("1.1") << QByteArray("1.0") << 2;
    }

    void stageCheckedAtItsVersion()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, editedTo);
        QFETCH(int, errors);
        QTemporaryDir out;
        const QString def = out.filePath(QStringLiteral("zoom.def"));
        writeFile(def, "[Info]\nname = \"Zoom\"\nmugenversion = " + version
                           + "\n\n[Camera]\nstartx = 0\nzoomout = 0.8\nzoomin = 1\n\n[BGdef]\n"
                             "spr = zoom.sff\n");
        {
            QProject maker;
            QVERIFY(maker.sprites->toFile(out.filePath(QStringLiteral("zoom.sff")), 0, true));
        }
        QProject project;
        QVERIFY(project.fromFile(def, 0, false, false));
        QCOMPARE(int(project.type()), int(Stage));
        if (!editedTo.isEmpty()) {
            QTextCursor cursor(project.definitions->document->findBlockByNumber(2));
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(QStringLiteral("mugenversion = ") + QString::fromLatin1(editedTo));
        }
        // Past the pauses after which the outline and the version settle; a
        // busy machine may take longer to read the outline after them.
        QTest::qWait(1600);
        const auto settled = [&] {
            project.messages.refresh();
            return int(project.messages.errorCount()) == errors
                   && project.definitions->processor()->errorCount() == errors;
        };
        // What it waits for is judged below, with the messages in view.
        static_cast<void>(QTest::qWaitFor(settled, 60000));
        QStringList rows;
        for (int row = 0; row < project.messages.rowCount(); ++row) {
            uint file = 0;
            const QMessage m = project.messages.at(row, file);
            rows << QMessageList::rowText(m, file);
        }
        QVERIFY2(int(project.messages.errorCount()) == errors, qPrintable(rows.join(QLatin1Char('\n'))));
        QCOMPARE(project.definitions->processor()->errorCount(), errors);
    }

private:
    std::unique_ptr<QModelStartup> m_model;
};

QTEST_MAIN(TestProjectTemplates)
#include "tst_projecttemplates.moc"
