// The palette dialogs: remap table, apply to groups, palette choice, colour
// pairs and add palettes.
#include "palettes/addpal.h"
#include "palettes/apppaldlg.h"
#include "palettes/paldlg.h"
#include "palettes/qpalremapwidget.h"
#include "palettes/remapdlg.h"
#include "sprites/qremapmodel.h"
#include "sprites/qsprites.h"

#include "mouseevents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace {

// Flattens each row to source group, source index, destination group and destination index, so
// that a whole table can be compared with a braced list in one check.
QList<QList<int>> remapRows(const QRemapModel &model)
{
    QList<QList<int>> rows;
    for (const QRemapModel::Row &r : model.rows())
        rows.append({int(r.srcGroup), int(r.srcIndex), int(r.dstGroup), int(r.dstIndex)});
    return rows;
}

// Finds the button by its object name, so renaming one in a dialog breaks the tests here. A failed
// QVERIFY leaves only this helper: the failure is recorded, the null pointer is not used, and the
// calling test runs on.
void clickButton(QWidget *dialog, const char *name)
{
    auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY(button);
    button->click();
}

} // namespace

class TestPaletteDialogs : public QObject
{
    Q_OBJECT

private slots:
    void remapAddAndClear();
    // QtTest pairs this with remapDelete by the _data suffix and runs that test once for each row
    // added here.
    void remapDelete_data();
    void remapDelete();
    void groupsInFirstOccurrenceOrder();
    void groupSelectionButtons();
    void paletteChoice();
    void remapWidgetRows();
    void remapWidgetPaintsTranslucentOverCheckerboard();
    void addPaletteOptions();
};

void TestPaletteDialogs::remapAddAndClear()
{
    QRemapModel model;
    RemapDlg dialog;
    dialog.setModel(&model);
    QSignalSpy updates(&dialog, &RemapDlg::updateView);
    clickButton(&dialog, "pushButton_3"); // Clear on an empty table
    QCOMPARE(model.rowCount(), 0);
    clickButton(&dialog, "pushButton");
    // A new row starts with 1 in all four cells.
    QCOMPARE(remapRows(model), (QList<QList<int>>{{1, 1, 1, 1}}));
    // Editing a cell in place stores the number.
    QVERIFY(dialog.tableView()->model()->setData(model.index(0, 2), 7));
    QCOMPARE(remapRows(model), (QList<QList<int>>{{1, 1, 7, 1}}));
    clickButton(&dialog, "pushButton_3");
    QCOMPARE(model.rowCount(), 0);
    // Three clicks give three signals: clearing the empty table counts too, while the edit made
    // directly through the model adds none.
    QCOMPARE(updates.size(), 3);
}

void TestPaletteDialogs::remapDelete_data()
{
    QTest::addColumn<QList<QPoint>>("cells"); // (column, row) selected
    QTest::addColumn<QList<int>>("kept");     // the source groups left
    // Four selected cells in row 1 must remove that row once, not four rows: 10, 11, 12 leaves 10,
    // 12.
    QTest::newRow("all four cells of one row") << QList<QPoint>{{0, 1}, {1, 1}, {2, 1}, {3, 1}} << QList<int>{10, 12};
    // Removing row 0 moves the old row 2 up to row 1, so a deletion that ignored the shift would
    // miss it. Only group 11 may be left.
    QTest::newRow("one cell in the first and the third row") << QList<QPoint>{{2, 0}, {0, 2}} << QList<int>{11};
    QTest::newRow("nothing selected") << QList<QPoint>{} << QList<int>{10, 11, 12};
}

void TestPaletteDialogs::remapDelete()
{
    QFETCH(QList<QPoint>, cells);
    QFETCH(QList<int>, kept);
    QRemapModel model;
    // Rows 0 to 2 get the source groups 10 to 12, so the groups left at the end tell which rows
    // went. Each row must be added before setRemap can fill it.
    for (uint g = 10; g <= 12; ++g) {
        model.addRemap();
        model.setRemap(g - 10, QSubItem(g, 0), QSubItem(1, 1));
    }
    RemapDlg dialog;
    dialog.setModel(&model);
    // The plain Select flag adds to the selection without clearing it, so the cells accumulate. A
    // QPoint holds the column in x and the row in y, while index() takes the row first.
    for (const QPoint &cell : cells)
        dialog.tableView()->selectionModel()->select(model.index(cell.y(), cell.x()), QItemSelectionModel::Select);
    clickButton(&dialog, "pushButton_2");
    QList<int> groups;
    for (const QRemapModel::Row &r : model.rows())
        groups.append(int(r.srcGroup));
    QCOMPARE(groups, kept);
}

