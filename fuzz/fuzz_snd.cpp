// Reads arbitrary bytes as an SND archive into a sound archive that already
// holds a sound and an undo step. A read that fails must leave both alone; a
// read that succeeds must hold no more sounds and sample bytes than the file
// can, and must write back and read again to the same sounds.
#include "sounds/qsounds.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool writeFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}

struct Snapshot
{
    QList<QSubItem> numbers;
    QList<QByteArray> samples;
    QList<bool> present;

    explicit Snapshot(QSounds &sounds)
    {
        for (int i = 0; i < sounds.count(); ++i) {
            numbers << sounds.soundNumber(uint(i));
            samples << sounds.sample(uint(i));
            present << sounds.hasSample(uint(i));
        }
    }
    bool operator==(const Snapshot &o) const
    {
        return numbers == o.numbers && samples == o.samples && present == o.present;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    check(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("in.snd"));
    const QString out = dir.filePath(QStringLiteral("out.snd"));
    check(writeFile(in, data, size));

    QSounds::readWaveInfo(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));

    QSounds sounds(nullptr, 0, false);
    sounds.append();
    sounds.setSample(0, QByteArray("RIFF"));
    const Snapshot before(sounds);
    const int steps = sounds.undoStack()->count();

    if (!sounds.fromFile(in)) {
        check(Snapshot(sounds) == before);
        check(sounds.undoStack()->count() == steps);
        return 0;
    }

    check(!sounds.isModified());
    check(sounds.undoStack()->count() == 0);
    const qint64 room = size >= 512 ? qint64(size - 512) / 16 : 0;
    check(sounds.count() <= room);
    qint64 sampleBytes = 0;
    for (int i = 0; i < sounds.count(); ++i)
        sampleBytes += sounds.sample(uint(i)).size();
    check(sampleBytes + 16 * qint64(sounds.count()) + (sounds.count() ? 512 : 0) <= qint64(size));

    const Snapshot read(sounds);
    check(sounds.toFile(out));
    QSounds again(nullptr, 0, false);
    check(again.fromFile(out));
    check(again.count() == sounds.count());
    // A sample of no bytes is written as a sound without sample; apart from
    // that the archive comes back as it was written.
    for (int i = 0; i < read.numbers.size(); ++i) {
        check(again.soundNumber(uint(i)) == read.numbers.at(i));
        check(again.sample(uint(i)) == read.samples.at(i));
        check(again.hasSample(uint(i)) == (read.present.at(i) && !read.samples.at(i).isEmpty()));
    }
    return 0;
}
