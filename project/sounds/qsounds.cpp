/*
 * Holds a sound archive as a flat list model: m_sounds owns the entries, while their bytes lie in
 * m_cache and are reached through each entry's sample pointer. An edit changes the list, tells the
 * views, pushes an undo command if isRecording() says so, and ends in endEdit(), which marks the
 * archive modified and, outside a compound change, emits changed and runs check() to rebuild the
 * messages. Undo, redo and macros raise m_compoundDepth so that many edits are announced as one.
 * Playback stands apart: a player created on demand makes the sound, and a timer here decides when
 * it counts as over.
 */
#include "sounds/qsounds.h"

#include "core/fileutils.h"
#include "core/qsavedfile.h"
#include "core/groupindex.h"
#include "sounds/qsoundplayer.h"
#include "core/quserprompt.h"
#include "sounds/soundundocommand.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A sound whose numbers are shared by many earlier sounds names only the
// nearest of them: listing every pair would grow with the square of the
// archive, which a crafted file could make as large as it likes.
const int MaxHoldersReported = 10;

// Packs both numbers into one hash key, the group in the upper half. The detour through quint32
// matters for negative numbers: a sampleNumber of -1 would otherwise be extended with set bits and
// overwrite the group.
quint64 numberKey(const SoundEntry *sound)
{
    return (quint64(quint32(sound->group)) << 32) | quint32(sound->sampleNumber);
}

bool ordersBefore(const SoundEntry *a, const SoundEntry *b)
{
    if (a->group != b->group)
        return a->group < b->group;
    return a->sampleNumber < b->sampleNumber;
}

} // namespace

QSounds::QSounds(QProjectFileOwner *owner, uint cacheType, bool compression, int level)
    : QOrganizableObject(nullptr)
    , QProjectFile(owner, FileSND)
    , m_cache(cacheType, QStringLiteral("mugensnd"), compression, level)
{
    m_endTimer.setSingleShot(true);
    // The end of a play is announced no earlier than promised.
    m_endTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_endTimer, &QTimer::timeout, this, &QSounds::stopped);
    check();
}

QSounds::~QSounds()
{
    // Playback ends before the list and the cache are emptied.
    stopPlayback();
    // Views still hear of the rows going; the shell and the project's message
    // list do not hear from an archive that is being destroyed.
    ++m_compoundDepth;
    clear();
    QStreamCache::purgeReleased();
}

int QSounds::rowCount(const QModelIndex &parent) const
{
    // Rows have no children of their own, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_sounds.size());
}

QVariant QSounds::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.column() != 0 || index.row() < 0
        || index.row() >= m_sounds.size() || role != Qt::DisplayRole)
        return QVariant();
    const SoundEntry *sound = m_sounds.at(index.row());
    return QStringLiteral("%1, %2").arg(sound->group).arg(sound->sampleNumber);
}

void QSounds::beginMacro()
{
    m_undoStack.beginMacro(QString());
    ++m_compoundDepth;
}

void QSounds::endMacro()
{
    // A call without a matching beginMacro() is ignored, so the depth cannot drop below zero.
    if (m_compoundDepth == 0)
        return;
    --m_compoundDepth;
    m_undoStack.endMacro();
    // With nested macros only the outermost end announces the change and runs the check.
    if (!inCompoundChange()) {
        emit changed();
        check();
    }
}

void QSounds::endEdit()
{
    // Set even within a compound change; only the announcement and the check wait for its end.
    m_modified = true;
    if (!inCompoundChange()) {
        emit changed();
        check();
    }
}

void QSounds::pushCommand(SoundUndoCommand *command)
{
    m_undoStack.push(command);
}

// Expects an index from 0 to the size of the list; insert() and append() make sure of that. The
// new sound has no sample, which the command records with its last argument.
void QSounds::insertEmpty(int index)
{
    beginInsertRows(QModelIndex(), index, index);
    m_sounds.insert(index, new SoundEntry);
    endInsertRows();
    if (isRecording())
        pushCommand(new SoundInsert(this, uint(index), QSubItem(0, 0), QByteArray(), false));
    endEdit();
}

void QSounds::insert(uint index)
{
    if (index >= uint(m_sounds.size()))
        append();
    else
        insertEmpty(int(index));
}

void QSounds::append()
{
    insertEmpty(int(m_sounds.size()));
}

