#include "sprites/qspritenumbers.h"

#include "core/takennumber.h"
#include "sprites/qsprites.h"

#include <QCoreApplication>
#include <QList>

QSpriteNumbers::QSpriteNumbers(const QSprites *sprites)
{
    if (!sprites)
        return;
    m_taken.reserve(qsizetype(sprites->count()));
    for (const QSprite *sprite : sprites->sprites())
        insert(sprite->itemGroup(), sprite->itemIndex());
}

qint64 QSpriteNumbers::nextFree(uint group, uint index, uint step)
{
    if (step > 1) {
        qint64 next = index;
        while (next <= 65535 && contains(group, uint(next)))
            next += step;
        return next <= 65535 ? next : -1;
    }
    qint64 next = index;
    QList<uint> walked;
    while (next <= 65535 && contains(group, uint(next))) {
        walked.append(uint(next));
        const auto end = m_runEnd.constFind(key(group, uint(next)));
        next = end != m_runEnd.constEnd() ? qint64(*end) : next + 1;
    }
    for (uint from : std::as_const(walked))
        m_runEnd.insert(key(group, from), uint(next));
    return next <= 65535 ? next : -1;
}

bool QSpriteNumbers::settle(QUserPrompt::Button &remembered, uint group, uint &index, uint step, QString *why)
{
    if (!contains(group, index))
        return true;
    const QUserPrompt::Button answer = askAboutTakenNumber(
        remembered, QSprites::tr("Confict"),
        QSprites::tr("The index %1 of the group %2 is already in use. Do you want to use the next available "
                     "index?\nOtherwise, choose Discard to skip this sprite or No to insert as is.")
            .arg(index)
            .arg(group));
    if (answer == QUserPrompt::Discard)
        return false;
    if (answer != QUserPrompt::Yes)
        return true;
    const qint64 next = nextFree(group, index, step);
    if (next < 0) {
        if (why)
            *why = QSprites::tr("no free index is left in group %1").arg(group);
        return false;
    }
    index = uint(next);
    return true;
}
