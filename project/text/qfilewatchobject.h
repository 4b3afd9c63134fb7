#ifndef QFILEWATCHOBJECT_H
#define QFILEWATCHOBJECT_H

#include <QObject>
#include <QString>

// An object whose file the file watcher observes.
class QFileWatchObject : public QObject
{
    Q_OBJECT
public:
    explicit QFileWatchObject(QObject *parent = nullptr);
    ~QFileWatchObject() override;

    // Full path of the object's file; empty when it has none.
    virtual QString fileName() const = 0;
    // Reads the file again.
    virtual void reload(const QString &path) = 0;

    // Raised by the object while it writes its own file, so that the watcher
    // can tell that save from a change made by another program.
    bool ownSave = false;
};

#endif // QFILEWATCHOBJECT_H
