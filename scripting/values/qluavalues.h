#ifndef QLUAVALUES_H
#define QLUAVALUES_H

// How Qt values cross into Lua and back. Every bound function taking or
// returning one of these types goes through the converters at the end of this
// file; the plain functions serve code working on the Lua stack directly.
//
// Text is UTF-8 both ways; bytes that are not valid UTF-8 read as Latin-1, so
// older scripts written in an 8-bit code page keep working. Byte arrays are
// tables of byte values and never pass through text. Numbers stay numbers and
// booleans stay booleans.

#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

#include <QByteArray>
#include <QLine>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <string>

class QObject;

struct QLuaStateToken;

// The text of the string at index (its bytes up to the first NUL); an empty
// text when the value is not a string.
QString luaToQString(lua_State *L, int index);
// luaToQString for a bound call's argument: a string of a megabyte or more
// raises "not enough memory" (as luaRaiseError) unless its text fits the
// budget, before the text is made.
QString luaArgumentToQString(lua_State *L, int index);
// Pushes the text as UTF-8, cut at its first U+0000; a null text pushes "".
void pushQString(lua_State *L, const QString &text);

// A script's text as the program shows it (an error box, a line of its
// output): the text itself when it has at most shownTextLimit characters,
// else its beginning and a last line saying how many characters were left
// out. A huge message would hold the program for as long as it lays it out.
// A text already in that form (cut, with its last line) is left as it is.
constexpr qsizetype shownTextLimit = 4096;
QString shownScriptText(const QString &text);
// The same of text given as UTF-8 (Latin-1 when it is not UTF-8), decoding
// no more of it than is shown.
QString shownScriptText(QByteArrayView text);
// shownScriptText of the string or number at index, converting no more of a
// long string than is shown (a script's error may be hundreds of megabytes);
// a null text for any other value.
QString luaShownText(lua_State *L, int index);

// The bytes of a byte table: its values at the keys 1, 2, 3 ... in key order
// (other keys are ignored, a hole contributes nothing), each number's
// integral part taken modulo 256, any other value the byte 0. An empty array
// when the value is not a table.
QByteArray luaToBytes(lua_State *L, int index);
// Pushes a new table whose element i+1 is byte i as a signed value (-128..127).
void pushBytes(lua_State *L, const QByteArray &bytes);

// The strings of a table at the keys 1, 2, 3 ... in key order; other values
// are skipped.
QStringList luaToStringList(lua_State *L, int index);
void pushStringList(lua_State *L, const QStringList &list);

// The numbers of a table at the keys 1, 2, 3 ... in key order; other values
// are skipped.
QList<qreal> luaToNumberList(lua_State *L, int index);
void pushNumberList(lua_State *L, const QList<qreal> &list);

// The bound objects of class className ("Point", "Rect", "Line") of a table
// at the keys 1, 2, 3 ... in key order, copied; other values, tables with x
// and y fields among them, are skipped.
QList<QPoint> luaToPointList(lua_State *L, int index);
QList<QRect> luaToRectList(lua_State *L, int index);
QList<QLine> luaToLineList(lua_State *L, int index);
// Pushes a table of new Lua-owned objects.
void pushPointList(lua_State *L, const QList<QPoint> &list);
void pushRectList(lua_State *L, const QList<QRect> &list);
void pushLineList(lua_State *L, const QList<QLine> &list);

// A Lua value kept inside a QVariant (the meta-type is also known as
// "luabind::object"). It holds a registry reference that it releases only
// while its state is open: a copy that outlives the state pushes nil.
class QLuaValue
{
public:
    // An empty holder: pushes nil.
    QLuaValue() = default;
    // A reference to the value at index of L.
    QLuaValue(lua_State *L, int index);

    // Pushes the value; nil when the holder is empty, its state is closed or L
    // belongs to another state.
    void push(lua_State *L) const;
    // False when empty or when the state has been closed.
    bool isAlive() const;

private:
    struct Reference;
    std::shared_ptr<const Reference> m_ref;
};
Q_DECLARE_METATYPE(QLuaValue)

// The Lua class name of a value: the registered class name of a bound
// instance ("Point", "Variant_wrapper", ...), else Lua's own type name
// ("nil", "table", "userdata", ...).
std::string luaClassName(lua_State *L, int index);
std::string luaClassName(const luabind::object &value);
// The class of a Qt object as scripts name it, for messages: Qt's class
// without its leading Q ("LineEdit", "ScrollBar"); empty for null.
QString luaScriptClassName(const QObject *object);
// Whether the class name equals name exactly (case matters).
bool isLuaClass(const luabind::object &value, const char *name);
// Whether the class name contains text (case matters).
bool isLuaClassLike(const luabind::object &value, const char *text);
bool isQPoint(const luabind::object &value);
bool isQLine(const luabind::object &value);
bool isQRect(const luabind::object &value);