void TestPaletteDialogs::groupsInFirstOccurrenceOrder()
{
    QSprites sprites(nullptr, 0, false);
    for (uint group : {5u, 0u, 5u, 9u, 0u})
        sprites.add()->setItemGroup(group);
    AppPalDlg dialog(nullptr, &sprites);
    QAbstractItemModel *model = dialog.list()->model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString();
    // The groups 5, 0, 5, 9, 0 give three rows: repeats are dropped and the order is that of first
    // appearance, not numeric.
    QCOMPARE(rows, QStringList({"5", "0", "9"}));
    // The group number is offered as display text only; a request for an editable value gets
    // nothing.
    QVERIFY(!model->index(0, 0).data(Qt::EditRole).isValid());

    // Rows 1 and 2 hold the groups 0 and 9. The result must be group numbers, not row numbers, and
    // it is read after the dialog has been accepted.
    dialog.list()->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select);
    dialog.list()->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select);
    clickButton(&dialog, "pushButton");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedGroups(), (QList<int>{0, 9}));

    // An empty archive lists nothing; the buttons then select nothing.
    QSprites empty(nullptr, 0, false);
    AppPalDlg none(nullptr, &empty);
    clickButton(&none, "pushButton_5");
    clickButton(&none, "pushButton_3");
    QVERIFY(none.selectedGroups().isEmpty());
}

