// The search helper of the scripts' RegExp: runs QRegExp searches sent on its
// standard input and writes each one's results to its standard output (see
// engine/qregexpsearch.h), until its input ends. A search the script's run no
// longer waits for ends with this process, which the run kills.

#include "engine/qregexpsearch.h"

#include <QRegExp>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--serve") != 0) {
        static const char usage[] = "zandrel_regexpsearch --serve: the search helper of Zandrel's scripts\n";
        writeFully(2, usage, sizeof usage - 1);
        return 2;
    }
    QString text;
    QRegExp rx;
    bool haveRx = false;
    for (;;) {
        char head[4];
        if (!readFully(0, head, sizeof head))
            return 0;
        quint32 size = 0;
        QDataStream(QByteArray::fromRawData(head, sizeof head)) >> size;
        QByteArray payload(qsizetype(size), Qt::Uninitialized);
        if (!readFully(0, payload.data(), size))
            return 0;
        QDataStream in(payload);
        in.setVersion(QDataStream::Qt_6_0);
        QRegExpSearchRequest request;
        in >> request;
        if (in.status() != QDataStream::Ok)
            return 1;
        if (request.withText)
            text = request.text;
        const QRegExp::PatternSyntax syntax = QRegExp::PatternSyntax(request.syntax);
        // The same expression searched again keeps its compiled engine.
        if (!haveRx || rx.pattern() != request.pattern || rx.caseSensitivity() != caseOf(request.caseSensitivity)
            || rx.patternSyntax() != syntax) {
            rx = QRegExp(request.pattern, caseOf(request.caseSensitivity), syntax);
            haveRx = true;
        }
        rx.setMinimal(request.minimal);
        QRegExpSearchResult result;
        const QRegExp::CaretMode caret = QRegExp::CaretMode(request.caretMode);
        switch (request.kind) {
        case QRegExpSearchRequest::LastIndex: result.result = rx.lastIndexIn(text, request.offset, caret); break;
        case QRegExpSearchRequest::Exact: result.result = rx.exactMatch(text) ? 1 : 0; break;
        default: result.result = rx.indexIn(text, request.offset, caret); break;
        }
        result.matchedLength = rx.matchedLength();
        result.texts = rx.capturedTexts();
        for (int i = 0; i <= rx.captureCount(); ++i)
            result.positions.append(rx.pos(i));
        const QByteArray answer = regExpSearchMessage(result);
        if (!writeFully(1, answer.constData(), size_t(answer.size())))
            return 0;
    }
}
