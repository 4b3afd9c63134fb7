#ifndef EXPDLG_H
#define EXPDLG_H

#include <QDialog>

class QRadioButton;
class QSpinBox;

// What an export writes: every item, or one group's.
struct QExportChoice
{
    bool all = true;
    int group = 0;
};

// Asks whether an export writes every item or one group. Changes nothing itself.
class ExpDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ExpDlg(QWidget *parent);

    QExportChoice values() const;

    QRadioButton *groupChoice() const { return m_groupChoice; }
    QSpinBox *groupBox() const { return m_group; }

private:
    QRadioButton *m_all;
    QRadioButton *m_groupChoice;
    QSpinBox *m_group;
};

#endif // EXPDLG_H
