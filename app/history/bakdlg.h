#ifndef BAKDLG_H
#define BAKDLG_H

#include "history/qbakmanager.h"

#include <QDialog>

class QListView;

// Chooses one backup of a project to load.
class BakDlg : public QDialog
{
    Q_OBJECT
public:
    BakDlg(QWidget *parent, const QString &defPath);

    // The DEF inside the chosen backup; empty when none is current.
    QString selectedFile() const;
    // The list, so that a caller (or a test) can choose a row.
    QListView *listView() const { return m_list; }

private:
    QBakManager *m_backups;
    QListView *m_list;
};

#endif // BAKDLG_H
