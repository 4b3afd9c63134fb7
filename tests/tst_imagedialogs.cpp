/*
 * Drives the image properties, rotate and resize dialogs from code and checks what they hand back.
 * A test builds its own dialog on the stack without a parent, sets the widgets through the
 * dialog's members and reads the outcome through values(). Nothing is shared between tests, so the
 * order they run in does not matter. Three of them also show the dialog and save a picture of it,
 * and the last runs two dialogs modally and presses their buttons.
 */
#include "testpaths.h"
#include "dialogs/imginfodlg.h"
#include "dialogs/imgresizedlg.h"
#include "dialogs/rotimgdlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

// Windows a user would rather look at go into the build folder's screenshots.
void screenshot(QWidget *widget, const QString &name)
{
    // The result of save() is not looked at, so a picture that cannot be written leaves the test
    // passing.
    widget->grab().save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TestImageDialogs : public QObject
{
    Q_OBJECT

private slots:
    void properties();
    void rotateFilters_data();
    void rotateFilters();
    void rotateAngleLimits();
    void resize();
    void okAndCancel();
};

void TestImageDialogs::properties()
{
    // The second argument is the mode the combo box starts on: 0 gives Indexed8 and 1, further
    // down, ARGB32.
    ImgInfoDlg dialog(nullptr, 0, QSize(120, 80));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Properties"));
    QCOMPARE(dialog.fmt->currentIndex(), 0);
    QCOMPARE(dialog.fmt->itemText(0), QStringLiteral("RGBA (indexed color)"));
    QCOMPARE(dialog.fmt->itemText(1), QStringLiteral("RGBA"));
    ImgInfoDlg::Values values = dialog.values();
    QCOMPARE(values.format, QImage::Format_Indexed8);
    QCOMPARE(values.width, 120);
    QCOMPARE(values.height, 80);
    dialog.fmt->setCurrentIndex(1);
    // Both numbers lie outside the range of the spin boxes, and setValue() clamps them: 0 becomes
    // 1 and 70000 becomes 65535.
    dialog.wid->setValue(0);
    dialog.hei->setValue(70000);
    values = dialog.values();
    QCOMPARE(values.format, QImage::Format_ARGB32);
    QCOMPARE(values.width, 1);
    QCOMPARE(values.height, 65535);
    QVERIFY(dialog.findChild<QSpinBox *>(QStringLiteral("wid")));
    QCOMPARE(ImgInfoDlg(nullptr, 1, QSize(5, 6)).values().format, QImage::Format_ARGB32);
    dialog.show();
    screenshot(&dialog, QStringLiteral("imginfodlg"));
}

void TestImageDialogs::rotateFilters_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("filter");
    QTest::newRow("nearest") << QStringLiteral("Nearest Neighbor") << 0;
    QTest::newRow("bilinear") << QStringLiteral("Bilinear") << 1;
    QTest::newRow("epx") << QStringLiteral("EPX") << 2;
    // The fourth entry sits at row 3 but stands for filter 4, so values() has to map the row to a
    // filter number instead of returning currentIndex().
    QTest::newRow("hq") << QStringLiteral("HQ") << 4;
}

void TestImageDialogs::rotateFilters()
{
    QFETCH(QString, item);
    QFETCH(int, filter);
    RotImgDlg dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Rotate"));
    QCOMPARE(dialog.filter->count(), 4);
    QCOMPARE(dialog.filter->currentIndex(), 0);
    dialog.filter->setCurrentIndex(dialog.filter->findText(item));
    QCOMPARE(dialog.values().filter, filter);
}

void TestImageDialogs::rotateAngleLimits()
{
    RotImgDlg dialog(nullptr);
    QCOMPARE(dialog.values().angle, 0.0f);
    dialog.angle->setValue(360.0);
    QCOMPARE(dialog.values().angle, 360.0f);
    dialog.angle->setValue(-360.0);
    QCOMPARE(dialog.values().angle, -360.0f);
    dialog.angle->setValue(500.0);
    QCOMPARE(dialog.values().angle, 360.0f);
    // The spin box rounds to two decimals, so 12.345 is read back as 12.35.
    dialog.angle->setValue(12.345);
    QCOMPARE(dialog.values().angle, 12.35f);
    dialog.show();
    screenshot(&dialog, QStringLiteral("rotimgdlg"));
}

void TestImageDialogs::resize()
{
    ImgResizeDlg dialog(nullptr, QSize(64, 48));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Resize"));
    const QStringList items = {QStringLiteral("Nearest Neighbor"),       QStringLiteral("Bilinear"),
                               QStringLiteral("EPX + Nearest Neighbor"), QStringLiteral("EPX + Bilinear"),
                               QStringLiteral("HQ + Nearest Neighbor"),  QStringLiteral("HQ + Bilinear")};
    QCOMPARE(dialog.filter->count(), 6);
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(dialog.filter->itemText(i), items[i]);
        dialog.filter->setCurrentIndex(i);
        // Here the row is the filter number, unlike the rotate dialog's list, where row 3 gives 4.
        QCOMPARE(dialog.values().filter, i);
    }
    QCOMPARE(dialog.values().size, QSize(64, 48));
    dialog.iW->setValue(-5);
    dialog.iH->setValue(100000);
    QCOMPARE(dialog.values().size, QSize(1, 65535));
    dialog.show();
    screenshot(&dialog, QStringLiteral("imgresizedlg"));
}

void TestImageDialogs::okAndCancel()
{
    ImgResizeDlg dialog(nullptr, QSize(10, 10));
    QDialogButtonBox *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    // exec() blocks, so the click is queued first; the zero timer fires once exec() runs its event
    // loop, and the dialog closes with the pressed button's result.
    QTimer::singleShot(0, box->button(QDialogButtonBox::Ok), &QPushButton::click);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    RotImgDlg rotate(nullptr);
    QTimer::singleShot(0, rotate.buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::click);
    QCOMPARE(rotate.exec(), int(QDialog::Rejected));
}

QTEST_MAIN(TestImageDialogs)
#include "tst_imagedialogs.moc"
