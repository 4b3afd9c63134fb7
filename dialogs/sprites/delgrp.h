#ifndef DELGRP_H
#define DELGRP_H

#include <QDialog>

class QRadioButton;
class QSpinBox;

// Which items of a group a delete-group command removes.
struct QGroupRange
{
    int group = 0;
    int start = 0;
    int end = 0;
    bool entireGroup = true; // false: only numbers start..end (both included)
};

// Asks for a group and, optionally, a number interval within it. Changes
// nothing itself.
class DelGrp : public QDialog
{
    Q_OBJECT
public:
    DelGrp(QWidget *parent, int group);

    QGroupRange values() const;

    QSpinBox *groupBox() const { return m_group; }
    QRadioButton *intervalChoice() const { return m_interval; }
    QSpinBox *startBox() const { return m_start; }
    QSpinBox *endBox() const { return m_end; }

private:
    QSpinBox *m_group;
    QRadioButton *m_entire;
    QRadioButton *m_interval;
    QSpinBox *m_start;
    QSpinBox *m_end;
};

#endif // DELGRP_H
