#include "sprites/rengrp.h"

#include "sprites/groupformblock.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

RenGrp::RenGrp(QWidget *parent, int group)
    : QDialog(parent)
{
    setWindowTitle(tr("Rename group"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(252, 152);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    layout->addLayout(left);
    GroupFormBlock block;
    block.build(this, left, group);
    m_group = block.group;
    m_entire = block.entire;
    m_interval = block.interval;
    m_start = block.start;
    m_end = block.end;
    auto *right = new QVBoxLayout;
    layout->addLayout(right);
    right->addWidget(new QLabel(tr("New group:"), this));
    m_newGroup = new QSpinBox(this);
    m_newGroup->setObjectName(QStringLiteral("Grp_2"));
    m_newGroup->setRange(0, 65535);
    right->addWidget(m_newGroup);
    right->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addWidget(buttons);
    setTabOrder(m_group, m_newGroup);
    setTabOrder(m_newGroup, m_entire);
    setTabOrder(m_entire, m_interval);
    setTabOrder(m_interval, m_start);
    setTabOrder(m_start, m_end);
    adjustSize();
}

QGroupRename RenGrp::values() const
{
    return {m_group->value(), m_newGroup->value(), m_start->value(), m_end->value(), m_entire->isChecked()};
}
