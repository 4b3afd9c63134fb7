/*
 * Collects the target group, first index, step and reversal for palettes to be added. The two
 * constructor flags decide which controls can be used, and the caller reads the choice through
 * values() once the dialog is accepted.
 */
#include "palettes/addpal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

AddPal::AddPal(QWidget *parent, bool showIncrement, bool allowReversed)
    : QDialog(parent)
    , m_group(new QSpinBox(this))
    , m_index(new QSpinBox(this))
    // The two step captions are the same in every language.
    , m_one(new QRadioButton(QStringLiteral("1,2,3,5,..."), this))
    , m_ten(new QRadioButton(QStringLiteral("10,20,30,..."), this))
    , m_reversed(new QCheckBox(tr("Reversed"), this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this))
{
    setObjectName(QStringLiteral("AddPal"));
    setWindowTitle(tr("Add"));
    setMinimumSize(261, 123);
    m_group->setObjectName(QStringLiteral("Grp"));
    m_index->setObjectName(QStringLiteral("Num"));
    // The ranges come before any value is set; the default maximum of 99 would refuse higher group
    // and index numbers.
    m_group->setRange(0, 65535);
    m_index->setRange(0, 65535);
    m_one->setObjectName(QStringLiteral("OneInc"));
    m_ten->setObjectName(QStringLiteral("TenInc"));
    // Checked even when the choice is disabled, so values() then reports a step of 1.
    m_one->setChecked(true);
    m_one->setEnabled(showIncrement);
    m_ten->setEnabled(showIncrement);
    m_reversed->setObjectName(QStringLiteral("rev"));
    // The box starts unticked, so without permission the reversal is reported as false.
    m_reversed->setEnabled(allowReversed);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Group:"), this));
    left->addWidget(m_group);
    left->addWidget(m_reversed);
    left->addStretch();
    left->addWidget(m_buttons);
    auto *frame = new QGroupBox(tr("Index:"), this);
    auto *right = new QVBoxLayout(frame);
    right->addWidget(m_index);
    right->addWidget(m_one);
    right->addWidget(m_ten);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(frame);
    connect(m_buttons, &QDialogButtonBox::clicked, this, &AddPal::on_buttonBox_clicked);
    adjustSize();
}

AddPal::~AddPal() = default;

QAddPaletteOptions AddPal::values() const
{
    QAddPaletteOptions options;
    options.group = m_group->value();
    options.index = m_index->value();
    // One flag is enough: both step buttons sit in the same group box and exclude each other, so
    // false means a step of 10.
    options.oneIncrement = m_one->isChecked();
    options.reversed = m_reversed->isChecked();
    return options;
}

void AddPal::on_buttonBox_clicked(QAbstractButton *button)
{
    // Whatever is not Cancel accepts. With just Ok and Cancel that is right, but another button
    // added to the box would accept as well and needs its own branch.
    if (button == m_buttons->button(QDialogButtonBox::Cancel))
        reject();
    else
        accept();
}
