#ifndef QLUAENUMS_H
#define QLUAENUMS_H

// Qt's enumerations reach scripts as plain numbers. A number Qt does not have
// is no value of the enumeration: Qt shifts by it, indexes its arrays with it
// or switches over it, so a stray number sets a bit past an array or crashes.
// Every number that becomes a Qt enumeration goes through luaEnum, and every
// number that becomes an int with a documented range through luaInteger.
//
// Both take the script's number as a double, as Lua holds it: a bound member
// taking an int parameter gets what luabind made of the number, its fraction
// dropped and past 32 bits wrapped (2^32 + 3 reads as 3, NaN and 1e300 as 0),
// so such a member cannot tell a wrong number from a right one. An integral
// argument to either is refused when the binding is compiled.

#include <QFlags>
#include <QString>

class QObject;
class QVariant;
struct lua_State;

#include <stdexcept>
#include <string>
#include <type_traits>

// An argument a bound member refuses; the script gets its message at the line
// of the call ("script:3: bad argument: ...").
class QLuaArgumentError : public std::runtime_error
{
public:
    explicit QLuaArgumentError(const QString &message);
};

// An error whose message already begins with the script position
// ("tool/X.lua:7: not enough memory", see luaRaiseError): a bound call raises
// its message as it stands. Any other exception out of a bound call gets the
// position put in front.
class QLuaPositionedError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "name:12: " of the script line that led to the running C function: the
// first level of L's stack with a line (the caller may be C: pcall, a
// constructor, a quick path); empty when no level has one.
std::string luaScriptPosition(lua_State *L);

// "bad argument: widget attribute 200 out of range (0 to 131)", or for a
// number with a fraction "bad argument: check state 1.5 is not an integer (0
// to 2)".
QString luaEnumRangeMessage(double value, int first, int last, const char *what);

// value as an int. Throws QLuaArgumentError unless value is an integer with
// first <= value <= last (NaN, the infinities and fractions are not); what
// names the value in the message ("font weight").
int luaInteger(double value, int first, int last, const char *what);
template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
int luaInteger(I value, int first, int last, const char *what) = delete;

// value as the enumeration E, under luaInteger's rule from first to last; what
// names the enumeration in the message ("widget attribute").
template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
E luaEnum(double value, E first, E last, const char *what)
{
    return E(luaInteger(value, int(first), int(last), what));
}
template <class I, class E, std::enable_if_t<std::is_integral_v<I>, int> = 0>
E luaEnum(I value, E first, E last, const char *what) = delete;

// A set of flags, as a script passes it: the bits of a whole number from 0 to
// 2^32 - 1. Throws QLuaArgumentError unless value is such a number whose bits
// all lie in valid (the union of the type's flags): NaN, the infinities,
// fractions and negative numbers give "bad argument: alignment -1 out of
// range (0 to 511)", a bit the type has not "bad argument: alignment 1024
// has bits alignment has not (0x400; its bits are 0x1ff)". what names the
// set in the message ("alignment").
unsigned luaFlagBits(double value, unsigned valid, const char *what);
template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
unsigned luaFlagBits(I value, unsigned valid, const char *what) = delete;

// value as the flag set F (a QFlags) under luaFlagBits' rule.
template <class F>
F luaFlags(double value, unsigned valid, const char *what)
{
    return F::fromInt(typename F::Int(luaFlagBits(value, valid, what)));
}
template <class F, class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
F luaFlags(I value, unsigned valid, const char *what) = delete;

// The bits Qt's flag sets have, for the checks of the members that take them.
namespace QLuaFlagBits {
// Qt::Alignment: the horizontal and the vertical flags.
constexpr unsigned alignment = 0x1ff;
// Qt::ItemFlags: selectable to user tristate.
constexpr unsigned itemFlags = 0x1ff;
// Qt::WindowStates: minimized, maximized, full screen, active.
constexpr unsigned windowStates = 0xf;
// Qt::WindowFlags: the window types (the low byte) and every hint.
constexpr unsigned windowFlags = 0xfe7fffff;
// Qt::MatchFlags: the match type (the low four bits) and case sensitive,
// wrap and recursive.
constexpr unsigned matchFlags = 0x7f;
// Qt::ImageConversionFlags: the colour, alpha, dither and dither-mode
// fields, no opaque detection and no format conversion.
constexpr unsigned imageConversion = 0x3ff;
// QPainter::RenderHints: antialiasing, text antialiasing, smooth pixmap
// transform, vertical subpixel positioning, lossless image rendering and
// non-cosmetic brush patterns.
constexpr unsigned renderHints = 0xcf;
// A painter text's flags: the alignment and Qt::TextFlag.
constexpr unsigned textFlags = 0x080fffff;
// QTextDocument::FindFlags: backward, case sensitively, whole words.
constexpr unsigned findFlags = 0x7;
// Qt::KeyboardModifiers: shift to group switch.
constexpr unsigned keyboardModifiers = 0x7e000000;
// QFileDevice::Permissions: read, write and run for owner, user, group and
// others.
constexpr unsigned permissions = 0x7777;
// QDir::SortFlags: the sort field (the low two bits) and every option.
constexpr unsigned dirSort = 0xff;
} // namespace QLuaFlagBits

// Checks a value set by name (Object:setProperty) into a property of an
// enumeration or flag set that the object's class declares, as a bound
// member would check it, and gives the value to set: a number of a flag set
// under luaFlagBits' rule with the bits of its declared flags, a number of
// an enumeration one of its declared values (both as given); a text the
// name of a declared value, or for a flag set names joined by '|', given
// as that value's number. Throws QLuaArgumentError otherwise, and for a
// boolean (which Qt would take as 0 or 1); anything else (another property,
// a value of another type) is given as it came.
QVariant luaCheckPropertyEnum(const QObject *object, const char *name, const QVariant &value);

#endif // QLUAENUMS_H
