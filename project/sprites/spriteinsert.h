#ifndef SPRITEINSERT_H
#define SPRITEINSERT_H

#include "sprites/spriteundocommand.h"

// Records a new sprite: undo removes it, redo makes it again with the kept
// info and image.
class SpriteInsert : public SpriteUndoCommand
{
public:
    // Made while the sprite is in the list at position, so that another
    // holder of its image can be found.
    SpriteInsert(QSprites *owner, uint position, const QSpriteInfo &info, const QImage &image);

    void undo() override;

protected:
    void apply() override;

private:
    const uint m_position;
    SpriteUndoImage m_image;
    SpriteUndoInfo m_info;
    SpriteUndoAnchor m_anchor;
};

#endif // SPRITEINSERT_H
