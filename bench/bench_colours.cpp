// Quantizing and remapping a screen-sized true-colour picture, as the sprite
// import and the pre-save check of the sprite archive do.
#include "benchmain.h"
#include "imaging/qimageutils.h"
#include "imaging/qoctreequantizer.h"
#include "imaging/qrgbpalette.h"

#include <QImage>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// A smooth picture with noise: tens of thousands of colours, few long runs.
QImage photoLike()
{
    QImage image(640, 480, QImage::Format_RGB32);
    QRandomGenerator random(1);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One noise value from 0 to 15 is added to all three channels, so it shifts brightness
            // more than hue.
            const int n = int(random.bounded(16));
            // The divisors 639 and 479 are the last column and row, so red and green span 0 to
            // 255. Noise can push them past 255, and the mask wraps them: 255 + 5 becomes 4. Blue
            // peaks at 223 + 15 = 238 and does not wrap.
            row[x] = qRgb((x * 255 / 639 + n) & 255, (y * 255 / 479 + n) & 255, ((x + y) / 5 + n) & 255);
        }
    }
    return image;
}

// Flat areas of a few colours, like a drawn sprite.
QImage spriteLike()
{
    QImage image(640, 480, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    // Draws bars 20 pixels wide every 40 pixels, moved one pixel right every 8 rows, with clear
    // gaps between them. The check on x + k is needed at the right edge: a bar starting at 625
    // would otherwise reach 644.
    for (int y = 0; y < image.height(); ++y)
        for (int x = (y / 8) % 40; x < image.width(); x += 40)
            for (int k = 0; k < 20 && x + k < image.width(); ++k)
                image.setPixel(x + k, y, qRgba((x * 7) & 255, (y * 3) & 255, k * 12, 255));
    return image;
}

// The image has to be added before the palette is asked for, as the palette is drawn from the
// colours gathered so far.
QRGBPal quantized(const QImage &image)
{
    QOctreeQuantizer quantizer(256, 8);
    quantizer.addImage(image);
    QRGBPal pal;
    quantizer.palette(pal);
    return pal;
}

void quantize(benchmark::State &state, const QImage &image)
{
    for (auto _ : state) {
        // A new quantizer per pass keeps colours of the last pass out of this one; its set-up and
        // tear-down are timed as well.
        QOctreeQuantizer quantizer(256, 8);
        quantizer.addImage(image);
        QRGBPal pal;
        quantizer.palette(pal);
        benchmark::DoNotOptimize(pal);
    }
    state.SetItemsProcessed(state.iterations() * image.width() * image.height());
}

void convertToPalette(benchmark::State &state, const QImage &image)
{
    // The palette comes from the same image and is made before the loop, so only the remapping is
    // timed.
    const QRGBPal pal = quantized(image);
    for (auto _ : state) {
        QImage indexed = convertToIndexed(image, pal);
        benchmark::DoNotOptimize(indexed);
    }
    state.SetItemsProcessed(state.iterations() * image.width() * image.height());
}

void BM_QuantizePhoto(benchmark::State &state)
{
    quantize(state, photoLike());
}
BENCHMARK(BM_QuantizePhoto)->Unit(benchmark::kMillisecond);

void BM_QuantizeSprite(benchmark::State &state)
{
    quantize(state, spriteLike());
}
BENCHMARK(BM_QuantizeSprite)->Unit(benchmark::kMillisecond);

void BM_ConvertPhotoToPalette(benchmark::State &state)
{
    convertToPalette(state, photoLike());
}
BENCHMARK(BM_ConvertPhotoToPalette)->Unit(benchmark::kMillisecond);

void BM_ConvertSpriteToPalette(benchmark::State &state)
{
    convertToPalette(state, spriteLike());
}
BENCHMARK(BM_ConvertSpriteToPalette)->Unit(benchmark::kMillisecond);

void BM_NearestOverPalette(benchmark::State &state)
{
    QRGBPal pal = quantized(photoLike());
    QRGBPalette palette(&pal);
    uint i = 0;
    for (auto _ : state) {
        // The product wraps at 32 bits, and the odd factor scatters successive i over the colours
        // without repeating one within 2^24 steps. The OR forces full alpha: i = 1 gives
        // 0xFF3779B1.
        benchmark::DoNotOptimize(palette.nearest(QRGBA(QRgb(0xFF000000u | (i * 2654435761u)))));
        ++i;
    }
}
BENCHMARK(BM_NearestOverPalette);

void BM_FindSheetRegions(benchmark::State &state)
{
    // A sheet of 20 by 15 figures, each a ring with a dot beside it.
    QImage sheet(640, 480, QImage::Format_Indexed8);
    // Index 0 is the black background and all others are white, so figures differ in index but not
    // in colour.
    QVector<QRgb> table(256, qRgb(255, 255, 255));
    table[0] = qRgb(0, 0, 0);
    sheet.setColorTable(table);
    sheet.fill(0);
    for (int fy = 0; fy < 15; ++fy) {
        for (int fx = 0; fx < 20; ++fx) {
            const int cx = fx * 32 + 16;
            const int cy = fy * 32 + 16;
            for (int y = -12; y <= 12; ++y)
                for (int x = -12; x <= 12; ++x) {
                    // Squared distances from 64 to 144 leave a ring between radius 8 and 12 with a
                    // hollow centre. In its 32-pixel cell it covers 4 to 28, so neighbours stay 7
                    // pixels apart and nothing is drawn outside the sheet.
                    const int d = x * x + y * y;
                    if (d <= 144 && d >= 64)
                        sheet.setPixel(cx + x, cy + y, 1 + (fx + fy) % 200);
                }
        }
    }
    for (auto _ : state) {
        const QList<QRect> regions = findSheetRegions(sheet);
        benchmark::DoNotOptimize(regions.size());
    }
}
BENCHMARK(BM_FindSheetRegions)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