void QSounds::duplicate(uint index)
{
    if (index >= uint(m_sounds.size()))
        return;
    const SoundEntry *source = m_sounds.at(index);
    // The bytes are read before the new entry is added. The copied sample pointer is then
    // replaced, because remove() releases an entry's sample and two sounds must not share one.
    const QByteArray bytes = source->sample ? m_cache.entryData(source->sample) : QByteArray();
    auto *copy = new SoundEntry(*source);
    // The copy always gets an entry of its own, without bytes when the sound
    // has no sample: the check names an empty sound once, not its copy again.
    copy->sample = m_cache.add(bytes, QStreamCache::NoFilter, 0);

    const int row = int(index) + 1;
    beginInsertRows(QModelIndex(), row, row);
    m_sounds.insert(row, copy);
    endInsertRows();
    if (isRecording())
        pushCommand(new SoundInsert(this, uint(row), soundNumber(uint(row)), bytes, true));
    endEdit();
}

void QSounds::remove(uint index)
{
    if (index >= uint(m_sounds.size()))
        return;
    SoundEntry *sound = m_sounds.at(index);
    // Kept apart from the bytes, since a sample of zero length and no sample at all both give an
    // empty array.
    const bool present = sound->sample != nullptr;
    // Undo needs the bytes, so they are fetched before the sample is released. When nothing is
    // recorded, the read is spared.
    const QByteArray bytes = isRecording() && present ? m_cache.entryData(sound->sample) : QByteArray();
    const QSubItem number = soundNumber(index);

    beginRemoveRows(QModelIndex(), int(index), int(index));
    m_sounds.removeAt(int(index));
    endRemoveRows();
    if (isRecording())
        pushCommand(new SoundRemove(this, index, number, bytes, present));
    if (sound->sample)
        m_cache.release(sound->sample);
    delete sound;
    endEdit();
}

void QSounds::move(uint from, uint to)
{
    const uint n = uint(m_sounds.size());
    if (from >= n || to >= n || from == to)
        return;
    // Qt wants the row in front of which the moved one lands, counted before the move. Moving 1
    // down to 3 therefore passes 4, while moving 3 up to 1 passes 1.
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to < from ? to : to + 1));
    m_sounds.move(int(from), int(to));
    endMoveRows();
    if (isRecording())
        pushCommand(new SoundMove(this, from, to));
    endEdit();
}

void QSounds::autoOrganize()
{
    // Grouping the moves on the undo stack makes one undo step take back the whole sorting.
    m_undoStack.beginMacro(QStringLiteral("autoOrganize"));
    // Insertion sort: the sounds before i are already in order, so the first
    // one that sound i orders before is found by bisection. Each step is an
    // ordinary move with its own command and notification.
    for (int i = 1; i < m_sounds.size(); ++i) {
        const SoundEntry *sound = m_sounds.at(i);
        const auto end = m_sounds.cbegin() + i;
        // The upper bound lies behind equal sounds, so those with the same numbers keep their
        // order. With (5,0), (0,1), (0,0), the second moves to row 0, then the third moves to row
        // 0 as well, giving (0,0), (0,1), (5,0).
        const auto at = std::upper_bound(m_sounds.cbegin(), end, sound, ordersBefore);
        if (at != end)
            move(uint(i), uint(at - m_sounds.cbegin()));
    }
    m_undoStack.endMacro();
}

bool QSounds::canSave(uint version)
{
    Q_UNUSED(version);
    if (!m_sounds.isEmpty())
        return true;
    QUserPrompt::instance()->warning(tr("Save SND"),
                                     tr("You can't save an empty SND because M.U.G.E.N. will not open it."));
    return false;
}

bool QSounds::confirmDiscard()
{
    if (!m_modified)
        return true;
    return askDiscard(tr("Do you really want to discard the changes made in the sounds?"));
}

bool QSounds::isModified() const
{
    return m_modified;
}

bool QSounds::isEmpty() const
{
    return m_sounds.isEmpty();
}

void QSounds::check()
{
    // The list is rebuilt from scratch each time, since a single edit can shift the row numbers
    // that messages refer to.
    messages.beginRefill();
    // Earlier positions of every pair of numbers, in list order.
    QHash<quint64, QList<int>> holders;
    for (int i = 0; i < m_sounds.size(); ++i) {
        const SoundEntry *sound = m_sounds.at(i);
        if (!sound->sample)
            messages.add(QMessage::Error, tr("Empty sound!"), i);
        QList<int> &earlier = holders[numberKey(sound)];
        int reported = 0;
        // Runs from the nearest earlier holder backwards. If rows 0, 3 and 7 share their numbers,
        // row 7 gets two warnings, naming #4 and then #1; row 0 gets none.
        for (auto j = earlier.crbegin(); j != earlier.crend() && reported < MaxHoldersReported; ++j, ++reported)
            messages.add(QMessage::Warning,
                         tr("The group %2, index %3 is already in use by sound #%4!")
                             .arg(sound->group)
                             .arg(sound->sampleNumber)
                             .arg(*j + 1),
                         i);
        earlier.append(i);
    }
    messages.endRefill();
}

