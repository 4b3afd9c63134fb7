// The search helper of the scripts' RegExp: builds QRegExp expressions and
// runs searches sent on its standard input and writes each one's results to
// its standard output (see engine/qregexpsearch.h), until its input ends. A
// build or search the script's run no longer waits for ends with this
// process, which the run kills.
//
// Each request says how much more memory it may take; the address space is
// limited to that (setrlimit), and a build or search that needs more ends the
// process with regExpSearchNoMemoryExit. Qt's engine does not check every
// allocation it makes (a failed one is dereferenced): the allocator's entry
// points are wrapped here to note a failure, and a crash after one, or with
// the address space at its limit, is told as running out of memory.

#include "engine/qregexpsearch.h"

#include <QRegExp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <list>
#include <new>

#include <csignal>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

// glibc's allocator under its own names: the wrappers below call them.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {
// Set when an allocation failed since the request began.
volatile sig_atomic_t allocationFailed = 0;

inline void *noted(void *block, size_t size)
{
    if (!block && size != 0)
        allocationFailed = 1;
    return block;
}
} // namespace

// The whole program's allocations, Qt's included, pass here; free and the
// rest stay glibc's own (the same allocator).
extern "C" void *malloc(size_t size)
{
    return noted(__libc_malloc(size), size);
}

extern "C" void *calloc(size_t count, size_t size)
{
    return noted(__libc_calloc(count, size), count * size);
}

extern "C" void *realloc(void *block, size_t size)
{
    return noted(__libc_realloc(block, size), size);
}

extern "C" void *memalign(size_t alignment, size_t size)
{
    return noted(__libc_memalign(alignment, size), size);
}

namespace {

// The expressions kept built: a script alternating between a few large ones
// does not wait for each to be built again.
constexpr size_t keptExpressions = 4;
// What the helper needs beyond a request's memory: its stack and the small
// blocks of its own work.
constexpr qint64 slackBytes = qint64(48) << 20;

bool readFully(int fd, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

bool writeFully(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= size_t(put);
    }
    return true;
}

Qt::CaseSensitivity caseOf(int cs)
{
    return cs == 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

[[noreturn]] void outOfMemory()
{
    ::_exit(regExpSearchNoMemoryExit);
}

// What the address space is limited to now; 0: no limit.
volatile sig_atomic_t limitPages = 0;
// Within this of its limit, the address space counts as full: a stack or a
// block that could not grow.
constexpr qint64 nearLimitBytes = qint64(16) << 20;

// The address space mapped now (the first field of /proc/self/statm, in
// pages); 0 when it cannot be read.
qint64 mappedBytes()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[128] = {};
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    return qint64(std::strtoll(buffer, nullptr, 10)) * qint64(::sysconf(_SC_PAGESIZE));
}

// Lets the process take memory more bytes than it has mapped now.
void limitMemory(qint64 memory)
{
    struct rlimit space;
    if (::getrlimit(RLIMIT_AS, &space) != 0)
        return;
    if (memory < 0) {
        space.rlim_cur = space.rlim_max;
    } else {
        const qint64 mapped = mappedBytes();
        if (mapped <= 0)
            return;
        space.rlim_cur = rlim_t(mapped + memory + slackBytes);
        if (space.rlim_max != RLIM_INFINITY && space.rlim_cur > space.rlim_max)
            space.rlim_cur = space.rlim_max;
    }
    if (::setrlimit(RLIMIT_AS, &space) == 0) {
        limitPages = space.rlim_cur == RLIM_INFINITY ? 0
                                                     : sig_atomic_t(qint64(space.rlim_cur) / ::sysconf(_SC_PAGESIZE));
    }
}

// A crash: after a failed allocation, or with the address space at its
// limit, the process ran out of memory, and says so by its exit code; any
// other crash goes on as one (the handler is reset).
void crashed(int)
{
    bool full = allocationFailed != 0;
    if (!full && limitPages > 0) {
        const qint64 page = ::sysconf(_SC_PAGESIZE);
        full = mappedBytes() + nearLimitBytes >= qint64(limitPages) * page;
    }
    if (full)
        ::_exit(regExpSearchNoMemoryExit);
}

// The crash handler, on a stack of its own: the one that overflowed or could
// not grow is of no use to it.
void handleCrashes()
{
    static char stack[64 * 1024];
    stack_t alternate = {};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action = {};
    action.sa_handler = crashed;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE})
        ::sigaction(signal, &action, nullptr);
}

