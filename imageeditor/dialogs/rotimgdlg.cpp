/*
 * Stacks an angle box and a filter list, and turns their state into plain values on request.
 * Unlike a plain position, the filter number is computed, because the list offers just four
 * entries whose numbers are not consecutive.
 */
#include "dialogs/rotimgdlg.h"

#include "dialogs/imagedialogparts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QVBoxLayout>

RotImgDlg::RotImgDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RotImgDlg"));
    resize(192, 132);
    setMinimumSize(192, 132);
    setMaximumSize(65535, 65535);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label = makeLabel(this, "label");
    angle = new QDoubleSpinBox(this);
    angle->setObjectName(QStringLiteral("angle"));
    // Both ends are allowed, so a full turn either way can be entered. The box keeps its default
    // two decimals, which makes 0.01 degrees the finest step.
    angle->setRange(-360.0, 360.0);
    label_2 = makeLabel(this, "label_2");
    filter = new QComboBox(this);
    filter->setObjectName(QStringLiteral("filter"));
    for (int i = 0; i < 4; ++i)
        filter->addItem(QString());
    buttonBox = makeButtonBox(this);
    verticalLayout->addWidget(label);
    verticalLayout->addWidget(angle);
    verticalLayout->addWidget(label_2);
    verticalLayout->addWidget(filter);
    verticalLayout->addWidget(buttonBox);
    retranslateUi();
    // The shift in values() needs a position of at least 0, so an entry must be selected.
    filter->setCurrentIndex(0);
    adjustSize();
}

void RotImgDlg::retranslateUi()
{
    setWindowTitle(tr("Rotate"));
    label->setText(tr("Angle:"));
    label_2->setText(tr("Filter:"));
    filter->setItemText(0, tr("Nearest Neighbor"));
    filter->setItemText(1, tr("Bilinear"));
    filter->setItemText(2, tr("EPX"));
    filter->setItemText(3, tr("HQ"));
}

// The list position becomes the filter number by shifts: position 0 gives 1 >> 1 = 0, position 1
// gives 2 >> 1 = 1, position 2 gives 4 >> 1 = 2 and position 3 gives 8 >> 1 = 4.
RotImgDlg::Values RotImgDlg::values() const
{
    // The dialog offers the plain filters and the nearest-neighbour variants
    // of EPX and HQ: 0, 1, 2 and 4.
    return {float(angle->value()), (1 << filter->currentIndex()) >> 1};
}
