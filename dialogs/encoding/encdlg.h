#ifndef ENCDLG_H
#define ENCDLG_H

#include <QDialog>

class QComboBox;

// Picks one code page of the program's code-page list ("System", the
// locale's codec, first).
class EncDlg : public QDialog
{
    Q_OBJECT
public:
    // codePage: the entry shown first; a number outside the list selects none.
    EncDlg(QWidget *parent, int codePage);

    // The chosen number of the code-page list; -1 while no entry is selected.
    int codePage() const;
    QComboBox *combo() const { return m_codePage; }

    // Runs the dialog modally: the chosen number on OK, -1 on Cancel or when
    // nothing is selected.
    static int ask(QWidget *parent, int codePage);

private:
    QComboBox *m_codePage;
};

#endif // ENCDLG_H
