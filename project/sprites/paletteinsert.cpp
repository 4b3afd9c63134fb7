/*
 * Undo takes the palette away and redo rebuilds it, both through the base class's kept state.
 */
#include "sprites/paletteinsert.h"

PaletteInsert::PaletteInsert(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount, const QRGBPal &colours)
    : PaletteRecordCommand(owner, position, groupIndex, colorCount, colours)
{
}

void PaletteInsert::undo()
{
    remove();
}

void PaletteInsert::apply()
{
    recreate();
}
