#ifndef QFILEWATCHERMANAGER_H
#define QFILEWATCHERMANAGER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QFileSystemWatcher;
class QFileWatchObject;

// Watches the files of the loaded project texts. When another program changes
// one and the setting "enable_file_watcher" is on, asks whether to reload the
// open copies of that file, leaving alone a copy whose own save caused the
// change. One manager exists in the program; the texts reach it through
// instance() (null while there is none, and then nothing is watched).
class QFileWatcherManager : public QObject
{
    Q_OBJECT
public:
    QFileWatcherManager();
    ~QFileWatcherManager() override;

    // Registers an object under its current file name; an object without a
    // file name is neither watched nor listed.
    void addObject(QFileWatchObject *object);
    // Unregisters an object. Its file stays watched while another registered
    // object carries the same name.
    void removeObject(QFileWatchObject *object);

    static QFileWatcherManager *instance();

public slots:
    void fileChanged(const QString &path);

private:
    QFileSystemWatcher *m_watcher;
    QList<QPointer<QFileWatchObject>> m_objects;
};

#endif // QFILEWATCHERMANAGER_H
