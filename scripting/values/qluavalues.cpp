#include "values/qluavalues.h"

#include "values/qluastatetoken.h"
#include "values/qvariantwrapper.h"

#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>

#include <QLine>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QtAlgorithms>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The values of a table at the keys 1, 2, 3 ... in key order. A table is
// read by its keys rather than by traversal, whose order differs from state
// to state; a hole contributes nothing and the keys after it still count.
template <class Visit>
void visitSequence(lua_State *L, int index, Visit visit)
{
    if (lua_type(L, index) != LUA_TTABLE)
        return;
    index = lua_absindex(L, index);
    const size_t length = lua_rawlen(L, index);
    size_t count = 0;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        ++count;
        lua_pop(L, 1);
    }
    if (count == length) {
        for (size_t i = 1; i <= length; ++i) {
            lua_rawgeti(L, index, int(i));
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

template <class T>
bool pushIfA(lua_State *L, const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<T>())
        return false;
    luabind::object(L, value.value<T>()).push(L);
    return true;
}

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

qint64 luaNumberToInt64(double number)
{
    if (std::isnan(number))
        return 0;
    number = std::trunc(number);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (number >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (number < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

namespace {

#if defined(__SSE2__)
// Widens the N bytes at data (N is 4, 8 or 16) into out and returns a mask
// with bit k set where byte k is not ASCII or is NUL.
template <int N>
inline uint widenChunk(const char *data, char16_t *out)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i chunk;
    if constexpr (N == 16) {
        chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data));
    } else if constexpr (N == 8) {
        chunk = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(data));
    } else {
        int word;
        std::memcpy(&word, data, 4);
        chunk = _mm_cvtsi32_si128(word);
    }
    const __m128i low = _mm_unpacklo_epi8(chunk, zero);
    if constexpr (N == 4) {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out), low);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), low);
        if constexpr (N == 16)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(chunk, zero));
    }
    const uint stop = uint(_mm_movemask_epi8(_mm_or_si128(chunk, _mm_cmpeq_epi8(chunk, zero))));
    return stop & ((1u << N) - 1);
}

// Narrows the N units at units (N is 2, 4 or 8) into out and returns a mask
// with bits 2k and 2k+1 set where unit k is not ASCII or is U+0000.
template <int N>
inline uint narrowChunk(const char16_t *units, char *out)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i chunk;
    if constexpr (N == 8) {
        chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
    } else if constexpr (N == 4) {
        chunk = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(units));
    } else {
        int word;
        std::memcpy(&word, units, 4);
        chunk = _mm_cvtsi32_si128(word);
    }
    const __m128i bytes = _mm_packus_epi16(chunk, chunk);
    if constexpr (N == 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out), bytes);
    } else {
        const int word = _mm_cvtsi128_si32(bytes);
        std::memcpy(out, &word, N);
    }
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(chunk, _mm_set1_epi16(short(0xff80))), zero);
    const uint stop = uint(_mm_movemask_epi8(_mm_cmpeq_epi16(ascii, zero)))
        | uint(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, zero)));
    return stop & ((1u << (2 * N)) - 1);
}

// Runs chunk over [0, size) N elements at a time, the last run overlapping
// the one before so that no element is left to a slower loop, and returns
// the index of the first element that stops it, or size. size is at least N.
template <int N, int BitsPerElement, class Chunk>
inline size_t scanChunks(size_t size, Chunk chunk)
{
    for (size_t i = 0;; i += N) {
        if (i + N > size)
            i = size - N;
        if (const uint stop = chunk(i))
            return i + qCountTrailingZeroBits(stop) / BitsPerElement;
        if (i + N == size)
            return size;
    }
}
#endif

// How many leading bytes of data are ASCII and not NUL: all of size when
// the text is plain ASCII.
Q_ALWAYS_INLINE size_t asciiLength(const char *data, size_t size)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        if (const uint stop = uint(_mm_movemask_epi8(_mm_or_si128(chunk, _mm_cmpeq_epi8(chunk, zero)))))
            return i + qCountTrailingZeroBits(stop);
    }
    // The tail as the last sixteen bytes, overlapping those already seen.
    if (i < size && size >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + size - 16));
        const uint stop = uint(_mm_movemask_epi8(_mm_or_si128(chunk, _mm_cmpeq_epi8(chunk, zero))));
        return stop ? size - 16 + qCountTrailingZeroBits(stop) : size;
    }
