// The thumbnails panel on a large archive as the user meets it: one group of
// 5,000 sprites is listed, and the first screen of pictures comes in while
// the event loop keeps running. Reported: the time to the first screen, the
// time to the last picture, and the longest the event loop was held; and the
// first screen against its floor (the same sprites decoded and scaled one
// after the other), interleaved in the same run.

#include "benchmain.h"
#include "sprites/qsprite.h"
#include "sprites/qsprites.h"
#include "thumbnails/qthumbmodel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

const int spriteCount = 5000;
// A panel 204 pixels wide with 64-pixel pictures shows about three columns
// by six rows; the first screen is taken generously.
const int firstScreen = 60;

void fillArchive(QSprites &sprites)
{
    QSprites::SuspendUndo suspend(&sprites);
    QRGBPal colours;
    for (int c = 0; c < 256; ++c)
        colours[c] = QRGBA(uchar(c), uchar(255 - c), uchar(c * 3), c == 0 ? 0 : 255);
    QSpritePalette *palette = sprites.addPalette(colours, NewPalette, 1, 1);
    for (int i = 0; i < spriteCount; ++i) {
        // Character-sized images, each different, so no image is shared.
        QImage image(90 + i % 40, 110 + i % 30, QImage::Format_Indexed8);
        for (int y = 0; y < image.height(); ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                row[x] = uchar((x * 3 + y + i) & 255);
        }
        QSprite *s = sprites.add();
        s->setSubItem(QSubItem(0, uint(i)));
        s->setImage(image, Share, false, Ignore, QSubItem());
        s->setPalette(palette);
    }
}

// CPU time of the calling thread: what the program itself spent, whatever
// else the machine runs.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

bool firstScreenIn(const QThumbModel &model)
{
    for (int row = 0; row < firstScreen && row < model.rowCount(); ++row) {
        if (model.data(model.index(row), Qt::DecorationRole).value<QPixmap>().isNull())
            return false;
    }
    return true;
}

void BM_ThumbnailsOf5000Sprites(benchmark::State &state)
{
    QSprites sprites(nullptr, 0, false);
    fillArchive(sprites);
    QThumbModel model;
    double firstView = 0, all = 0, longestHold = 0, longestCpuHold = 0, floorView = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 lastTurn = 0;
        qint64 hold = 0;
        double lastCpu = threadCpuMs();
        double cpuHold = 0;
        // A turn of the event loop every millisecond at best: the gaps
        // between them are how long the window could not answer.
        QTimer pulse;
        pulse.setInterval(1);
        QObject::connect(&pulse, &QTimer::timeout, [&]() {
            const qint64 now = clock.elapsed();
            hold = qMax(hold, now - lastTurn);
            lastTurn = now;
            const double cpu = threadCpuMs();
            cpuHold = qMax(cpuHold, cpu - lastCpu);
            lastCpu = cpu;
        });
        pulse.start();
        model.fill(&sprites, 0, 64);
        hold = qMax(hold, clock.elapsed());
        lastTurn = clock.elapsed();
        qint64 first = -1;
        while (!model.isComplete()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (first < 0 && firstScreenIn(model))
                first = clock.elapsed();
        }
        if (first < 0)
            first = clock.elapsed();
        const qint64 done = clock.elapsed();
        hold = qMax(hold, done - lastTurn);
        pulse.stop();
        firstView += double(first);
        all += double(done);
        longestHold = qMax(longestHold, double(hold));
        longestCpuHold = qMax(longestCpuHold, cpuHold);
        state.SetIterationTime(double(done) / 1000.0);

        // The floor, interleaved: the least the first screen needs, each of
        // its sprites decoded and scaled smoothly to the picture's size, one
        // after the other on this thread.
        QElapsedTimer floorClock;
        floorClock.start();
        const QList<QSprite *> &all = sprites.sprites();
        for (int i = 0; i < firstScreen && i < all.size(); ++i) {
            const QImage image = all.at(i)->image(Remapped);
            benchmark::DoNotOptimize(image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        floorView += double(floorClock.nsecsElapsed()) / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["first_view_ms"] = firstView / n;
    state.counters["all_ms"] = all / n;
    state.counters["floor_first_view_ms"] = floorView / n;
    state.counters["ratio"] = floorView > 0 ? firstView / floorView : 0.0;
    // Wall clock (grows with the machine's load) and the main thread's own
    // CPU time between two turns of the event loop.
    state.counters["longest_hold_ms"] = longestHold;
    state.counters["longest_hold_cpu_ms"] = longestCpuHold;
}
BENCHMARK(BM_ThumbnailsOf5000Sprites)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
