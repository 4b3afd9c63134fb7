#include "sprites/addsom.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

AddSom::AddSom(QWidget *parent, bool showIncrement)
    : QDialog(parent)
{
    setWindowTitle(tr("Add"));
    setMinimumSize(261, 123);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    layout->addLayout(left);
    left->addWidget(new QLabel(tr("Group:"), this));
    m_group = new QSpinBox(this);
    m_group->setObjectName(QStringLiteral("Grp"));
    m_group->setRange(0, 65535);
    left->addWidget(m_group);
    left->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    left->addWidget(buttons);
    auto *frame = new QGroupBox(tr("Index:"), this);
    auto *right = new QVBoxLayout(frame);
    m_index = new QSpinBox(frame);
    m_index->setObjectName(QStringLiteral("Num"));
    m_index->setRange(0, 65535);
    m_oneInc = new QRadioButton(QStringLiteral("1,2,3,5,..."), frame);
    m_oneInc->setObjectName(QStringLiteral("OneInc"));
    m_oneInc->setChecked(true);
    m_tenInc = new QRadioButton(QStringLiteral("10,20,30,..."), frame);
    m_tenInc->setObjectName(QStringLiteral("TenInc"));
    m_oneInc->setEnabled(showIncrement);
    m_tenInc->setEnabled(showIncrement);
    right->addWidget(m_index);
    right->addWidget(m_oneInc);
    right->addWidget(m_tenInc);
    layout->addWidget(frame);
    adjustSize();
}

QAddItemOptions AddSom::values() const
{
    return {m_group->value(), m_index->value(), m_oneInc->isChecked()};
}
