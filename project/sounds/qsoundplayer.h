#ifndef QSOUNDPLAYER_H
#define QSOUNDPLAYER_H

#include <QBuffer>
#include <QByteArray>
#include <QObject>

class QAudioFormat;
class QAudioSink;

// Plays one WAV image from memory on the default audio output without
// waiting, once or in a loop. Nothing of the audio system is touched before
// the first play. Where the machine has no audio output, the data is not PCM
// the output takes, or the output does not start, the player stays silent:
// callers time the end of a sound themselves and need not know.
class QSoundPlayer : public QObject
{
    Q_OBJECT
public:
    explicit QSoundPlayer(QObject *parent = nullptr);
    ~QSoundPlayer() override;

    // Stops whatever plays, then starts the WAV image. False when it stays
    // silent. The bytes are copied; the caller may drop them.
    bool play(const QByteArray &wav, bool loop);
    void stop();
    bool isPlaying() const;

    // The sample format and the sample frames of a WAV image. Integer PCM of
    // 8, 16, 24 (widened to 32) and 32 bits and 32-bit float are taken, also
    // in the extensible format; a data chunk cut short gives the whole frames
    // that are there. False for anything else.
    static bool decodeWav(const QByteArray &wav, QAudioFormat &format, QByteArray &frames);

private:
    void onStateChanged(int state);
    void atEnd();

    QAudioSink *m_sink = nullptr;
    QBuffer m_buffer;
    bool m_loop = false;
};

#endif // QSOUNDPLAYER_H
