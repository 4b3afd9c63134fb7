#ifndef SPRITECHANGEINFO_H
#define SPRITECHANGEINFO_H

#include "sprites/spriteundocommand.h"

// Records a sprite's numbers, axis, flags and palette before a change; undo
// and redo swap them with the sprite's.
class SpriteChangeInfo : public SpriteUndoCommand
{
public:
    SpriteChangeInfo(QSprites *owner, uint position, const QSpriteInfo &info);

    void undo() override;

protected:
    void apply() override;

private:
    const uint m_position;
    SpriteUndoInfo m_info;
};

#endif // SPRITECHANGEINFO_H
