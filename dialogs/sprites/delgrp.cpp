#include "sprites/delgrp.h"

#include "sprites/groupformblock.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

DelGrp::DelGrp(QWidget *parent, int group)
    : QDialog(parent)
{
    setWindowTitle(tr("Delete group"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(241, 162);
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
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    adjustSize();
}

QGroupRange DelGrp::values() const
{
    return {m_group->value(), m_start->value(), m_end->value(), m_entire->isChecked()};
}
