/*
 * Drives two dialogs through their child widgets, found by object name: one edits a single engine
 * installation, the other picks an installation to run. The first is given no entry or a pointer
 * to one, and its engine() hands back what the fields hold. The second works on a settings model:
 * it starts from the stored last_mugen row and writes that value again as the selection moves.
 * File pickers are answered by a ScriptedPrompt, which has to exist before a button is clicked.
 */
#include "testpaths.h"
#include "core/qmugenmodel.h"
#include "scriptedprompt.h"
#include "testrun/mugendlg.h"
#include "testrun/mugrundlg.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>

namespace {

// A missing line edit comes back as a text such as "<missing mugenExe>", so the comparison in the
// test fails with the name of the widget rather than on a null pointer.
QString field(const QDialog &dialog, const char *name)
{
    auto *edit = dialog.findChild<QLineEdit *>(QLatin1String(name));
    return edit ? edit->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Needs a line edit of that name in the dialog: the pointer found is used at once, unlike in
// field().
void setField(QDialog &dialog, const char *name, const QString &text)
{
    dialog.findChild<QLineEdit *>(QLatin1String(name))->setText(text);
}

void click(QDialog &dialog, const char *name)
{
    dialog.findChild<QPushButton *>(QLatin1String(name))->click();
}

// Pictures of the dialogs for a person to look at, beside the build's programs.
void screenshot(QWidget &widget, const QString &name)
{
    widget.grab().save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TestEngineDialogs : public QObject
{
    Q_OBJECT
private slots:
    void newInstallation()
    {
        // The second argument is the entry to edit; null means a new installation, so the fields
        // start empty except for the parameter line.
        MugenDlg dialog(nullptr, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("M.U.G.E.N."));
        QCOMPARE(field(dialog, "mugenName"), QString());
        QCOMPARE(field(dialog, "mugenExe"), QString());
        QCOMPARE(field(dialog, "mugenIcon"), QString());
        QCOMPARE(field(dialog, "mugenParams"), QStringLiteral("%0 %0"));
        QCOMPARE(dialog.findChild<QComboBox *>("comboBox")->count(), 7);

        setField(dialog, "mugenName", "Native engine");
        setField(dialog, "mugenExe", "/opt/engine/Ikemen_GO");
        // The spaces at both ends and the doubled one are deliberate: engine() must hand the line
        // back character for character, neither trimmed nor simplified.
        setField(dialog, "mugenParams", "  -r  %0 ");
        const MugenEntry entry = dialog.engine();
        QCOMPARE(entry.name, QStringLiteral("Native engine"));
        QCOMPARE(entry.executable, QStringLiteral("/opt/engine/Ikemen_GO"));
        QCOMPARE(entry.parameters, QStringLiteral("  -r  %0 "));
        QCOMPARE(entry.icon, QString());
    }

    void existingInstallationKeepsItsLineAndIcon()
    {
        const MugenEntry engine{"M.U.G.E.N. 1.1", "/games/mugen/mugen.exe", "wine %exe %0 kfm",
                                "/games/mugen/icon.png"};
        // The dialog gets a pointer to the entry, so the entry is declared first and outlives it.
        MugenDlg dialog(nullptr, &engine);
        QCOMPARE(field(dialog, "mugenName"), engine.name);
        QCOMPARE(field(dialog, "mugenExe"), engine.executable);
        QCOMPARE(field(dialog, "mugenIcon"), engine.icon);
        QCOMPARE(field(dialog, "mugenParams"), engine.parameters);
        const MugenEntry back = dialog.engine();
        QCOMPARE(back.icon, engine.icon);
        QCOMPARE(back.parameters, engine.parameters);
        screenshot(dialog, QStringLiteral("mugendlg"));

        // The icon reaches the settings and comes back out of them.
        QMugenModel settings;
        settings.add(back.name, back.executable, back.parameters, back.icon);
        QCOMPARE(settings.engines().at(0).icon, engine.icon);
    }

    void usualLinesReplaceWhatWasTyped_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("line");
        // The order is that of the combo box: the line at position i is what index i must put into
        // the parameter field. There are seven, the count that newInstallation checks.
        const QStringList lines = {"%0 %0", "%0 %0 -p2.ai 1", "%0 kfm", "%0 kfm -p2.ai 1",
                                   "kfm kfm -s %0", "-r %0", "kfm kfm -r %0"};
        for (int i = 0; i < lines.size(); ++i)
            QTest::addRow("%d", i) << i << lines.at(i);
    }
    void usualLinesReplaceWhatWasTyped()
    {
        QFETCH(int, index);
        QFETCH(QString, line);
        MugenDlg dialog(nullptr, nullptr);
        auto *combo = dialog.findChild<QComboBox *>("comboBox");
        // Away from the entry first, so that choosing it is a change.
        combo->setCurrentIndex(index == 6 ? 0 : 6);
        // Typed after the move away and before the choice under test, so the text compared below
        // can have come from that last choice alone.
        setField(dialog, "mugenParams", "typed by hand");
        combo->setCurrentIndex(index);
        QCOMPARE(field(dialog, "mugenParams"), line);
    }

    void fileChoices()
    {
        ScriptedPrompt prompt;
        const MugenEntry engine{"e", "/old/engine", "%0", "/old/icon.png"};
        MugenDlg dialog(nullptr, &engine);

        // One name answers one click. The second click on the same button finds the list used up,
        // which counts as a cancelled picker.
        prompt.fileNames << "/opt/engine/Ikemen_GO";
        click(dialog, "pushButton");
        QCOMPARE(field(dialog, "mugenExe"), QStringLiteral("/opt/engine/Ikemen_GO"));
        click(dialog, "pushButton"); // cancelled: nothing changes
        QCOMPARE(field(dialog, "mugenExe"), QStringLiteral("/opt/engine/Ikemen_GO"));

        prompt.fileNames << "/icons/new.png";
        click(dialog, "pushButton_2");
        QCOMPARE(field(dialog, "mugenIcon"), QStringLiteral("/icons/new.png"));
        click(dialog, "pushButton_2");
        QCOMPARE(field(dialog, "mugenIcon"), QStringLiteral("/icons/new.png"));

        // Two clicks on each of two buttons make four pickers, the cancelled ones included; so
        // entry 0 belongs to the executable and entry 2 is the first one for the icon.
        QCOMPARE(prompt.count("open"), 4);
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("M.U.G.E.N. executable"));
        QCOMPARE(prompt.shown.at(2).title, QStringLiteral("M.U.G.E.N. icon"));
    }

    void runDialogChoosesTheLastOne()
    {
        QMugenModel settings;
        settings.add("one", "/e/one", "%0 %0", "");
        settings.add("two", "/e/two", "-r %0", "");
        settings.add("three", "/e/three", "%0 kfm", "");
        // Rows count from 0, so 1 means "two", whose line "-r %0" is expected below.
        settings["last_mugen"] = 1;

        MugRunDlg dialog(nullptr, &settings);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Run in M.U.G.E.N."));
        auto *list = dialog.findChild<QListView *>("list");
        QCOMPARE(list->viewMode(), QListView::IconMode);
        QCOMPARE(list->iconSize(), QSize(48, 48));
        QCOMPARE(dialog.selectedRow(), 1);
        QCOMPARE(dialog.parameters(), QStringLiteral("-r %0"));
        screenshot(dialog, QStringLiteral("mugrundlg"));

        // Moves the selection as a click would; the dialog must both answer for the new row and
        // store 2 as the row to start from next time.
        list->selectionModel()->setCurrentIndex(settings.index(2), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(dialog.executable(), QStringLiteral("/e/three"));
        QCOMPARE(settings["last_mugen"].toInt(), 2);

        // Double-clicking an installation takes it.
        emit list->doubleClicked(settings.index(0));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // No selection: nothing to run, nothing remembered.
        list->selectionModel()->clearSelection();
        QCOMPARE(dialog.executable(), QString());
        QCOMPARE(dialog.parameters(), QString());
        QCOMPARE(settings["last_mugen"].toInt(), 2);
    }

    void runDialogWithoutAKeyOrWithAStaleOne()
    {
        QMugenModel settings;
        settings.add("one", "/e/one", "%0 %0", "");
        settings.add("two", "/e/two", "-r %0", "");
        {
            MugRunDlg dialog(nullptr, &settings);
            QCOMPARE(dialog.selectedRow(), 0);
        }
        // Row 7 does not exist among two installations: the dialog then selects nothing (-1)
        // instead of falling back to row 0, as it does when the value is absent.
        settings["last_mugen"] = 7; // an installation removed since
        MugRunDlg dialog(nullptr, &settings);
        QCOMPARE(dialog.selectedRow(), -1);
        QCOMPARE(dialog.executable(), QString());
    }
};

QTEST_MAIN(TestEngineDialogs)
#include "tst_enginedialogs.moc"
