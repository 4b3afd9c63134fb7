#include "sprites/spritechangeinfo.h"

#include "sprites/qsprites.h"

SpriteChangeInfo::SpriteChangeInfo(QSprites *owner, uint position, const QSpriteInfo &info)
    : SpriteUndoCommand(owner), m_position(position), m_info(owner, info)
{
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
    const SpriteUndoInfo current(owner, sprite->info());
    m_info.restoreInto(owner, sprite);
    m_info = current;
}
