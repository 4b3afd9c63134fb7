#ifndef MENUMNEMONICS_H
#define MENUMNEMONICS_H

#include <QSet>
#include <QString>

class QMenu;

// Mnemonics for menu entries whose texts are not the program's own (project
// names, script names), so that every entry of a menu can be reached with
// its key like the fixed ones.

// The characters (in lower case) that the entries of menu already use as
// their mnemonics.
QSet<QChar> takenMnemonics(const QMenu *menu);

// text as a menu entry: its own '&' doubled, so that it shows as written,
// and the first letter or digit that is not in taken marked as the mnemonic
// and added to taken. Without such a character the text gets no mnemonic.
QString withMnemonic(const QString &text, QSet<QChar> &taken);

#endif // MENUMNEMONICS_H
