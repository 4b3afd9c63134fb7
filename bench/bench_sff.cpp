// Reading and writing the corpus's sprite archives. Reading keeps the sprites
// encoded and decodes each once for its checksum; writing in the archive's own
// version copies the stored bytes. Both should grow with the file's size only.
#include "benchmain.h"
#include "sprites/qsffreader.h"
#include "sprites/qsffwriter.h"
#include "sprites/qsprites.h"
#include "imaging/qstreamcache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

namespace {

const char *const Files[] = {"kfm/kfm.sff", "catwalk/Sprite.sff", "stage0/stage0.sff", "fight/fight.sff",
                             "storyboard/intro.sff"};

QByteArray corpusFile(int index)
{
    QFile file(QDir(QStringLiteral(ZANDREL_CORPUS_DIR)).filePath(QString::fromLatin1(Files[index])));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool readInto(QSprites &sprites, QByteArray &bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSffReader reader(&sprites, Character);
    return reader.read(&buffer, QStringLiteral("bench.sff"), true);
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

qint64 maxResident()
{
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

void readSff(benchmark::State &state)
{
    QByteArray bytes = corpusFile(int(state.range(0)));
    if (bytes.isEmpty()) {
        state.SkipWithError("corpus file missing");
        return;
    }
    state.SetLabel(Files[state.range(0)]);

    // Peak heap of one read over what was in use before it, sampled at
    // every progress report and once the model holds the sprites.
    qint64 peak = 0;
    const qint64 rssBefore = maxResident();
    {
        QSprites sprites(nullptr, 0, false);
        const qint64 base = heapInUse();
        QObject::connect(&sprites, &QSprites::progress, [&](uint, uint, bool &) {
            peak = qMax(peak, heapInUse() - base);
        });
        readInto(sprites, bytes);
        peak = qMax(peak, heapInUse() - base);
    }
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["read_peak_heap"] = double(peak);
    state.counters["read_peak_per_file_byte"] = double(peak) / double(bytes.size());
    state.counters["maxrss_delta"] = double(maxResident() - rssBefore);

    for (auto _ : state) {
        QSprites sprites(nullptr, 0, false);
        benchmark::DoNotOptimize(readInto(sprites, bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(readSff)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Writing in the archive's own version once the store holds every sprite in
// that version's format (after a first save): all stored bytes are copied.
void writeSff(benchmark::State &state)
{
    QByteArray bytes = corpusFile(int(state.range(0)));
    if (bytes.isEmpty()) {
        state.SkipWithError("corpus file missing");
        return;
    }
    state.SetLabel(Files[state.range(0)]);
    QSprites sprites(nullptr, 0, false);
    readInto(sprites, bytes);
    {
        QByteArray first;
        QBuffer buffer(&first);
        buffer.open(QIODevice::WriteOnly);
        QSffWriter(&sprites).write(&buffer, false);
    }
    qint64 written = 0;
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(QSffWriter(&sprites).write(&buffer, true));
        written = out.size();
    }
    state.SetBytesProcessed(state.iterations() * written);
}
BENCHMARK(writeSff)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A save in another version, where every sprite is encoded again: the PCX
// sprites of the 1.01 catwalk archive written as 2.01 become PNG (as a copy,
// so the store keeps the PCX bytes and every round encodes anew).
void writeSffReencoding(benchmark::State &state)
{
    QByteArray bytes = corpusFile(1);
    if (bytes.isEmpty()) {
        state.SkipWithError("corpus file missing");
        return;
    }
    QSprites sprites(nullptr, 0, false);
    readInto(sprites, bytes);
    sprites.setVersion(QSprites::Version201);
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(QSffWriter(&sprites).write(&buffer, true));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(writeSffReencoding)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
