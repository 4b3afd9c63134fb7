#ifndef PALETTEMOVE_H
#define PALETTEMOVE_H

#include "sprites/spriteundocommand.h"

// Records a palette moved from one position to another. Later steps name
// palettes by position, so a move that was not recorded would make their
// undo find the wrong palette.
class PaletteMove : public SpriteUndoCommand
{
public:
    PaletteMove(QSprites *owner, uint from, uint to);

    void undo() override;

protected:
    void apply() override;

private:
    const uint m_from;
    const uint m_to;
};

#endif // PALETTEMOVE_H
