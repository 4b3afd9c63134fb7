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
    // A group written "value?v|fv" is needed only beside one of the names
    // after the '?': those names make a group of their own, never needed.
    QList<QStringList> required;
    // Per group of `required`: Always, Never (a group that only tells
    // whether its names were met), or the position of the group whose
    // presence makes this one needed.
    enum { Always = -1, Never = -2 };
    QList<int> requiredWhen;
};

#endif // QMUGENCONTROLLER_H
