#include "sprites/rengrp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

RenGrp::RenGrp(QWidget *parent, int group)
    : GroupDialog(parent, group, tr("Rename group"), QSize(252, 152))
{
    auto *right = new QVBoxLayout;
    columns()->addLayout(right);
    right->addWidget(new QLabel(tr("New group:"), this));
    m_newGroup = new QSpinBox(this);
    m_newGroup->setObjectName(QStringLiteral("Grp_2"));
    m_newGroup->setRange(0, 65535);
    right->addWidget(m_newGroup);
    right->addStretch();
    addButtons(right);
    setTabOrder(groupBox(), m_newGroup);
    setTabOrder(m_newGroup, entireChoice());
    setTabOrder(entireChoice(), intervalChoice());
    setTabOrder(intervalChoice(), startBox());
    setTabOrder(startBox(), endBox());
    adjustSize();
}

QGroupRename RenGrp::values() const
{
    const QGroupRange r = range();
    return {r.group, m_newGroup->value(), r.start, r.end, r.entireGroup};
}
