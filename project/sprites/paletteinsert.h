#ifndef PALETTEINSERT_H
#define PALETTEINSERT_H

#include "sprites/paletterecordcommand.h"

// Records a new palette: undo removes it, redo makes it again.
class PaletteInsert : public PaletteRecordCommand
{
public:
    // Made while the palette is in the list at position.
    PaletteInsert(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount, const QRGBPal &colours);

    void undo() override;

protected:
    void apply() override;
};

#endif // PALETTEINSERT_H
