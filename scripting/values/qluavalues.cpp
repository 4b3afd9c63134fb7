/*
 * Converts values between the Lua stack and Qt types, and shortens script text for display. The
 * readers of one type test the Lua type first and give an empty result, or skip the element, when
 * it does not match; the push functions leave one new value on the stack. Table readers share
 * visitSequence, which settles the key order. luaToVariant and variantToLua pick among these
 * converters by type, and QLuaValue keeps what has no Qt counterpart as a registry reference. Such
 * a reference is checked against its state's token before the registry is touched.
 */
#include "values/qluavalues.h"

#include "values/qluamemory.h"
#include "values/qluastatetoken.h"
#include "values/qluatextargs.h"
#include "values/qvariantwrapper.h"

#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QLine>
#include <QObject>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// UTF-8 and Latin-1 agree on bytes below 0x80, so textOfBytes can skip the decoder when this
// holds. An empty string counts as ASCII.
bool isAscii(const char *data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

// The values of a table at the keys 1, 2, 3 ... in key order. A table is
// read by its keys rather than by traversal, whose order differs from state
// to state; a hole contributes nothing and the keys after it still count.
template <class Visit>
void visitSequence(lua_State *L, int index, Visit visit)
{
    if (lua_type(L, index) != LUA_TTABLE)
        return;
    // A relative index would name another slot once lua_pushnil puts a key above the table.
    index = lua_absindex(L, index);
    const size_t length = lua_rawlen(L, index);
    size_t count = 0;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        ++count;
        // Pops the value and leaves the key, which lua_next needs on top to find the following
        // entry.
        lua_pop(L, 1);
    }
    // With as many entries as the length, the keys are read directly and nothing is collected or
    // sorted. A table with the keys 1, 2, 5 and "x" has four entries against a length of 2 or 5,
    // so it takes the slower path below, which visits 1, 2 and 5.
    if (count == length) {
        for (size_t i = 1; i <= length; ++i) {
            lua_rawgeti(L, index, int(i));
            // visit finds the element at -1 and must leave the stack as deep as it was, because
            // the pop that follows removes one slot.
            visit(L, -1);
            lua_pop(L, 1);
        }
        return;
    }
    std::vector<lua_Number> positions;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER) {
            // lua_tonumber leaves the key as it is; lua_tolstring would turn a number key into a
            // string in place and upset the next lua_next.
            const lua_Number key = lua_tonumber(L, -1);
            if (key >= 1 && key == std::floor(key))
                positions.push_back(key);
        }
    }
    std::sort(positions.begin(), positions.end());
    for (lua_Number key : positions) {
        lua_pushnumber(L, key);
        lua_rawget(L, index);
        visit(L, -1);
        lua_pop(L, 1);
    }
}

// Matches the exact meta-type without trying a conversion, and pushes nothing when it returns
// false, so variantToLua can chain calls until one succeeds.
template <class T>
bool pushIfA(lua_State *L, const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<T>())
        return false;
    luabind::object(L, value.value<T>()).push(L);
    return true;
}

// The class name must equal name exactly before the cast is tried. On success *out receives a copy
// that no longer depends on the Lua object; otherwise *out is left untouched.
template <class T>
bool instanceOf(lua_State *L, int index, const char *name, QVariant *out)
{
    luabind::object value(luabind::from_stack(L, index));
    if (luaClassName(L, index) != name)
        return false;
    if (T *p = luabind::object_cast_nothrow<T *>(value).get_value_or(nullptr)) {
        *out = QVariant::fromValue(*p);
        return true;
    }
    return false;
}

} // namespace

