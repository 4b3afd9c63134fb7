// The engine's SND archive: a 512-byte header, then per sound a 16-byte
// sub-header directly followed by a complete WAV file. Numbers are
// little-endian.
#include "sounds/qsounds.h"

#include "core/fileutils.h"
#include "core/qsavedfile.h"
#include "core/quserprompt.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

const char Signature[12] = {'E', 'l', 'e', 'c', 'b', 'y', 't', 'e', 'S', 'n', 'd', '\0'};
const char Version[4] = {1, 0, 1, 0};
const char Credit[] = "Saved by Zandrel";
const qint64 HeaderSize = 512;
const qint64 SubHeaderSize = 16;
// Where the comment area of the header begins; it runs to the end of the header.
const int CommentOffset = 24;

quint32 readU32(const QByteArray &bytes, qint64 offset)
{
    if (offset < 0 || offset + 4 > bytes.size())
        return 0;
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 readU16(const QByteArray &bytes, qint64 offset)
{
    if (offset < 0 || offset + 2 > bytes.size())
        return 0;
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

void putU32(char *at, quint32 value)
{
    qToLittleEndian<quint32>(value, at);
}

} // namespace

bool QSounds::fromFile(const QString &path, bool keepName)
{
    stopPlayback();
    QFile file;
    if (!openRegularFile(file, path))
        return false;
    // The header is tested before anything is dropped: a file that is not an
    // archive leaves the sounds and their undo history alone.
    const QByteArray header = file.read(HeaderSize);
    if (header.size() < qint64(sizeof Signature) || std::memcmp(header.constData(), Signature, sizeof Signature) != 0)
        return false;

    // A read that keeps the name leaves the archive its own file.
    const QString previousName = m_fileName;
    clear();
    ++m_undoSuspend;
    ++m_compoundDepth;
    QList<SoundEntry *> read;
    uint whole = 0;
    const bool ok = readSounds(&file, header, read, whole);
    if (ok) {
        m_modified = false;
        m_fileName = keepName ? previousName : path;
        if (!read.isEmpty()) {
            // Whatever a progress receiver may have added meanwhile stays behind them.
            beginInsertRows(QModelIndex(), 0, int(read.size()) - 1);
            m_sounds = read + m_sounds;
            endInsertRows();
        }
    } else {
        qDeleteAll(read);
        read.clear();
        clear();
    }
    --m_compoundDepth;
    --m_undoSuspend;
    if (ok) {
        emit changed();
        check();
        // What could be read is kept, but a cut archive must not pass for a
        // whole one: saving it again would lose the rest for good.
        const uint listed = readU32(header, 16);
        if (whole < listed) {
            QUserPrompt::instance()->warning(
                tr("Sound loading error"),
                tr("%1: The file is damaged: it lists %2 sounds, but only %3 could be read whole.")
                    .arg(QFileInfo(path).fileName())
                    .arg(listed)
                    .arg(whole));
        }
    }
    return ok;
}

bool QSounds::readSounds(QIODevice *file, const QByteArray &header, QList<SoundEntry *> &read, uint &whole)
{
    whole = 0;
    const qint64 size = file->size();
    // Every sound takes a sub-header at least, so a count beyond what the
    // file can hold is false; the sounds that are there are read.
    const qint64 room = header.size() == HeaderSize ? (size - HeaderSize) / SubHeaderSize : 0;
    const uint total = uint(qBound<qint64>(0, readU32(header, 16), room));

    bool goOn = true;
    emit progress(0, total, goOn);
    if (!goOn)
        return false;

    // Sub-headers are taken one after the other from the end of the header,
    // whatever the header's first offset says.
    qint64 position = HeaderSize;
    for (uint i = 0; i < total; ++i) {
        const QByteArray sub = file->read(SubHeaderSize);
        if (sub.size() < SubHeaderSize)
            break;
        position += SubHeaderSize;
        const quint32 next = readU32(sub, 0);
        const quint32 length = readU32(sub, 4);

        auto *sound = new SoundEntry;
        sound->group = qint32(readU32(sub, 8));
        sound->sampleNumber = qint32(readU32(sub, 12));
        bool complete = true;
        if (length != 0) {
            // The next offset decides where the sample ends (some tools pad
            // samples); other tools write 0 there for the last sound. An
            // offset before the sample or beyond the file is false, and the
            // length is taken instead; only bytes that exist are read.
            const qint64 remaining = size - position;
            qint64 wanted = length;
            if (next != 0 && qint64(next) >= position && qint64(next) <= size)
                wanted = qint64(next) - position;
            const QByteArray bytes = file->read(qMin(wanted, remaining));
            position += bytes.size();
            complete = bytes.size() == wanted;
            sound->sample = m_cache.add(bytes, QStreamCache::NoFilter, 0);
            sound->info = readWaveInfo(bytes);
        }
        read.append(sound);
        if (!complete)
            break;
        ++whole;
        emit progress(i + 1, total, goOn);
        if (!goOn)
            return false;
    }
    return true;
}

bool QSounds::toFile(const QString &path, bool keepName)
{
    stopPlayback();
    m_writeError.clear();
    QSavedFile file(path);
    // Unbuffered: a buffered write that stops short when the buffer is handed
    // on loses the system's reason, which a direct write keeps.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_writeError = file.errorString();
        return false;
    }

    const int n = int(m_sounds.size());
    QByteArray header(HeaderSize, '\0');
    char *h = header.data();
    std::memcpy(h, Signature, sizeof Signature);
    std::memcpy(h + 12, Version, sizeof Version);
    putU32(h + 16, quint32(n));
    putU32(h + 20, quint32(HeaderSize));
    std::memcpy(h + CommentOffset, Credit, sizeof Credit - 1);
    // A write that stops short (a full disk, a size limit) reports no error:
    // only the count tells, and the toolkit would commit the cut file.
    auto put = [&file](const char *data, qint64 size) { return writeWhole(file, data, size); };
    if (!put(header.constData(), header.size())) {
        m_writeError = file.errorString();
        file.cancelWriting();
        return false;
    }

    bool goOn = true;
    emit progress(0, uint(n), goOn);

    qint64 position = HeaderSize;
    for (int i = 0; i < n; ++i) {
        // A progress receiver that let the user edit the archive meanwhile
        // would make the count in the header wrong.
        if (m_sounds.size() != n) {
            file.cancelWriting();
            return false;
        }
        const SoundEntry *sound = m_sounds.at(i);
        const QByteArray bytes = sound->sample ? m_cache.entryData(sound->sample) : QByteArray();
        // The store answers a failed read with no bytes: that must not pass
        // for a sound without sample.
        if (sound->sample && bytes.size() != sound->sample->rawLength) {
            file.cancelWriting();
            return false;
        }
        const qint64 next = position + SubHeaderSize + bytes.size();
        // Offsets are 32-bit: a larger archive cannot be written.
        if (next > qint64(0xFFFFFFFFu)) {
            file.cancelWriting();
            return false;
        }
        char sub[SubHeaderSize];
        putU32(sub, quint32(next));
        putU32(sub + 4, quint32(bytes.size()));
        putU32(sub + 8, quint32(sound->group));
        putU32(sub + 12, quint32(sound->sampleNumber));
        if (!put(sub, SubHeaderSize) || !put(bytes.constData(), bytes.size())) {
            m_writeError = file.errorString();
            file.cancelWriting();
            return false;
        }
        position = next;
        // The writer goes on whatever the receiver answers; every report
        // still leaves with the flag set.
        goOn = true;
        emit progress(uint(i + 1), uint(n), goOn);
    }
    if (!commitSaveFile(file, &m_writeError))
        return false;

    m_modified = false;
    const QString previousName = m_fileName;
    if (!keepName)
        m_fileName = path;
    emit changed();
    if (!keepName)
        tookFile(previousName, path);
    return true;
}

void QSounds::takeFile(const QString &path)
{
    m_modified = false;
    const QString previousName = m_fileName;
    m_fileName = path;
    emit changed();
    tookFile(previousName, path);
}

QSoundInfo QSounds::readWaveInfo(const QByteArray &sample)
{
    // RIFF header: id, size, form type; then the format chunk's id and size
    // and its format tag. Only PCM (tag 1) is described.
    const quint16 formatTag = readU16(sample, 20);
    if (formatTag != 1)
        return QSoundInfo();
    const quint16 channels = readU16(sample, 22);
    const quint32 sampleRate = readU32(sample, 24);
    const quint32 byteRate = readU32(sample, 28);
    const quint16 bitsPerSample = readU16(sample, 34);

    // The data chunk is found by its id anywhere in the sample; without one
    // the size is read where a plain 16-byte format chunk would end.
    qint64 data = sample.indexOf("data");
    if (data <= 0)
        data = 36;
    const quint32 dataSize = readU32(sample, data + 4);

    QSoundInfo info;
    info.channels = quint8(channels);
    info.sampleRate = sampleRate;
    info.bitsPerSample = quint8(bitsPerSample);
    info.duration = byteRate == 0 ? 0.0f : float(double(dataSize) / double(byteRate));
    return info;
}
