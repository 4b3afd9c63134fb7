#ifndef WAVBUILDER_H
#define WAVBUILDER_H

#include <QByteArray>
#include <QtEndian>

// A small WAV file: RIFF header, a 16-byte format chunk and a data chunk.
// byteRate 0 means the one the other fields imply.
struct WavShape
{
    quint16 formatTag = 1;
    quint16 channels = 1;
    quint32 sampleRate = 11025;
    quint16 bitsPerSample = 8;
    quint32 byteRate = 0;
    QByteArray data = QByteArray(64, '\x80');
};

inline QByteArray makeWav(const WavShape &shape = WavShape())
{
    auto u32 = [](QByteArray &out, quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        out.append(b, 4);
    };
    auto u16 = [](QByteArray &out, quint16 v) {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        out.append(b, 2);
    };
    const quint16 blockAlign = quint16(shape.channels * shape.bitsPerSample / 8);
    const quint32 byteRate = shape.byteRate ? shape.byteRate : shape.sampleRate * blockAlign;
    QByteArray wav("RIFF");
    u32(wav, quint32(36 + shape.data.size()));
    wav.append("WAVEfmt ");
    u32(wav, 16);
    u16(wav, shape.formatTag);
    u16(wav, shape.channels);
    u32(wav, shape.sampleRate);
    u32(wav, byteRate);
    u16(wav, blockAlign);
    u16(wav, shape.bitsPerSample);
    wav.append("data");
    u32(wav, quint32(shape.data.size()));
    wav.append(shape.data);
    return wav;
}

#endif // WAVBUILDER_H
