#include "core/takennumber.h"

#include <QString>

QUserPrompt::Button askAboutTakenNumber(QUserPrompt::Button &remembered, const QString &title, const QString &text)
{
    if (remembered != QUserPrompt::NoButton)
        return remembered;
    QUserPrompt::Button answer = QUserPrompt::instance()->question(
        title, text,
        QUserPrompt::Yes | QUserPrompt::YesToAll | QUserPrompt::No | QUserPrompt::NoToAll | QUserPrompt::Discard,
        QUserPrompt::Yes);
    if (answer == QUserPrompt::YesToAll)
        remembered = answer = QUserPrompt::Yes;
    else if (answer == QUserPrompt::NoToAll)
        remembered = answer = QUserPrompt::No;
    return answer;
}
