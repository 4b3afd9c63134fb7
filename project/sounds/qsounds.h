#ifndef QSOUNDS_H
#define QSOUNDS_H

#include "core/qorganizableobject.h"
#include "core/qprojectfile.h"
#include "sounds/qsoundinfo.h"
#include "imaging/qstreamcache.h"
#include "core/qsubitem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUndoStack>

class QIODevice;
class QProject;
class QSoundPlayer;
class SoundUndoCommand;

// One sound of the archive. The sample is the complete WAV file the engine
// plays; a sound without sample has no store entry at all, which is what the
// check reports as an empty sound (an entry holding no bytes counts as a
// sample).
struct SoundEntry
{
    QStreamCacheEntry *sample = nullptr;
    qint32 group = 0;
    qint32 sampleNumber = 0;
    QSoundInfo info;
};

// The sound archive (SND) of a project: the engine's sounds in archive order,
// each named by a group and a sample number. A list model for the sounds
// editor and the organizer, with undo for every edit; the sample bytes live in
// the model's own data store, the bytes kept by undo commands in the
// program-wide store of the sound undo commands.
//
// Indices are list rows. Every operation that takes one does nothing (or
// gives an empty result) when it is not below the number of sounds.
class QSounds : public QOrganizableObject, public QProjectFile
{
    Q_OBJECT
public:
    // cacheType and compression are the project's data-store settings
    // ("cache_type", "cache_compression"); level is the zlib level.
    QSounds(QProjectFileOwner *owner, uint cacheType, bool compression, int level = -1);
    ~QSounds() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display role only: "group, sample".
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Organizer. Between beginMacro() and endMacro() edits are one undo step
    // and announce themselves once, at the end.
    void beginMacro() override;
    void endMacro() override;
    void remove(uint index) override;
    void move(uint from, uint to) override;
    // Sorts by group, then sample number; equal numbers keep their order.
    void autoOrganize() override;

    bool canSave(uint version) override;
    bool confirmDiscard() override;
    bool isModified() const override;
    bool isEmpty() const override;
    // Empty sounds are errors, numbers used twice are warnings.
    void check() override;

    int count() const { return int(m_sounds.size()); }
    // The first index from start on holding these numbers; -1 when none.
    int find(int start, int group, int sampleNumber) const;
    // Group and sample number as the editors take them; (0, 0) outside the list.
    QSubItem soundNumber(uint index) const;
    QSoundInfo soundInfo(uint index) const;
    // Start of the run of equal groups before the run that holds index; 0
    // when there is none.
    int previousGroupIndex(uint index) const;
    // First index after index in another group; 0 when there is none, so
    // that stepping from the last group comes back to the first sound.
    int nextGroupIndex(uint index) const;
    // No uniqueness test: collisions are left to the check.
    void setSoundNumber(uint index, const QSubItem &number);
    bool hasSample(uint index) const;
    // The WAV bytes; empty outside the list and for a sound without sample.
    QByteArray sample(uint index);
    void setSample(uint index, const QByteArray &bytes);
    // Takes the file's whole content without testing it to be WAV data.
    bool setSampleFromFile(uint index, const QString &path);
    // Writes the WAV bytes (none for a sound without sample) to path.
    bool saveSample(uint index, const QString &path);

    // An empty sound (no sample, numbers 0, 0) at index, or after the last
    // one when index is not below the number of sounds.
    void insert(uint index);
    void append();
    // A copy of the sound right after it, with the same numbers.
    void duplicate(uint index);
    // The sounds of group (all of them, or those whose sample number lies in
    // first..last), as one undo step.
    void removeGroup(int group, bool wholeGroup, int first, int last);
    void renameGroup(int group, int newGroup, bool wholeGroup, int first, int last);

    void undo();
    void redo();
    QUndoStack *undoStack() { return &m_undoStack; }

