#ifndef GTOTODLG_H
#define GTOTODLG_H

#include <QDialog>

class QSpinBox;

// Asks for one whole number, preset by the caller ("Number"). The smallest
// number allowed is the caller's: 1 for a line, 0 for an animation (action
// 0 is a character's standing animation).
class GtoToDlg : public QDialog
{
    Q_OBJECT
public:
    // value is clamped into minimum .. 99999999.
    GtoToDlg(QWidget *parent, int value, int minimum = 1);

    int value() const;
    // Runs the dialog for a line number (from 1) preset with preset; false
    // when cancelled. The text workspace's go to line asks through it.
    static bool askLine(QWidget *parent, int preset, int *line);
    QSpinBox *spinBox() const { return m_spin; }

private:
    QSpinBox *m_spin;
};

#endif // GTOTODLG_H
