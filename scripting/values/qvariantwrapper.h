#ifndef QVARIANTWRAPPER_H
#define QVARIANTWRAPPER_H

#include <luabind/scope.hpp>

#include <QVariant>

// A QVariant that has no Lua form of its own, handed to a script as an opaque
// object ("Variant_wrapper") so that it can be passed back unchanged. Made in
// Lua it holds an invalid variant.
struct QVariant_wrapper
{
    QVariant value;
};

// The registration of "Variant_wrapper": a constructor without arguments, no
// methods, no properties.
luabind::scope bindVariantWrapper();

#endif // QVARIANTWRAPPER_H
