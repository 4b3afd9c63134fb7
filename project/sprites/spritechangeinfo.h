#ifndef SPRITECHANGEINFO_H
#define SPRITECHANGEINFO_H

#include "sprites/spriteundocommand.h"

// Records a sprite's numbers, axis, flags and palette before a change; undo
// and redo swap them with the sprite's.
class SpriteChangeInfo : public SpriteUndoCommand
{
public:
    // joinKey: the field edit the change belongs to (QSprites::JoinEdits);
    // 0: it joins nothing.
    SpriteChangeInfo(QSprites *owner, uint position, const QSpriteInfo &info, quint64 joinKey = 0);

    void undo() override;
    int id() const override;
    // Takes a later change of the same sprite under the same key: this step
    // keeps the info from before the first.
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void apply() override;

private:
    const uint m_position;
    SpriteUndoInfo m_info;
    const quint64 m_joinKey;
};

#endif // SPRITECHANGEINFO_H
