/*
 * Keeps a list of registered objects and one watched path for each distinct file name among them.
 * addObject starts the watch with the first object that names a file, and removeObject ends it
 * with the last. A change reported by QFileSystemWatcher arrives in fileChanged, which first
 * renews a lost watch, then collects the objects carrying that path and, once the user answers
 * Yes, calls reload on those still alive.
 */
#include "text/qfilewatchermanager.h"

#include "text/qfilewatchobject.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {
QFileWatcherManager *currentManager = nullptr;

bool watcherEnabled()
{
    return setting(QStringLiteral("enable_file_watcher")).toBool();
}
} // namespace

QFileWatcherManager::QFileWatcherManager()
    : m_watcher(new QFileSystemWatcher)
{
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &QFileWatcherManager::fileChanged);
    currentManager = this;
}

QFileWatcherManager::~QFileWatcherManager()
{
    // A manager created later has taken over the pointer; destroying the earlier one must not
    // clear it.
    if (currentManager == this)
        currentManager = nullptr;
    delete m_watcher;
}

QFileWatcherManager *QFileWatcherManager::instance()
{
    return currentManager;
}

void QFileWatcherManager::addObject(QFileWatchObject *object)
{
    if (!object)
        return;
    const QString path = object->fileName();
    if (path.isEmpty())
        return;
    // Several objects may share one file, so only the first of them adds the path.
    if (!m_watcher->files().contains(path))
        m_watcher->addPath(path);
    m_objects.append(object);
}

void QFileWatcherManager::removeObject(QFileWatchObject *object)
{
    if (!object)
        return;
    // A destroyed object must never stay listed, whatever its name is by then.
    m_objects.removeAll(object);
    m_objects.removeAll(nullptr);
    const QString path = object->fileName();
    if (path.isEmpty())
        return;
    for (const QPointer<QFileWatchObject> &other : std::as_const(m_objects)) {
        if (other && other->fileName() == path)
            return;
    }
    m_watcher->removePath(path);
}

void QFileWatcherManager::fileChanged(const QString &path)
{
    const bool exists = QFileInfo(path).isFile();

    // A file replaced by rename (as every save through a temporary file does)
    // drops out of the watcher; watch the new file under the same name again.
    if (exists && !m_watcher->files().contains(path)) {
        for (const QPointer<QFileWatchObject> &object : std::as_const(m_objects)) {
            if (object && object->fileName() == path) {
                m_watcher->addPath(path);
                break;
            }
        }
    }

    // The watch was renewed before this test on purpose: the setting is read at each change, so
    // switching it on later works without registering the objects again. A file that is gone ends
    // here too.
    if (!watcherEnabled() || !exists)
        return;

    // Guarded pointers in a separate list: an object destroyed before its turn reads as null and
    // is skipped, and a reload that changes m_objects does not disturb the loop.
    QList<QPointer<QFileWatchObject>> reloadList;
    for (const QPointer<QFileWatchObject> &object : std::as_const(m_objects)) {
        if (!object)
            continue;
        if (!object->ownSave && object->fileName() == path)
            reloadList.append(object);
        object->ownSave = false;
    }
    if (reloadList.isEmpty())
        return;

    const QUserPrompt::Button answer = QUserPrompt::instance()->question(
        tr("File modified"),
        tr("The file '%1' has been modified. Do you want to reload all other instances of this file now?")
            .arg(path),
        QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No);
    if (answer != QUserPrompt::Yes)
        return;
    for (const QPointer<QFileWatchObject> &object : std::as_const(reloadList)) {
        if (object)
            object->reload(path);
    }
}
