#ifndef QLAYEREDFOLDER_H
#define QLAYEREDFOLDER_H

#include <QString>
#include <QStringList>

// One kind of data file kept in two folders: the one the program ships
// (read, never written) and the user's own (where new and edited files go),
// a user's file replacing a shipped one of the same name. Either folder may
// be empty (not used); with no user folder, files are written among the
// shipped ones.
class QLayeredFolder
{
public:
    QLayeredFolder() = default;
    QLayeredFolder(const QString &shipped, const QString &user);

    QString shipped() const { return m_shipped; }
    QString user() const { return m_user; }

    // The readable regular files (symbolic links left out) of both folders
    // whose names end in suffix, exactly, each name once, sorted.
    QStringList fileNames(const QString &suffix) const;
    // The file of that name: the user's when there is one, else the shipped
    // one; empty when neither holds it or the name is no plain file name.
    QString find(const QString &fileName) const;
    // Whether the file of that name comes from the user's folder.
    bool isUsers(const QString &fileName) const;
    // The folder a file is written to: the user's, made when missing (the
    // shipped one when there is no user folder).
    QString writableFolder() const;
    // Where a file of that name is written; empty for a name that is no
    // plain file name.
    QString writePath(const QString &fileName) const;

    // A name that cannot leave its folder: not empty, no separator, not "."
    // or "..".
    static bool isPlainName(const QString &fileName);

private:
    QString m_shipped;
    QString m_user;
};

#endif // QLAYEREDFOLDER_H
