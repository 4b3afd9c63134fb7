#ifndef MUGRUNDLG_H
#define MUGRUNDLG_H

#include <QDialog>
#include <QModelIndex>

class QListView;
class QMugenModel;

// Chooses the engine installation of a test run among the configured ones;
// the row chosen last is chosen again the next time.
class MugRunDlg : public QDialog
{
    Q_OBJECT
public:
    // settings: the model whose engine list is shown; not owned, not null.
    MugRunDlg(QWidget *parent, QMugenModel *settings);

    // The first selected row; -1 when none is selected.
    int selectedRow() const;
    // Stores the selected row under "last_mugen"; nothing without a selection.
    void rememberSelection();

    // The executable of the selected installation, remembering the choice;
    // empty when none is selected.
    QString executable();
    // The parameter line of the selected installation; empty when none is.
    QString parameters() const;

private slots:
    void on_list_doubleClicked(const QModelIndex &index);

private:
    QMugenModel *m_settings;
    QListView *m_list;
};

#endif // MUGRUNDLG_H
