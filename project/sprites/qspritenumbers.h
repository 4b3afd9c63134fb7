#ifndef QSPRITENUMBERS_H
#define QSPRITENUMBERS_H

#include "core/quserprompt.h"

#include <QHash>
#include <QSet>
#include <QString>

class QSprites;

// The group,index numbers an archive's sprites have, for an addition or an
// import of many sprites: the one adding them inserts each number it gives.
// The engine shows the first sprite of a number, so a second sprite of a
// number shadows the one it is stored ahead of, or is never shown.
class QSpriteNumbers
{
public:
    // The numbers of every sprite of sprites (none for null).
    explicit QSpriteNumbers(const QSprites *sprites);

    bool contains(uint group, uint index) const { return m_taken.contains(key(group, index)); }
    void insert(uint group, uint index) { m_taken.insert(key(group, index)); }

    // The first index of group from index on, counting up by step (0 counts
    // as 1), that no sprite has; -1 when none is left up to 65535.
    qint64 nextFree(uint group, uint index, uint step);

    // For a sprite about to take the number group,index: when a sprite has
    // it already, asks the "Confict" question (askAboutTakenNumber; an
    // answer for all is kept in remembered). True with index unchanged when
    // the number is free or the answer is to add the sprite as it is; true
    // with the next free index after Yes. False when the sprite is to be
    // left out: Discard, or Yes with no free index left, which *why (when
    // given) then names. The number is not inserted.
    bool settle(QUserPrompt::Button &remembered, uint group, uint &index, uint step, QString *why);

private:
    static quint64 key(uint group, uint index) { return quint64(group) << 32 | index; }

    QSet<quint64> m_taken;
    // For counting by 1: from a number, the first one past the run of taken
    // numbers a search found there. Numbers are only added, so every number
    // skipped stays taken; a long run is walked once, not at every search.
    QHash<quint64, uint> m_runEnd;
};

#endif // QSPRITENUMBERS_H
