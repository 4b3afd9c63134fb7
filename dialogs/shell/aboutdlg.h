#ifndef ABOUTDLG_H
#define ABOUTDLG_H

#include <QDialog>

class QLabel;
class QTabWidget;

// The about box: the program's name, icon and version, the rights notice,
// the acknowledgements and the licences of the libraries the program uses.
// Run modally and thrown away.
class AboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDlg(QWidget *parent = nullptr);
    ~AboutDlg() override;

    static QString versionText();
    // Who the rights notice names.
    static QString holder();

    QTabWidget *tabs() const { return m_tabs; }
    QLabel *legalNotice() const { return m_legal; }

private:
    QTabWidget *m_tabs;
    QLabel *m_legal;
};

#endif // ABOUTDLG_H
