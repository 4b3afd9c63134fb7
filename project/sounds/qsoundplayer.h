#ifndef QSOUNDPLAYER_H
#define QSOUNDPLAYER_H

#include <QBuffer>
#include <QByteArray>
#include <QObject>

class QAudioFormat;
class QAudioSink;

// Plays one WAV image from memory on the default audio output without
// waiting, once or in a loop. Nothing of the audio system is touched before
// the first play. Where the output refuses the sound's own format, the frames
// are converted to the output's preferred one. Where the machine has no audio
// output, the data is not PCM, or the output does not start, the player stays
// silent: callers time the end of a sound themselves. The player is the seam
// tests replace: QSounds plays through whatever player it was given.
class QSoundPlayer : public QObject
{
    Q_OBJECT
public:
    explicit QSoundPlayer(QObject *parent = nullptr);
    ~QSoundPlayer() override;

    // Stops whatever plays, then starts the WAV image. False when it stays
    // silent. The bytes are copied; the caller may drop them.
    virtual bool play(const QByteArray &wav, bool loop);
    virtual void stop();
    virtual bool isPlaying() const;

    // Frames of one format converted to another (sample format, channel
    // count and rate; linear interpolation between frames). Empty when
    // either format is invalid.
    static QByteArray convert(const QByteArray &frames, const QAudioFormat &from, const QAudioFormat &to);
    // Whether the machine has an audio output at all.
    static bool hasOutput();


    // The sample format and the sample frames of a WAV image. Integer PCM of
    // 8, 16, 24 (widened to 32) and 32 bits and 32-bit float are taken, also
    // in the extensible format; a data chunk cut short gives the whole frames
    // that are there. False for anything else.
    static bool decodeWav(const QByteArray &wav, QAudioFormat &format, QByteArray &frames);

    // Forgets that silence was reported, so that the next silent play says
    // so again (a new session of tests).
    static void forgetSilenceReported();

signals:
    // Once per program run, at the first play that finds no audio output or
    // an output that does not start.
    void noOutput(const QString &message);

protected:
    // What the audio layer made of a start.
    enum class Output { Started, NoDevice, NotStarted };
    // The audio layer, the part tests replace: starts the frames of format
    // on the default output, converted where the output refuses the format.
    // why: the toolkit's reason when the output does not start.
    virtual Output startOutput(const QByteArray &frames, const QAudioFormat &format, QString &why);
    // An output that stopped with an error after it started.
    void outputFailed(const QString &why);

private:
    void reportSilence(const QString &message);
    void onStateChanged(int state);
    void atEnd();

    QAudioSink *m_sink = nullptr;
    QBuffer m_buffer;
    bool m_loop = false;
};

#endif // QSOUNDPLAYER_H
