#include "util/qutil.h"

#include "engine/qscriptstate.h"
#include "values/qluamemory.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// The bits of a value as the Lua number asks: integers by their fraction
// dropped and the low bits kept, floats rounded to single precision (out of
// range: infinity, as a cast would be undefined).
template <class T>
T fromNumber(double value)
{
    if constexpr (std::is_integral_v<T>) {
        using Unsigned = std::make_unsigned_t<T>;
        const Unsigned bits = Unsigned(quint64(luaNumberToInt64(value)));
        T result;
        std::memcpy(&result, &bits, sizeof result);
        return result;
    } else if constexpr (std::is_same_v<T, float>) {
        if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
            return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        return float(value);
    } else {
        return value;
    }
}

template <class T>
QByteArray encode(double number, bool swap)
{
    const T value = fromNumber<T>(number);
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    if (swap)
        std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// Plain numbers for Lua: the narrow integers as ints, floats widened.
template <class T>
using Result = std::conditional_t<std::is_integral_v<T>,
                                  std::conditional_t<(sizeof(T) < 4), int, T>, double>;

template <class T>
Result<T> decode(const QByteArray &bytes, lua_Integer position, bool swap)
{
    const qsizetype size = sizeof(T);
    if (position < 1 || position - 1 > bytes.size() - size)
        return Result<T>(0);
    QByteArray part = bytes.mid(qsizetype(position - 1), size);
    if (swap)
        std::reverse(part.begin(), part.end());
    return Result<T>(qFromLittleEndian<T>(part.constData()));
}

template <class T>
Result<T> read1(const QByteArray &bytes)
{
    return decode<T>(bytes, 1, false);
}
template <class T>
Result<T> read2(const QByteArray &bytes, lua_Integer position)
{
    return decode<T>(bytes, position, false);
}
template <class T>
Result<T> read3(const QByteArray &bytes, bool swap)
{
    return decode<T>(bytes, 1, swap);
}
template <class T>
Result<T> read4(const QByteArray &bytes, lua_Integer position, bool swap)
{
    return decode<T>(bytes, position, swap);
}

template <class T>
QByteArray writeAt(const QByteArray &bytes, double value, lua_Integer position, bool swap)
{
    // A position before the first byte would write outside the table.
    if (position < 1)
        throw std::runtime_error("position must be 1 or more");
    const QByteArray encoded = encode<T>(value, swap);
    if (position - 1 >= bytes.size())
        return bytes + encoded;
    QByteArray result = bytes;
    const qsizetype at = qsizetype(position - 1);
    if (at + encoded.size() > result.size())
        result.resize(at + encoded.size());
    std::copy(encoded.begin(), encoded.end(), result.begin() + at);
    return result;
}

template <class T>
QByteArray write1(double value)
{
    return encode<T>(value, false);
}
template <class T>
QByteArray write2(double value, bool swap)
{
    return encode<T>(value, swap);
}
template <class T>
QByteArray write3(const QByteArray &bytes, double value)
{
    return bytes + encode<T>(value, false);
}
template <class T>
QByteArray write4(const QByteArray &bytes, double value, bool swap)
{
    return bytes + encode<T>(value, swap);
}
template <class T>
QByteArray write5(const QByteArray &bytes, double value, lua_Integer position)
{
    return writeAt<T>(bytes, value, position, false);
}
template <class T>
QByteArray write6(const QByteArray &bytes, double value, lua_Integer position, bool swap)
{
    return writeAt<T>(bytes, value, position, swap);
}

template <class T>
luabind::scope kind(const char *to, const char *from)
{
    // luabind keeps the name pointers until registration: literals only.
    using luabind::def;
    return def(to, &read1<T>), def(to, &read2<T>), def(to, &read3<T>), def(to, &read4<T>),
           def(from, &write1<T>), def(from, &write2<T>), def(from, &write3<T>), def(from, &write4<T>),
           def(from, &write5<T>), def(from, &write6<T>);
}

// Bytes shown between two looks at the run's clock.
constexpr qsizetype bytesPerPart = 1 << 16;

// What the text takes is checked before any of it is built (a huge separator
// or line break is refused at once), and it is built in parts with a look at
// the run's clock between two.
QString showBytes5(const QByteArray &bytes, lua_Integer base, lua_Integer lineLength, const QString &separator,
                   const QString &lineBreak, lua_State *L)
{
    if (base < 2 || base > 36)
        throw std::runtime_error("base must be 2 to 36");
    // The widest number a byte gives in base (two digits at least), the
    // separator after each, a line break after each full line.
    const qint64 digits = qMax<qint64>(2, QString::number(255, int(base)).size());
    const qint64 count = bytes.size();
    const qint64 lines = lineLength > 0 ? count / lineLength : 0;
    const qint64 characters = count * (digits + separator.size()) + lines * lineBreak.size();
    // The text as Qt holds it (UTF-16), and as UTF-8 on its way into Lua.
    const auto isAscii = [](const QString &part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    const bool ascii = isAscii(separator) && isAscii(lineBreak);
    luaRequireMemory(L, 2 * characters + (ascii ? characters : 3 * characters) + 96);
    QString text;
    text.reserve(qsizetype(characters));
    qint64 done = 0;
    for (char byte : bytes) {
        if (done > 0 && done % bytesPerPart == 0 && !QScriptState::checkpoint(L))
            luaRaiseError(L, luaStoppedMessage);
        text += QString::number(uchar(byte), int(base)).rightJustified(2, QLatin1Char('0'));
        text += separator;
        ++done;
        if (lineLength > 0 && done % lineLength == 0)
            text += lineBreak;
    }
    return text;
}

const QString space = QStringLiteral(" ");
const QString crlf = QStringLiteral("\r\n");

QString showBytes1(const QByteArray &bytes, lua_State *L)
{
    return showBytes5(bytes, 16, 32, space, crlf, L);
}
QString showBytes2(const QByteArray &bytes, lua_Integer base, lua_State *L)
{
    return showBytes5(bytes, base, 32, space, crlf, L);
}
QString showBytes3(const QByteArray &bytes, lua_Integer base, lua_Integer lineLength, lua_State *L)
{
    return showBytes5(bytes, base, lineLength, space, crlf, L);
}
QString showBytes4(const QByteArray &bytes, lua_Integer base, lua_Integer lineLength, const QString &separator,
                   lua_State *L)
{
    return showBytes5(bytes, base, lineLength, separator, crlf, L);
}

} // namespace

luabind::scope bindUtil()
{
    using luabind::def;
    return luabind::class_<QUtil>("Util").scope[
        kind<qint8>("toInt8", "fromInt8"),
        kind<quint8>("toUint8", "fromUint8"),
        kind<qint16>("toInt16", "fromInt16"),
        kind<quint16>("toUint16", "fromUint16"),
        kind<qint32>("toInt32", "fromInt32"),
        kind<quint32>("toUint32", "fromUint32"),
        kind<float>("toFloat", "fromFloat"),
        kind<double>("toDouble", "fromDouble"),
        def("showBytes", &showBytes1),
        def("showBytes", &showBytes2),
        def("showBytes", &showBytes3),
        def("showBytes", &showBytes4),
        def("showBytes", &showBytes5)
    ];
}
