#ifndef QCLIPBOARDACTION_H
#define QCLIPBOARDACTION_H

#include <QMetaType>

// What the clipboard container asks the current editor to do.
enum class QClipboardAction { Cut = 0, Copy = 1, Paste = 2 };

Q_DECLARE_METATYPE(QClipboardAction)

#endif // QCLIPBOARDACTION_H
