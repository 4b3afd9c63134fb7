/*
 * Lays out two size boxes and a filter list, then presets them with the given size and the first
 * filter. Nothing is scaled here; values() just reads the fields back.
 */
#include "dialogs/imgresizedlg.h"

#include "dialogs/imagedialogparts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

ImgResizeDlg::ImgResizeDlg(QWidget *parent, QSize size) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImgResizeDlg"));
    resize(191, 131);
    setMaximumSize(65535, 65535);
    auto *gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label = makeLabel(this, "label");
    label_3 = makeLabel(this, "label_3");
    iW = makeSizeBox(this, "iW");
    iH = makeSizeBox(this, "iH");
    label_2 = makeLabel(this, "label_2");
    filter = new QComboBox(this);
    filter->setObjectName(QStringLiteral("filter"));
    // The six blank entries must match the six texts set in retranslateUi(), which fills existing
    // entries by index.
    for (int i = 0; i < 6; ++i)
        filter->addItem(QString());
    buttonBox = makeButtonBox(this);
    gridLayout->addWidget(label, 0, 0);
    gridLayout->addWidget(label_3, 0, 1);
    gridLayout->addWidget(iW, 1, 0);
    gridLayout->addWidget(iH, 1, 1);
    gridLayout->addWidget(label_2, 2, 0, 1, 2);
    gridLayout->addWidget(filter, 3, 0, 1, 2);
    gridLayout->addWidget(buttonBox, 4, 0, 1, 2);
    retranslateUi();
    filter->setCurrentIndex(0);
    // The boxes limit each side to 1 to 65535, so an empty size shows as 1 by 1.
    iW->setValue(size.width());
    iH->setValue(size.height());
    adjustSize();
}

void ImgResizeDlg::retranslateUi()
{
    setWindowTitle(tr("Resize"));
    label->setText(tr("Width:"));
    label_3->setText(tr("Height:"));
    label_2->setText(tr("Filter:"));
    // The order of these entries is part of the result, since values() returns the bare position.
    // Moving a text without its number would make the dialog name one filter and return another:
    // "EPX + Bilinear" at position 3 must stay filter 3.
    filter->setItemText(0, tr("Nearest Neighbor"));
    filter->setItemText(1, tr("Bilinear"));
    filter->setItemText(2, tr("EPX + Nearest Neighbor"));
    filter->setItemText(3, tr("EPX + Bilinear"));
    filter->setItemText(4, tr("HQ + Nearest Neighbor"));
    filter->setItemText(5, tr("HQ + Bilinear"));
}

ImgResizeDlg::Values ImgResizeDlg::values() const
{
    return {QSize(iW->value(), iH->value()), filter->currentIndex()};
}
