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

#include <QString>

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

#endif // QLUAENUMS_H
