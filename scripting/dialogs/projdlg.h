#ifndef PROJDLG_H
#define PROJDLG_H

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QTabWidget;
class QVBoxLayout;

// The chooser of Project > New: one tab per folder of the "project" scripts,
// each template shown with the picture of its name. A template lying outside
// a folder is not listed; the dialog says so below the tabs.
class ProjDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ProjDlg(QWidget *parent = nullptr);

    // "folder/template" of the selected item of the current tab; empty when
    // nothing is selected or there is no tab.
    QString selectedTemplate() const;

    QTabWidget *tabs() const { return m_tabs; }
    // The note on templates without a folder; hidden when there are none.
    QLabel *note() const { return m_note; }

private:
    QVBoxLayout *m_layout;
    QTabWidget *m_tabs;
    QLabel *m_note;
    QDialogButtonBox *m_buttons;
};

#endif // PROJDLG_H
