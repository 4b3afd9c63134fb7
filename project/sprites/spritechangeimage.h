#ifndef SPRITECHANGEIMAGE_H
#define SPRITECHANGEIMAGE_H

#include "sprites/spriteundocommand.h"

// Records a sprite's image before a change, with every sprite that shares it;
// undo and redo swap the kept images and sharing with what those sprites
// hold, so a change that went to all holders of an image comes back for all
// of them and one that went to this sprite alone comes back for it alone.
class SpriteChangeImage : public SpriteUndoCommand
{
public:
    // image: the sprite's image before the change, as stored.
    SpriteChangeImage(QSprites *owner, uint position, const QImage &image);

    void undo() override;

protected:
    void apply() override;

private:
    const uint m_position;
    SpriteUndoRecordSet<SpriteImageTraits> m_images;
};

#endif // SPRITECHANGEIMAGE_H
