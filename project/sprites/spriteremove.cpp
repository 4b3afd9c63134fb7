/*
 * The constructor captures info, image and anchor while the sprite still exists; undo rebuilds it
 * from them, and redo removes the sprite at m_position.
 */
#include "sprites/spriteremove.h"

#include "sprites/qsprites.h"

SpriteRemove::SpriteRemove(QSprites *owner, uint position, const QSpriteInfo &info, QSpriteImageRecord *image)
    : SpriteUndoCommand(owner), m_position(position), m_image(image), m_info(owner, info),
      m_anchor(spriteAnchor(owner, position))
{
}

void SpriteRemove::undo()
{
    recreateSprite(m_position, m_info, m_image, m_anchor);
}

void SpriteRemove::apply()
{
    QSprites::SuspendUndo suspend(owner);
    owner->remove(m_position);
}
