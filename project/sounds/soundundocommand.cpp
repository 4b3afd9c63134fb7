/*
 * Carries out the sound archive's undo steps on one pattern: redo() calls a subclass's apply(),
 * undo() reverses it, and both work through the archive's own editing calls while a Suspend guard
 * is alive. Insert and remove mirror each other, a move swaps its two positions, and the two
 * change commands trade their kept value with the archive's. Sample bytes rest in a shared
 * QStreamCache store, reached through KeptSample, which holds at most one entry. Positions are
 * right only while steps run in stack order.
 */
#include "sounds/soundundocommand.h"

#include "sounds/qsounds.h"
#include "imaging/qstreamcache.h"

SoundUndoCommand::SoundUndoCommand(QSounds *owner)
    : m_owner(owner)
{
}

SoundUndoCommand::~SoundUndoCommand() = default;

void SoundUndoCommand::redo()
{
    // Cleared on the first call, so the second and later ones reach apply().
    if (m_skip) {
        m_skip = false;
        return;
    }
    apply();
}

void SoundUndoCommand::putSample(uint index, const QByteArray &bytes, bool present)
{
    m_owner->putSample(index, bytes, present);
}

SoundUndoCommand::Suspend::Suspend(QSounds *owner)
    : m_owner(owner)
{
    // A count, not a flag, so guards can nest: an inner one ending takes 2 back to 1, not to 0.
    ++m_owner->m_undoSuspend;
}

SoundUndoCommand::Suspend::~Suspend()
{
    --m_owner->m_undoSuspend;
}

KeptSample::KeptSample(const QByteArray &bytes, bool present)
{
    set(bytes, present);
}

KeptSample::~KeptSample()
{
    if (m_entry)
        QStreamCache::soundUndoStore()->release(m_entry);
}

QByteArray KeptSample::bytes() const
{
    return m_entry ? QStreamCache::soundUndoStore()->entryData(m_entry) : QByteArray();
}

void KeptSample::set(const QByteArray &bytes, bool present)
{
    QStreamCache *store = QStreamCache::soundUndoStore();
    // present decides here, not the byte count. Nulling the entry keeps the destructor from
    // releasing it a second time.
    if (!present) {
        if (m_entry)
            store->release(m_entry);
        m_entry = nullptr;
        m_size = 0;
        return;
    }
    // An entry already held is refilled, so repeated swaps don't pile up entries in the store.
    if (m_entry)
        store->set(m_entry, bytes, QStreamCache::NoFilter, 0);
    else
        m_entry = store->add(bytes, QStreamCache::NoFilter, 0);
    m_size = uint(bytes.size());
}

SoundInsert::SoundInsert(QSounds *owner, uint index, const QSubItem &number, const QByteArray &sample,
                         bool hasSample)
    : SoundUndoCommand(owner)
    , m_index(index)
    , m_sample(sample, hasSample)
    , m_number(number)
{
}

void SoundInsert::apply()
{
    Suspend suspend(owner());
    // The sound must stand at m_index before its number and sample can be set there.
    owner()->insert(m_index);
    owner()->setSoundNumber(m_index, m_number);
    if (m_sample.isPresent())
        putSample(m_index, m_sample.bytes(), true);
}

void SoundInsert::undo()
{
    Suspend suspend(owner());
    owner()->remove(m_index);
}

SoundRemove::SoundRemove(QSounds *owner, uint index, const QSubItem &number, const QByteArray &sample,
                         bool hasSample)
    : SoundUndoCommand(owner)
    , m_sample(sample, hasSample)
    , m_index(index)
    , m_number(number)
{
}

void SoundRemove::apply()
{
    Suspend suspend(owner());
    owner()->remove(m_index);
}

void SoundRemove::undo()
{
    Suspend suspend(owner());
    owner()->insert(m_index);
    owner()->setSoundNumber(m_index, m_number);
    if (m_sample.isPresent())
        putSample(m_index, m_sample.bytes(), true);
}

SoundMove::SoundMove(QSounds *owner, uint from, uint to)
    : SoundUndoCommand(owner)
    , m_from(from)
    , m_to(to)
{
}

void SoundMove::apply()
{
    Suspend suspend(owner());
    owner()->move(m_from, m_to);
}

void SoundMove::undo()
{
    Suspend suspend(owner());
    // A move from 2 to 5 is undone by move(5, 2), so m_to must be where the sound ends up.
    owner()->move(m_to, m_from);
}

SoundChangeInfo::SoundChangeInfo(QSounds *owner, uint index, const QSubItem &previous)
    : SoundUndoCommand(owner)
    , m_index(index)
    , m_number(previous)
{
}

void SoundChangeInfo::apply()
{
    if (m_index >= uint(owner()->count()))
        return;
    Suspend suspend(owner());
    // Read before it is overwritten. With 5,0 kept and 7,0 in the archive, this run writes 5,0 and
    // keeps 7,0 for the next.
    const QSubItem current = owner()->soundNumber(m_index);
    owner()->setSoundNumber(m_index, m_number);
    m_number = current;
}

void SoundChangeInfo::undo()
{
    apply();
}

SoundChangeSample::SoundChangeSample(QSounds *owner, uint index, const QByteArray &previous, bool hadSample)
    : SoundUndoCommand(owner)
    , m_sample(previous, hadSample)
    , m_index(index)
{
}

void SoundChangeSample::apply()
{
    if (m_index >= uint(owner()->count()))
        return;
    Suspend suspend(owner());
    // Both are read before putSample() replaces them, and m_sample is refilled last because its
    // old bytes are still needed for that call.
    const bool hadSample = owner()->hasSample(m_index);
    const QByteArray current = owner()->sample(m_index);
    putSample(m_index, m_sample.bytes(), m_sample.isPresent());
    m_sample.set(current, hadSample);
}

void SoundChangeSample::undo()
{
    apply();
}