#endif
    // A byte is ASCII and not NUL exactly when neither it nor it minus one
    // has its top bit set, and the subtraction borrows only past a zero byte.
    // Short text is tested as two words that overlap; text that fails is
    // looked at byte by byte.
    const auto plain = [](auto word, auto ones) { return !(((word - ones) | word) & (ones << 7)); };
    if (i == 0 && size >= 8 && size < 16) {
        quint64 first, last;
        std::memcpy(&first, data, 8);
        std::memcpy(&last, data + size - 8, 8);
        if (plain(first, quint64(0x0101010101010101ULL)) && plain(last, quint64(0x0101010101010101ULL)))
            return size;
    } else if (i == 0 && size >= 4 && size < 8) {
        quint32 first, last;
        std::memcpy(&first, data, 4);
        std::memcpy(&last, data + size - 4, 4);
        if (plain(first, quint32(0x01010101U)) && plain(last, quint32(0x01010101U)))
            return size;
    }
    for (; i < size; ++i) {
        const uchar byte = uchar(data[i]);
        if (byte == 0 || byte >= 0x80)
            break;
    }
    return i;
}

// Widens the leading bytes of data that are ASCII and not NUL into out and
// returns how many there were: all of size when the text is plain ASCII.
// Units of out past that count may have been written too.
Q_ALWAYS_INLINE size_t widenAscii(const char *data, size_t size, char16_t *out)
{
#if defined(__SSE2__)
    if (size >= 16)
        return scanChunks<16, 1>(size, [=](size_t i) { return widenChunk<16>(data + i, out + i); });
    if (size >= 8)
        return scanChunks<8, 1>(size, [=](size_t i) { return widenChunk<8>(data + i, out + i); });
    if (size >= 4)
        return scanChunks<4, 1>(size, [=](size_t i) { return widenChunk<4>(data + i, out + i); });
#endif
    size_t i = 0;
    for (; i < size; ++i) {
        const uchar byte = uchar(data[i]);
        if (byte == 0 || byte >= 0x80)
            break;
        out[i] = byte;
    }
    return i;
}

// Narrows the leading units of text that are ASCII and not U+0000 into out
// and returns how many there were. Bytes of out past that count may have
// been written too.
Q_ALWAYS_INLINE qsizetype narrowAscii(const char16_t *units, qsizetype size, char *out)
{
#if defined(__SSE2__)
    const auto count = size_t(size);
    if (count >= 8)
        return qsizetype(scanChunks<8, 2>(count, [=](size_t i) { return narrowChunk<8>(units + i, out + i); }));
    if (count >= 4)
        return qsizetype(scanChunks<4, 2>(count, [=](size_t i) { return narrowChunk<4>(units + i, out + i); }));
    if (count >= 2)
        return qsizetype(scanChunks<2, 2>(count, [=](size_t i) { return narrowChunk<2>(units + i, out + i); }));
#endif
    qsizetype i = 0;
    for (; i < size; ++i) {
        const char16_t unit = units[i];
        if (unit == 0 || unit >= 0x80)
            break;
        out[i] = char(unit);
    }
    return i;
}

// Writes units up to the first U+0000 as UTF-8 into out, which holds three
// bytes a unit, and returns the end of what was written; null when a
// surrogate stands unpaired (QString::toUtf8 has its own rule for those).
char *writeUtf8(const char16_t *units, qsizetype size, char *out)
{
    qsizetype i = 0;
    while (i < size) {
        const qsizetype ascii = narrowAscii(units + i, size - i, out);
        out += ascii;
        i += ascii;
        if (i == size || units[i] == 0)
            break;
        const char16_t unit = units[i++];
        if (unit < 0x800) {
            *out++ = char(0xc0 | (unit >> 6));
            *out++ = char(0x80 | (unit & 0x3f));
        } else if (!QChar::isSurrogate(unit)) {
            *out++ = char(0xe0 | (unit >> 12));
            *out++ = char(0x80 | ((unit >> 6) & 0x3f));
            *out++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && i < size && QChar::isLowSurrogate(units[i])) {
            const char32_t code = QChar::surrogateToUcs4(unit, units[i++]);
            *out++ = char(0xf0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3f));
            *out++ = char(0x80 | ((code >> 6) & 0x3f));
            *out++ = char(0x80 | (code & 0x3f));
        } else {
            return nullptr;
        }
    }
    return out;
}

} // namespace

