#ifndef CLIPDLG_H
#define CLIPDLG_H

#include "clipboard/qclipboardmanager.h"
#include "shell/qclipboardaction.h"

#include <QDialog>
#include <functional>

class QGridLayout;
class QListView;
class QPushButton;

// The clipboard container: a small floating dialog over a list of named
// copies. It does not cut, copy or paste itself: it asks the current editor
// to (execAction) and moves data between the system clipboard and its list.
class ClipDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ClipDlg(QWidget *parent = nullptr);

    QClipboardManager *manager() { return &m_manager; }
    QListView *list() const { return m_list; }

    // Asks the name of a new item; empty when cancelled. Replaceable so that
    // tests can answer without a modal question.
    using NameAsker = std::function<QString(QWidget *parent, const QString &title)>;
    void setNameAsker(NameAsker asker) { m_askName = std::move(asker); }

public slots:
    void retranslate();

signals:
    void execAction(QClipboardAction action);

private slots:
    void on_bCut_clicked();
    void on_bCopy_clicked();
    void on_bPaste_clicked();
    void on_bRemove_clicked();

private:
    // Lets the editor put its piece on the clipboard, then stores it under
    // the name the user gives.
    void keep(QClipboardAction action, const QString &title);
    int firstSelectedRow() const;

    QGridLayout *m_gridLayout;
    QPushButton *m_cut;
    QPushButton *m_copy;
    QPushButton *m_paste;
    QPushButton *m_remove;
    QListView *m_list;
    QClipboardManager m_manager;
    NameAsker m_askName;
};

#endif // CLIPDLG_H
