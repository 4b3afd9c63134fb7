#include "values/qluaenums.h"

#include <QCoreApplication>

QLuaArgumentError::QLuaArgumentError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString luaEnumRangeMessage(double value, int first, int last, const char *what)
{
    return QCoreApplication::translate("QLuaEnums", "bad argument: %1 %2 out of range (%3 to %4)")
        .arg(QCoreApplication::translate("QLuaEnums", what), QString::number(value, 'g', 14))
        .arg(first)
        .arg(last);
}
