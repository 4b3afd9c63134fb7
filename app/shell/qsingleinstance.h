#ifndef QSINGLEINSTANCE_H
#define QSINGLEINSTANCE_H

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running program per user: the first process holds a lock file and
// listens on a local socket in the user's own runtime folder; a later one
// hands its files over through that socket and ends once the first has
// acknowledged them. A lock left by a process that died (even by SIGKILL) is
// recognised by its dead owner and taken over, so a crash never leaves later
// starts talking to nobody.
class QSingleInstance : public QObject
{
    Q_OBJECT
public:
    // folder: where the lock and the socket live; empty: defaultFolder().
    explicit QSingleInstance(const QString &folder = QString(), QObject *parent = nullptr);
    ~QSingleInstance() override;

    // Tries to become the first instance; true when this process is it (and
    // then listens for hand-overs).
    bool claim();
    bool isFirst() const { return m_first; }

    // In a later instance: sends the paths (made absolute against this
    // process's working folder) to the first instance. True only when the
    // first instance acknowledged them within the time.
    bool handOver(const QStringList &paths, int timeoutMs = 10000);

    QString lockPath() const;
    QString socketPath() const;
    // The user's runtime folder (private to the user), made when missing.
    static QString defaultFolder();

signals:
    // In the first instance: absolute paths another process handed over.
    void received(const QStringList &paths);

private:
    void readClient(QLocalSocket *socket);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    bool m_first = false;
};

#endif // QSINGLEINSTANCE_H
