// The data store rejects on crc before it decodes or compares bytes, and keeps
// its temporary file dense by moving the tail on every release.
#include "benchmain.h"
#include "imaging/qstreamcache.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray sample(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * seed + i / 13) & 0xFF);
    return bytes;
}

void addAndRead(benchmark::State &state)
{
    const QByteArray bytes = sample(16 * 1024, 7);
    QStreamCache store(uint(state.range(0)), "bench_cache", state.range(1) != 0, -1);
    for (auto _ : state) {
        QStreamCacheEntry *entry = store.add(bytes, QStreamCache::NoFilter, 0);
        benchmark::DoNotOptimize(store.entryData(entry));
        store.release(entry);
    }
    QStreamCache::purgeReleased();
}
BENCHMARK(addAndRead)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});

// Finding an image among many: every entry but the last is rejected on its crc.
void findEqual(benchmark::State &state)
{
    QStreamCache store(1, "bench_cache", true, -1);
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i)
        store.add(sample(4096, i + 1), QStreamCache::NoFilter, 0);
    const QByteArray last = sample(4096, count);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.findEqual(last));
    store.clear();
    QStreamCache::purgeReleased();
}
BENCHMARK(findEqual)->Arg(100)->Arg(2000);

// Releasing the first entry of a file-backed store moves everything behind it.
void releaseFirst(benchmark::State &state)
{
    QStreamCache store(1, "bench_cache", false, -1);
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i)
        store.add(sample(4096, i + 1), QStreamCache::NoFilter, 0);
    for (auto _ : state) {
        store.release(store.entries().first());
        store.add(sample(4096, 3), QStreamCache::NoFilter, 0);
    }
    store.clear();
    QStreamCache::purgeReleased();
}
BENCHMARK(releaseFirst)->Arg(100)->Arg(1000);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
