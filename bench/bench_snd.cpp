// Reading the engine's SND archives into the sound model, with the data store
// in memory and, as the default settings have it, packed in a temporary file.
#include "benchmain.h"
#include "sounds/qsounds.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const char *const Archives[] = {"/kfm/kfm.snd", "/fight/fight.snd"};

QString archive(int which)
{
    return QStringLiteral(ZANDREL_CORPUS_DIR) + QLatin1String(Archives[which]);
}

// Arguments: the archive (0 kfm, 1 fight), the store type, compression.
void BM_ReadSnd(benchmark::State &state)
{
    const QString path = archive(int(state.range(0)));
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("the shared corpus is not beside this checkout");
        return;
    }
    QSounds sounds(nullptr, uint(state.range(1)), state.range(2) != 0);
    for (auto _ : state) {
        const bool ok = sounds.fromFile(path);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    state.counters["sounds"] = sounds.count();
}
BENCHMARK(BM_ReadSnd)
    ->ArgNames({"archive", "store", "packed"})
    ->Args({0, 0, 0})
    ->Args({0, 1, 1})
    ->Args({1, 0, 0})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_WriteSnd(benchmark::State &state)
{
    const QString path = archive(int(state.range(0)));
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("the shared corpus is not beside this checkout");
        return;
    }
    QTemporaryDir dir;
    QSounds sounds(nullptr, uint(state.range(1)), state.range(2) != 0);
    if (!dir.isValid() || !sounds.fromFile(path)) {
        state.SkipWithError("cannot read the archive");
        return;
    }
    const QString out = dir.filePath(QStringLiteral("out.snd"));
    for (auto _ : state) {
        const bool ok = sounds.toFile(out, true);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_WriteSnd)
    ->ArgNames({"archive", "store", "packed"})
    ->Args({0, 0, 0})
    ->Args({0, 1, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
