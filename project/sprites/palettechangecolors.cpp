/*
 * Undoes and redoes a palette's colour change with one swap that is its own inverse, then calls
 * the owner's notify() after the exchange.
 */
#include "sprites/palettechangecolors.h"

#include "sprites/qsprites.h"

PaletteChangeColors::PaletteChangeColors(QSprites *owner, uint position, const QRGBPal *colours)
    : SpriteUndoCommand(owner), m_position(position),
      m_colors(owner, position, colours ? std::optional<QRGBPal>(*colours) : std::nullopt)
{
}

void PaletteChangeColors::undo()
{
    apply();
}

void PaletteChangeColors::apply()
{
    QSprites::SuspendUndo suspend(owner);
    m_colors.swap(owner);
    owner->notify();
}
