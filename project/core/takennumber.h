#ifndef TAKENNUMBER_H
#define TAKENNUMBER_H

#include "core/quserprompt.h"

#include <QHash>
#include <QSet>
#include <QString>

// Asks what to do with an item whose number is already in use: Yes (take the
// next free number), No (add it as it is) or Discard (skip it). An answer
// for all (YesToAll, NoToAll) is kept in `remembered`, which then answers
// the later items without asking; the result is always Yes, No or Discard.
QUserPrompt::Button askAboutTakenNumber(QUserPrompt::Button &remembered, const QString &title, const QString &text);

// The group,index numbers an archive's items have, for an addition or an
// import of many items: the one adding them inserts each number it gives.
// The engine finds an item by its number and takes the first one, so a
// second item of a number shadows the one it is stored ahead of, or is never
// used. Each kind of item gives its own texts for the question.
class QTakenNumbers
{
public:
    // What the question says: its title; its text, with %1 the index and %2
    // the group; and the reason an item is left out when its group has no
    // free index, with %1 the group.
    struct Texts
    {
        QString title;
        QString question;
        QString noneFree;
    };

    explicit QTakenNumbers(Texts texts) : m_texts(std::move(texts)) {}

    bool contains(uint group, uint index) const { return m_taken.contains(key(group, index)); }
    void insert(uint group, uint index) { m_taken.insert(key(group, index)); }

    // The first index of group from index on, counting up by step (0 counts
    // as 1), that no item has; -1 when none is left up to 65535.
    qint64 nextFree(uint group, uint index, uint step);

    // For an item about to take the number group,index: when an item has it
    // already, asks the question (askAboutTakenNumber; an answer for all is
    // kept in remembered). True with index unchanged when the number is free
    // or the answer is to add the item as it is; true with the next free
    // index after Yes. False when the item is to be left out: Discard, or
    // Yes with no free index left, which *why (when given) then names. The
    // number is not inserted.
    bool settle(QUserPrompt::Button &remembered, uint group, uint &index, uint step, QString *why);

private:
    static quint64 key(uint group, uint index) { return quint64(group) << 32 | index; }

    Texts m_texts;
    QSet<quint64> m_taken;
    // For counting by 1: from a number, the first one past the run of taken
    // numbers a search found there. Numbers are only added, so every number
    // skipped stays taken; a long run is walked once, not at every search.
    QHash<quint64, uint> m_runEnd;
};

#endif // TAKENNUMBER_H
