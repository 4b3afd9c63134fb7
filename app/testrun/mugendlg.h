#ifndef MUGENDLG_H
#define MUGENDLG_H

#include "core/qmugenmodel.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

// Edits one engine installation: its name, executable, icon and parameter
// line, the line picked from a list of usual ones or typed freely. The
// executable may be any program (a native engine, or a Windows one whose
// parameter line names a launcher); OK is refused while the name or the
// executable is empty, which would make an entry nobody can tell apart or run.
class MugenDlg : public QDialog
{
    Q_OBJECT
public:
    // engine: the installation to edit, or null for a new one (then every
    // field is empty but the parameter line "%0 %0").
    MugenDlg(QWidget *parent, const MugenEntry *engine);

    // The fields as they stand.
    MugenEntry engine() const;

    // The parameter line each entry of the list of usual lines writes, by
    // its position.
    static QStringList presetParameters();

public slots:
    // Closes with Accepted only when the name and the executable are filled
    // in; otherwise says which is missing and leaves the dialog open on it.
    void accept() override;

private slots:
    void on_pushButton_clicked();
    void on_comboBox_currentIndexChanged(int index);
    void on_pushButton_2_clicked();

private:
    QLineEdit *m_name;
    QLineEdit *m_executable;
    QLineEdit *m_icon;
    QComboBox *m_presets;
    QLineEdit *m_parameters;
};

#endif // MUGENDLG_H
