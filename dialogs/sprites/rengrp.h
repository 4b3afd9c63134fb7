#ifndef RENGRP_H
#define RENGRP_H

#include "sprites/groupdialog.h"

// Which items of a group a rename-group command moves, and where to.
struct QGroupRename
{
    int group = 0;
    int newGroup = 0;
    int start = 0;
    int end = 0;
    bool entireGroup = true; // false: only numbers start..end (both included)
};

// Asks for a group, an optional number interval and the new group. Changes
// nothing itself.
class RenGrp : public GroupDialog
{
    Q_OBJECT
public:
    RenGrp(QWidget *parent, int group);

    QGroupRename values() const;

    QSpinBox *newGroupBox() const { return m_newGroup; }

private:
    QSpinBox *m_newGroup;
};

#endif // RENGRP_H
