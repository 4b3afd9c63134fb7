/*
 * Checks the numbers and names a script gives for integers, flag sets and enumeration properties,
 * and throws QLuaArgumentError with a translated message for what does not fit. A single number is
 * tested by luaInteger and a set of bits by luaFlagBits; luaCheckPropertyEnum takes the allowed
 * values from a property's meta-object and hands numbers to one of these two. The messages carry
 * no script position, which luaScriptPosition finds separately on the Lua stack. No state is kept
 * between calls.
 */
#include "values/qluaenums.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>
#include <QVariant>

#include <lua.hpp>

#include <cmath>

// The message is stored as UTF-8, so what() gives translated text in that encoding.
QLuaArgumentError::QLuaArgumentError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

std::string luaScriptPosition(lua_State *L)
{
    lua_Debug ar;
    // Level 0 is the running C function itself, so the search starts at its caller; lua_getstack
    // answers 0 past the last level, which ends the loop.
    for (int level = 1; lua_getstack(L, level, &ar); ++level) {
        // A C function has currentline -1 and is passed over.
        if (lua_getinfo(L, "Sl", &ar) && ar.currentline > 0)
            return std::string(ar.short_src) + ':' + std::to_string(ar.currentline) + ": ";
    }
    return std::string();
}

QString luaEnumRangeMessage(double value, int first, int last, const char *what)
{
    const QString name = QCoreApplication::translate("QLuaEnums", what);
    const QString number = QString::number(value, 'g', 14);
    // A finite value within the range can only have been refused for its fraction: for 0 to 2, 1.5
    // is "not an integer", while 2.5, NaN and the infinities are "out of range".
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
    // Converting a double that int cannot hold is undefined, so the cast must stay behind the
    // check.
    return int(value);
}

unsigned luaFlagBits(double value, unsigned valid, const char *what)
{
    const QString name = QCoreApplication::translate("QLuaEnums", what);
    const QString number = QString::number(value, 'g', 14);
    // Written as a negated condition so that NaN, which fails every comparison, is refused too.
    if (!(value >= 0 && value <= double(valid)))
        throw QLuaArgumentError(QCoreApplication::translate("QLuaEnums", "bad argument: %1 %2 out of range (0 to %3)")
                                    .arg(name, number)
                                    .arg(valid));
    if (value != std::trunc(value))
        throw QLuaArgumentError(
            QCoreApplication::translate("QLuaEnums", "bad argument: %1 %2 is not an integer (0 to %3)")
                .arg(name, number)
                .arg(valid));
    const unsigned bits = unsigned(value);
    // Being no greater than valid is not enough: with valid 0xcf (207), 16 passes the range check
    // but its bit 0x10 is not in the set.
    if (bits & ~valid)
        throw QLuaArgumentError(
            QCoreApplication::translate("QLuaEnums", "bad argument: %1 %2 has bits %1 has not (0x%3; its bits are 0x%4)")
                .arg(name, number, QString::number(bits & ~valid, 16), QString::number(valid, 16)));
    return bits;
}

QVariant luaCheckPropertyEnum(const QObject *object, const char *name, const QVariant &value)
{
    if (!object)
        return value;
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(name);
    // Dynamic properties are not in the meta-object, so they come back unchecked.
    if (index < 0)
        return value;
    const QMetaProperty property = meta->property(index);
    if (!property.isEnumType())
        return value;
    const QMetaEnum values = property.enumerator();
    const int type = value.typeId();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        // Qt reads a plain enumeration's key with keyToValue, which takes
        // "A|B" as the last key it finds: only a flag set holds several.
        const QByteArray keys = type == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
        // Stays false for a plain enumeration's text holding '|', which is thus refused without a
        // lookup.
        bool known = false;
        int number = 0;
        if (property.isFlagType())
            number = values.keysToValue(keys.constData(), &known);
        else if (!keys.contains('|'))
            number = values.keyToValue(keys.constData(), &known);
        if (!known)
            throw QLuaArgumentError(
                QCoreApplication::translate("QLuaEnums", "bad argument: %1 \"%2\" names none of its values")
                    .arg(QCoreApplication::translate("QLuaEnums", name), QString::fromUtf8(keys.left(200))));
        return QVariant(number);
    }
    if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::Double) {
        // Qt would take a boolean as the number 0 or 1, neither checked
        // against the values (an undeclared frame shape, orientation 0).
        if (type == QMetaType::Bool)
            throw QLuaArgumentError(
                QCoreApplication::translate("QLuaEnums", "bad argument: %1 takes a number or the name of one of its "
                                                         "values, not a boolean")
                    .arg(QCoreApplication::translate("QLuaEnums", name)));
        return value;
    }
    const double number = value.toDouble();
    if (property.isFlagType()) {
        // Flags 1, 2 and 4 give 7: 5 passes, 9 is refused.
        unsigned valid = 0;
        for (int i = 0; i < values.keyCount(); ++i)
            valid |= unsigned(values.value(i));
        // Called only for its throw; the script's value is returned as given.
        luaFlagBits(number, valid, name);
        return value;
    }
    int first = 0;
    int last = 0;
    for (int i = 0; i < values.keyCount(); ++i) {
        // The first key seeds both ends; starting from 0 would stretch values 2 to 5 into 0 to 5.
        first = i == 0 ? values.value(i) : qMin(first, values.value(i));
        last = i == 0 ? values.value(i) : qMax(last, values.value(i));
    }
    const int checked = luaInteger(number, first, last, name);
    // Declared values may have gaps: with 1, 2 and 4, the number 3 passes luaInteger but has no
    // key.
    if (!values.valueToKey(checked))
        throw QLuaArgumentError(QCoreApplication::translate("QLuaEnums", "bad argument: %1 %2 is not one of its values")
                                    .arg(QCoreApplication::translate("QLuaEnums", name), QString::number(checked)));
    return value;
}
