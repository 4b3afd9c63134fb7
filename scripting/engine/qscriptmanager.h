#ifndef QSCRIPTMANAGER_H
#define QSCRIPTMANAGER_H

#include <QMap>
#include <QString>
#include <QStringList>

class QObject;

// The index of the scripts: the shipped ones in the folder "scripts" beside
// the executable, and the user's own in "scripts" of the user's configuration
// folder, listed over them (a user's script of the same name replaces the
// shipped one). Each first-level folder is a category ("common", "project",
// "snippet", "tool"); a script's name is its path below the category folder
// without ".lua" ("Check", "Sub/Check"), one sub-folder deep at most. The
// suffix is matched without regard to case, and the real file is kept.
//
// One index serves the whole program: the newest one made is the instance.
class QScriptManager
{
public:
    // Indexes baseDir + "/scripts" and userDir + "/scripts"; an empty userDir
    // means the user's configuration folder. parent is kept, not used.
    QScriptManager(QObject *parent, const QString &baseDir, const QString &userDir = QString());
    ~QScriptManager();
    QScriptManager(const QScriptManager &) = delete;
    QScriptManager &operator=(const QScriptManager &) = delete;

    // The program's index; null when none exists.
    static QScriptManager *instance();

    // The shipped scripts folder and the user's.
    QString folder() const { return m_folder; }
    QString userFolder() const { return m_userFolder; }

    // Rebuilds the index from the disk. Missing folders give no scripts.
    void rescan();
    // The names of one category in name order; empty for an unknown one.
    QStringList scripts(const QString &category) const;
    // The categories that hold at least one script, in name order.
    QStringList categories() const { return m_index.keys(); }
    // The file of a script named with its category ("tool/Sub/Check");
    // empty when the index has no such script.
    QString filePath(const QString &name) const;

    // A script's or folder's title in the user's language: the callers pass
    // a script's base name with its full name as comment ("tool/Sub/Check"),
    // a folder's name with its category ("tool").
    QString translate(const QString &text, const QString &comment) const;

private:
    void scanFolder(const QString &root);

    QObject *m_parent = nullptr;
    QString m_folder;
    QString m_userFolder;
    QMap<QString, QStringList> m_index;
    // Full name ("tool/Sub/Check") to the real file.
    QMap<QString, QString> m_paths;
};

#endif // QSCRIPTMANAGER_H
