/*
 * Settles what happens when an added item's number is already in use. settle tests the number,
 * asks through askAboutTakenNumber and, on Yes, takes the index nextFree finds; the caller then
 * inserts the number it used, or later searches would offer it again.
 */
#include "core/takennumber.h"

#include <QList>

QUserPrompt::Button askAboutTakenNumber(QUserPrompt::Button &remembered, const QString &title, const QString &text)
{
    if (remembered != QUserPrompt::NoButton)
        return remembered;
    QUserPrompt::Button answer = QUserPrompt::instance()->question(
        title, text,
        QUserPrompt::Yes | QUserPrompt::YesToAll | QUserPrompt::No | QUserPrompt::NoToAll | QUserPrompt::Discard,
        QUserPrompt::Yes);
    // Discard is not remembered, so the next taken number asks again.
    if (answer == QUserPrompt::YesToAll)
        remembered = answer = QUserPrompt::Yes;
    else if (answer == QUserPrompt::NoToAll)
        remembered = answer = QUserPrompt::No;
    return answer;
}

qint64 QTakenNumbers::nextFree(uint group, uint index, uint step)
{
    // Recorded runs end at the next free number counting by 1, which may be off this step: with 0,
    // 1 and 10 taken, step 10 from 0 must give 20, not 2.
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
    // With 5 to 8 taken, a search from 5 records 9 for all four, so the next search from any of
    // them jumps straight to 9.
    for (uint from : std::as_const(walked))
        m_runEnd.insert(key(group, from), uint(next));
    return next <= 65535 ? next : -1;
}

bool QTakenNumbers::settle(QUserPrompt::Button &remembered, uint group, uint &index, uint step, QString *why)
{
    if (!contains(group, index))
        return true;
    const QUserPrompt::Button answer =
        askAboutTakenNumber(remembered, m_texts.title, m_texts.question.arg(index).arg(group));
    if (answer == QUserPrompt::Discard)
        return false;
    if (answer != QUserPrompt::Yes)
        return true;
    const qint64 next = nextFree(group, index, step);
    if (next < 0) {
        if (why)
            *why = m_texts.noneFree.arg(group);
        return false;
    }
    index = uint(next);
    return true;
}