// The range is tested before the cast because converting an out-of-range double to an integer is
// undefined in C++. -3.7 gives -3, and 1e300 gives the largest qint64.
qint64 luaNumberToInt64(double number)
{
    if (std::isnan(number))
        return 0;
    number = std::trunc(number);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (number >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    // -2^63 itself is a valid qint64, so the comparison is strict and lets it through to the cast.
    if (number < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

namespace {

// The text of size bytes of a Lua string: UTF-8, or Latin-1 when they are
// no UTF-8.
QString textOfBytes(const char *data, size_t size)
{
    if (isAscii(data, size))
        return QString::fromLatin1(data, qsizetype(size));
    // Stateless makes the decoder report a sequence cut off at the end as an error instead of
    // keeping it for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(data, qsizetype(size)));
    if (decoder.hasError())
        return QString::fromLatin1(data, qsizetype(size));
    return text;
}

} // namespace

QString luaToQString(lua_State *L, int index)
{
    // The type is tested first because lua_tolstring also accepts a number and would change the
    // stack slot itself into a string.
    if (lua_type(L, index) != LUA_TSTRING)
        return QString();
    size_t size = 0;
    const char *data = lua_tolstring(L, index, &size);
    // A string is text up to its first NUL, as a C string would be.
    return textOfBytes(data, qstrnlen(data, size));
}

QString luaArgumentToQString(lua_State *L, int index)
{
    // A string of a megabyte or more is judged against the budget before
    // its text (two bytes a unit, a unit a byte at most) is made.
    constexpr size_t judgedSize = size_t(1) << 20;
    // The size tested is the whole length, bytes after a NUL included. A string of 1048576 bytes
    // asks for 2097152 bytes; one byte less is converted without asking.
    size_t size = 0;
    if (lua_type(L, index) == LUA_TSTRING && (lua_tolstring(L, index, &size), size >= judgedSize))
        luaRequireMemory(L, 2 * qint64(size));
    return luaToQString(L, index);
}

// Gives the full text when it may fit limit, else a beginning that is certain to be longer than
// limit. The caller can therefore test the result's size, but must not take an overlong result for
// the complete text.
QString luaToQStringWithin(lua_State *L, int index, qsizetype limit)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return QString();
    size_t size = 0;
    const char *data = lua_tolstring(L, index, &size);
    // A UTF-16 unit comes from at most three UTF-8 bytes, so this many bytes make more than limit
    // units. With a limit of 10 it is 33 bytes, at least 11 units; if the cut splits a character,
    // the Latin-1 reading gives 33. A negative limit counts as 0.
    const size_t enough = 3 * (size_t(qMax<qsizetype>(limit, 0)) + 1);
    if (size <= enough || qstrnlen(data, enough + 1) <= enough)
        return luaToQString(L, index);
    // Surely past the bound: only a part as long as shows it.
    return textOfBytes(data, enough);
}

void pushQString(lua_State *L, const QString &text)
{
    // Short ASCII text (most names) goes straight from a stack buffer,
    // without a temporary byte array; the conversion is then the identity.
    constexpr qsizetype shortLength = 256;
    if (text.size() <= shortLength) {
        char buffer[shortLength];
        const QChar *units = text.constData();
        const qsizetype size = text.size();
        qsizetype i = 0;
        for (; i < size; ++i) {
            const char16_t unit = units[i].unicode();
            if (unit == 0 || unit >= 0x80)
                break;
            buffer[i] = char(unit);
        }
        // The loop stopped at the end, at a NUL or at a non-ASCII unit. The first two leave the
        // finished text in the buffer: "ab", NUL, "cd" pushes "ab". The third falls through to the
        // UTF-8 conversion, which starts over from the whole text.
        if (i == size || units[i].isNull()) {
            lua_pushlstring(L, buffer, size_t(i));
            return;
        }
    }
    const qsizetype nul = text.indexOf(QChar(0));
    const QByteArray utf8 = (nul < 0 ? text : text.left(nul)).toUtf8();
    lua_pushlstring(L, utf8.constData(), size_t(utf8.size()));
}

QByteArray luaToBytes(lua_State *L, int index)
{
    QByteArray bytes;
    visitSequence(L, index, [&bytes](lua_State *L, int i) {
        // A value that is no number still appends a byte, so the bytes after it keep their
        // positions. For numbers the mask wraps: 256 gives 0, -1 gives 255 and 300.9 gives 44.
        char byte = 0;
        if (lua_type(L, i) == LUA_TNUMBER)
            byte = char(luaNumberToInt64(lua_tonumber(L, i)) & 0xff);
        bytes.append(byte);
    });
    return bytes;
}

void pushBytes(lua_State *L, const QByteArray &bytes)
{
    lua_createtable(L, int(bytes.size()), 0);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Byte 200 is pushed as -56, and the mask in luaToBytes turns -56 back into 200, so an
        // array survives the round trip.
        lua_pushinteger(L, static_cast<signed char>(bytes.at(i)));
        lua_rawseti(L, -2, int(i + 1));
    }
}

QStringList luaToStringList(lua_State *L, int index)
{
    QStringList list;
    visitSequence(L, index, [&list](lua_State *L, int i) {
        // Without this test luaToQString would add an empty text for each other value. Numbers are
        // skipped too, not converted.
        if (lua_type(L, i) == LUA_TSTRING)
            list.append(luaToQString(L, i));
    });
    return list;
}

void pushStringList(lua_State *L, const QStringList &list)
{
    lua_createtable(L, int(list.size()), 0);
    for (qsizetype i = 0; i < list.size(); ++i) {
        pushQString(L, list.at(i));
        // lua_rawseti pops the value it stores, so the table is on top again for the next round.
        lua_rawseti(L, -2, int(i + 1));
    }
}

QList<qreal> luaToNumberList(lua_State *L, int index)
{
    QList<qreal> list;
    visitSequence(L, index, [&list](lua_State *L, int i) {
        // Tests the actual type, so a string such as "12" is skipped although Lua could convert
        // it.
        if (lua_type(L, i) == LUA_TNUMBER)
            list.append(lua_tonumber(L, i));
    });
    return list;
}

void pushNumberList(lua_State *L, const QList<qreal> &list)
{
    lua_createtable(L, int(list.size()), 0);
    for (qsizetype i = 0; i < list.size(); ++i) {
        lua_pushnumber(L, list.at(i));
        lua_rawseti(L, -2, int(i + 1));
    }
}

namespace {

template <class T>
QList<T> objectList(lua_State *L, int index, const char *className)
{
    QList<T> list;
    visitSequence(L, index, [&](lua_State *L, int i) {
        // The name decides before the cast, so an instance registered under another class name is
        // skipped.
        if (luaClassName(L, i) != className)
            return;
        luabind::object value(luabind::from_stack(L, i));
        if (T *p = luabind::object_cast_nothrow<T *>(value).get_value_or(nullptr))
            list.append(*p);
    });
    return list;
}

template <class T>
void pushObjectList(lua_State *L, const QList<T> &list)
{
    lua_createtable(L, int(list.size()), 0);
    for (qsizetype i = 0; i < list.size(); ++i) {
        luabind::object(L, list.at(i)).push(L);
        lua_rawseti(L, -2, int(i + 1));
    }
}

} // namespace

QList<QPoint> luaToPointList(lua_State *L, int index)
{
    return objectList<QPoint>(L, index, "Point");
}

QList<QRect> luaToRectList(lua_State *L, int index)
{
    return objectList<QRect>(L, index, "Rect");
}

QList<QLine> luaToLineList(lua_State *L, int index)
{
    return objectList<QLine>(L, index, "Line");
}

void pushPointList(lua_State *L, const QList<QPoint> &list)
{
    pushObjectList(L, list);
}

void pushRectList(lua_State *L, const QList<QRect> &list)
{
    pushObjectList(L, list);
}

void pushLineList(lua_State *L, const QList<QLine> &list)
{
    pushObjectList(L, list);
}

// ---------------------------------------------------------------- QLuaValue

struct QLuaValue::Reference
{
    // Shared with the state's other users and compared by its state field, so validity can be
    // tested without touching a lua_State that may be closed.
    std::shared_ptr<QLuaStateToken> token;
    lua_State *main = nullptr;
    // LUA_NOREF until luaL_ref succeeds; luaL_unref ignores that value, so a half-built Reference
    // can be destroyed.
    int ref = LUA_NOREF;

    // Runs when the last QLuaValue sharing this Reference goes, so copies of a holder release the
    // registry slot once.
    ~Reference()
    {
        if (token && token->state == main && main)
            luaL_unref(main, LUA_REGISTRYINDEX, ref);
    }
    bool alive() const { return token && token->state == main && main; }
};

// Without a token m_ref stays empty and the holder behaves like a default one.
QLuaValue::QLuaValue(lua_State *L, int index)
{
    auto reference = std::make_shared<Reference>();
    reference->token = luaStateToken(L);
    if (!reference->token)
        return;
    // The token's state is kept rather than L, as L may be a coroutine that is collected before
    // the reference is released.
    reference->main = reference->token->state;
    lua_pushvalue(L, index);
    // luaL_ref pops the copy pushed above. A nil value gets LUA_REFNIL, for which push reads nil
    // back.
    reference->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    m_ref = std::move(reference);
}

void QLuaValue::push(lua_State *L) const
{
    // A reference is just an integer key, and in another state's registry the same integer may
    // belong to an unrelated value; hence the comparison of tokens.
    if (!m_ref || !m_ref->alive() || luaStateToken(L) != m_ref->token) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref->ref);
}

