// Imports arbitrary text as the program's own sound list into a sound archive
// that already holds a sound. The list lies beside two small files and a
// folder it may name. Whatever it says, every sound it adds has a sample, it
// adds no more sounds than it has sections, and one undo gives the archive
// back as it was; redo brings the import back.
#include "sounds/qsounds.h"
#include "core/quserprompt.h"

#include <QDir>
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

bool writeFile(const QString &path, const char *data, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data, size) == size;
}

// Keeps the messages of skipped entries out of the fuzzer's output.
class SilentPrompt : public QUserPrompt
{
public:
    void warning(const QString &, const QString &) override {}
};

struct Snapshot
{
    QList<QSubItem> numbers;
    QList<QByteArray> samples;

    explicit Snapshot(QSounds &sounds)
    {
        for (int i = 0; i < sounds.count(); ++i) {
            numbers << sounds.soundNumber(uint(i));
            samples << sounds.sample(uint(i));
        }
    }
    bool operator==(const Snapshot &o) const { return numbers == o.numbers && samples == o.samples; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static bool prepared = false;
    check(dir.isValid());
    if (!prepared) {
        check(writeFile(dir.filePath(QStringLiteral("a.wav")), "RIFF\4\0\0\0WAVE", 12));
        check(writeFile(dir.filePath(QStringLiteral("empty.wav")), "", 0));
        check(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        check(writeFile(dir.filePath(QStringLiteral("sub/b.wav")), "xyz", 3));
        prepared = true;
    }
    const QString list = dir.filePath(QStringLiteral("list.zde"));
    check(writeFile(list, reinterpret_cast<const char *>(data), qint64(size)));

    SilentPrompt prompt;
    QUserPrompt::setInstance(&prompt);

    QSounds sounds(nullptr, 0, false);
    sounds.append();
    sounds.setSample(0, QByteArray("RIFF"));
    // An import that takes in nothing leaves no step: the undo below must
    // not reach back into this setup.
    sounds.undoStack()->clear();
    const Snapshot before(sounds);
    // Before, after or past the sound already there.
    const int index = int(size % 3) - 1;
    sounds.importFromDef(list, index);

    const Snapshot after(sounds);
    const qint64 added = sounds.count() - before.numbers.size();
    check(added >= 0);
    check(added <= qint64(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)).count('[')));
    for (int i = 0; i < sounds.count(); ++i)
        check(sounds.hasSample(uint(i)));

    sounds.undo();
    check(Snapshot(sounds) == before);
    sounds.redo();
    check(Snapshot(sounds) == after);

    QUserPrompt::setInstance(nullptr);
    return 0;
}
