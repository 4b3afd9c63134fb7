#ifndef VARDLG_H
#define VARDLG_H

#include <QDialog>

class QCheckBox;
class QRadioButton;

// "Options" of the variable usage list that the states editor writes into a
// state file: how each state is named, which variables get a line and how
// the states of a variable are joined. It only collects the choices.
class VarDlg : public QDialog
{
    Q_OBJECT
public:
    struct Values
    {
        // 0 the StateDef's number, 1 its name, 2 its whole outline title.
        uchar format = 0;
        // Variables no state uses get no line.
        bool onlyUsed = true;
        // The states of a variable are joined with ", " on its line; false
        // puts each on a comment line of its own.
        bool sameLine = true;
        bool integers = true;
        bool floats = true;
    };

    explicit VarDlg(QWidget *parent = nullptr);

    Values values() const;

private:
    QRadioButton *m_number;
    QRadioButton *m_name;
    QRadioButton *m_both;
    QCheckBox *m_onlyUsed;
    QCheckBox *m_onePerLine;
    QCheckBox *m_float;
    QCheckBox *m_integer;
};

#endif // VARDLG_H
