#include "shell/qsingleinstance.h"

#include "core/qmugenmodel.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <utility>

namespace {

const char Ack = '\x01';
const int HeaderBytes = 4;
// What a socket buffers below us per read; our own buffer holds the rest.
const qint64 SocketReadBuffer = 64 * 1024;
const QDataStream::Version StreamVersion = QDataStream::Qt_6_0;

// The paths of a whole message; false when it is not a well-formed list of
// at most MaxPathsPerMessage strings with nothing after them.
bool decodePaths(const QByteArray &payload, QStringList &paths)
{
    QDataStream in(payload);
    in.setVersion(StreamVersion);
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > quint32(QSingleInstance::MaxPathsPerMessage))
        return false;
    QStringList read;
    read.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        QString path;
        in >> path;
        if (in.status() != QDataStream::Ok)
            return false;
        if (!path.isEmpty())
            read.append(path);
    }
    if (!in.atEnd())
        return false;
    paths = read;
    return true;
}

} // namespace

QSingleInstance::QSingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? sessionFolder() : folder)
{
}

QSingleInstance::~QSingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

QString QSingleInstance::defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/zandrel-") + qEnvironmentVariable("USER");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString QSingleInstance::currentDisplay()
{
    const QString platform = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                 ? QGuiApplication::platformName()
                                 : qEnvironmentVariable("QT_QPA_PLATFORM");
    return platform + QLatin1Char('\n') + qEnvironmentVariable("WAYLAND_DISPLAY") + QLatin1Char('\n')
           + qEnvironmentVariable("DISPLAY");
}

QString QSingleInstance::sessionName(const QString &display, const QString &configFolder)
{
    // Hashed: a display name or a path may hold anything, a folder name not,
    // and a local socket's path must stay short.
    const QString config = configFolder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(configFolder).absoluteFilePath());
    const QByteArray key = (display + QLatin1Char('\0') + config).toUtf8();
    return QStringLiteral("session-")
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

QString QSingleInstance::sessionFolder()
{
    return defaultFolder() + QLatin1Char('/') + sessionName(currentDisplay(), QMugenModel::writableFolder());
}

QString QSingleInstance::lockPath() const
{
    return m_folder + QStringLiteral("/zandrel3.lock");
}

QString QSingleInstance::socketPath() const
{
    return m_folder + QStringLiteral("/zandrel3.socket");
}

bool QSingleInstance::claim()
{
    if (m_first)
        return true;
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a dead owner makes the lock stale, never its age: the first
    // instance may run for days.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    m_first = true;
    // Holding the lock, any socket left there belongs to a dead instance.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &QSingleInstance::acceptClients);
    if (!m_server->listen(socketPath()))
        qWarning("Zandrel: cannot listen for hand-overs at %s: %s", qPrintable(socketPath()),
                 qPrintable(m_server->errorString()));
    return true;
}

void QSingleInstance::startDelivery()
{
    m_delivering = true;
    scheduleDelivery();
}

QStringList QSingleInstance::release()
{
    if (!m_first)
        return QStringList();
    m_first = false;
    m_delivering = false;
    // No new connection, then the role is free, and only then are the
    // clients cut off: one that sees its connection go finds the lock free.
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
    const QList<QLocalSocket *> clients = m_clients.keys();
    for (QLocalSocket *socket : clients)
        dropClient(socket);
    return std::exchange(m_queue, QStringList());
}

void QSingleInstance::acceptClients()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_clients.size() >= MaxClients) {
            // Each open connection holds a descriptor: past the cap, the
            // newest wait for nothing.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(SocketReadBuffer);
        Client client;
        client.timer = new QTimer(socket);
        client.timer->setSingleShot(true);
        client.timer->setInterval(m_clientTimeout);
        // The deadline runs from the connection, not from the last byte: a
        // client that trickles its message is as stuck as a silent one.
        connect(client.timer, &QTimer::timeout, this, [this, socket]() { dropClient(socket); });
        m_clients.insert(socket, client);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { readClient(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket]() { forgetClient(socket); });
        client.timer->start();
        if (socket->bytesAvailable() > 0)
            readClient(socket);
    }
}

