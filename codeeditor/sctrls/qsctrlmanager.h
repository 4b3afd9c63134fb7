#ifndef QSCTRLMANAGER_H
#define QSCTRLMANAGER_H

#include <QAbstractListModel>
#include <QStringList>

// The list of state-controller templates: every "*.sctrl" file of one folder,
// shown by its base name. Templates are plain engine text, read anew each
// time one is asked for, so edits made outside the program count at once.
class QSCtrlManager : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit QSCtrlManager(const QString &folder);

    // Lists the folder again; a missing or unreadable folder gives no rows.
    void rescan();
    // The decoded text of the template at index, read with the charset
    // detector, then codePage, then the system codec. Empty for an index
    // outside the list or a file that cannot be read.
    QString text(const QModelIndex &index, uint codePage) const;
    QString folder() const { return m_folder; }
    // The template's file; empty for an index outside the list.
    QString filePath(const QModelIndex &index) const;
    // The row of a template name; -1 when it is not listed.
    int rowOf(const QString &name) const { return name.isEmpty() ? -1 : int(m_names.indexOf(name)); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString m_folder;
    QStringList m_names;
};

#endif // QSCTRLMANAGER_H
