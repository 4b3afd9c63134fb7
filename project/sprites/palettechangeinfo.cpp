#include "sprites/palettechangeinfo.h"

#include "sprites/qsprites.h"

PaletteChangeInfo::PaletteChangeInfo(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount)
    : SpriteUndoCommand(owner), m_position(position), m_groupIndex(groupIndex), m_colorCount(colorCount)
{
}

void PaletteChangeInfo::undo()
{
    apply();
}

void PaletteChangeInfo::apply()
{
    QSprites::SuspendUndo suspend(owner);
    QSpritePalette *palette = owner->paletteAt(m_position);
    if (!palette)
        return;
    const QSubItem groupIndex = palette->subItem();
    const ushort colorCount = palette->colorCount();
    palette->setSubItem(m_groupIndex);
    palette->setColorCount(m_colorCount);
    m_groupIndex = groupIndex;
    m_colorCount = colorCount;
}
