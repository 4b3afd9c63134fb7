#include "engine/qregexpsearch.h"

#include "engine/qscriptstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <lua.hpp>

namespace {

// The registry key of a state's helper (a full userdata holding a pointer).
char workerKey;

// How long the script's thread waits for the helper between two looks at
// the run's clock.
constexpr int waitSlice = 20;

} // namespace

QRegExpSearchWorker::QRegExpSearchWorker() = default;

QRegExpSearchWorker::~QRegExpSearchWorker()
{
    end();
}

QString QRegExpSearchWorker::program()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zandrel_regexpsearch"));
}

int QRegExpSearchWorker::collect(lua_State *L)
{
    auto **slot = static_cast<QRegExpSearchWorker **>(lua_touserdata(L, 1));
    if (slot && *slot) {
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}

QRegExpSearchWorker *QRegExpSearchWorker::of(lua_State *L, bool make)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &workerKey);
    auto **slot = static_cast<QRegExpSearchWorker **>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (slot && *slot)
        return *slot;
    if (!make)
        return nullptr;
    // Closing the state collects the userdata, which ends the helper.
    slot = static_cast<QRegExpSearchWorker **>(lua_newuserdata(L, sizeof(QRegExpSearchWorker *)));
    *slot = nullptr;
    lua_newtable(L);
    lua_pushcfunction(L, &QRegExpSearchWorker::collect);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    *slot = new QRegExpSearchWorker;
    lua_rawsetp(L, LUA_REGISTRYINDEX, &workerKey);
    return *slot;
}

qint64 QRegExpSearchWorker::processId(lua_State *L)
{
    QRegExpSearchWorker *worker = of(L, false);
    return worker && worker->m_process ? worker->m_process->processId() : 0;
}

bool QRegExpSearchWorker::start(QString &error)
{
    if (m_process && m_process->state() == QProcess::Running)
        return true;
    end();
    const QString path = program();
    if (!QFileInfo(path).isExecutable()) {
        error = QStringLiteral("the search helper %1 is missing").arg(QDir::toNativeSeparators(path));
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(path, {QStringLiteral("--serve")});
    if (!m_process->waitForStarted(10000)) {
        error = QStringLiteral("the search helper %1 could not be started (%2)")
                    .arg(QDir::toNativeSeparators(path), m_process->errorString());
        end();
        return false;
    }
    return true;
}

void QRegExpSearchWorker::end()
{
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }
    m_hasText = false;
    m_lastText.clear();
}

bool QRegExpSearchWorker::takeAnswer(QByteArray &payload)
{
    if (m_process->bytesAvailable() < 4)
        return false;
    QByteArray head = m_process->peek(4);
    quint32 size = 0;
    QDataStream(head) >> size;
    if (m_process->bytesAvailable() < qint64(size) + 4)
        return false;
    m_process->read(4);
    payload = m_process->read(qint64(size));
    return true;
}

QRegExpSearchWorker::Outcome QRegExpSearchWorker::search(lua_State *L, QRegExpSearchRequest request,
                                                         QRegExpSearchResult &result, QString &error)
{
    QRegExpSearchWorker *self = of(L, true);
    if (!self->start(error))
        return Failed;
    request.withText = !(self->m_hasText && self->m_lastText == request.text);
    const QByteArray message = regExpSearchMessage(request);
    if (request.withText) {
        self->m_lastText = request.text;
        self->m_hasText = true;
    }
    if (self->m_process->write(message) != message.size()) {
        error = QStringLiteral("the search helper does not take the search (%1)").arg(self->m_process->errorString());
        self->end();
        return Failed;
    }
    QByteArray payload;
    for (;;) {
        if (self->takeAnswer(payload))
            break;
        if (!QScriptState::checkpoint(L)) {
            self->end();
            return Stopped;
        }
        // The question above may have run an event loop that read the answer.
        if (self->takeAnswer(payload))
            break;
        if (self->m_process->state() != QProcess::Running) {
            error = QStringLiteral("the search helper ended without an answer");
            self->end();
            return Failed;
        }
        if (self->m_process->bytesToWrite() > 0)
            self->m_process->waitForBytesWritten(waitSlice);
        else
            self->m_process->waitForReadyRead(waitSlice);
    }
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    in >> result;
    if (in.status() != QDataStream::Ok) {
        error = QStringLiteral("the search helper gave an answer that cannot be read");
        self->end();
        return Failed;
    }
    return Done;
}
