#ifndef QSETFOLDERS_H
#define QSETFOLDERS_H

#include <QStringList>

// A data folder whose sub-folders are named sets (iconsets, styles), one of
// which is current.
class QSetFolders
{
public:
    // path: the folder that holds the sets.
    explicit QSetFolders(const QString &path);

    // Lists the sub-folders again, in name order.
    void rescan();
    int count() const { return int(m_names.size()); }
    // The caller stays within the list.
    QString name(int i) const { return m_names.value(i); }
    // The current set's name; empty when none.
    QString current() const { return m_current; }
    QString path() const { return m_path; }

protected:
    // Makes a listed set current; an unlisted name leaves none. True when
    // a set is current afterwards.
    bool choose(const QString &name);
    // The folder of the current set, ending in "/".
    QString currentFolder() const;

private:
    QString m_path;
    QStringList m_names;
    QString m_current;
};

#endif // QSETFOLDERS_H
