/*
 * Decodes a WAV image into plain sample frames, converts them if the output refuses their format,
 * and lets an audio sink pull them from a memory buffer. play() runs stop(), decodeWav() and
 * startOutput() in that order, and the sink's state changes then drive the rest: onStateChanged()
 * spots a late failure or the end of the data and queues the reaction, and atEnd() either stops or
 * rewinds for a loop. m_sink and m_buffer belong together, because the sink reads from the buffer
 * for as long as it plays. A flag shared by all players limits the report of missing output to
 * one.
 */
#include "sounds/qsoundplayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// Wave format tags.
const quint16 TagPcm = 1;
const quint16 TagFloat = 3;
const quint16 TagExtensible = 0xFFFE;

// What a sound card can be asked for; beyond this a header is not believed.
const quint16 MaxChannels = 32;
// The limit also keeps the rate well inside an int, which decodeWav() casts it to.
const quint32 MaxSampleRate = 768000;

// Reads through a pointer that need not be aligned: chunks start at even offsets, not necessarily
// at multiples of four.
quint32 u32At(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

quint16 u16At(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

// 24-bit samples widened to the top of 32-bit ones, which every output takes.
QByteArray widen24(const char *data, qsizetype size)
{
    // Expects whole samples. decodeWav() has already cut the size to whole frames, so no bytes are
    // left over here.
    const qsizetype samples = size / 3;
    QByteArray out(samples * 4, Qt::Uninitialized);
    char *to = out.data();
    for (qsizetype i = 0; i < samples; ++i, data += 3, to += 4) {
        // The new byte goes in at the low end, which scales the sample by 256 and leaves its sign
        // in the top byte: 56 34 12 (0x123456) becomes 00 56 34 12 (0x12345600).
        to[0] = 0;
        to[1] = data[0];
        to[2] = data[1];
        to[3] = data[2];
    }
    return out;
}

// One sample of a frame as a float in -1..1.
float sampleAt(const char *p, QAudioFormat::SampleFormat f)
{
    switch (f) {
    case QAudioFormat::UInt8:
        // 8-bit samples are unsigned with silence at 128, so 0 gives -1, 128 gives 0 and 255 gives
        // about 0.992.
        return (float(quint8(*p)) - 128.0f) / 128.0f;
    case QAudioFormat::Int16:
        return float(qFromLittleEndian<qint16>(p)) / 32768.0f;
    case QAudioFormat::Int32:
        // The division is done in double because a float cannot hold all 32 bits; only the result
        // is narrowed.
        return float(double(qFromLittleEndian<qint32>(p)) / 2147483648.0);
    case QAudioFormat::Float: {
        float v;
        std::memcpy(&v, p, 4);
        return qBound(-1.0f, v, 1.0f);
    }
    default:
        return 0.0f;
    }
}

// The counterpart of sampleAt(). It scales by the largest positive value instead of by the power
// of two, so that 1.0 still fits: in 16 bits it becomes 32767, where 32768 would overflow. A
// full-scale negative sample therefore comes back as -32767, and a conversion is not exact to the
// bit.
void putSample(char *p, QAudioFormat::SampleFormat f, float v)
{
    v = qBound(-1.0f, v, 1.0f);
    switch (f) {
    case QAudioFormat::UInt8:
        *p = char(quint8(qBound(0, int(std::lround(v * 127.0f + 128.0f)), 255)));
        break;
    case QAudioFormat::Int16:
        qToLittleEndian<qint16>(qint16(std::lround(v * 32767.0f)), p);
        break;
    case QAudioFormat::Int32:
        // A float would round 2147483647 up to 2147483648, one more than a qint32 holds, so the
        // product is formed in double.
        qToLittleEndian<qint32>(qint32(std::llround(double(v) * 2147483647.0)), p);
        break;
    case QAudioFormat::Float:
        std::memcpy(p, &v, 4);
        break;
    default:
        break;
    }
}

// Reported once per run: a machine without output stays without one.
bool noOutputReported = false;

} // namespace

QSoundPlayer::QSoundPlayer(QObject *parent)
    : QObject(parent)
{
}

QSoundPlayer::~QSoundPlayer()
{
    // Inside a destructor this call reaches the stop() of this class, not an override in a derived
    // one.
    stop();
}

bool QSoundPlayer::decodeWav(const QByteArray &wav, QAudioFormat &format, QByteArray &frames)
{
    const qsizetype size = wav.size();
    const char *bytes = wav.constData();
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;

    quint16 tag = 0, channels = 0, bits = 0;
    quint32 rate = 0;
    bool haveFormat = false;
    qsizetype dataStart = -1, dataSize = 0;
    // Chunks follow one another, each padded to an even length. Sizes are
    // claims: a chunk never reaches past the end of the bytes that exist.
    qint64 at = 12;
    // The walk ends as soon as both chunks are known, whichever comes first in the file. The first
    // usable chunk of each kind counts and later ones are passed over. Offsets are 64 bits wide,
    // so a claimed length near 4 GiB cannot wrap the position round; it just ends the loop.
    while (at + 8 <= size && (!haveFormat || dataStart < 0)) {
        const char *id = bytes + at;
        const qint64 length = u32At(bytes + at + 4);
        const qint64 body = at + 8;
        const qint64 available = qMin(length, size - body);
        if (!haveFormat && std::memcmp(id, "fmt ", 4) == 0 && available >= 16) {
            tag = u16At(bytes + body);
            channels = u16At(bytes + body + 2);
            rate = u32At(bytes + body + 4);
            bits = u16At(bytes + body + 14);
            // The extensible format names the real one in the first two
            // bytes of its sub-format GUID.
            if (tag == TagExtensible && available >= 26)
                tag = u16At(bytes + body + 24);
            haveFormat = true;
        } else if (dataStart < 0 && std::memcmp(id, "data", 4) == 0) {
            dataStart = qsizetype(body);
            dataSize = qsizetype(available);
        }
        // The claimed length, not the available one, leads to the next chunk, plus one padding
        // byte if it is odd: a body of 5 bytes moves on by 6.
        at = body + length + (length & 1);
    }
    // The channel count must be checked before the frame size is formed from it, since that size
    // is a divisor below.
    if (!haveFormat || dataStart < 0 || channels == 0 || channels > MaxChannels || rate == 0
        || rate > MaxSampleRate)
        return false;

    QAudioFormat::SampleFormat sampleFormat = QAudioFormat::Unknown;
    int bytesPerSample = 0;
    if (tag == TagPcm && bits >= 1 && bits <= 32) {
        // Samples narrower than their container lie in its top bits.
        bytesPerSample = (bits + 7) / 8;
        // 12-bit samples take 2 bytes and are treated as Int16; 20-bit ones take 3 bytes, are
        // reported as Int32 and get widened below.
        sampleFormat = bytesPerSample == 1 ? QAudioFormat::UInt8
            : bytesPerSample == 2          ? QAudioFormat::Int16
                                           : QAudioFormat::Int32;
    } else if (tag == TagFloat && bits == 32) {
        bytesPerSample = 4;
        sampleFormat = QAudioFormat::Float;
    } else {
        return false;
    }

    const qsizetype frameSize = qsizetype(bytesPerSample) * channels;
    // Drops an incomplete last frame: 10 bytes of 16-bit stereo have a frame size of 4, so 8 bytes
    // are used. Less than one frame gives empty frames but still returns true, which is why play()
    // tests for emptiness itself.
    const qsizetype usable = dataSize - dataSize % frameSize;
    if (bytesPerSample == 3)
        frames = widen24(bytes + dataStart, usable);
    else
        frames = QByteArray(bytes + dataStart, usable);

    format.setSampleFormat(sampleFormat);
    format.setChannelCount(channels);
    format.setSampleRate(int(rate));
    return true;
}

bool QSoundPlayer::play(const QByteArray &wav, bool loop)
{
    stop();
    QAudioFormat format;
    QByteArray frames;
    if (!decodeWav(wav, format, frames) || frames.isEmpty())
        return false;
    // Set before the output starts, because atEnd() reads it once the sink has used up the buffer.
    m_loop = loop;
    QString why;
    switch (startOutput(frames, format, why)) {
    case Output::Started:
        return true;
    case Output::NoDevice:
        reportSilence(tr("No audio output was found: sounds cannot be heard on this machine."));
        return false;
    case Output::NotStarted:
        // A sink or an open buffer may be left from the failed start, so both are released before
        // the message goes out. With no device nothing had been created yet.
        stop();
        reportSilence(why.isEmpty()
                          ? tr("The audio output could not be started: sounds cannot be heard on this machine.")
                          : tr("The audio output could not be started (%1): sounds cannot be heard on this machine.")
                                .arg(why));
        return false;
    }
    return false;
}

void QSoundPlayer::reportSilence(const QString &message)
{
    // A machine that cannot play once will not play the next sound either:
    // one message is enough.
    if (noOutputReported)
        return;
    // Set before the signal is emitted, so a receiver that plays again at once does not cause a
    // second message.
    noOutputReported = true;
    emit noOutput(message);
}

void QSoundPlayer::forgetSilenceReported()
{
    noOutputReported = false;
}

void QSoundPlayer::outputFailed(const QString &why)
{
    // The failed sink goes first, so receivers of the message find a player that is no longer
    // playing.
    stop();
    reportSilence(tr("The audio output could not be started (%1): sounds cannot be heard on this machine.").arg(why));
}

namespace {

// Gives an empty string for a state without a known error; play() then picks the message that has
// no reason in it.
QString sinkError(QAudio::Error e)
{
    switch (e) {
    case QAudio::OpenError:
        return QSoundPlayer::tr("the device could not be opened");
    case QAudio::IOError:
        return QSoundPlayer::tr("the device could not be written");
    case QAudio::UnderrunError:
        return QSoundPlayer::tr("the device was not fed in time");
    case QAudio::FatalError:
        return QSoundPlayer::tr("the audio system failed");
    default:
        return QString();
    }
}

} // namespace

QSoundPlayer::Output QSoundPlayer::startOutput(const QByteArray &source, const QAudioFormat &sourceFormat,
                                               QString &why)
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (outputs.isEmpty())
        return Output::NoDevice;
    // A machine can have outputs without naming a default one; the first in the list is used then.
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        device = outputs.first();
    QByteArray frames = source;
    QAudioFormat format = sourceFormat;
    if (!device.isFormatSupported(format)) {
        QAudioFormat target = device.preferredFormat();
        // The preferred format is tested as well before any work goes into the conversion, since a
        // device may report one that is invalid or that it does not support.
        if (!target.isValid() || !device.isFormatSupported(target)) {
            why = tr("the output takes no format the sound can be converted to");
            return Output::NotStarted;
        }
        frames = convert(frames, format, target);
        format = target;
        if (frames.isEmpty()) {
            why = tr("the sound could not be converted for the output");
            return Output::NotStarted;
        }
    }

    // The frames live in a member because the sink keeps reading them after this method has
    // returned. The buffer must be closed at this point, as QBuffer ignores setData() while open;
    // play() sees to that by calling stop() first.
    m_buffer.setData(frames);
    if (!m_buffer.open(QIODevice::ReadOnly))
        return Output::NotStarted;
    m_sink = new QAudioSink(device, format, this);
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) { onStateChanged(int(state)); });
    m_sink->start(&m_buffer);
    // start() returns nothing, so a refusal shows only in the error and the state. The caller
    // cleans up the sink that stays in m_sink.
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        why = sinkError(m_sink->error());
        return Output::NotStarted;
    }
    return Output::Started;
}

