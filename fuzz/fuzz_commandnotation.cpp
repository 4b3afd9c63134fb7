// Reads arbitrary text as the notation of a 'command = ...' line, token by
// token as the line recogniser hands them over, and checks what the reader
// and writer promise: one step per comma plus one, the weighted length, and
// a written notation that reads back to the same steps wherever the writer's
// form is itself a notation (no empty step, no direction mixed with buttons,
// only the directions the notation names).
#include "enginetext/qcommandparam.h"
#include "text/qtokenizer.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QList<QElementToken> lineTokens(const QString &line)
{
    QList<QElementToken> tokens;
    QTokenizer tok(line);
    for (int code = tok.next(); code != QTokenizer::End && code != QTokenizer::LineEnd; code = tok.next()) {
        const QString text = tok.text();
        tokens.append({code, int(tok.position() - text.size()), text});
        check(tokens.size() <= line.size());
    }
    return tokens;
}

QList<QCommandStep> read(const QString &line)
{
    QCommandParam param;
    QList<QElementToken> tokens = lineTokens(line);
    param.readTokens(tokens);
    int commas = 0;
    for (const QElementToken &token : std::as_const(tokens))
        commas += token.code == QTokenizer::Comma;
    check(param.steps.size() == commas + 1);
    int weighted = 0;
    for (const QCommandStep &step : std::as_const(param.steps)) {
        check(step.keys < 2048u && step.modifiers < 16u);
        check(step.chargeTime == 0 || (step.modifiers & QCommandStep::Release));
        weighted += (step.modifiers & QCommandStep::NoOtherKey) ? 3 : 1;
    }
    check(param.length() == weighted);
    check(param.value().toString() == param.toString());
    return param.steps;
}

bool writtenAsNotation(const QList<QCommandStep> &steps)
{
    for (const QCommandStep &step : steps) {
        const quint32 directions = step.keys & 15u;
        if ((step.keys == 0 && step.modifiers == 0) || (directions && (step.keys & ~15u))
            || (directions && !(directions == 1 || directions == 2 || directions == 4 || directions == 8
                                || directions == 5 || directions == 9 || directions == 6 || directions == 10)))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString line = QStringLiteral("command = ") + text.section(QLatin1Char('\n'), 0, 0);
    const QList<QCommandStep> steps = read(line);

    QCommandParam param;
    param.steps = steps;
    if (writtenAsNotation(steps))
        check(read(QStringLiteral("command = ") + param.toString()) == steps);
    return 0;
}
