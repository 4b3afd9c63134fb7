#ifndef TAKENNUMBER_H
#define TAKENNUMBER_H

#include "core/quserprompt.h"

class QString;

// Asks what to do with an item whose number is already in use: Yes (take the
// next free number), No (add it as it is) or Discard (skip it). An answer
// for all (YesToAll, NoToAll) is kept in `remembered`, which then answers
// the later items without asking; the result is always Yes, No or Discard.
QUserPrompt::Button askAboutTakenNumber(QUserPrompt::Button &remembered, const QString &title, const QString &text);

#endif // TAKENNUMBER_H
