#ifndef QSOUNDINFO_H
#define QSOUNDINFO_H

#include <QMetaType>
#include <QtGlobal>

// What the sounds editor shows of a sample. Only PCM WAV data is described;
// for anything else every field is 0.
struct QSoundInfo
{
    quint8 channels = 0;
    quint32 sampleRate = 0; // Hz
    quint8 bitsPerSample = 0;
    float duration = 0.0f; // seconds

    friend bool operator==(const QSoundInfo &a, const QSoundInfo &b)
    {
        return a.channels == b.channels && a.sampleRate == b.sampleRate
            && a.bitsPerSample == b.bitsPerSample && a.duration == b.duration;
    }
    friend bool operator!=(const QSoundInfo &a, const QSoundInfo &b) { return !(a == b); }
};

Q_DECLARE_TYPEINFO(QSoundInfo, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(QSoundInfo)

#endif // QSOUNDINFO_H
