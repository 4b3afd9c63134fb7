#ifndef ADDSOM_H
#define ADDSOM_H

#include <QDialog>

class QRadioButton;
class QSpinBox;

// The group, first number and number step of items being added.
struct QAddItemOptions
{
    int group = 0;
    int index = 0;
    bool oneIncrement = true; // false: numbers step by 10
};

// Asks under which group and first number new items (sounds, a new sprite)
// are added. Changes nothing itself.
class AddSom : public QDialog
{
    Q_OBJECT
public:
    // showIncrement false: the step choices are disabled (one item).
    AddSom(QWidget *parent, bool showIncrement);

    QAddItemOptions values() const;

    QSpinBox *groupBox() const { return m_group; }
    QSpinBox *indexBox() const { return m_index; }
    QRadioButton *tenIncrement() const { return m_tenInc; }

private:
    QSpinBox *m_group;
    QSpinBox *m_index;
    QRadioButton *m_oneInc;
    QRadioButton *m_tenInc;
};

#endif // ADDSOM_H