void QSoundPlayer::stop()
{
    if (m_sink) {
        QAudioSink *sink = m_sink;
        // The member is cleared and the signals are cut before the sink stops, so the state change
        // caused by stopping it cannot lead back into this player.
        m_sink = nullptr;
        sink->disconnect(this);
        sink->stop();
        // It may be stopped from inside one of its own signals.
        sink->deleteLater();
    }
    // Closing has to come before the data is replaced, since an open QBuffer keeps its old data.
    // Without a sink this is harmless, so stop() may be called at any time.
    m_buffer.close();
    m_buffer.setData(QByteArray());
}

bool QSoundPlayer::isPlaying() const
{
    return m_sink && m_sink->state() != QAudio::StoppedState;
}

void QSoundPlayer::onStateChanged(int state)
{
    // Some audio servers refuse the stream only after start() returned.
    if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError
        && m_sink->error() != QAudio::UnderrunError) {
        // The reason is taken now, while the sink is certain to exist; by the time the queued call
        // runs it may have been deleted.
        const QString why = sinkError(m_sink->error());
        QAudioSink *failed = m_sink;
        // Not from inside the sink's own signal; a newer play is left alone.
        QMetaObject::invokeMethod(
            this,
            [this, failed, why] {
                if (m_sink == failed)
                    outputFailed(why);
            },
            Qt::QueuedConnection);
        return;
    }
    // Idle with bytes left is an underrun, which the sink recovers from.
    if (state != QAudio::IdleState || !m_buffer.atEnd())
        return;
    // The sink is not restarted or released from inside its own signal.
    QMetaObject::invokeMethod(this, &QSoundPlayer::atEnd, Qt::QueuedConnection);
}

