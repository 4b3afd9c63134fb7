/*
 * Swaps a palette's numbers and colour count with the kept ones, and lets steps with the same join
 * key collapse into one.
 */
#include "sprites/palettechangeinfo.h"

#include "sprites/qsprites.h"

PaletteChangeInfo::PaletteChangeInfo(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount,
                                     quint64 joinKey)
    : SpriteUndoCommand(owner)
    , m_position(position)
    , m_groupIndex(groupIndex)
    , m_colorCount(colorCount)
    , m_joinKey(joinKey)
{
}

int PaletteChangeInfo::id() const
{
    // QUndoStack tries a merge only when ids match and aren't -1, so a zero key keeps the step
    // separate.
    return m_joinKey != 0 ? 2 : -1;
}

bool PaletteChangeInfo::mergeWith(const QUndoCommand *other)
{
    const auto *later = dynamic_cast<const PaletteChangeInfo *>(other);
    // Nothing is copied from the later step: the palette already holds its values, and undo()
    // picks them up for redo.
    return later && later->m_joinKey == m_joinKey && later->m_position == m_position;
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
