#ifndef PALETTEREMOVE_H
#define PALETTEREMOVE_H

#include "sprites/spriteundocommand.h"

// Records a removed palette: undo makes it again (a new object with the old
// numbers and colours at the old position), redo removes it.
class PaletteRemove : public SpriteUndoCommand
{
public:
    // Made while the palette is in the list at position, so that another
    // holder of its colour record can be found.
    PaletteRemove(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount, const QRGBPal &colours);

    void undo() override;

protected:
    void apply() override;

private:
    const uint m_position;
    const QRGBPal m_colors;
    const QSubItem m_groupIndex;
    const ushort m_colorCount;
    const SpriteUndoAnchor m_anchor;
};

#endif // PALETTEREMOVE_H
