#ifndef SOUNDUNDOCOMMAND_H
#define SOUNDUNDOCOMMAND_H

#include "core/qsubitem.h"

#include <QByteArray>
#include <QUndoCommand>

class QSounds;
struct QStreamCacheEntry;

// An edit of the sound archive on its undo stack. The archive applies an edit
// before it pushes the command, so the redo that the push runs does nothing;
// later redos apply the edit again. Sounds are named by list position, and a
// command turns the archive's own recording off while it acts, so that the
// archive operations it calls record nothing.
class SoundUndoCommand : public QUndoCommand
{
public:
    explicit SoundUndoCommand(QSounds *owner);
    ~SoundUndoCommand() override;

    void redo() override;

protected:
    virtual void apply() = 0;

    // While alive, the owner's edits push no command.
    class Suspend
    {
    public:
        explicit Suspend(QSounds *owner);
        ~Suspend();
        Suspend(const Suspend &) = delete;
        Suspend &operator=(const Suspend &) = delete;

    private:
        QSounds *m_owner;
    };

    QSounds *owner() const { return m_owner; }
    // The archive's own way back to a sound without sample.
    void putSample(uint index, const QByteArray &bytes, bool present);

private:
    bool m_skip = true;
    QSounds *m_owner;
};

// Sample bytes kept by a command in the program-wide store of the sound undo
// commands. A sound that had no sample keeps no entry, so that undo and redo
// bring back exactly that state.
class KeptSample
{
public:
    KeptSample() = default;
    explicit KeptSample(const QByteArray &bytes, bool present);
    ~KeptSample();
    KeptSample(const KeptSample &) = delete;
    KeptSample &operator=(const KeptSample &) = delete;

    bool isPresent() const { return m_entry != nullptr; }
    uint size() const { return m_size; }
    QByteArray bytes() const;
    void set(const QByteArray &bytes, bool present);

private:
    QStreamCacheEntry *m_entry = nullptr;
    uint m_size = 0;
};

class SoundInsert : public SoundUndoCommand
{
public:
    SoundInsert(QSounds *owner, uint index, const QSubItem &number, const QByteArray &sample,
                bool hasSample);
    void undo() override;

protected:
    void apply() override;

private:
    uint m_index;
    KeptSample m_sample;
    QSubItem m_number;
};

class SoundRemove : public SoundUndoCommand
{
public:
    SoundRemove(QSounds *owner, uint index, const QSubItem &number, const QByteArray &sample,
                bool hasSample);
    void undo() override;

protected:
    void apply() override;

private:
    KeptSample m_sample;
    uint m_index;
    QSubItem m_number;
};

class SoundMove : public SoundUndoCommand
{
public:
    SoundMove(QSounds *owner, uint from, uint to);
    void undo() override;

protected:
    void apply() override;

private:
    uint m_from;
    uint m_to;
};

// Swaps the kept numbers with the sound's; undo and redo are the same swap.
class SoundChangeInfo : public SoundUndoCommand
{
public:
    SoundChangeInfo(QSounds *owner, uint index, const QSubItem &previous);
    void undo() override;

protected:
    void apply() override;

private:
    uint m_index;
    QSubItem m_number;
};

// Swaps the kept sample with the sound's; undo and redo are the same swap.
class SoundChangeSample : public SoundUndoCommand
{
public:
    SoundChangeSample(QSounds *owner, uint index, const QByteArray &previous, bool hadSample);
    void undo() override;

protected:
    void apply() override;

private:
    KeptSample m_sample;
    uint m_index;
};

#endif // SOUNDUNDOCOMMAND_H