    // Drops every sound, the file name and the undo history.
    void clear();
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &path) { m_fileName = path; }
    // Notifies nobody; a copy written elsewhere keeps the changes unsaved.
    void setModified(bool modified) { m_modified = modified; }
    // Writes to the archive's own file when that file exists.
    bool save();

    // Replaces the sounds by those of an SND file. A file that is not an SND
    // archive (or cannot be opened) changes nothing; a cancelled read leaves
    // the archive empty. The file becomes the archive's file unless keepName.
    bool fromFile(const QString &path, bool keepName = false);
    // Writes the archive as an SND file; the target is replaced only when the
    // whole archive was written.
    bool toFile(const QString &path, bool keepName = false);
    // Why the last save or toFile failed, as the system gave it ("No space
    // left on device"); empty after a success or a failure without such a
    // reason (a sample that could not be read, an archive past 4 GiB).
    QString writeError() const { return m_writeError; }
    // Makes path the archive's file, saved: what toFile does once it has
    // written, for a file written as a copy and moved there by the project.
    void takeFile(const QString &path);
    static QSoundInfo readWaveInfo(const QByteArray &sample);

    // Plays the sound without waiting, once or looped, after stopping any
    // playback. A single play emits stopped() one second after the sound's
    // duration, whether or not the machine could play it; an index outside
    // the list only stops.
    void play(uint index, bool loop);
    // Stops playback and cancels a pending stopped().
    void stop();
    // Plays through player from now on (taken over; null goes back to the
    // audio output, made at the next play). Tests put a fake here.
    void setPlayer(QSoundPlayer *player);

    // Writes every sound (or those of one group) as a WAV file beside the
    // list file at path, and the list naming them: the engine's sound-maker
    // list for the suffix "def", the program's own list for any other. Sounds
    // sharing numbers but not bytes get files of their own. Failures are
    // shown to the user; true when the list and every file were written.
    bool exportAll(const QString &path);
    bool exportGroup(int group, const QString &path);
    // Inserts the sounds of a program's own list at index (after the last
    // sound when negative or beyond the end), as one undo step. Entries that
    // cannot be read are left out and shown to the user; true when the list
    // was read and nothing was left out.
    bool importFromDef(const QString &path, int index = -1);

    // The sound the sounds editor shows; the editor reads and sets it.
    uint current = 0;

signals:
    void changed();
    // The end of a single play (its duration plus one second).
    void stopped();
    // Playback cannot be heard (no audio output); said once per run.
    void playbackUnavailable(const QString &message);
    // (steps done, steps in all, go on): the receiver clears goOn to cancel.
    void progress(uint done, uint total, bool &goOn);

private:
    friend class SoundUndoCommand;

    bool isRecording() const { return m_undoSuspend == 0; }
    bool inCompoundChange() const { return m_compoundDepth > 0; }
    // Marks the archive modified and, outside a compound change, announces
    // the change and checks again.
    void endEdit();
    void insertEmpty(int index);
    // Gives the sound the bytes, or takes its sample away when present is
    // false (the state a sound had before an undone edit).
    void putSample(uint index, const QByteArray &bytes, bool present);
    void pushCommand(SoundUndoCommand *command);
    // Stops the end-of-playback timer and the sound that plays.
    void stopPlayback();
    bool exportSounds(const QList<int> &rows, const QString &path);
    void importList(const QString &text, const QString &folder, int index, QStringList &problems);
    void removeAll();
    // Reads the sounds that follow a valid header into read; false when the
    // reading was cancelled. whole counts the sounds read to their end (a
    // cut file leaves the last one short).
    bool readSounds(QIODevice *file, const QByteArray &header, QList<SoundEntry *> &read, uint &whole);

    int m_undoSuspend = 0;
    QList<SoundEntry *> m_sounds;
    QStreamCache m_cache;
    QString m_fileName;
    QString m_writeError;
    QUndoStack m_undoStack;
    bool m_modified = false;
    int m_compoundDepth = 0;
    QByteArray m_playing;
    QTimer m_endTimer;
    // Made at the first play.
    QSoundPlayer *m_player = nullptr;
};

#endif // QSOUNDS_H
