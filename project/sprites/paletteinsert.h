#ifndef PALETTEINSERT_H
#define PALETTEINSERT_H

#include "sprites/spriteundocommand.h"

// Records a new palette: undo removes it, redo makes it again.
class PaletteInsert : public SpriteUndoCommand
{
public:
    // Made while the palette is in the list at position, so that another
    // holder of its colour record can be found.
    PaletteInsert(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount, const QRGBPal &colours);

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

#endif // PALETTEINSERT_H
