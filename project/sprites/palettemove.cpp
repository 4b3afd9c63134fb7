/*
 * Replays a palette move through the list model with recording suspended; undo swaps the
 * positions, so 2 to 5 becomes 5 to 2.
 */
#include "sprites/palettemove.h"

#include "sprites/qsprites.h"

PaletteMove::PaletteMove(QSprites *owner, uint from, uint to) : SpriteUndoCommand(owner), m_from(from), m_to(to) {}

void PaletteMove::undo()
{
    QSprites::SuspendUndo suspend(owner);
    owner->paletteModel()->move(m_to, m_from);
}

void PaletteMove::apply()
{
    QSprites::SuspendUndo suspend(owner);
    owner->paletteModel()->move(m_from, m_to);
}