// The QVariant for the Lua value at index: an integral number that fits in
// int gives int, a larger one qint64, a fraction double; a boolean bool; a
// string QString; a Variant_wrapper the variant it holds; a Point, Line, Rect,
// Size, Margins, Font, Brush or Color a copy of the value; anything else a
// QLuaValue. Never an invalid variant.
QVariant luaToVariant(lua_State *L, int index);
// Pushes one Lua value for a QVariant: numbers of every width as numbers,
// bool as a boolean, QString as text, QByteArray as a string of its raw
// bytes, QStringList as a table of strings, the geometry values, fonts,
// brushes and colours as new Lua owned objects, a QLuaValue as the value it refers to, anything else that
// converts to text as text, and the rest (an invalid variant included) as a
// new Variant_wrapper.
void variantToLua(lua_State *L, const QVariant &value);

// The number as an integer with its fraction dropped, clamped to the range of
// qint64 (NaN gives 0): Lua numbers are doubles and any of them may arrive.
qint64 luaNumberToInt64(double number);

namespace luabind {

template <>
struct default_converter<QString> : native_converter_base<QString>
{
    static int compute_score(lua_State *L, int index)
    {
        return lua_type(L, index) == LUA_TSTRING ? 0 : -1;
    }
    QString from(lua_State *L, int index) { return luaArgumentToQString(L, index); }
    void to(lua_State *L, const QString &value) { pushQString(L, value); }
};
template <>
struct default_converter<const QString &> : default_converter<QString>
{
};

template <>
struct default_converter<QByteArray> : native_converter_base<QByteArray>
{
    static int compute_score(lua_State *L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    QByteArray from(lua_State *L, int index) { return luaToBytes(L, index); }
    void to(lua_State *L, const QByteArray &value) { pushBytes(L, value); }
};
template <>
struct default_converter<const QByteArray &> : default_converter<QByteArray>
{
};

template <>
struct default_converter<QStringList> : native_converter_base<QStringList>
{
    static int compute_score(lua_State *L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    QStringList from(lua_State *L, int index) { return luaToStringList(L, index); }
    void to(lua_State *L, const QStringList &value) { pushStringList(L, value); }
};
template <>
struct default_converter<const QStringList &> : default_converter<QStringList>
{
};

// Lists of numbers, points, rectangles and lines are tables.
template <class List, List (*From)(lua_State *, int), void (*To)(lua_State *, const List &)>
struct table_converter : native_converter_base<List, table_converter<List, From, To>>
{
    static int compute_score(lua_State *L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    List from(lua_State *L, int index) { return From(L, index); }
    void to(lua_State *L, const List &value) { To(L, value); }
};

template <>
struct default_converter<QList<qreal>> : table_converter<QList<qreal>, &luaToNumberList, &pushNumberList>
{
};
template <>
struct default_converter<const QList<qreal> &> : default_converter<QList<qreal>>
{
};
template <>
struct default_converter<QList<QPoint>> : table_converter<QList<QPoint>, &luaToPointList, &pushPointList>
{
};
template <>
struct default_converter<const QList<QPoint> &> : default_converter<QList<QPoint>>
{
};
template <>
struct default_converter<QList<QRect>> : table_converter<QList<QRect>, &luaToRectList, &pushRectList>
{
};
template <>
struct default_converter<const QList<QRect> &> : default_converter<QList<QRect>>
{
};
template <>
struct default_converter<QList<QLine>> : table_converter<QList<QLine>, &luaToLineList, &pushLineList>
{
};
template <>
struct default_converter<const QList<QLine> &> : default_converter<QList<QLine>>
{
};
template <>
struct default_converter<QPolygon> : native_converter_base<QPolygon>
{
    static int compute_score(lua_State *L, int index)
    {
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    QPolygon from(lua_State *L, int index) { return QPolygon(luaToPointList(L, index)); }
    void to(lua_State *L, const QPolygon &value) { pushPointList(L, value); }
};
template <>
struct default_converter<const QPolygon &> : default_converter<QPolygon>
{
};

// A QVariant parameter takes any Lua value; it scores below every typed
// overload so that an exact match of another overload wins.
template <>
struct default_converter<QVariant> : native_converter_base<QVariant>
{
    static int compute_score(lua_State *L, int index)
    {
        return lua_type(L, index) == LUA_TNONE ? -1 : 1;
    }
    QVariant from(lua_State *L, int index) { return luaToVariant(L, index); }
    void to(lua_State *L, const QVariant &value) { variantToLua(L, value); }
};
template <>
struct default_converter<const QVariant &> : default_converter<QVariant>
{
};

} // namespace luabind

#endif // QLUAVALUES_H
