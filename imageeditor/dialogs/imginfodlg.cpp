/*
 * Builds the form by hand, fills in its texts and then presets the fields from the caller's format
 * and size. The position in the format list carries the choice: the constructor sets it and
 * values() translates it back into an image format.
 */
#include "dialogs/imginfodlg.h"

#include "dialogs/imagedialogparts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

ImgInfoDlg::ImgInfoDlg(QWidget *parent, int format, QSize size) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImgInfoDlg"));
    resize(214, 131);
    setMaximumSize(65535, 65535);
    auto *gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label = makeLabel(this, "label");
    fmt = new QComboBox(this);
    fmt->setObjectName(QStringLiteral("fmt"));
    // Two blank entries hold the places, because retranslateUi() sets texts by index and can't
    // create entries.
    fmt->addItem(QString());
    fmt->addItem(QString());
    label_2 = makeLabel(this, "label_2");
    label_3 = makeLabel(this, "label_3");
    wid = makeSizeBox(this, "wid");
    hei = makeSizeBox(this, "hei");
    buttonBox = makeButtonBox(this);
    gridLayout->addWidget(label, 0, 0, 1, 2);
    gridLayout->addWidget(fmt, 1, 0, 1, 2);
    gridLayout->addWidget(label_2, 2, 0);
    gridLayout->addWidget(label_3, 2, 1);
    gridLayout->addWidget(wid, 3, 0);
    gridLayout->addWidget(hei, 3, 1);
    gridLayout->addWidget(buttonBox, 4, 0, 1, 2);
    retranslateUi();
    // Any format other than 1 selects the indexed entry.
    fmt->setCurrentIndex(format == 1 ? 1 : 0);
    // A size outside the box's range is clamped, so values() may differ from what was passed in: a
    // width of 0 comes back as 1.
    wid->setValue(size.width());
    hei->setValue(size.height());
    adjustSize();
}

void ImgInfoDlg::retranslateUi()
{
    setWindowTitle(tr("Properties"));
    label->setText(tr("Format:"));
    fmt->setItemText(0, tr("RGBA (indexed color)"));
    fmt->setItemText(1, tr("RGBA"));
    label_2->setText(tr("Width:"));
    label_3->setText(tr("Height:"));
}

ImgInfoDlg::Values ImgInfoDlg::values() const
{
    return {fmt->currentIndex() == 1 ? QImage::Format_ARGB32 : QImage::Format_Indexed8, wid->value(), hei->value()};
}