bool QLuaValue::isAlive() const
{
    return m_ref && m_ref->alive();
}

// -------------------------------------------------------------- class names

QString luaScriptClassName(const QObject *object)
{
    if (!object)
        return QString();
    QString name = QString::fromLatin1(object->metaObject()->className());
    // The second letter must be upper case: "QLineEdit" becomes "LineEdit", while a class called
    // "Queue" keeps its name.
    if (name.size() > 1 && name.startsWith(QLatin1Char('Q')) && name.at(1).isUpper())
        name.remove(0, 1);
    return name;
}

std::string luaClassName(lua_State *L, int index)
{
    if (lua_type(L, index) == LUA_TUSERDATA) {
        // Userdata that is not a luabind instance gives null here and falls through to Lua's type
        // name.
        if (luabind::detail::object_rep *instance = luabind::detail::get_instance(L, index)) {
            if (instance->crep() && instance->crep()->name())
                return instance->crep()->name();
        }
    }
    return lua_typename(L, lua_type(L, index));
}

std::string luaClassName(const luabind::object &value)
{
    // An object without an interpreter has no stack to be pushed on, so it is named "nil"
    // directly.
    lua_State *L = value.interpreter();
    if (!L)
        return "nil";
    value.push(L);
    std::string name = luaClassName(L, -1);
    lua_pop(L, 1);
    return name;
}