QString luaToQString(lua_State *L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return QString();
    size_t size = 0;
    const char *data = lua_tolstring(L, index, &size);
    const size_t ascii = asciiLength(data, size);
    // Most strings are plain ASCII: they are widened straight into the
    // result. A string is text up to its first NUL, as a C string would be.
    if (ascii == size || data[ascii] == 0) {
        if (ascii == 0)
            return QString::fromLatin1(data, 0);
        QString text(qsizetype(ascii), Qt::Uninitialized);
        widenAscii(data, ascii, reinterpret_cast<char16_t *>(text.data()));
        return text;
    }
    size = ascii + qstrnlen(data + ascii, size - ascii);
    // The ASCII start is widened and the rest decoded after it, by a decoder
    // that must not take it for the start of the text: a byte order mark
    // there is a character. A decoder may ask one unit more than it reads.
    QString text(qsizetype(size) + 1, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    widenAscii(data, ascii, out);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           ascii == 0 ? QStringDecoder::Flag::Stateless
                                      : QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar *end = decoder.appendToBuffer(reinterpret_cast<QChar *>(out + ascii),
                                              QByteArrayView(data + ascii, qsizetype(size - ascii)));
    if (!decoder.hasError()) {
        text.truncate(qsizetype(end - text.constData()));
        return text;
    }
    // Not UTF-8: every byte is one Latin-1 character.
    for (size_t i = ascii; i < size; ++i)
        out[i] = uchar(data[i]);
    text.truncate(qsizetype(size));
    return text;
}

void pushQString(lua_State *L, const QString &text)
{
    // Text goes to Lua from a buffer on the stack when it fits, without a
    // temporary byte array. Most names are plain ASCII and copied as they
    // are. Other short text is encoded there too, at most three bytes a
    // unit; long text is left to Qt's encoder, quicker over long ASCII runs.
    constexpr qsizetype stackBytes = 1024;
    constexpr qsizetype shortText = stackBytes / 8;
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    QVarLengthArray<char, stackBytes> buffer(size);
    const qsizetype ascii = narrowAscii(units, size, buffer.data());
    if (ascii == size || units[ascii] == 0) {
        lua_pushlstring(L, buffer.constData(), size_t(ascii));
        return;
    }
    if (size <= shortText) {
        buffer.resize(ascii + 3 * (size - ascii));
        if (const char *end = writeUtf8(units + ascii, size - ascii, buffer.data() + ascii)) {
            lua_pushlstring(L, buffer.constData(), size_t(end - buffer.constData()));
            return;
        }
    }
    const qsizetype nul = text.indexOf(QChar(0), ascii);
    const QByteArray utf8 = (nul < 0 ? text : text.left(nul)).toUtf8();
    lua_pushlstring(L, utf8.constData(), size_t(utf8.size()));
}

QByteArray luaToBytes(lua_State *L, int index)
{
    QByteArray bytes;
    visitSequence(L, index, [&bytes](lua_State *L, int i) {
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
        lua_pushinteger(L, static_cast<signed char>(bytes.at(i)));
        lua_rawseti(L, -2, int(i + 1));
    }
}

QStringList luaToStringList(lua_State *L, int index)
{
    QStringList list;
    visitSequence(L, index, [&list](lua_State *L, int i) {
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
        lua_rawseti(L, -2, int(i + 1));
    }
}

QList<qreal> luaToNumberList(lua_State *L, int index)
{
    QList<qreal> list;
    visitSequence(L, index, [&list](lua_State *L, int i) {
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
    std::shared_ptr<QLuaStateToken> token;
    lua_State *main = nullptr;
    int ref = LUA_NOREF;

    ~Reference()
    {
        if (token && token->state == main && main)
            luaL_unref(main, LUA_REGISTRYINDEX, ref);
    }
    bool alive() const { return token && token->state == main && main; }
};

QLuaValue::QLuaValue(lua_State *L, int index)
{
    auto reference = std::make_shared<Reference>();
    reference->token = luaStateToken(L);
    if (!reference->token)
        return;
    reference->main = reference->token->state;
    lua_pushvalue(L, index);
    reference->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    m_ref = std::move(reference);
}

void QLuaValue::push(lua_State *L) const
{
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

std::string luaClassName(lua_State *L, int index)
{
    if (lua_type(L, index) == LUA_TUSERDATA) {
        if (luabind::detail::object_rep *instance = luabind::detail::get_instance(L, index)) {
            if (instance->crep() && instance->crep()->name())
                return instance->crep()->name();
        }
    }
    return lua_typename(L, lua_type(L, index));
}

std::string luaClassName(const luabind::object &value)
{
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
        if (luaClassName(L, index) == "Variant_wrapper") {
            luabind::object value(luabind::from_stack(L, index));
            if (auto *wrapper = luabind::object_cast_nothrow<QVariant_wrapper *>(value).get_value_or(nullptr))
                return wrapper->value;
        }
        if (instanceOf<QSize>(L, index, "Size", &result) || instanceOf<QRect>(L, index, "Rect", &result)
            || instanceOf<QPoint>(L, index, "Point", &result) || instanceOf<QLine>(L, index, "Line", &result)
            || instanceOf<QMargins>(L, index, "Margins", &result))
            return result;
        break;
    }
    default:
        break;
    }
    return QVariant::fromValue(QLuaValue(L, index));
}

void variantToLua(lua_State *L, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        lua_pushboolean(L, value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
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
    if (pushIfA<QSize>(L, value) || pushIfA<QRect>(L, value) || pushIfA<QPoint>(L, value)
        || pushIfA<QLine>(L, value) || pushIfA<QMargins>(L, value))
        return;
    if (value.isValid() && value.canConvert<QString>()) {
        pushQString(L, value.toString());
        return;
    }
    luabind::object(L, QVariant_wrapper{value}).push(L);
}
