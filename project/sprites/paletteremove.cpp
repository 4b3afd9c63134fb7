#include "sprites/paletteremove.h"

PaletteRemove::PaletteRemove(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount, const QRGBPal &colours)
    : SpriteUndoCommand(owner), m_position(position), m_colors(colours), m_groupIndex(groupIndex),
      m_colorCount(colorCount), m_anchor(paletteAnchor(owner, position))
{
}

void PaletteRemove::undo()
{
    recreatePalette(m_position, m_groupIndex, m_colorCount, m_colors, m_anchor);
}

void PaletteRemove::apply()
{
    removePaletteAt(m_position);
}
