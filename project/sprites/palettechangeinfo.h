#ifndef PALETTECHANGEINFO_H
#define PALETTECHANGEINFO_H

#include "sprites/spriteundocommand.h"

// Records a palette's numbers and colour count before a change; undo and redo
// swap them with the palette's.
class PaletteChangeInfo : public SpriteUndoCommand
{
public:
    PaletteChangeInfo(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount);

    void undo() override;

protected:
    void apply() override;

private:
    const uint m_position;
    QSubItem m_groupIndex;
    ushort m_colorCount;
};

#endif // PALETTECHANGEINFO_H
