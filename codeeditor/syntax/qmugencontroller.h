#ifndef QMUGENCONTROLLER_H
#define QMUGENCONTROLLER_H

#include "syntax/qmugentypeinfo.h"

#include <QMap>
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
};

#endif // QMUGENCONTROLLER_H
