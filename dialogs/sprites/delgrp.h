#ifndef DELGRP_H
#define DELGRP_H

#include "sprites/groupdialog.h"

// Asks for the group, and optionally the number interval, a delete-group
// command removes. Changes nothing itself.
class DelGrp : public GroupDialog
{
    Q_OBJECT
public:
    DelGrp(QWidget *parent, int group);

    QGroupRange values() const { return range(); }
};

#endif // DELGRP_H
