#ifndef PALETTERECORDCOMMAND_H
#define PALETTERECORDCOMMAND_H

#include "sprites/spriteundocommand.h"

// What the commands that add or remove a whole palette keep of it: its
// position, numbers and colours, and another holder of its colour record,
// enough to make it again or take it away.
class PaletteRecordCommand : public SpriteUndoCommand
{
protected:
    // Made while the palette is in the list at position, so that another
    // holder of its colour record can be found.
    PaletteRecordCommand(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount,
                         const QRGBPal &colours);

    // Makes the palette again at its position.
    void recreate();
    // Removes the palette at its position.
    void remove();

private:
    const uint m_position;
    const QRGBPal m_colors;
    const QSubItem m_groupIndex;
    const ushort m_colorCount;
    const SpriteUndoAnchor m_anchor;
};

#endif // PALETTERECORDCOMMAND_H
