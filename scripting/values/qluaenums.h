#ifndef QLUAENUMS_H
#define QLUAENUMS_H

// Qt's enumerations reach scripts as plain numbers. A number Qt does not have
// is no value of the enumeration: Qt shifts by it, indexes its arrays with it
// or switches over it, so a stray number sets a bit past an array or crashes.
// Every number that becomes a Qt enumeration goes through luaEnum.

#include <QString>

#include <stdexcept>

// An argument a bound member refuses; the script gets its message at the line
// of the call ("script:3: bad argument: ...").
class QLuaArgumentError : public std::runtime_error
{
public:
    explicit QLuaArgumentError(const QString &message);
};

// "bad argument: widget attribute 200 out of range (0 to 131)".
QString luaEnumRangeMessage(double value, int first, int last, const char *what);

// value as the enumeration E, its fraction dropped. Throws QLuaArgumentError
// unless first <= value <= last (NaN included); what names the enumeration in
// the message ("widget attribute").
template <class E>
E luaEnum(double value, E first, E last, const char *what)
{
    if (!(value >= double(int(first)) && value < double(int(last)) + 1.0))
        throw QLuaArgumentError(luaEnumRangeMessage(value, int(first), int(last), what));
    return E(int(value));
}

#endif // QLUAENUMS_H
