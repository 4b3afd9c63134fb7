#ifndef QSCTRLMANAGER_H
#define QSCTRLMANAGER_H

#include "core/qlayeredfolder.h"

#include <QAbstractListModel>
#include <QStringList>

// The list of state-controller templates: every "*.sctrl" file of the
// shipped folder and of the user's own, shown by its base name, the user's
// replacing a shipped one of the same name. Templates are plain engine text,
// read anew each time one is asked for, so edits made outside the program
// count at once. New and edited templates are written to the user's folder.
class QSCtrlManager : public QAbstractListModel
{
    Q_OBJECT
public:
    // userFolder empty: templates are written among the shipped ones.
    explicit QSCtrlManager(const QString &folder, const QString &userFolder = QString());

    // Lists the folders again; missing or unreadable folders give no rows.
    void rescan();
    // The decoded text of the template at index, read with the charset
    // detector, then codePage, then the system codec. Empty for an index
    // outside the list or a file that cannot be read.
    QString text(const QModelIndex &index, uint codePage) const;
    QString folder() const { return m_folders.shipped(); }
    // Where templates are written (made when missing).
    QString writableFolder() const { return m_folders.writableFolder(); }
    // Writes the template name (a plain name, no ".sctrl") with text to the
    // writable folder, over the user's own of that name; a shipped one stays
    // as it is, listed no more. False, with error set, when the name is not
    // plain or the file cannot be written whole (the old file then stays).
    bool save(const QString &name, const QString &text, QString *error = nullptr);
    // Writes text as a template file at path, in the default code page,
    // replacing the file only by a whole new one. False, with error set,
    // when that failed.
    static bool writeTemplate(const QString &path, const QString &text, QString *error = nullptr);
    // The template's file; empty for an index outside the list.
    QString filePath(const QModelIndex &index) const;
    // The row of a template name; -1 when it is not listed.
    int rowOf(const QString &name) const { return name.isEmpty() ? -1 : int(m_names.indexOf(name)); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QLayeredFolder m_folders;
    QStringList m_names;
};

#endif // QSCTRLMANAGER_H
