#ifndef QLUATEXTARGS_H
#define QLUATEXTARGS_H

// A text argument of a member whose bound is known (QLuaTextKind): the Lua
// string is judged by its length before it is converted, so that a string of
// hundreds of megabytes given to a label costs no conversion of its whole.
// Each byte of a Lua string gives at most one UTF-16 unit and every three
// give at least one (UTF-8 needs four bytes for two units, three for one;
// what is no UTF-8 is read as Latin-1, a unit a byte): a string of more than
// three times Limit bytes is surely past the bound, and only as much of it
// is converted as shows that (Limit + 1 units at least), for the member's
// own check (luaCheckText) to refuse with its usual error. The members taking
// one still check the text they get.

#include "values/qluatexts.h"
#include "values/qluavalues.h"

#include <luabind/object.hpp>

#include <QString>

// The text of the Lua string at index, or for one of more than 3 * (limit
// + 1) bytes (up to its first NUL, as luaToQString reads it) the text of its
// first 3 * (limit + 1) bytes, which is longer than limit. An empty text for
// a value that is no string.
QString luaToQStringWithin(lua_State *L, int index, qsizetype limit);

template <qsizetype Limit>
struct QLuaBoundedText
{
    QString text;
    operator const QString &() const { return text; }
};
// Labels, line edits, painter texts: luaInterfaceTextLimit characters.
using QLuaInterfaceText = QLuaBoundedText<luaInterfaceTextLimit>;
// An editor's text: luaEditorTextLimit characters.
using QLuaEditorText = QLuaBoundedText<luaEditorTextLimit>;

namespace luabind {

template <qsizetype Limit>
struct default_converter<QLuaBoundedText<Limit>> : native_converter_base<QLuaBoundedText<Limit>>
{
    static int compute_score(lua_State *L, int index)
    {
        return lua_type(L, index) == LUA_TSTRING ? 0 : -1;
    }
    QLuaBoundedText<Limit> from(lua_State *L, int index) { return {luaToQStringWithin(L, index, Limit)}; }
    void to(lua_State *L, const QLuaBoundedText<Limit> &value) { pushQString(L, value.text); }
};
template <qsizetype Limit>
struct default_converter<const QLuaBoundedText<Limit> &> : default_converter<QLuaBoundedText<Limit>>
{
};

} // namespace luabind

#endif // QLUATEXTARGS_H
