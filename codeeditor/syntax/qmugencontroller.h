#ifndef QMUGENCONTROLLER_H
#define QMUGENCONTROLLER_H

#include "syntax/qmugentypeinfo.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QString>

// One controller (state controller, [BG] type, [BGCtrl] type or font [Def]
// type) with its parameters, owned by the list of its kind.
struct QMugenController
{
    qint32 minVersion = 0;
    qint32 deprecatedVersion = 0;
    QString name;
    // The deprecation text; empty when the controller is not deprecated.
    QString deprecated;
    QMap<QString, QMugenTypeInfo> params;
    // The parameters a section of this controller cannot do without: groups
    // of lower-case names, any one of which satisfies its group (attribute
    // "required": groups separated by ';', names by '|'). Empty when none.
    QList<QStringList> required;
};

#endif // QMUGENCONTROLLER_H
