// The search helper of the scripts' RegExp: builds QRegExp expressions and
// runs searches sent on its standard input and writes each one's results to
// its standard output (see engine/qregexpsearch.h), until its input ends. A
// build or search the script's run no longer waits for ends with this
// process, which the run kills.
//
// Each request says how much more memory it may take; the address space is
// limited to that (setrlimit), and a build or search that needs more ends the
// process with regExpSearchNoMemoryExit.

#include "engine/qregexpsearch.h"

#include <QRegExp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <list>
#include <new>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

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
    ::setrlimit(RLIMIT_AS, &space);
}

// The heap in use: what the run is charged for the helper.
qint64 heldBytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

struct Kept
{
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
    kept.push_front(Kept{request.pattern, cs, syntax, QRegExp(request.pattern, cs, syntax)});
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
        result.texts = rx.capturedTexts();
        for (int i = 0; i <= rx.captureCount(); ++i)
            result.positions.append(rx.pos(i));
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
            QRegExpSearchResult result = serve(kept, request, text);
            result.held = heldBytes();
            const QByteArray answer = regExpSearchMessage(result);
            if (!writeFully(1, answer.constData(), size_t(answer.size())))
                return 0;
        } catch (const std::bad_alloc &) {
            outOfMemory();
        }
    }
}
