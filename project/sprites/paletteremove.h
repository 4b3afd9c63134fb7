#ifndef PALETTEREMOVE_H
#define PALETTEREMOVE_H

#include "sprites/paletterecordcommand.h"

// Records a removed palette: undo makes it again (a new object with the old
// numbers and colours at the old position), redo removes it.
class PaletteRemove : public PaletteRecordCommand
{
public:
    // Made while the palette is still in the list at position.
    PaletteRemove(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount, const QRGBPal &colours);

    void undo() override;

protected:
    void apply() override;
};

#endif // PALETTEREMOVE_H
