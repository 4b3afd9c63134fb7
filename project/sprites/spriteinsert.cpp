/*
 * Redo rebuilds the sprite through recreateSprite(), which prefers the image record of the sprite
 * at m_anchor and falls back on the kept pixels.
 */
#include "sprites/spriteinsert.h"

#include "sprites/qsprites.h"

SpriteInsert::SpriteInsert(QSprites *owner, uint position, const QSpriteInfo &info, const QImage &image)
    : SpriteUndoCommand(owner), m_position(position), m_image(image, false), m_info(owner, info),
      m_anchor(spriteAnchor(owner, position))
{
}

void SpriteInsert::undo()
{
    QSprites::SuspendUndo suspend(owner);
    owner->remove(m_position);
}

void SpriteInsert::apply()
{
    recreateSprite(m_position, m_info, m_image, m_anchor);
}
