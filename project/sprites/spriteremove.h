#ifndef SPRITEREMOVE_H
#define SPRITEREMOVE_H

#include "sprites/spriteundocommand.h"

// Records a removed sprite: undo makes it again with the kept info and image,
// redo removes it.
class SpriteRemove : public SpriteUndoCommand
{
public:
    // Made while the sprite is in the list at position, so that another
    // holder of its image can be found; keeps the image as the record stores
    // it (null record: no image).
    SpriteRemove(QSprites *owner, uint position, const QSpriteInfo &info, QSpriteImageRecord *image);

    void undo() override;

protected:
    void apply() override;

private:
    const uint m_position;
    SpriteUndoImage m_image;
    SpriteUndoInfo m_info;
    SpriteUndoAnchor m_anchor;
};

#endif // SPRITEREMOVE_H
