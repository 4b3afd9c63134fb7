// Reading and writing the corpus's sprite archives. Reading keeps the sprites
// encoded and decodes each once for its checksum; writing in the archive's own
// version copies the stored bytes. Both should grow with the file's size only.
#include "benchmain.h"
#include "sfffloor.h"
#include "imaging/pngencoder.h"
#include "imaging/spritecodecs.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/qsffformat.h"
#include "sprites/qsffreader.h"
#include "sprites/qsffwriter.h"
#include "sprites/qsprites.h"
#include "imaging/qstreamcache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>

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

// ---- against the floor ------------------------------------------------------
//
// Each round times the bare C reader on the file (the floor) and then the
// model's own work on it, with the same clock (the thread's processor time); the counters give the model's
// time as a multiple of the floor's over all rounds ("ratio").

QString corpusPath(int index)
{
    return QDir(QStringLiteral(ZANDREL_CORPUS_DIR)).filePath(QString::fromLatin1(Files[index]));
}

// The corpus file the run's first argument names, the run labelled by it;
// empty, with the run skipped, when the file is missing.
QString corpusFileOf(benchmark::State &state)
{
    const int index = int(state.range(0));
    const QString path = corpusPath(index);
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("file missing");
        return QString();
    }
    state.SetLabel(Files[index]);
    return path;
}

double secondsOf(const std::function<void()> &work)
{
    const double start = threadSeconds();
    work();
    return threadSeconds() - start;
}

// Resident memory of the process now and its high-water mark since the last
// reset, in bytes (Linux; 0 elsewhere).
qint64 statusField(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = field;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return qint64(std::stoll(line.substr(key.size() + 1))) * 1024;
    }
    return 0;
}

void resetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// A generated version 1.01 archive of about 50 MB: thousands of distinct PCX
// sprites of sprite-like content (runs of colour with noisy edges), all on the
// first sprite's palette, as a large character's archive is.
const QString &bigArchive()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty() || !dir.isValid())
        return path;
    const QString file = dir.filePath(QStringLiteral("big.sff"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return path;
    const qint64 target = qint64(50) << 20;
    QRandomGenerator random(1234);
    QByteArray body;
    quint32 count = 0;
    QVector<QRgb> table(256);
    for (int c = 0; c < 256; ++c)
        table[c] = qRgb(c, 255 - c, (c * 7) & 0xFF);
    while (Sff::HeaderSize + body.size() < target) {
        const int width = 120 + int(random.bounded(160));
        const int height = 100 + int(random.bounded(140));
        QImage image(width, height, QImage::Format_Indexed8);
        image.setColorTable(table);
        image.fill(0);
        for (int y = 0; y < height; ++y) {
            uchar *line = image.scanLine(y);
            const int from = int(random.bounded(width / 3));
            const int to = width - int(random.bounded(width / 3));
            uchar colour = uchar(1 + random.bounded(200));
            for (int x = from; x < to; ++x) {
                if (random.bounded(12) == 0)
                    colour = uchar(1 + random.bounded(200));
                line[x] = random.bounded(5) == 0 ? uchar(random.bounded(256)) : colour;
            }
        }
        QByteArray pcx;
        QBuffer buffer(&pcx);
        buffer.open(QIODevice::WriteOnly);
        encodePcx(image, &buffer);
        const bool samePalette = count > 0;
        if (samePalette)
            pcx.chop(Sff::PcxPaletteBytes);
        QByteArray sub(Sff::SubheaderSize, '\0');
        const quint32 at = quint32(Sff::HeaderSize + body.size());
        Sff::writeU32(sub.data(), at + Sff::SubheaderSize + quint32(pcx.size()));
        Sff::writeU32(sub.data() + 4, quint32(pcx.size()));
        Sff::writeU16(sub.data() + 12, quint16(count / 100));
        Sff::writeU16(sub.data() + 14, quint16(count % 100));
        sub[18] = samePalette ? 1 : 0;
        body += sub;
        body += pcx;
        ++count;
    }
    QByteArray header(Sff::HeaderSize, '\0');
    std::memcpy(header.data(), Sff::Signature, Sff::SignatureSize);
    Sff::writeU32(header.data() + 12, Sff::Version101);
    Sff::writeU32(header.data() + 20, count);
    Sff::writeU32(header.data() + 24, Sff::HeaderSize);
    Sff::writeU32(header.data() + 28, Sff::SubheaderSize);
    if (out.write(header) == header.size() && out.write(body) == body.size())
        path = file;
    return path;
}

// Generated version 2.01 archives of PNG sprites as other engines' tools
// write them (the toolkit's PNG writer, at its usual packing): 0 a large
// character's true-colour sprites with alpha, 1 a screen pack's indexed
// screens on one palette. Sprite-like content: shapes with shading and some
// noise on a transparent ground.
const QString &pngArchive(int kind)
{
    static QTemporaryDir dir;
    static QString paths[2];
    QString &path = paths[kind];
    if (!path.isEmpty() || !dir.isValid())
        return path;
    const bool trueColour = kind == 0;
    const int count = trueColour ? 120 : 40;
    QRandomGenerator random(77 + quint32(kind));
    QByteArray ldata;
    QByteArray spriteNodes;
    QByteArray paletteNodes;
    QVector<QRgb> table(256);
    for (int c = 0; c < 256; ++c)
        table[c] = qRgb(c, (c * 3) & 0xFF, 255 - c);
    if (!trueColour) {
        paletteNodes = QByteArray(Sff::PaletteNodeSize, '\0');
        Sff::writeU16(paletteNodes.data() + 4, 256);
        Sff::writeU32(paletteNodes.data() + 12, Sff::PaletteBytes);
        for (int c = 0; c < 256; ++c) {
            const char rgba[4] = {char(qRed(table[c])), char(qGreen(table[c])), char(qBlue(table[c])), char(255)};
            ldata.append(rgba, 4);
        }
    }
    for (int i = 0; i < count; ++i) {
        const int width = trueColour ? 200 + int(random.bounded(120)) : 640;
        const int height = trueColour ? 260 + int(random.bounded(120)) : 360;
        QImage image(width, height, trueColour ? QImage::Format_ARGB32 : QImage::Format_Indexed8);
        if (!trueColour)
            image.setColorTable(table);
        const double cx = width / 2.0;
        const double cy = height / 2.0;
        for (int y = 0; y < height; ++y) {
            uchar *line = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                const double dx = (x - cx) / cx;
                const double dy = (y - cy) / cy;
                const double d = dx * dx + dy * dy;
                const int shade = int(255 * (1.0 - d)) & 0xF8;
                const int noise = random.bounded(8) == 0 ? int(random.bounded(16)) : 0;
                if (trueColour) {
                    const QRgb pixel = d > 1.0 ? qRgba(0, 0, 0, 0)
                                               : qRgba(qMin(255, shade + noise), (shade / 2 + i) & 0xFF, 60,
                                                       d > 0.9 ? 128 : 255);
                    reinterpret_cast<QRgb *>(line)[x] = pixel;
                } else {
                    line[x] = uchar(d > 1.5 ? (x / 40 + y / 30) & 0x3F : (shade + noise) & 0xFF);
                }
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "PNG").write(image);
        QByteArray node(Sff::SpriteNodeSize, '\0');
        char *p = node.data();
        Sff::writeU16(p, quint16(i / 10));
        Sff::writeU16(p + 2, quint16(i % 10));
        Sff::writeU16(p + 4, quint16(width));
        Sff::writeU16(p + 6, quint16(height));
        p[14] = char(trueColour ? Sff::FormatPng32 : Sff::FormatPng8);
        p[15] = char(trueColour ? 32 : 8);
        Sff::writeU32(p + 16, quint32(ldata.size()));
        Sff::writeU32(p + 20, quint32(png.size() + 4));
        QByteArray raw(4, '\0');
        Sff::writeU32(raw.data(), quint32(width * height * (trueColour ? 4 : 1)));
        ldata += raw + png;
        spriteNodes += node;
    }
    QByteArray header(Sff::HeaderSize, '\0');
    std::memcpy(header.data(), Sff::Signature, Sff::SignatureSize);
    char *h = header.data();
    const quint32 spriteOffset = Sff::HeaderSize + quint32(paletteNodes.size());
    const quint32 ldataOffset = spriteOffset + quint32(spriteNodes.size());
    Sff::writeU32(h + 12, Sff::Version201);
    Sff::writeU32(h + 24, Sff::Version201);
    Sff::writeU32(h + 36, spriteOffset);
    Sff::writeU32(h + 40, quint32(count));
    Sff::writeU32(h + 44, Sff::HeaderSize);
    Sff::writeU32(h + 48, trueColour ? 0 : 1);
    Sff::writeU32(h + 52, ldataOffset);
    Sff::writeU32(h + 56, quint32(ldata.size()));
    Sff::writeU32(h + 60, ldataOffset + quint32(ldata.size()));
    QFile out(dir.filePath(QStringLiteral("png%1.sff").arg(kind)));
    if (out.open(QIODevice::WriteOnly) && out.write(header + paletteNodes + spriteNodes + ldata) > 0)
        path = out.fileName();
    return path;
}

// The archives the open and save benchmarks take: 0 to 4 the corpus's, 5 the
// generated 1.01 archive, 6 and 7 the generated PNG archives.
QString benchPath(int index)
{
    return index < 5 ? corpusPath(index) : index == 5 ? bigArchive() : pngArchive(index - 6);
}

const char *benchLabel(int index)
{
    static const char *const generated[] = {"generated 1.01 archive", "generated true-colour PNG archive",
                                            "generated indexed PNG archive"};
    return index < 5 ? Files[index] : generated[index - 5];
}

// Opening a file: arguments the file (see benchPath) and the store (0 in
// memory, 1 the temporary file; packed, as the settings have it by default).
void openSff(benchmark::State &state)
{
    const int index = int(state.range(0));
    const QString path = benchPath(index);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        state.SkipWithError("file missing");
        return;
    }
    state.SetLabel(benchLabel(index));
    const uint store = uint(state.range(1));
    const qint64 size = QFileInfo(path).size();

    // Peak of one open above the resident memory before it, measured in a
    // fresh process (this program run again) whose heap holds nothing of the
    // rounds before.
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--open-peak"), path, QString::number(store)});
        const bool done = child.waitForFinished(600000) && child.exitCode() == 0;
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (!done || fields.size() != 2) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        state.counters["peak_MB"] = fields.at(0).toDouble() / 1e6;
        state.counters["peak_over_file"] = fields.at(0).toDouble() / double(size);
        state.counters["peak_reset"] = fields.at(1).toDouble();
    }

    double floor = 0;
    double open = 0;
    for (auto _ : state) {
        const double f = sffFloorSeconds(path);
        QSprites sprites(nullptr, store, true);
        const double o = secondsOf([&] { benchmark::DoNotOptimize(sprites.fromFile(path, false)); });
        floor += f;
        open += o;
        state.SetIterationTime(o);
    }
    state.counters["file_MB"] = double(size) / 1e6;
    if (floor > 0) {
        state.counters["floor_ms"] = 1e3 * floor / double(state.iterations());
        state.counters["ratio"] = open / floor;
    }
}
BENCHMARK(openSff)
    ->ArgNames({"file", "store"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Saving a file in a version (0 1.01, 1 2.00, 2 2.01) as a copy, so that the
// store keeps what was read and every round does the whole work again; set
// against the floor of reading the same file.
void saveSff(benchmark::State &state)
{
    const int index = int(state.range(0));
    const QString path = benchPath(index);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        state.SkipWithError("file missing");
        return;
    }
    const uint versions[] = {QSprites::Version101, QSprites::Version200, QSprites::Version201};
    state.SetLabel(benchLabel(index));
    QSprites sprites(nullptr, 0, true);
    sprites.fromFile(path, false);
    sprites.setVersion(versions[state.range(1)]);

    // Sprites packed as PNG are shared out over threads: the save is timed
    // on the wall clock ("ratio") and by the processor time of all threads
    // ("cpu_ratio", the whole work).
    double floor = 0;
    double save = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double f = sffFloorSeconds(path);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        const double wallStart = wallSeconds();
        const double cpuStart = processSeconds();
        benchmark::DoNotOptimize(QSffWriter(&sprites).write(&buffer, true));
        const double s = wallSeconds() - wallStart;
        cpu += processSeconds() - cpuStart;
        floor += f;
        save += s;
        state.SetIterationTime(s);
        state.counters["file_kB"] = double(out.size()) / 1e3;
    }
    if (floor > 0) {
        state.counters["floor_ms"] = 1e3 * floor / double(state.iterations());
        state.counters["ratio"] = save / floor;
        state.counters["cpu_ratio"] = cpu / floor;
    }
    state.counters["threads"] = double(QThreadPool::globalInstance()->maxThreadCount());
}
BENCHMARK(saveSff)
    ->ArgNames({"file", "version"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 6, 7}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The distinct images of a file, decoded beforehand.
QList<QImage> distinctImages(const QString &path)
{
    QSprites sprites(nullptr, 0, true);
    sprites.fromFile(path, false);
    QList<QImage> images;
    QSet<const QSpriteImageRecord *> seen;
    for (uint i = 0; i < sprites.count(); ++i) {
        const QSpriteImageRecord *record = sprites.at(i)->imageRecord();
        if (record && !seen.contains(record)) {
            seen.insert(record);
            images.append(record->toImage());
        }
    }
    return images;
}

// The packing of PNG sprites: every distinct image of a file written as PNG
// on one thread, by the toolkit's writer at its strongest packing (packer 0)
// or by PngEncoder at the level given as packer (1 to 12), against the floor
// of reading the file. "png_kB" is what the sprites take, "raw_kB" their
// pixels as the PNG rows hold them.
void packPng(benchmark::State &state)
{
    const QString path = corpusFileOf(state);
    if (path.isEmpty())
        return;
    const QList<QImage> images = distinctImages(path);
    const int level = int(state.range(1));
    const auto toolkit = [](const QImage &image) {
        QImage source = image;
        if (source.format() == QImage::Format_Indexed8)
            source.setColorTable(QList<QRgb>(256, qRgba(0, 0, 0, 255)));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        writer.setQuality(0);
        writer.write(source);
        return bytes;
    };

    double floor = 0;
    double pack = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const double f = sffFloorSeconds(path);
        bytes = 0;
        PngEncoder encoder(level);
        const double p = secondsOf([&] {
            for (const QImage &image : std::as_const(images))
                bytes += (level > 0 ? encoder.encode(image) : toolkit(image)).size();
        });
        floor += f;
        pack += p;
        state.SetIterationTime(p);
    }
    state.counters["png_kB"] = double(bytes) / 1e3;
    qint64 raw = 0;
    for (const QImage &image : std::as_const(images)) {
        const int bytesPerPixel = image.format() == QImage::Format_Indexed8 ? 1 : image.hasAlphaChannel() ? 4 : 3;
        raw += qint64(image.width() * bytesPerPixel + 1) * image.height();
    }
    state.counters["raw_kB"] = double(raw) / 1e3;
    state.counters["images"] = double(images.size());
    if (floor > 0) {
        state.counters["floor_ms"] = 1e3 * floor / double(state.iterations());
        state.counters["ratio"] = pack / floor;
    }
}
BENCHMARK(packPng)
    ->ArgNames({"file", "packer"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2, 4, 6, 8, 10, 12}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Saving a file as 2.01 (as a copy, so every round packs anew) with the PNG
// sprites packed at a level: the time on the wall clock against the floor of
// reading the file ("ratio", which the default level must keep within 3 on
// the large archives), with as many helper threads as the process may use
// ("threads"; run under taskset to try fewer).
void savePngLevel(benchmark::State &state)
{
    const QString path = corpusFileOf(state);
    if (path.isEmpty())
        return;
    QSprites sprites(nullptr, 0, true);
    sprites.fromFile(path, false);
    sprites.setVersion(QSprites::Version201);
    // On a busy machine the helper threads wait for processors, which the
    // wall clock counts: "cpu_ratio" (the processor time of all threads) and
    // "main_ratio" (the calling thread's) tell what the save itself costs; a
    // quiet machine with n processors saves in about the larger of main_ratio
    // and cpu_ratio / n.
    double floor = 0;
    double save = 0;
    double cpu = 0;
    double main = 0;
    for (auto _ : state) {
        const double f = sffFloorSeconds(path);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QSffWriter writer(&sprites);
        writer.setPngLevel(int(state.range(1)));
        const double wallStart = wallSeconds();
        const double cpuStart = processSeconds();
        const double mainStart = threadSeconds();
        benchmark::DoNotOptimize(writer.write(&buffer, true));
        const double s = wallSeconds() - wallStart;
        cpu += processSeconds() - cpuStart;
        main += threadSeconds() - mainStart;
        floor += f;
        save += s;
        state.SetIterationTime(s);
        state.counters["file_kB"] = double(out.size()) / 1e3;
    }
    state.counters["threads"] = double(QThreadPool::globalInstance()->maxThreadCount());
    if (floor > 0) {
        state.counters["floor_ms"] = 1e3 * floor / double(state.iterations());
        state.counters["ratio"] = save / floor;
        state.counters["cpu_ratio"] = cpu / floor;
        state.counters["main_ratio"] = main / floor;
    }
}
BENCHMARK(savePngLevel)
    ->ArgNames({"file", "level"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// "--open-peak <file> <store>": opens the file once in this process after the
// model's start-up and prints how far the resident memory rose above what it
// was before the open (the peak, VmHWM, after it less VmRSS before it), and 1
// when the kernel reset the peak before the open, 0 when it could not (the
// peak of the start-up then counts too, which can only overstate).
int measureOpenPeak(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir tables;
    QModelStartup model(tables.path());
    const QString path = QString::fromLocal8Bit(argv[2]);
    const uint store = uint(std::atoi(argv[3]));
    malloc_trim(0);
    const qint64 before = statusField("VmRSS:");
    resetPeakResident();
    const bool reset = statusField("VmHWM:") <= before + (qint64(1) << 20);
    QSprites sprites(nullptr, store, true);
    if (!sprites.fromFile(path, false))
        return 1;
    std::printf("%lld %d\n", static_cast<long long>(statusField("VmHWM:") - before), reset ? 1 : 0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--open-peak") == 0)
        return measureOpenPeak(argc, argv);
    return runBenchmarks(argc, argv);
}
