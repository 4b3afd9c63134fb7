// Sprite codecs on a 640x480 sprite: a figure on a clear background with
// shaded bands, outlines and some dithered detail, the mix that real sprites
// have. Every codec should be linear in the pixel count; the LZ5 encoder is also
// measured at growing sizes and on noise, its hardest input.
#include "benchmain.h"
#include "imaging/spritecodecs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// Paints an ellipse whose indices follow r, the squared distance from the centre scaled so that
// the edge is at 1. Index 0 is kept for the background. colours must lie between 2 and 256: the
// remainder below divides by colours - 1, and an index has to fit one byte.
QImage makeSprite(int width, int height, int colours)
{
    QImage image(width, height, QImage::Format_Indexed8);
    // A fixed seed gives the same picture in every run, so timings stay comparable.
    QRandomGenerator random(42);
    const double cx = width / 2.0, cy = height / 2.0;
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const double dx = (x - cx) / (width * 0.35), dy = (y - cy) / (height * 0.45);
            const double r = dx * dx + dy * dy;
            int value = 0;
            if (r < 1.0) {
                // The bands run from 1 at the centre to colours - 2 near the edge. With 200
                // colours, r = 0.5 gives 1 + 99 = 100; with 32 it gives 1 + 15 = 16.
                value = 1 + int(r * (colours - 2)) % (colours - 1);
                if (r > 0.93)
                    value = 1; // outline
                else if ((x / 8 + y / 8) % 5 == 0 && random.bounded(3) == 0)
                    value = 1 + random.bounded(colours - 1); // detail
            }
            // Clear pixels are written too, because a new QImage starts with undefined contents.
            row[x] = uchar(value);
        }
    }
    // All 256 entries are filled, whatever colours is, so no byte value lacks a colour. Index 100
    // becomes red 100, green 44 (300 & 255), blue 155.
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, (i * 3) & 0xFF, 255 - i);
    image.setColorTable(table);
    return image;
}

QImage sprite8()
{
    // Built on the first call and kept; later calls return a copy that shares the pixels, which is
    // cheap enough to make inside a timed loop.
    static const QImage image = makeSprite(640, 480, 200);
    return image;
}

QImage sprite5()
{
    // With 32 colours the highest index is 31, so each pixel fits in five bits.
    static const QImage image = makeSprite(640, 480, 32);
    return image;
}

QImage spriteRgb()
{
    static const QImage image = sprite8().convertToFormat(QImage::Format_RGB32);
    return image;
}

// Prepares decoder input ahead of the timed loop; the encoder writes through the buffer straight
// into out.
QByteArray pcxOf(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    encodePcx(image, &buffer);
    return out;
}

// The program writes no RLE5; runs with a colour byte are enough to decode.
QByteArray rle5Of(const QImage &image)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width();) {
            int run = 1;
            // A run stops at 256 because its length minus one has to fit in a byte. It also stops
            // at the row's end, which keeps the padding of the scan line out of the data. A row of
            // 640 equal pixels becomes runs of 256, 256 and 128, nine bytes in all.
            while (run < 256 && x + run < image.width() && row[x + run] == row[x])
                ++run;
            out.append(char(run - 1));
            out.append(char(0x80));
            out.append(char(row[x]));
            x += run;
        }
    }
    return out;
}

void setPixels(benchmark::State &state, const QImage &image)
{
    // Call this after the loop, when iterations() holds the final count. A 640x480 sprite adds
    // 307200 items per iteration, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * image.width() * image.height());
}

void BM_DecodePcx8(benchmark::State &state)
{
    const QByteArray data = pcxOf(sprite8());
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePcx(data));
    setPixels(state, sprite8());
}

void BM_EncodePcx8(benchmark::State &state)
{
    for (auto _ : state) {
        // A fresh array for each pass keeps the output from piling up; its growth is part of the
        // measured time.
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(encodePcx(sprite8(), &buffer));
    }
    setPixels(state, sprite8());
}

void BM_DecodePcxRgb(benchmark::State &state)
{
    const QByteArray data = pcxOf(spriteRgb());
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePcx(data));
    setPixels(state, spriteRgb());
}

void BM_EncodePcxRgb(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(encodePcx(spriteRgb(), &buffer));
    }
    setPixels(state, spriteRgb());
}

void BM_DecodeRle8(benchmark::State &state)
{
    const QByteArray data = encodeRle8(sprite8());
    // The size is passed separately from the data, so it must match the one sprite8() was made
    // with.
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeRle8(640, 480, QImage::Format_Indexed8, data));
    setPixels(state, sprite8());
}

void BM_EncodeRle8(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeRle8(sprite8()));
    setPixels(state, sprite8());
}

void BM_DecodeRle5(benchmark::State &state)
{
    const QByteArray data = rle5Of(sprite5());
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeRle5(640, 480, data));
    setPixels(state, sprite5());
}

void BM_DecodeLz5(benchmark::State &state)
{
    // Encoding happens once, outside the loop, so only the decoder is timed.
    const QByteArray data = encodeLz5(sprite5(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeLz5(640, 480, data));
    setPixels(state, sprite5());
}

void BM_EncodeLz5(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeLz5(sprite5(), true));
    setPixels(state, sprite5());
}

// Time per pixel should stay flat as the sprite grows.
void BM_EncodeLz5BySize(benchmark::State &state)
{
    // The height is three quarters of the width: 160 gives 160x120, 19200 pixels.
    const QImage image = makeSprite(int(state.range(0)), int(state.range(0)) * 3 / 4, 32);
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeLz5(image, true));
    setPixels(state, image);
}

// Two-colour noise offers hundreds of short matches at every position.
void BM_EncodeLz5Noise(benchmark::State &state)
{
    QImage image(640, 480, QImage::Format_Indexed8);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        // Each pixel is 0 or 1 at random; filling the image comes before the loop and is not
        // timed.
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = uchar(random.bounded(2));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeLz5(image, true));
    setPixels(state, image);
}

void BM_DecodePng(benchmark::State &state)
{
    const QByteArray data = encodePng(sprite8());
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePng(data));
    setPixels(state, sprite8());
}

void BM_EncodePng(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(encodePng(sprite8()));
    setPixels(state, sprite8());
}

} // namespace

BENCHMARK(BM_DecodePcx8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodePcx8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodePcxRgb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodePcxRgb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeRle8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeRle8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeRle5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeLz5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeLz5)->Unit(benchmark::kMicrosecond);
// Each step doubles the width and so quadruples the pixels, from 19200 to 1228800. With linear
// cost the time also grows about fourfold per step while the pixel rate holds.
BENCHMARK(BM_EncodeLz5BySize)->Arg(160)->Arg(320)->Arg(640)->Arg(1280)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeLz5Noise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
