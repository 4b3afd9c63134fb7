#include "values/qluaenums.h"

#include <QCoreApplication>

#include <lua.hpp>

#include <cmath>

QLuaArgumentError::QLuaArgumentError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

std::string luaScriptPosition(lua_State *L)
{
    lua_Debug ar;
    for (int level = 1; lua_getstack(L, level, &ar); ++level) {
        if (lua_getinfo(L, "Sl", &ar) && ar.currentline > 0)
            return std::string(ar.short_src) + ':' + std::to_string(ar.currentline) + ": ";
    }
    return std::string();
}

QString luaEnumRangeMessage(double value, int first, int last, const char *what)
{
    const QString name = QCoreApplication::translate("QLuaEnums", what);
    const QString number = QString::number(value, 'g', 14);
    if (std::isfinite(value) && value >= double(first) && value <= double(last))
        return QCoreApplication::translate("QLuaEnums", "bad argument: %1 %2 is not an integer (%3 to %4)")
            .arg(name, number)
            .arg(first)
            .arg(last);
    return QCoreApplication::translate("QLuaEnums", "bad argument: %1 %2 out of range (%3 to %4)")
        .arg(name, number)
        .arg(first)
        .arg(last);
}

int luaInteger(double value, int first, int last, const char *what)
{
    // Compared as doubles, which hold every int exactly; NaN fails both.
    if (!(value >= double(first) && value <= double(last)) || value != std::trunc(value))
        throw QLuaArgumentError(luaEnumRangeMessage(value, first, last, what));
    return int(value);
}
