#include "engine/qregexpsearch.h"

#include "engine/qscriptstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <lua.hpp>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <csignal>
#include <unistd.h>

namespace {

// The registry key of a state's helper (a full userdata holding a pointer).
char workerKey;

// How long the script's thread waits for the helper between two looks at
// the run's clock.
constexpr int waitSlice = 20;

// The address space the helper needs to start (Qt's libraries mapped, its
// stack and first blocks) beyond what the run's budget has left; once
// running, the helper sets its own limit for each request.
constexpr qint64 helperStartBytes = qint64(512) << 20;

// The copies of a request's texts while it travels: the message, the pipe's
// buffer of it, the helper's message and what it reads from it.
constexpr qint64 copiesInFlight = 4;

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

void QRegExpSearchWorker::endFor(lua_State *L)
{
    if (QRegExpSearchWorker *worker = of(L, false))
        worker->end();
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
    const pid_t parent = ::getpid();
    const qint64 limit = m_startLimit;
    // In the child between fork and exec: only async-signal-safe calls. The
    // helper dies with this process whatever kills it; if this one died
    // before the request was made, the helper ends at once.
    m_process->setChildProcessModifier([parent, limit] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        if (limit > 0) {
            struct rlimit space;
            if (::getrlimit(RLIMIT_AS, &space) == 0) {
                space.rlim_cur = rlim_t(limit);
                if (space.rlim_max != RLIM_INFINITY && space.rlim_cur > space.rlim_max)
                    space.rlim_cur = space.rlim_max;
                ::setrlimit(RLIMIT_AS, &space);
            }
        }
    });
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
    m_textCharge.clear();
    m_helperCharge.clear();
}

bool QRegExpSearchWorker::takeAnswer(lua_State *L, QByteArray &payload, QLuaMemoryCharge &answerCharge,
                                     bool &tooLarge)
{
    if (m_process->bytesAvailable() < 4)
        return false;
    QByteArray head = m_process->peek(4);
    quint32 size = 0;
    QDataStream(head) >> size;
    // The answer read whole, then decoded: twice its length, charged before
    // more of it than a pipe's worth is read.
    if (answerCharge.bytes() == 0) {
        const qint64 bytes = 2 * (qint64(size) + 4);
        if (!luaMemoryFits(L, bytes)) {
            tooLarge = true;
            return true;
        }
        answerCharge.set(L, bytes);
    }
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
    if (request.kind == QRegExpSearchRequest::Build) {
        request.withText = false;
    } else {
        request.withText = !(self->m_hasText && self->m_lastText == request.text);
    }
    // Every copy of the texts counts before any is made: the message, its
    // copies on the way and in the helper, and the text kept after.
    const qint64 textBytes = request.withText ? luaTextBytes(request.text) : 0;
    const qint64 inFlight = copiesInFlight * (textBytes + luaTextBytes(request.pattern));
    if (request.withText) {
        self->m_lastText.clear();
        self->m_hasText = false;
        self->m_textCharge.clear();
    }
    luaRequireMemory(L, inFlight + textBytes);
    QLuaMemoryCharge flight;
    flight.set(L, inFlight);
    if (request.withText) {
        self->m_textCharge.set(L, textBytes);
        self->m_lastText = request.text;
        self->m_hasText = true;
    }
    request.memory = luaMemoryLeft(L);
    // The answer is read, then decoded.
    request.answerLimit = request.memory < 0 ? -1 : request.memory / 2;
    if (!self->m_process || self->m_process->state() != QProcess::Running)
        self->m_startLimit = request.memory < 0 ? 0 : request.memory + helperStartBytes;
    if (!self->start(error))
        return Failed;
    if (request.kind == QRegExpSearchRequest::Build)
        request.text.clear();
    QByteArray message = regExpSearchMessage(request);
    request.text.clear();
    if (self->m_process->write(message) != message.size()) {
        error = QStringLiteral("the search helper does not take the search (%1)").arg(self->m_process->errorString());
        self->end();
        return Failed;
    }
    message.clear();
    QByteArray payload;
    QLuaMemoryCharge answerCharge;
    bool tooLarge = false;
    for (;;) {
        if (self->takeAnswer(L, payload, answerCharge, tooLarge))
            break;
        if (!QScriptState::checkpoint(L)) {
            self->end();
            return Stopped;
        }
        // The question above may have run an event loop that read the answer.
        if (self->takeAnswer(L, payload, answerCharge, tooLarge))
            break;
        if (self->m_process->state() != QProcess::Running) {
            const Outcome outcome = self->m_process->exitStatus() == QProcess::CrashExit ? Crashed
                : self->m_process->exitCode() == regExpSearchNoMemoryExit                ? NoMemory
                                                                                          : Failed;
            error = QStringLiteral("the search helper ended without an answer");
            self->end();
            return outcome;
        }
        if (self->m_process->bytesToWrite() > 0)
            self->m_process->waitForBytesWritten(waitSlice);
        else
            self->m_process->waitForReadyRead(waitSlice);
    }
    if (tooLarge) {
        // Left unread: a helper that would send it is of no further use.
        self->end();
        return NoMemory;
    }
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    in >> result;
    payload = QByteArray();
    if (in.status() != QDataStream::Ok) {
        error = QStringLiteral("the search helper gave an answer that cannot be read");
        self->end();
        return Failed;
    }
    self->m_helperCharge.set(L, result.held);
    if (result.tooLarge)
        return NoMemory;
    return Done;
}
