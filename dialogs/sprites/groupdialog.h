#ifndef GROUPDIALOG_H
#define GROUPDIALOG_H

#include <QDialog>

class QBoxLayout;
class QHBoxLayout;
class QRadioButton;
class QSpinBox;

// Which items of a group a group command takes.
struct QGroupRange
{
    int group = 0;
    int start = 0;
    int end = 0;
    bool entireGroup = true; // false: only numbers start..end (both included)
};

// The base of the delete- and rename-group dialogs: a window-modal dialog
// whose left column asks for a group ("Group:") and, optionally, a number
// interval within it ("Entire group" / "Interval", Start and End). Changes
// nothing itself.
class GroupDialog : public QDialog
{
    Q_OBJECT
public:
    // What the left column asks for.
    QGroupRange range() const;

    QSpinBox *groupBox() const { return m_group; }
    QRadioButton *entireChoice() const { return m_entire; }
    QRadioButton *intervalChoice() const { return m_interval; }
    QSpinBox *startBox() const { return m_start; }
    QSpinBox *endBox() const { return m_end; }

protected:
    // group: the group the dialog starts with.
    GroupDialog(QWidget *parent, int group, const QString &title, const QSize &minimum);

    // The dialog's row of columns, the group column first.
    QHBoxLayout *columns() const { return m_columns; }
    // Adds Ok and Cancel, stacked, to the layout.
    void addButtons(QBoxLayout *layout);

private:
    QHBoxLayout *m_columns;
    QSpinBox *m_group;
    QRadioButton *m_entire;
    QRadioButton *m_interval;
    QSpinBox *m_start;
    QSpinBox *m_end;
};

#endif // GROUPDIALOG_H
