#include "sprites/delgrp.h"

#include <QHBoxLayout>

DelGrp::DelGrp(QWidget *parent, int group)
    : GroupDialog(parent, group, tr("Delete group"), QSize(241, 162))
{
    addButtons(columns());
    adjustSize();
}