// The start itself is searched too, so continuing after a hit means passing its row plus one. A
// start past the end gives -1.
int QSounds::find(int start, int group, int sampleNumber) const
{
    if (start < 0)
        return -1;
    for (int i = start; i < m_sounds.size(); ++i) {
        const SoundEntry *sound = m_sounds.at(i);
        if (sound->group == group && sound->sampleNumber == sampleNumber)
            return i;
    }
    return -1;
}

// An index out of range gives 0,0, which a real sound can have as well, so the result does not
// tell whether the sound exists.
QSubItem QSounds::soundNumber(uint index) const
{
    if (index >= uint(m_sounds.size()))
        return QSubItem(0, 0);
    const SoundEntry *sound = m_sounds.at(index);
    return QSubItem(quint32(sound->group), quint32(sound->sampleNumber));
}

QSoundInfo QSounds::soundInfo(uint index) const
{
    return index < uint(m_sounds.size()) ? m_sounds.at(index)->info : QSoundInfo();
}

int QSounds::previousGroupIndex(uint index) const
{
    if (index >= uint(m_sounds.size()))
        return 0;
    return previousGroupStart(m_sounds, int(index), [](const SoundEntry *s) { return s->group; });
}

int QSounds::nextGroupIndex(uint index) const
{
    if (index >= uint(m_sounds.size()))
        return 0;
    return nextGroupStart(m_sounds, int(index), [](const SoundEntry *s) { return s->group; });
}

// The command is built before the fields change, so soundNumber() still supplies the old numbers
// for it. Numbers already in use are accepted and show up as a warning in check().
void QSounds::setSoundNumber(uint index, const QSubItem &number)
{
    if (index >= uint(m_sounds.size()))
        return;
    if (isRecording())
        pushCommand(new SoundChangeInfo(this, index, soundNumber(index)));
    SoundEntry *sound = m_sounds.at(index);
    sound->group = qint32(number.group);
    sound->sampleNumber = qint32(number.index);
    const QModelIndex row = this->index(int(index));
    emit dataChanged(row, row, {Qt::DisplayRole});
    endEdit();
}

bool QSounds::hasSample(uint index) const
{
    return index < uint(m_sounds.size()) && m_sounds.at(index)->sample;
}

QByteArray QSounds::sample(uint index)
{
    if (index >= uint(m_sounds.size()) || !m_sounds.at(index)->sample)
        return QByteArray();
    return m_cache.entryData(m_sounds.at(index)->sample);
}

// Records the old sample, or that there was none, before putSample() overwrites it.
void QSounds::setSample(uint index, const QByteArray &bytes)
{
    if (index >= uint(m_sounds.size()))
        return;
    if (isRecording())
        pushCommand(new SoundChangeSample(this, index, sample(index), hasSample(index)));
    putSample(index, bytes, true);
}

// Changes the sample without recording a command. With present set, empty bytes still count as a
// sample; without it the sample is dropped and its description reset, whatever the bytes hold.
void QSounds::putSample(uint index, const QByteArray &bytes, bool present)
{
    if (index >= uint(m_sounds.size()))
        return;
    SoundEntry *sound = m_sounds.at(index);
    if (present) {
        // An existing cache entry is refilled in place, so the sound keeps its pointer.
        if (sound->sample)
            m_cache.set(sound->sample, bytes, QStreamCache::NoFilter, 0);
        else
            sound->sample = m_cache.add(bytes, QStreamCache::NoFilter, 0);
        sound->info = readWaveInfo(bytes);
    } else {
        if (sound->sample)
            m_cache.release(sound->sample);
        sound->sample = nullptr;
        sound->info = QSoundInfo();
    }
    endEdit();
}

bool QSounds::setSampleFromFile(uint index, const QString &path)
{
    if (index >= uint(m_sounds.size()))
        return false;
    QByteArray bytes;
    // The file is read before anything is touched, so a failed read leaves both the sound and the
    // undo stack as they were.
    if (!readRegularFile(path, bytes))
        return false;
    setSample(index, bytes);
    return true;
}

// A sound without a sample is written as an empty file and counts as success. A failed write is
// cancelled instead of committed.
bool QSounds::saveSample(uint index, const QString &path)
{
    if (index >= uint(m_sounds.size()))
        return false;
    const SoundEntry *sound = m_sounds.at(index);
    const QByteArray bytes = sound->sample ? m_cache.entryData(sound->sample) : QByteArray();
    // The store answers a failed read with no bytes; writing those would
    // pass off a lost sample as an empty one.
    if (sound->sample && bytes.size() != sound->sample->rawLength)
        return false;
    QSavedFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!writeWhole(file, bytes)) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}

