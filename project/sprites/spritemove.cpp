/*
 * Both directions go through the owner's move(); undo passes the same two positions in reverse
 * order.
 */
#include "sprites/spritemove.h"

#include "sprites/qsprites.h"

SpriteMove::SpriteMove(QSprites *owner, uint from, uint to) : SpriteUndoCommand(owner), m_from(from), m_to(to) {}

void SpriteMove::undo()
{
    QSprites::SuspendUndo suspend(owner);
    owner->move(m_to, m_from);
}

void SpriteMove::apply()
{
    QSprites::SuspendUndo suspend(owner);
    owner->move(m_from, m_to);
}