void QSingleInstance::readClient(QLocalSocket *socket)
{
    auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    const QByteArray chunk = socket->readAll();
    if (it->answered)
        return; // one message per connection; anything after it is ignored
    if (it->buffer.size() + chunk.size() > HeaderBytes + qint64(MaxMessageBytes)
        || m_buffered + chunk.size() > MaxBufferedBytes) {
        dropClient(socket);
        return;
    }
    it->buffer += chunk;
    m_buffered += chunk.size();
    if (it->buffer.size() < HeaderBytes)
        return;
    quint32 size = 0;
    QDataStream(it->buffer) >> size;
    if (size > MaxMessageBytes || it->buffer.size() > HeaderBytes + qint64(size)) {
        dropClient(socket);
        return;
    }
    if (it->buffer.size() < HeaderBytes + qint64(size))
        return;
    QStringList paths;
    if (!decodePaths(it->buffer.mid(HeaderBytes), paths) || m_queue.size() + paths.size() > MaxQueuedPaths) {
        dropClient(socket);
        return;
    }
    m_buffered -= it->buffer.size();
    it->buffer = QByteArray();
    it->answered = true;
    m_queue += paths;
    // The acknowledgement says the paths are kept; they are opened from the
    // event loop, after this read has returned, because opening a project
    // runs the loop and the client may disconnect (and its socket go) then.
    socket->write(&Ack, 1);
    socket->flush();
    scheduleDelivery();
}

void QSingleInstance::dropClient(QLocalSocket *socket)
{
    if (!m_clients.contains(socket))
        return;
    forgetClient(socket);
    socket->abort();
}

void QSingleInstance::forgetClient(QLocalSocket *socket)
{
    auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    m_buffered -= it->buffer.size();
    it->timer->stop();
    m_clients.erase(it);
    socket->deleteLater();
}

void QSingleInstance::scheduleDelivery()
{
    if (!m_delivering || m_deliveryScheduled || m_queue.isEmpty())
        return;
    m_deliveryScheduled = true;
    QTimer::singleShot(0, this, &QSingleInstance::deliverBatch);
}

void QSingleInstance::deliverBatch()
{
    const QStringList batch = m_queue.mid(0, DeliveryBatch);
    m_queue.remove(0, batch.size());
    // Still marked as scheduled while the receiver works: a receiver that runs
    // the event loop (a project's load) gets the next batch only after it
    // returns.
    if (!batch.isEmpty())
        emit received(batch);
    m_deliveryScheduled = false;
    scheduleDelivery();
}

QByteArray QSingleInstance::encode(const QStringList &paths)
{
    if (paths.isEmpty() || paths.size() > MaxPathsPerMessage)
        return QByteArray();
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(StreamVersion);
        out << quint32(paths.size());
        for (const QString &path : paths)
            out << path;
    }
    if (quint32(payload.size()) > MaxMessageBytes)
        return QByteArray();
    QByteArray message;
    QDataStream(&message, QIODevice::WriteOnly) << quint32(payload.size());
    return message + payload;
}

bool QSingleInstance::handOver(const QStringList &paths, int timeoutMs)
{
    QStringList absolute;
    for (const QString &p : paths)
        absolute.append(QFileInfo(p).absoluteFilePath());
    const QByteArray message = encode(absolute);
    if (message.isEmpty())
        return false;

    QElapsedTimer timer;
    timer.start();
    QLocalSocket socket;
    // The first instance takes the lock a moment before it listens. One
    // that is closing gives its role up: nobody listens then, or the
    // connection goes without an answer, and the role is free.
    const auto takeRole = [this]() { return claim(); };
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(qMax(100, timeoutMs - int(timer.elapsed()))))
            break;
        if (takeRole() || timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(50);
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(qMax(100, timeoutMs - int(timer.elapsed())))) {
            takeRole();
            return false;
        }
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(qMax(100, timeoutMs - int(timer.elapsed())))) {
            takeRole();
            return false;
        }
    }
    char answer = 0;
    socket.read(&answer, 1);
    socket.disconnectFromServer();
    return answer == Ack;
}