void TestPaletteDialogs::groupSelectionButtons()
{
    QSprites sprites(nullptr, 0, false);
    for (uint group : {1u, 2u, 3u, 4u, 5u})
        sprites.add()->setItemGroup(group);
    AppPalDlg dialog(nullptr, &sprites);
    QItemSelectionModel *selection = dialog.list()->selectionModel();
    QAbstractItemModel *model = dialog.list()->model();
    selection->select(model->index(1, 0), QItemSelectionModel::Select);
    selection->select(model->index(3, 0), QItemSelectionModel::Select);
    // Rows 1 and 3, the groups 2 and 4, are selected before the click, so the inverse is 1, 3 and
    // 5.
    clickButton(&dialog, "pushButton_3"); // Inverse
    QList<int> groups = dialog.selectedGroups();
    // Sorted because the check is about which groups are selected, not the order in which they are
    // returned.
    std::sort(groups.begin(), groups.end());
    QCOMPARE(groups, (QList<int>{1, 3, 5}));
    clickButton(&dialog, "pushButton_5"); // Select all
    QCOMPARE(dialog.selectedGroups().size(), 5);
    clickButton(&dialog, "pushButton_4"); // Clear selection
    QVERIFY(dialog.selectedGroups().isEmpty());
    clickButton(&dialog, "pushButton_2"); // Close
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestPaletteDialogs::paletteChoice()
{
    {
        // Accepting an untouched dialog must give back the group and index passed to the
        // constructor, together with the first palette mode.
        PalDlg dialog(nullptr, QSubItem(4, 2));
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QPaletteChoice c = dialog.values();
        QCOMPARE(c.paletteMode, 1u);
        QCOMPARE(c.group, 4);
        QCOMPARE(c.index, 2);
        QCOMPARE(c.reversed, false);
    }
    PalDlg dialog(nullptr, QSubItem(4, 2));
    auto *rule = dialog.findChild<QComboBox *>(QStringLiteral("pal"));
    auto *group = dialog.findChild<QSpinBox *>(QStringLiteral("pGrp"));
    auto *index = dialog.findChild<QSpinBox *>(QStringLiteral("pIdx"));
    // The group and index fields are open only while the chosen rule uses them; the starting rule
    // does not.
    QVERIFY(!group->isEnabled() && !index->isEnabled());
    rule->setCurrentIndex(2);
    QVERIFY(group->isEnabled() && index->isEnabled());
    group->setValue(7);
    // The mode counts from 1 while the combo box counts from 0, so entry 2 is mode 3.
    QCOMPARE(dialog.values().paletteMode, 3u);
    rule->setCurrentIndex(0);
    QVERIFY(!group->isEnabled());
    // Going back to the first rule disables the field but keeps its number, so values() still
    // reports 7.
    QCOMPARE(dialog.values().group, 7);
    // Ignore closes the dialog as a rejection, just as a cancel would.
    dialog.buttonBox()->button(QDialogButtonBox::Ignore)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestPaletteDialogs::remapWidgetRows()
{
    QRGBPal colours;
    QPalRemapWidget widget;
    widget.setColors(colours.data());
    // Rows are 12 pixels high, so a height of 60 shows the rows 0 to 4.
    widget.resize(24, 60);
    widget.setPair(2, 17, 200);
    widget.show();

    // y is 40, and 40 / 12 gives row 3.
    clickAt(&widget, QPoint(5, 3 * 12 + 4));
    QCOMPARE(widget.currentRow(), 3);
    // A right click on row 1 must not move the current row.
    clickAt(&widget, QPoint(5, 1 * 12 + 4), Qt::RightButton);
    QCOMPARE(widget.currentRow(), 3);
    // y is 61, just below the widget's 60 pixels, so the click lands on no visible row and the
    // current one stays.
    clickAt(&widget, QPoint(5, 5 * 12 + 1));
    QCOMPARE(widget.currentRow(), 3);
    // The fraction is dropped: just above the widget is still the first row.
    QCOMPARE(widget.rowAt(-11), 0);
    QCOMPARE(widget.rowAt(-12), -1);

    // No button is held, so this is plain hovering. y is 27, which is row 2, the row given the
    // pair 17 and 200 above.
    sendMouse(&widget, QEvent::MouseMove, QPoint(3, 2 * 12 + 3), Qt::NoButton);
    QCOMPARE(QToolTip::text(), QStringLiteral("17, 200"));
    QToolTip::hideText();
    QCOMPARE(widget.rowToolTip(2), QStringLiteral("17, 200"));
}

void TestPaletteDialogs::remapWidgetPaintsTranslucentOverCheckerboard()
{
    QRGBPal colours;
    colours[1] = QRGBA(255, 0, 0, 128);
    colours[2] = QRGBA(0, 0, 255, 255);
    QPalRemapWidget widget;
    widget.setColors(colours.data());
    widget.resize(24, 60);
    // Row 1 maps colour 1, the half transparent red, to colour 2, the opaque blue. The row starts
    // at y 12, with the from cell at x 0 and the to cell at x 12.
    widget.setPair(1, 1, 2);
    const QImage shot = widget.grab().toImage();
    // Row 1, from cell: red at half strength over the grey and white squares.
    const QColor overGrey = shot.pixelColor(2, 12 + 2);
    const QColor overWhite = shot.pixelColor(2, 12 + 8);
    // The two points lie on different squares of the checkerboard, so they can differ only if the
    // background shows through the red.
    QVERIFY(overGrey != overWhite);
    // Grey has equal red and blue, so more red than blue proves that the colour was blended in and
    // the bare square is not showing.
    QVERIFY(overGrey.red() > overGrey.blue());
    // The opaque to cell shows its colour alone.
    QCOMPARE(shot.pixelColor(12 + 2, 12 + 2), QColor(0, 0, 255));
    QCOMPARE(shot.pixelColor(12 + 6, 12 + 8), QColor(0, 0, 255));
}

void TestPaletteDialogs::addPaletteOptions()
{
    {
        AddPal dialog(nullptr, true, true);
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QAddPaletteOptions o = dialog.values();
        QCOMPARE(o.group, 0);
        QCOMPARE(o.index, 0);
        QVERIFY(o.oneIncrement);
        QVERIFY(!o.reversed);
    }
    {
        AddPal dialog(nullptr, true, true);
        // The spin box limits the number to its maximum, so 70000 is read back as 65535.
        dialog.findChild<QSpinBox *>(QStringLiteral("Grp"))->setValue(70000);
        // Choosing the step of ten must turn the step of one off, which is what oneIncrement
        // reports.
        dialog.findChild<QRadioButton *>(QStringLiteral("TenInc"))->setChecked(true);
        dialog.findChild<QCheckBox *>(QStringLiteral("rev"))->setChecked(true);
        const QAddPaletteOptions o = dialog.values();
        QCOMPARE(o.group, 65535);
        QVERIFY(!o.oneIncrement);
        QVERIFY(o.reversed);
        dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // With both flags false the step and reverse options are disabled, yet values() still gives
    // usable defaults: a step of one, not reversed.
    AddPal dialog(nullptr, false, false);
    QVERIFY(!dialog.findChild<QRadioButton *>(QStringLiteral("OneInc"))->isEnabled());
    QVERIFY(!dialog.findChild<QRadioButton *>(QStringLiteral("TenInc"))->isEnabled());
    QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("rev"))->isEnabled());
    QVERIFY(dialog.values().oneIncrement);
    QVERIFY(!dialog.values().reversed);
}

// Creates the application object before the tests run; widgets cannot be built without it.
QTEST_MAIN(TestPaletteDialogs)
#include "tst_palettedialogs.moc"
