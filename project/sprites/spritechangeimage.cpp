/*
 * Undo and redo run the same exchange: m_images trades places with what the sprites hold, so after
 * each run it has the state the next one needs.
 */
#include "sprites/spritechangeimage.h"

#include "sprites/qsprites.h"

SpriteChangeImage::SpriteChangeImage(QSprites *owner, uint position, const QImage &image)
    : SpriteUndoCommand(owner), m_position(position),
      m_images(owner, position, image.isNull() ? nullptr : std::make_shared<SpriteUndoImage>(image, false))
{
}

void SpriteChangeImage::undo()
{
    apply();
}

void SpriteChangeImage::apply()
{
    QSprites::SuspendUndo suspend(owner);
    m_images.swap(owner);
    owner->notify();
}
