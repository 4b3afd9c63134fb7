#include "sprites/paletteinsert.h"

PaletteInsert::PaletteInsert(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount, const QRGBPal &colours)
    : SpriteUndoCommand(owner), m_position(position), m_colors(colours), m_groupIndex(groupIndex),
      m_colorCount(colorCount), m_anchor(paletteAnchor(owner, position))
{
}

void PaletteInsert::undo()
{
    removePaletteAt(m_position);
}

void PaletteInsert::apply()
{
    recreatePalette(m_position, m_groupIndex, m_colorCount, m_colors, m_anchor);
}