void QSoundPlayer::atEnd()
{
    // The call was queued, so the sound may have been stopped or replaced by another since.
    // Everything is tested again, and a new sound still in progress is left alone.
    if (!m_sink || m_sink->state() != QAudio::IdleState || !m_buffer.atEnd())
        return;
    if (!m_loop) {
        stop();
        return;
    }
    // The sink has to be stopped before it can be started afresh, and the buffer rewound or the
    // sink would find it at its end again. The same sink is reused, so the device is not chosen
    // again between rounds.
    m_sink->stop();
    m_buffer.seek(0);
    m_sink->start(&m_buffer);
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState)
        stop();
}

bool QSoundPlayer::hasOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

QByteArray QSoundPlayer::convert(const QByteArray &frames, const QAudioFormat &from, const QAudioFormat &to)
{
    const int inChannels = from.channelCount();
    const int outChannels = to.channelCount();
    const int inBytes = from.bytesPerSample();
    const int outBytes = to.bytesPerSample();
    if (inChannels <= 0 || outChannels <= 0 || inBytes <= 0 || outBytes <= 0 || from.sampleRate() <= 0
        || to.sampleRate() <= 0)
        return QByteArray();
    const qsizetype inFrameSize = qsizetype(inBytes) * inChannels;
    // Bytes after the last whole frame are ignored.
    const qsizetype inFrames = frames.size() / inFrameSize;
    if (inFrames == 0)
        return QByteArray();
    // The distance between two output frames, measured in input frames: going from 22050 to 44100
    // Hz it is 0.5.
    const double step = double(from.sampleRate()) / double(to.sampleRate());
    // Output frames are placed no further than the last input frame. Three input frames at a step
    // of 0.5 give floor(2 / 0.5) + 1 = 5, at positions 0, 0.5, 1, 1.5 and 2.
    const qint64 outFrames = qMax<qint64>(1, qint64(std::floor(double(inFrames - 1) / step)) + 1);
    QByteArray out(outFrames * outBytes * outChannels, Qt::Uninitialized);
    const char *in = frames.constData();
    char *to8 = out.data();
    // A channel beyond the source's takes its last one; fewer channels mix
    // the source's down evenly.
    const auto channelValue = [&](qsizetype frame, int outChannel) {
        const char *f = in + frame * inFrameSize;
        if (outChannels < inChannels) {
            float sum = 0.0f;
            int n = 0;
            // Takes every outChannels-th source channel. From six channels to two, output 0
            // averages 0, 2 and 4, and output 1 averages 1, 3 and 5. Dividing by the count keeps
            // the sum within range.
            for (int c = outChannel; c < inChannels; c += outChannels, ++n)
                sum += sampleAt(f + c * inBytes, from.sampleFormat());
            return sum / float(n);
        }
        return sampleAt(f + qMin(outChannel, inChannels - 1) * inBytes, from.sampleFormat());
    };
    for (qint64 i = 0; i < outFrames; ++i) {
        const double pos = double(i) * step;
        const qsizetype a = qMin<qsizetype>(qsizetype(pos), inFrames - 1);
        // At the last input frame there is no next one, so it is blended with itself.
        const qsizetype b = qMin<qsizetype>(a + 1, inFrames - 1);
        const float t = float(pos - double(a));
        for (int c = 0; c < outChannels; ++c) {
            // Weights the two neighbours by closeness: position 1.5 takes half of frame 1 and half
            // of frame 2.
            const float v = channelValue(a, c) * (1.0f - t) + channelValue(b, c) * t;
            putSample(to8 + (i * outChannels + c) * outBytes, to.sampleFormat(), v);
        }
    }
    return out;
}
