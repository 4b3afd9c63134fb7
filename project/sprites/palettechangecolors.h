#ifndef PALETTECHANGECOLORS_H
#define PALETTECHANGECOLORS_H

#include "sprites/spriteundocommand.h"

// Records a palette's colours before a change, with every palette that shares
// them; undo and redo swap the kept colours and sharing with what those
// palettes hold, so colours changed in all instances come back in all of
// them and colours changed in this palette alone come back in it alone.
class PaletteChangeColors : public SpriteUndoCommand
{
public:
    // colours: the palette's colours before the change; null for a palette
    // without colours.
    PaletteChangeColors(QSprites *owner, uint position, const QRGBPal *colours);

    void undo() override;

protected:
    void apply() override;

private:
    const uint m_position;
    SpriteUndoRecordSet<PaletteColorTraits> m_colors;
};

#endif // PALETTECHANGECOLORS_H