// The heap in use: what the run is charged for the helper.
qint64 heldBytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Built in place and never copied: a copy of a QRegExp builds a match state
// of its own (as large as the first's, some hundreds of megabytes for
// thousands of captures) and keeps a pointer into the first's.
struct Kept
{
    Kept(const QString &pattern, Qt::CaseSensitivity cs, QRegExp::PatternSyntax syntax)
        : pattern(pattern)
        , cs(cs)
        , syntax(syntax)
        , rx(pattern, cs, syntax)
    {
    }
    Kept(const Kept &) = delete;
    Kept &operator=(const Kept &) = delete;

    QString pattern;
    Qt::CaseSensitivity cs;
    QRegExp::PatternSyntax syntax;
    QRegExp rx;
};

// The expression of a request, built or kept; the most recent first.
QRegExp &expressionFor(std::list<Kept> &kept, const QRegExpSearchRequest &request)
{
    const Qt::CaseSensitivity cs = caseOf(request.caseSensitivity);
    const QRegExp::PatternSyntax syntax = QRegExp::PatternSyntax(request.syntax);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->pattern == request.pattern && it->cs == cs && it->syntax == syntax) {
            kept.splice(kept.begin(), kept, it);
            return kept.front().rx;
        }
    }
    if (kept.size() >= keptExpressions)
        kept.pop_back();
    kept.emplace_front(request.pattern, cs, syntax);
    return kept.front().rx;
}

QRegExpSearchResult serve(std::list<Kept> &kept, const QRegExpSearchRequest &request, const QString &text)
{
    QRegExp &rx = expressionFor(kept, request);
    rx.setMinimal(request.minimal);
    QRegExpSearchResult result;
    const QRegExp::CaretMode caret = QRegExp::CaretMode(request.caretMode);
    switch (request.kind) {
    case QRegExpSearchRequest::Build: break;
    case QRegExpSearchRequest::LastIndex: result.result = rx.lastIndexIn(text, request.offset, caret); break;
    case QRegExpSearchRequest::Exact: result.result = rx.exactMatch(text) ? 1 : 0; break;
    default: result.result = rx.indexIn(text, request.offset, caret); break;
    }
    result.valid = rx.isValid();
    result.errorString = rx.errorString();
    result.captureCount = rx.captureCount();
    if (request.kind != QRegExpSearchRequest::Build) {
        result.matchedLength = rx.matchedLength();
        // Only where each capture is and how long: the program has the
        // text. Qt gives the lengths only with the texts, which it keeps
        // until the next search: a search of nothing lets large ones go.
        qint64 characters = 0;
        {
            const QStringList texts = rx.capturedTexts();
            for (int i = 0; i < texts.size(); ++i) {
                result.positions.append(rx.pos(i));
                result.lengths.append(texts.at(i).isNull() ? -1 : int(texts.at(i).size()));
                characters += texts.at(i).size();
            }
        }
        if (characters > (qint64(1) << 20))
            rx.indexIn(QString());
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--serve") != 0) {
        static const char usage[] = "zandrel_regexpsearch --serve: the search helper of Zandrel's scripts\n";
        writeFully(2, usage, sizeof usage - 1);
        return 2;
    }
    // An allocation past the limit, wherever Qt makes it.
    std::set_new_handler(outOfMemory);
    std::set_terminate(outOfMemory);
    handleCrashes();
    QString text;
    std::list<Kept> kept;
    for (;;) {
        try {
            char head[4];
            if (!readFully(0, head, sizeof head))
                return 0;
            quint32 size = 0;
            QDataStream(QByteArray::fromRawData(head, sizeof head)) >> size;
            QByteArray payload(qsizetype(size), Qt::Uninitialized);
            if (!readFully(0, payload.data(), size))
                return 0;
            QRegExpSearchRequest request;
            {
                QDataStream in(payload);
                in.setVersion(QDataStream::Qt_6_0);
                in >> request;
                if (in.status() != QDataStream::Ok)
                    return 1;
            }
            payload = QByteArray();
            if (request.withText)
                text = std::move(request.text);
            limitMemory(request.memory);
            allocationFailed = 0;
            QRegExpSearchResult result = serve(kept, request, text);
            result.held = heldBytes();
            QByteArray answer = regExpSearchMessage(result);
            if (request.answerLimit >= 0 && answer.size() > request.answerLimit) {
                QRegExpSearchResult refused;
                refused.tooLarge = true;
                refused.held = result.held;
                answer = regExpSearchMessage(refused);
            }
            if (!writeFully(1, answer.constData(), size_t(answer.size())))
                return 0;
        } catch (const std::bad_alloc &) {
            outOfMemory();
        }
    }
}
