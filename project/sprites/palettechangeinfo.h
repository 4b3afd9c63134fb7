#ifndef PALETTECHANGEINFO_H
#define PALETTECHANGEINFO_H

#include "sprites/spriteundocommand.h"

// Records a palette's numbers and colour count before a change; undo and redo
// swap them with the palette's.
class PaletteChangeInfo : public SpriteUndoCommand
{
public:
    // joinKey: the field edit the change belongs to (QSprites::JoinEdits);
    // 0: it joins nothing.
    PaletteChangeInfo(QSprites *owner, uint position, QSubItem groupIndex, ushort colorCount, quint64 joinKey = 0);

    void undo() override;
    int id() const override;
    // Takes a later change of the same palette under the same key: this step
    // keeps the numbers from before the first.
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void apply() override;

private:
    const uint m_position;
    QSubItem m_groupIndex;
    ushort m_colorCount;
    const quint64 m_joinKey;
};

#endif // PALETTECHANGEINFO_H
