// The image editor's scaling filters on sprite-sized pictures, reported as
// time per megapixel of output (the counter "s/MP"): every filter doubling a
// 640 x 480 sprite, indexed and RGBA, the rotation, and the hqNx enlargers on a
// 320 x 240 one.
#include "benchmain.h"
#include "filters/hqx.h"
#include "filters/rotateimage.h"
#include "filters/scaling.h"
#include "imaging/qrgba.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A palette of 32 ramps of 8 shades, opaque but for the transparent entry 0.
QRGBPal spritePalette()
{
    QRGBPal pal;
    pal[0] = QRGBA(0, 0, 0, 0);
    for (int i = 1; i < 256; ++i)
        pal[i] = QRGBA(uchar((i * 37) & 255), uchar((i * 91) & 255), uchar((i & 7) * 32), 255);
    return pal;
}

// Flat shapes of a few colours on a transparent background, outlined, like a
// drawn sprite: runs, edges and diagonals for the pixel-art enlargers.
QImage spriteIndexed(int w, int h)
{
    QImage image(w, h, QImage::Format_Indexed8);
    image.fill(0);
    for (int y = 0; y < h; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int cx = x % 64 - 32, cy = y % 48 - 24;
            const int d = cx * cx + cy * cy;
            if (d < 400)
                row[x] = uchar(1 + ((x / 64 + y / 48) % 30) * 8 + (d < 300 ? (cx + cy > 0 ? 3 : 5) : 0));
            else if (d < 484)
                row[x] = 255;
        }
    }
    return image;
}

QImage spriteRgba(int w, int h)
{
    QImage image = spriteIndexed(w, h);
    QVector<QRgb> table;
    const QRGBPal pal = spritePalette();
    for (const QRGBA &c : pal)
        table << c.toQRgb();
    image.setColorTable(table);
    return image.convertToFormat(QImage::Format_ARGB32);
}

void perMegapixel(benchmark::State &state, qint64 outputPixels)
{
    state.counters["s/MP"] = benchmark::Counter(double(outputPixels) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

// Enlarges a 640 x 480 sprite with the filter; range(0) is the filter number,
// range(1) 1 for RGBA, 0 for indexed, range(2) the target width in tenths of
// the source's (20: doubled, which the pixel-art enlargers reach exactly; 25:
// 1600 x 1200, tripled and then reduced by the final filter).
void BM_ScaleSprite(benchmark::State &state)
{
    const int filter = int(state.range(0));
    const QImage source = state.range(1) ? spriteRgba(640, 480) : spriteIndexed(640, 480);
    const QRGBPal pal = spritePalette();
    const QSize size(int(640 * state.range(2) / 10), int(480 * state.range(2) / 10));
    for (auto _ : state) {
        QImage result = scaleImage(source, size, &pal, filter);
        benchmark::DoNotOptimize(result.constBits());
    }
    perMegapixel(state, qint64(size.width()) * size.height());
}
BENCHMARK(BM_ScaleSprite)
    ->ArgNames({"filter", "rgba", "tenths"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}, {20, 25}})
    ->Unit(benchmark::kMillisecond);

void BM_RotateSprite(benchmark::State &state)
{
    const QImage source = state.range(0) ? spriteRgba(640, 480) : spriteIndexed(640, 480);
    qint64 pixels = 0;
    for (auto _ : state) {
        QImage result = rotateImage(source, 0.5235988f, 0);
        pixels = qint64(result.width()) * result.height();
        benchmark::DoNotOptimize(result.constBits());
    }
    perMegapixel(state, pixels);
}
BENCHMARK(BM_RotateSprite)->ArgName("rgba")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The raw enlargers on a 320 x 240 ARGB sprite; range(0) is the factor.
void BM_HqEnlarger(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QImage source = spriteRgba(320, 240);
    const quint32 *input = reinterpret_cast<const quint32 *>(source.constBits());
    std::vector<quint32> output(size_t(n * n) * 320 * 240);
    for (auto _ : state) {
        if (n == 2)
            hq2x(input, output.data(), 320, 240, 2 * 320 * 4);
        else if (n == 3)
            hq3x(input, output.data(), 320, 240, 3 * 320 * 4);
        else
            hq4x(input, output.data(), 320, 240, 4 * 320 * 4);
        benchmark::DoNotOptimize(output.data());
    }
    perMegapixel(state, qint64(output.size()));
}
BENCHMARK(BM_HqEnlarger)->ArgName("n")->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
