#include "shell/qsingleinstance.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {
const char Ack = '\x01';
// A hand-over never needs more than this; a larger claim is not ours.
const quint32 MaxMessage = 16u * 1024u * 1024u;
}

QSingleInstance::QSingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? defaultFolder() : folder)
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
    connect(m_server, &QLocalServer::newConnection, this, [this]() {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { readClient(socket); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket]() {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
            if (socket->bytesAvailable() > 0)
                readClient(socket);
        }
    });
    if (!m_server->listen(socketPath()))
        qWarning("Zandrel: cannot listen for hand-overs at %s: %s", qPrintable(socketPath()),
                 qPrintable(m_server->errorString()));
    return true;
}

void QSingleInstance::readClient(QLocalSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (buffer.size() < 4)
        return;
    QDataStream head(buffer);
    quint32 size = 0;
    head >> size;
    if (size > MaxMessage) {
        socket->abort();
        return;
    }
    if (quint32(buffer.size()) < 4 + size)
        return;
    const QString text = QString::fromUtf8(buffer.constData() + 4, int(size));
    buffer.clear();
    QStringList paths = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    socket->write(&Ack, 1);
    socket->flush();
    if (!paths.isEmpty())
        emit received(paths);
}

bool QSingleInstance::handOver(const QStringList &paths, int timeoutMs)
{
    QStringList absolute;
    for (const QString &p : paths)
        absolute.append(QFileInfo(p).absoluteFilePath());
    const QByteArray payload = absolute.join(QLatin1Char('\n')).toUtf8();

    QElapsedTimer timer;
    timer.start();
    QLocalSocket socket;
    // The first instance takes the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(qMax(100, timeoutMs - int(timer.elapsed()))))
            break;
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(50);
    }
    QByteArray message;
    QDataStream(&message, QIODevice::WriteOnly) << quint32(payload.size());
    message += payload;
    socket.write(message);
    if (!socket.waitForBytesWritten(qMax(100, timeoutMs - int(timer.elapsed()))))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(qMax(100, timeoutMs - int(timer.elapsed()))))
            return false;
    }
    char answer = 0;
    socket.read(&answer, 1);
    socket.disconnectFromServer();
    return answer == Ack;
}
