/*
 * Undo and redo are one exchange between m_info and the sprite, so each run leaves behind what the
 * next one puts back.
 */
#include "sprites/spritechangeinfo.h"

#include "sprites/qsprites.h"

SpriteChangeInfo::SpriteChangeInfo(QSprites *owner, uint position, const QSpriteInfo &info, quint64 joinKey)
    : SpriteUndoCommand(owner)
    , m_position(position)
    , m_info(owner, info)
    , m_joinKey(joinKey)
{
}

int SpriteChangeInfo::id() const
{
    // QUndoStack tries mergeWith() only between commands with equal ids other than -1, so a step
    // without a key stays separate.
    return m_joinKey != 0 ? 1 : -1;
}

bool SpriteChangeInfo::mergeWith(const QUndoCommand *other)
{
    const auto *later = dynamic_cast<const SpriteChangeInfo *>(other);
    return later && later->m_joinKey == m_joinKey && later->m_position == m_position;
}

void SpriteChangeInfo::undo()
{
    apply();
}

void SpriteChangeInfo::apply()
{
    QSprites::SuspendUndo suspend(owner);
    QSprite *sprite = owner->at(m_position);
    if (!sprite)
        return;
    // Taken before restoreInto() overwrites the sprite, or the next run would have nothing to
    // restore.
    const SpriteUndoInfo current(owner, sprite->info());
    m_info.restoreInto(owner, sprite);
    m_info = current;
}
