#ifndef RENGRP_H
#define RENGRP_H

#include <QDialog>

class QRadioButton;
class QSpinBox;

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
class RenGrp : public QDialog
{
    Q_OBJECT
public:
    RenGrp(QWidget *parent, int group);

    QGroupRename values() const;

    QSpinBox *groupBox() const { return m_group; }
    QSpinBox *newGroupBox() const { return m_newGroup; }
    QRadioButton *intervalChoice() const { return m_interval; }
    QSpinBox *startBox() const { return m_start; }
    QSpinBox *endBox() const { return m_end; }

private:
    QSpinBox *m_group;
    QSpinBox *m_newGroup;
    QRadioButton *m_entire;
    QRadioButton *m_interval;
    QSpinBox *m_start;
    QSpinBox *m_end;
};

#endif // RENGRP_H
