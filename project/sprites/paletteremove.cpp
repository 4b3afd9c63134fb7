/*
 * The reverse of an insertion: redo removes the palette, undo rebuilds it from the base class's
 * state.
 */
#include "sprites/paletteremove.h"

PaletteRemove::PaletteRemove(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount, const QRGBPal &colours)
    : PaletteRecordCommand(owner, position, groupIndex, colorCount, colours)
{
}

void PaletteRemove::undo()
{
    recreate();
}

void PaletteRemove::apply()
{
    remove();
}
