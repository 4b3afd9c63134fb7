#ifndef QSINGLEINSTANCE_H
#define QSINGLEINSTANCE_H

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QTimer;

// One running program per user, display and configuration folder: the first
// process holds a lock file and listens on a local socket in a folder of the
// user's own runtime folder named for that display and configuration folder
// (a window on another screen, or one reading other settings, is not where
// the user looks for a file just opened); a later one
// hands its files over through that socket and ends once the first has
// acknowledged them. A lock left by a process that died (even by SIGKILL) is
// recognised by its dead owner and taken over, so a crash never leaves later
// starts talking to nobody.
//
// A hand-over is a 32-bit length followed by a QDataStream string list, so a
// path may hold any character (a newline too). The listener trusts no client:
// a connection that has not sent a whole message within the client timeout
// is dropped, as is one whose message is too large, malformed or would take
// the buffered bytes of all clients past their cap; connections past the
// client cap are closed at once. Received paths are queued and emitted from
// the event loop (never inside a socket's read), in small batches, and only
// once startDelivery() has been called.
class QSingleInstance : public QObject
{
    Q_OBJECT
public:
    // The most paths one hand-over may carry; a larger one is refused.
    static constexpr int MaxPathsPerMessage = 1000;
    // The most bytes one message may claim.
    static constexpr quint32 MaxMessageBytes = 4u * 1024u * 1024u;
    // The most bytes buffered for all clients together.
    static constexpr qint64 MaxBufferedBytes = 16 * 1024 * 1024;
    // The most connections served at one time.
    static constexpr int MaxClients = 32;
    // The most paths emitted at once; the rest follow on later turns of the
    // event loop, so the window stays responsive.
    static constexpr int DeliveryBatch = 20;
    // The most paths waiting for delivery; a hand-over past it is refused.
    static constexpr int MaxQueuedPaths = 2000;

    // folder: where the lock and the socket live; empty: sessionFolder().
    explicit QSingleInstance(const QString &folder = QString(), QObject *parent = nullptr);
    ~QSingleInstance() override;

    // Tries to become the first instance; true when this process is it (and
    // then listens for hand-overs, queueing them until startDelivery()).
    bool claim();
    bool isFirst() const { return m_first; }

    // In the first instance: from now on, queued and later hand-overs are
    // emitted by received(). Called once the receiver (the window) exists.
    void startDelivery();
    // In the first instance that is closing: takes no more hand-overs and
    // gives the first-instance role up, so that the next start opens a
    // window of its own. A client whose message was not taken yet is cut
    // off and finds the role free. Returns the paths taken but not emitted
    // yet, which are the caller's to open now.
    QStringList release();

    // How long a client may take to send its whole message, in milliseconds
    // (5 seconds unless set).
    void setClientTimeout(int ms) { m_clientTimeout = ms; }
    // Clients connected now; their buffered bytes.
    int clientCount() const { return int(m_clients.size()); }
    qint64 bufferedBytes() const { return m_buffered; }

    // In a later instance: sends the paths (made absolute against this
    // process's working folder) to the first instance. True only when the
    // first instance acknowledged them within the time; false also for an
    // empty list or one past MaxPathsPerMessage. When the first instance
    // gave its role up meanwhile (it was closing), this process takes it:
    // false, and isFirst() is then true.
    bool handOver(const QStringList &paths, int timeoutMs = 10000);

    // The bytes a hand-over of these paths sends; empty when they do not fit
    // in one message.
    static QByteArray encode(const QStringList &paths);

    QString lockPath() const;
    QString socketPath() const;
    // The user's runtime folder (private to the user), made when missing.
    static QString defaultFolder();
    // The folder of the program's session in defaultFolder(): one for each
    // display (the windowing platform and its display names) and
    // configuration folder (QMugenModel::writableFolder()) as they are now.
    static QString sessionFolder();
    // The name of that folder for a display and a configuration folder.
    static QString sessionName(const QString &display, const QString &configFolder);
    // The display this process's windows go to, as sessionName() takes it.
    static QString currentDisplay();

signals:
    // In the first instance: absolute paths another process handed over.
    void received(const QStringList &paths);

private:
    struct Client
    {
        QByteArray buffer;
        QTimer *timer = nullptr;
        bool answered = false;
    };

    void acceptClients();
    void readClient(QLocalSocket *socket);
    void dropClient(QLocalSocket *socket);
    void forgetClient(QLocalSocket *socket);
    void scheduleDelivery();
    void deliverBatch();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, Client> m_clients;
    qint64 m_buffered = 0;
    QStringList m_queue;
    int m_clientTimeout = 5000;
    bool m_first = false;
    bool m_delivering = false;
    bool m_deliveryScheduled = false;
};

#endif // QSINGLEINSTANCE_H
