#include "sounds/expdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

ExpDlg::ExpDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Export"));
    setMinimumSize(222, 91);
    auto *layout = new QHBoxLayout(this);
    auto *choices = new QVBoxLayout;
    m_all = new QRadioButton(tr("All"));
    m_all->setObjectName(QStringLiteral("all"));
    m_all->setChecked(true);
    m_groupChoice = new QRadioButton(tr("Entire group"));
    m_groupChoice->setObjectName(QStringLiteral("allgrp"));
    // The box only names the group; the choice above says whether it is used.
    m_group = new QSpinBox;
    m_group->setObjectName(QStringLiteral("grp"));
    m_group->setRange(0, 65535);
    choices->addWidget(m_all);
    choices->addWidget(m_groupChoice);
    choices->addWidget(m_group);
    choices->addStretch();
    layout->addLayout(choices);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    adjustSize();
}

QExportChoice ExpDlg::values() const
{
    QExportChoice c;
    c.all = m_all->isChecked();
    c.group = m_group->value();
    return c;
}
