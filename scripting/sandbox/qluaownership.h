#ifndef QLUAOWNERSHIP_H
#define QLUAOWNERSHIP_H

// Who made each object a script reaches, and what that allows.
//
// Qt keeps plain pointers to the children it makes for itself (a scroll
// area's viewport and scroll bars, a combo box's line edit, a dialog's size
// grip, a progress dialog's label, bar and button) and to the widgets it is
// handed to keep (a viewport, a corner widget, a wizard's page, an item's
// widget). Moving such an object under another parent, or freeing it with a
// parent of the script's, leaves Qt holding freed memory. So an object is
// either the script's (it made it, and may move and free it) or Qt's (Qt or
// the program made it, or the script handed it to Qt to keep): that one a
// script may use, never move or free.
//
// The rules of a move that hold whoever made the object: a widget's parent is
// a widget or nothing, and nothing becomes a child of itself or of what it
// holds.

#include <QString>

class QObject;

// Records object as made by a script. Nothing for null.
void luaMarkScriptMade(QObject *object);

// Records that Qt keeps its own pointer to object from now on (the script
// handed it over as a viewport, a page, an item's widget): it is Qt's from
// then on. Nothing for null.
void luaMarkKeptByQt(QObject *object);

// Whether a script made object and did not hand it to Qt to keep; false for
// null.
bool luaScriptOwns(const QObject *object);

// Whether a script made object, whether it handed it to Qt since or not;
// false for null. An object Qt kept that has no parent any more is no longer
// in Qt's care.
bool luaScriptMade(const QObject *object);

// The message of the ownership rule object breaks when a script moves it
// (changes its parent) or frees it: empty when the script owns it. verb: what
// is refused ("moved", "deleted").
QString luaOwnershipRefusal(const QObject *object, const char *verb);

// The message of the rule giving object the parent parent breaks, whoever
// made it: a widget under an object that is no widget (nor a layout, which
// places it in its own widget), or a parent that is object or stands below
// it. Empty when none, and when object is null. parent null: no parent.
QString luaParentRefusal(const QObject *object, const QObject *parent);

#endif // QLUAOWNERSHIP_H