bool isLuaClass(const luabind::object &value, const char *name)
{
    return luaClassName(value) == name;
}

bool isLuaClassLike(const luabind::object &value, const char *text)
{
    return luaClassName(value).find(text) != std::string::npos;
}

bool isQPoint(const luabind::object &value)
{
    return isLuaClass(value, "Point");
}

bool isQLine(const luabind::object &value)
{
    return isLuaClass(value, "Line");
}

bool isQRect(const luabind::object &value)
{
    return isLuaClass(value, "Rect");
}

// ------------------------------------------------------------------ QVariant

QVariant luaToVariant(lua_State *L, int index)
{
    index = lua_absindex(L, index);
    switch (lua_type(L, index)) {
    case LUA_TNUMBER: {
        const lua_Number number = lua_tonumber(L, index);
        // NaN differs from itself and so leaves here as a double; infinity equals its own floor
        // and needs the second test. Past this point the number is whole and finite: 3.0 gives int
        // 3, 3000000000 gives qint64 and 1e300 stays double.
        if (number != std::floor(number) || std::isinf(number))
            return QVariant(double(number));
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return QVariant(int(number));
        if (number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            return QVariant(qint64(number));
        return QVariant(double(number));
    }
    case LUA_TBOOLEAN:
        return QVariant(bool(lua_toboolean(L, index)));
    case LUA_TSTRING:
        return QVariant(luaToQString(L, index));
    case LUA_TUSERDATA: {
        QVariant result;
        // Unwrapping returns the held variant itself, so a value that variantToLua had to wrap
        // comes back without a second layer.
        if (luaClassName(L, index) == "Variant_wrapper") {
            luabind::object value(luabind::from_stack(L, index));
            if (auto *wrapper = luabind::object_cast_nothrow<QVariant_wrapper *>(value).get_value_or(nullptr))
                return wrapper->value;
        }
        if (instanceOf<QSize>(L, index, "Size", &result) || instanceOf<QRect>(L, index, "Rect", &result)
            || instanceOf<QPoint>(L, index, "Point", &result) || instanceOf<QLine>(L, index, "Line", &result)
            || instanceOf<QMargins>(L, index, "Margins", &result) || instanceOf<QFont>(L, index, "Font", &result)
            || instanceOf<QBrush>(L, index, "Brush", &result) || instanceOf<QColor>(L, index, "Color", &result))
            return result;
        break;
    }
    default:
        break;
    }
    // Reached by nil, tables, functions and unmatched userdata. The result shares the Lua value
    // rather than copying it, so later changes to a table show through it.
    return QVariant::fromValue(QLuaValue(L, index));
}

namespace {

// The number an enumeration or flag set holds, read at its own size; a flag
// set's bits never read as negative.
lua_Number enumerationNumber(const QVariant &value)
{
    const QMetaType type = value.metaType();
    // The type name is checked as well as the flag, so a 4-byte flag set with only its top bit set
    // reads as 2147483648, not -2147483648.
    const bool isUnsigned = (type.flags() & QMetaType::IsUnsignedEnumeration)
                            || QByteArrayView(type.name()).startsWith("QFlags<");
    const void *data = value.constData();
    switch (type.sizeOf()) {
    case 1:
        return isUnsigned ? lua_Number(*static_cast<const quint8 *>(data)) : *static_cast<const qint8 *>(data);
    case 2:
        return isUnsigned ? lua_Number(*static_cast<const quint16 *>(data)) : *static_cast<const qint16 *>(data);
    case 4:
        return isUnsigned ? lua_Number(*static_cast<const quint32 *>(data)) : *static_cast<const qint32 *>(data);
    case 8:
        return isUnsigned ? lua_Number(*static_cast<const quint64 *>(data))
                          : lua_Number(*static_cast<const qint64 *>(data));
    default:
        return 0;
    }
}

} // namespace

void variantToLua(lua_State *L, const QVariant &value)
{
    // An enumeration or flag set reads as the number Qt holds, as the bound
    // members give it, never as its key's name.
    if (value.metaType().flags() & QMetaType::IsEnumeration) {
        // Handled before the text conversion further down, which could turn a registered
        // enumeration into its key's name.
        lua_pushnumber(L, enumerationNumber(value));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        lua_pushboolean(L, value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Lua numbers here are doubles, so whole numbers beyond 2^53 may be rounded.
        lua_pushnumber(L, lua_Number(value.toLongLong()));
        return;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        lua_pushnumber(L, lua_Number(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        lua_pushnumber(L, value.toDouble());
        return;
    case QMetaType::QString:
        pushQString(L, value.toString());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // Pushed with its length, so NUL bytes survive, unlike in pushQString, which stops at the
        // first one.
        lua_pushlstring(L, bytes.constData(), size_t(bytes.size()));
        return;
    }
    case QMetaType::QStringList:
        pushStringList(L, value.toStringList());
        return;
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<QLuaValue>()) {
        value.value<QLuaValue>().push(L);
        return;
    }
    // Must stay ahead of the QString test: QVariant can convert a QFont or QColor to text, and a
    // script would then get a string instead of an object.
    if (pushIfA<QSize>(L, value) || pushIfA<QRect>(L, value) || pushIfA<QPoint>(L, value)
        || pushIfA<QLine>(L, value) || pushIfA<QMargins>(L, value) || pushIfA<QFont>(L, value)
        || pushIfA<QBrush>(L, value) || pushIfA<QColor>(L, value))
        return;
    if (value.isValid() && value.canConvert<QString>()) {
        pushQString(L, value.toString());
        return;
    }
    luabind::object(L, QVariant_wrapper{value}).push(L);
}

namespace {

QString leftOutNote(qint64 characters)
{
    // The count apart: the translation tools read no template argument in a
    // call they look into.
    const int count = int(std::min<qint64>(characters, INT_MAX));
    return QCoreApplication::translate("QScriptState", "[%n more characters left out]", nullptr, count);
}

// Whether text is what shownScriptText made of a longer text: at most
// shownTextLimit characters, then a line saying how many were left out.
bool isShownForm(const QString &text)
{
    // The position of the last line break is also the number of characters kept. The 256 limit
    // keeps the search for digits short.
    const qsizetype end = text.lastIndexOf(QLatin1Char('\n'));
    if (end < 0 || end > shownTextLimit || text.size() - end > 256)
        return false;
    const QStringView note = QStringView(text).mid(end + 1);
    qsizetype first = 0;
    while (first < note.size() && !note.at(first).isDigit())
        ++first;
    qsizetype last = first;
    while (last < note.size() && note.at(last).isDigit())
        ++last;
    bool number = false;
    const qint64 count = note.mid(first, last - first).toLongLong(&number);
    // Rebuilds the note from the number found and compares it whole, so an ordinary last line
    // containing digits does not pass, and the check follows the translation in use.
    return number && note == leftOutNote(count);
}

} // namespace

QString shownScriptText(const QString &text)
{
    // Of 5000 characters 4096 are kept and the note says 904. With its untranslated note that
    // result has 4127 characters, over the limit again, so without isShownForm a second pass would
    // cut it and report a wrong count.
    if (text.size() <= shownTextLimit || isShownForm(text))
        return text;
    qsizetype kept = shownTextLimit;
    // Never half a character.
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QLatin1Char('\n') + leftOutNote(text.size() - kept);
}

QString shownScriptText(QByteArrayView text)
{
    // Enough bytes for the characters shown and the note that more follow,
    // cut before a character that continues: at most three bytes back, as a
    // UTF-8 character has four at most (text that is not UTF-8 reads as
    // Latin-1, where every byte is a character).
    qsizetype cut = std::min<qsizetype>(text.size(), shownTextLimit * 4 + 4);
    // Moves the cut back to the first byte of a character; otherwise valid UTF-8 split there would
    // count as an error and be read as Latin-1. The size test keeps at(cut) inside the text.
    for (int back = 0; back < 3 && cut > 0 && cut < text.size() && (uchar(text.at(cut)) & 0xC0) == 0x80; ++back)
        --cut;
    const QByteArrayView head = text.first(cut);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString shown = decoder.decode(head);
    const bool latin1 = decoder.hasError();
    if (latin1)
        shown = QString::fromLatin1(head);
    // The whole text is decoded, so the other overload can finish. A text already in shown form
    // always comes this way: it has at most 4352 units, hence at most 13056 bytes, below the cut
    // of 16388.
    if (cut == text.size())
        return shownScriptText(shown);
    // The characters left out of the rest: every byte that begins one.
    qint64 rest = 0;
    if (latin1) {
        // Which encoding applies was decided from the head alone; the rest is counted but not
        // decoded.
        rest = text.size() - cut;
    } else {
        for (qsizetype i = cut; i < text.size(); ++i)
            rest += (uchar(text.at(i)) & 0xC0) != 0x80;
    }
    qsizetype kept = std::min<qsizetype>(shownTextLimit, shown.size());
    if (kept > 0 && shown.at(kept - 1).isHighSurrogate())
        --kept;
    // Adds what was decoded but is not shown. For 20000 ASCII bytes the loop counts 3612 after the
    // cut, and 16388 - 4096 = 12292 are added, giving 15904.
    rest += shown.size() - kept;
    return shown.left(kept) + QLatin1Char('\n') + leftOutNote(rest);
}

QString luaShownText(lua_State *L, int index)
{
    // Numbers are handled apart from strings, since lua_tolstring would change the caller's stack
    // slot. Fourteen significant digits show 0.1 as "0.1".
    const int type = lua_type(L, index);
    if (type == LUA_TNUMBER)
        return QString::number(lua_tonumber(L, index), 'g', 14);
    if (type != LUA_TSTRING)
        return QString();
    size_t size = 0;
    // The view points into Lua's own string, so the value has to stay on the stack until
    // shownScriptText has made its copy.
    const char *bytes = lua_tolstring(L, index, &size);
    // A string is text up to its first NUL, as luaToQString reads it.
    return shownScriptText(QByteArrayView(bytes, qsizetype(qstrnlen(bytes, size))));
}
