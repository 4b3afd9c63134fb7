#ifndef SCRIPTPROPERTYROUTES_H
#define SCRIPTPROPERTYROUTES_H

// A kind of statement that sets a bound property by another route than its
// member: Object:setProperty, a table applied to the object, a constructor
// table, or a style sheet's "qproperty-" declaration (its name spelt with
// CSS escapes now and then; set through the styleSheet member, by name, by a
// table or on a parent), its value a hostile number, a text naming files (a
// nested style sheet whose url( hides behind an escape among them) or any
// value the generator draws. The object is made big first now and then
// through another count of its (a table's rows), so that a bound depending
// on it (the columns of a table of many rows) is met; then it is shown,
// rendered or measured, which is when Qt applies a style sheet's
// properties.

#include "fuzzdraw.h"

#include <QString>
#include <QStringList>

namespace ScriptPropertyRoutes {

// Helpers the statements use (CSSV), for the scripts' prelude.
QString prelude();

// The statement: an object of cls (made without arguments; widget tells a
// widget class) whose property name gets value (a Lua expression) by one
// of the routes. counts: the writable properties of cls that size it
// ("rowCount"), one of which may be grown first.
QString route(FuzzDraw &d, const QString &cls, bool widget, const QString &name, const QString &value,
              const QStringList &counts);

} // namespace ScriptPropertyRoutes

#endif // SCRIPTPROPERTYROUTES_H
