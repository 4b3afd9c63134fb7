#ifndef SPRITEMOVE_H
#define SPRITEMOVE_H

#include "sprites/spriteundocommand.h"

// Records a sprite moved from one position to another.
class SpriteMove : public SpriteUndoCommand
{
public:
    SpriteMove(QSprites *owner, uint from, uint to);

    void undo() override;

protected:
    void apply() override;

private:
    const uint m_from;
    const uint m_to;
};

#endif // SPRITEMOVE_H
