#ifndef ERRORDLG_H
#define ERRORDLG_H

#include "core/qmessagelist.h"
#include "core/qprojecttypes.h"

#include <QDialog>
#include <QModelIndex>
#include <QPointer>

class QDialogButtonBox;
class QLabel;
class QListView;

// The "Issues" window: every message of the current project, one row each
// with its kind's icon, and a double click asks for the place it refers to;
// below them, once a script printed something, the program's script
// messages. Made once and shown without being modal; Close only hides it.
class ErrorDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ErrorDlg(QWidget *parent = nullptr);
    ~ErrorDlg() override;

    // The list to show, not owned; null (or a list that goes away) shows
    // nothing.
    void setModel(QMessageList *list);
    QMessageList *model() const { return m_list; }
    QListView *listView() const { return m_view; }
    // The list of script messages, hidden while it is empty.
    QListView *scriptView() const { return m_scriptView; }

signals:
    // The part's type, the file's number among the parts of that type (the
    // state file's position; 0 otherwise), the message's position and its
    // extra value (a text's line from 0; for a sprite archive 1 for a palette).
    void navigateTo(QProjectFileType type, int fileNumber, int position, int extra);

public slots:
    // Does nothing for an index that names no message of the shown list.
    void dblClick(const QModelIndex &index);
    void retranslate();

private:
    void showScriptMessages();

    QListView *m_view;
    QLabel *m_scriptLabel;
    QListView *m_scriptView;
    QDialogButtonBox *m_buttons;
    QPointer<QMessageList> m_list;
};

#endif // ERRORDLG_H
