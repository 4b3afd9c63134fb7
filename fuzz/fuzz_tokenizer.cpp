// Tokenizes arbitrary bytes decoded as text. The first byte chooses the
// decoding (UTF-8, or raw UTF-16 code units, which may hold NULs and lone
// surrogates) and the way of reading: token by token, line by line as the text
// elements do, or mixed with raw reads. The text lies in a buffer of exactly
// its size without a terminator, so any read past its end is caught.
#include "text/qtokenizer.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkToken(const QTokenizer &tok, int code)
{
    check(code >= QTokenizer::End && code <= QTokenizer::Dollar);
    check(tok.textView().size() <= QTokenizer::MaxTextLength);
    check(tok.comment().size() <= QTokenizer::MaxTextLength);
    check(tok.line() >= 1);
}

// Reads to the end; each call that does not end the text consumes a character.
void readTokens(const QString &text)
{
    QTokenizer tok(text);
    qsizetype calls = 0;
    int code;
    do {
        code = tok.next();
        checkToken(tok, code);
        check(++calls <= text.size() + 1);
    } while (code != QTokenizer::End);
    const int line = tok.line();
    check(tok.next() == QTokenizer::End);
    check(tok.line() == line);
    tok.leadComment();
}

void readLines(const QString &text)
{
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const QString line = text.mid(start, end - start);
        QTokenizer tok(line);
        int code;
        qsizetype calls = 0;
        do {
            code = tok.next();
            checkToken(tok, code);
            check(code != QTokenizer::LineEnd);
            check(++calls <= line.size() + 1);
        } while (code != QTokenizer::End);
        tok.hasComment();
        start = end + 1;
    }
}

void readMixed(const QString &text, uint8_t seed)
{
    static const char16_t stops[] = {u'\n', u']', u'=', u';', u'"', u','};
    QTokenizer tok(text);
    QString raw;
    quint32 state = seed;
    const qsizetype limit = 2 * text.size() + 4;
    for (qsizetype step = 0;; ++step) {
        check(step <= limit);
        state = state * 1103515245u + 12345u;
        int code;
        switch ((state >> 16) % 5) {
        case 0:
            code = tok.readUntil(raw, QChar(stops[(state >> 20) % 6]));
            check(raw.size() <= text.size());
            break;
        case 1:
            check(tok.skipLine());
            code = tok.next();
            break;
        default:
            code = tok.next();
            break;
        }
        checkToken(tok, code);
        if (code == QTokenizer::End)
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        readTokens(QString());
        return 0;
    }
    const uint8_t control = data[0];
    ++data;
    --size;

    QString decoded;
    if (control & 1) {
        decoded = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    } else {
        decoded.resize(qsizetype(size / 2));
        std::memcpy(decoded.data(), data, (size / 2) * 2);
    }

    const qsizetype length = decoded.size();
    std::unique_ptr<char16_t[]> buffer(new char16_t[size_t(length)]);
    std::memcpy(buffer.get(), decoded.constData(), size_t(length) * sizeof(char16_t));
    const QString text = QString::fromRawData(reinterpret_cast<const QChar *>(buffer.get()), length);

    switch ((control >> 1) % 3) {
    case 0:
        readTokens(text);
        break;
    case 1:
        readLines(text);
        break;
    default:
        readMixed(text, control);
        break;
    }
    return 0;
}
