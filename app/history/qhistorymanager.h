#ifndef QHISTORYMANAGER_H
#define QHISTORYMANAGER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QMenu;

// The recently opened projects, most recent first: shown as the recent-files
// submenu, opened from there (one entry or all), and kept in "/history.xml"
// in the program folder. The list holds at most "max_history" entries.
class QHistoryManager : public QObject
{
    Q_OBJECT
public:
    // One entry as the menu shows it.
    struct Entry {
        QString file;
        QString name;
        // The name, or the file's base name when the name is empty.
        QString text() const;
    };

    // menu: the submenu to fill (not owned; null fills nothing, and a menu
    // deleted by its owner is noticed). path: the history file.
    QHistoryManager(QMenu *menu, const QString &path);
    ~QHistoryManager() override;

    // Replaces the list with the file's, keeping at most "max_history"
    // entries, each file once. False, with the list untouched, when the file
    // is missing, unreadable, not a history or broken; damage, when given,
    // then receives why a file that exists could not be read (it stays empty
    // for a missing one).
    bool load(QString *damage = nullptr);
    // Writes the list; the file is replaced only by a complete new one. A
    // failure is told to the user once and gives false.
    bool save();

    // Refills the menu: one action per entry (data and tooltip the file),
    // then "Open all" and "Clear", which are there also for an empty list.
    void rebuildMenu();

    // Records an opened project at the top: an entry of that file moves up
    // and takes the name; the oldest entries go while the list is full.
    void add(const QString &file, const QString &name);
    // Gives the entry of that file a new name; nothing for an unknown file.
    void rename(const QString &file, const QString &name);
    // Asks for the project to be opened, or, when its file is gone, offers
    // to remove the entry.
    void openEntry(const QString &file);

    QList<Entry> entries() const;
    QStringList files() const { return m_files; }
    QStringList names() const { return m_names; }
    QString path() const { return m_path; }
    bool isEnabled() const { return m_enabled; }

signals:
    void entryTriggered(const QString &file);

public slots:
    void clearTriggered();
    void allTriggered();
    void actionTriggered();

private:
    bool readFile(QString &damage);
    // The setting "max_history"; never below 0.
    static int maximum();
    void trim(int count);

    QPointer<QMenu> m_menu;
    QString m_path;
    bool m_enabled = true;
    QStringList m_files;
    QStringList m_names;
};

#endif // QHISTORYMANAGER_H
