// Compressing animation frames into a GIF: the LZW encoder's hash keeps the
// work linear in the pixels, for noise (a table reset every few thousand
// codes) as for flat sprite art (long strings).
#include "benchmain.h"
#include "imaging/qgifwriter.h"

#include <QBuffer>
#include <QDataStream>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

QImage frame(bool noise)
{
    QImage image(320, 240, QImage::Format_Indexed8);
    image.setColorCount(256);
    QRandomGenerator random(3);
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = noise ? uchar(random.bounded(256)) : uchar(((x / 24) + (y / 16)) % 12);
    }
    return image;
}

void BM_GifFrames(benchmark::State &state)
{
    const QImage image = frame(state.range(0) != 0);
    QRGBPal colours;
    qint64 bytes = 0;
    for (auto _ : state) {
        QGifWriter writer(320, 240);
        QGifWriter::setPalette(writer.globalColorTable, colours);
        for (int i = 0; i < 8; ++i) {
            auto *f = new QGifFrame;
            f->image = image;
            f->delay = 6;
            f->loop = i == 0;
            writer.frames.append(f);
        }
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        writer.write(stream);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * 8 * image.width() * image.height());
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_GifFrames)->Arg(0)->Arg(1)->ArgNames({"noise"});

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
