/*
 * Copies a palette's numbers and colours and looks up its anchor at construction, then rebuilds or
 * removes the palette by position from those kept values alone.
 */
#include "sprites/paletterecordcommand.h"

PaletteRecordCommand::PaletteRecordCommand(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount,
                                           const QRGBPal &colours)
    : SpriteUndoCommand(owner), m_position(position), m_colors(colours), m_groupIndex(groupIndex),
      m_colorCount(colorCount), m_anchor(paletteAnchor(owner, position))
{
}

void PaletteRecordCommand::recreate()
{
    recreatePalette(m_position, m_groupIndex, m_colorCount, m_colors, m_anchor);
}

void PaletteRecordCommand::remove()
{
    removePaletteAt(m_position);
}
