// Throughput of the tokenizer over a large state file and of the CRC-64 checksum.
#include "benchmain.h"
#include "core/crc64.h"
#include "text/qtokenizer.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// The engine's common states, or a state file of similar shape built here when
// the shared corpus is not beside the checkout.
const QString &stateText()
{
    // Built on the first call and kept until the program ends, so the reference stays valid and
    // later calls neither read the file nor build the text.
    static const QString text = [] {
        QFile file(QStringLiteral(ZANDREL_CORPUS_DIR "/kfm/common1.cns"));
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
        QString built;
        for (int i = 0; i < 2000; ++i) {
            // One arg() replaces every %1 in the literal: pass 7 gives "[Statedef 7]", "anim = 7"
            // and "value = 7".
            built += QStringLiteral("; State %1\n[Statedef %1]\ntype = S\nphysics = S\nanim = %1\n"
                                    "velset = 0,0\nctrl = 1\n\n[State %1, 1]\ntype = ChangeState\n"
                                    "trigger1 = Time = 0 && vel x < -.5 || AnimElemTime(2) >= 10\n"
                                    "value = %1 ; back\nsparkxy = -10, -70\n\n")
                         .arg(i);
        }
        return built;
    }();
    return text;
}

void BM_TokenizeStateFile(benchmark::State &state)
{
    const QString &text = stateText();
    for (auto _ : state) {
        // next() runs forward to End, so each pass needs a new tokenizer.
        QTokenizer tok(text);
        int count = 0;
        while (tok.next() != QTokenizer::End)
            ++count;
        benchmark::DoNotOptimize(count);
    }
    // size() counts UTF-16 units and sizeof(QChar) turns them into bytes: 1,000 characters count
    // as 2,000 bytes per pass.
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_TokenizeStateFile)->Unit(benchmark::kMillisecond);

// One tokenizer per line, as the text elements analyse a document.
void BM_TokenizeStateFileByLine(benchmark::State &state)
{
    // Split before the timed loop, so the rate leaves the splitting out.
    const QStringList lines = stateText().split(QLatin1Char('\n'));
    for (auto _ : state) {
        int count = 0;
        for (const QString &line : lines) {
            QTokenizer tok(line);
            while (tok.next() != QTokenizer::End)
                ++count;
            count += tok.hasComment();
        }
        benchmark::DoNotOptimize(count);
    }
    // Takes the size of the whole text, with the line feeds that split() dropped, so the rate has
    // the same base as the whole-text benchmark.
    state.SetBytesProcessed(state.iterations() * stateText().size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_TokenizeStateFileByLine)->Unit(benchmark::kMillisecond);

void BM_Crc64OneMegabyte(benchmark::State &state)
{
    QByteArray data(1 << 20, Qt::Uninitialized);
    quint32 seed = 1;
    // The fixed seed gives the same bytes on each run; the unsigned arithmetic wraps, and bits 16
    // to 23 become the byte.
    for (char &ch : data) {
        seed = seed * 1103515245u + 12345u;
        ch = char(seed >> 16);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(crc64(data));
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_Crc64OneMegabyte)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