// Removes the sounds of a group, either all of them or those numbered first to last, both
// included. With wholeGroup set, the range is ignored.
void QSounds::removeGroup(int group, bool wholeGroup, int first, int last)
{
    m_undoStack.beginMacro(QStringLiteral("removeGroup"));
    // Goes from the end so that a removal shifts only rows already visited.
    for (int i = int(m_sounds.size()) - 1; i >= 0; --i) {
        const SoundEntry *sound = m_sounds.at(i);
        if (sound->group == group
            && (wholeGroup || (sound->sampleNumber >= first && sound->sampleNumber <= last)))
            remove(uint(i));
    }
    m_undoStack.endMacro();
    endEdit();
}

// Changes the group alone and leaves the sample numbers, so two groups can end up with the same
// pairs; check() then warns about them. The range works as in removeGroup().
void QSounds::renameGroup(int group, int newGroup, bool wholeGroup, int first, int last)
{
    m_undoStack.beginMacro(QStringLiteral("renameGroup"));
    for (int i = int(m_sounds.size()) - 1; i >= 0; --i) {
        SoundEntry *sound = m_sounds.at(i);
        if (sound->group != group
            || !(wholeGroup || (sound->sampleNumber >= first && sound->sampleNumber <= last)))
            continue;
        // Has to come before the assignment, as the command takes the numbers the sound has now.
        if (isRecording())
            pushCommand(new SoundChangeInfo(this, uint(i), soundNumber(uint(i))));
        sound->group = newGroup;
        const QModelIndex row = index(i);
        emit dataChanged(row, row, {Qt::DisplayRole});
    }
    m_undoStack.endMacro();
    endEdit();
}

void QSounds::undo()
{
    // The stack's index shows whether a step was really taken. With nothing to undo it stays the
    // same, and the archive is not marked modified.
    const int before = m_undoStack.index();
    // The commands' own edits announce nothing; the step is announced once.
    ++m_compoundDepth;
    m_undoStack.undo();
    --m_compoundDepth;
    if (m_undoStack.index() != before)
        endEdit();
}

void QSounds::redo()
{
    const int before = m_undoStack.index();
    ++m_compoundDepth;
    m_undoStack.redo();
    --m_compoundDepth;
    if (m_undoStack.index() != before)
        endEdit();
}

// Deletes the entries but leaves their samples in the cache; clear() empties that right after.
void QSounds::removeAll()
{
    if (m_sounds.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(m_sounds.size()) - 1);
    qDeleteAll(m_sounds);
    m_sounds.clear();
    endRemoveRows();
}

void QSounds::clear()
{
    removeAll();
    m_fileName.clear();
    m_cache.clear();
    // The recorded steps refer to rows that are gone now, so they go too.
    m_undoStack.clear();
    m_modified = false;
    if (!inCompoundChange()) {
        emit changed();
        check();
    }
}

bool QSounds::save()
{
    // Saves only over a file that still exists; an archive without a file name, or whose file has
    // vanished, gives false.
    if (m_fileName.isEmpty() || !QFileInfo(m_fileName).isFile())
        return false;
    return toFile(m_fileName, true);
}

void QSounds::stopPlayback()
{
    // Stopping the timer too means that a sound cut short does not set off stopped later.
    m_endTimer.stop();
    if (m_player)
        m_player->stop();
}

void QSounds::play(uint index, bool loop)
{
    // Runs before the index is checked, so an index out of range still silences the current sound.
    stopPlayback();
    if (index >= uint(m_sounds.size()))
        return;
    m_playing = sample(index);
    if (!m_player)
        setPlayer(new QSoundPlayer(this));
    // The result is not needed: the timer below runs even when the player stays silent, so the end
    // is reported either way. A loop gets no timer and lasts until it is stopped.
    m_player->play(m_playing, loop);
    if (loop)
        return;
    // The duration comes from the sample's header and may claim anything.
    const double ms = std::round(double(m_sounds.at(index)->info.duration) * 1000.0) + 1000.0;
    // The sound's length plus one second: 2.5 s gives 3500 ms. Values beyond an int are capped
    // before the cast, which would otherwise be undefined.
    m_endTimer.start(ms < double(INT_MAX) ? int(ms) : INT_MAX);
}

void QSounds::stop()
{
    stopPlayback();
}

// Takes ownership of the player and deletes the one before it, unless it is the same object. After
// a null player, play() creates a default one.
void QSounds::setPlayer(QSoundPlayer *player)
{
    stopPlayback();
    if (m_player != player)
        delete m_player;
    m_player = player;
    if (m_player) {
        m_player->setParent(this);
        connect(m_player, &QSoundPlayer::noOutput, this, &QSounds::playbackUnavailable);
    }
}
