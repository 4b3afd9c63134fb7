#ifndef QQUICKFINDOPTION_H
#define QQUICKFINDOPTION_H

#include <QMap>
#include <QMetaType>

// Keys of a find request's option map; a missing key reads as false.
enum QQuickFindOption {
    FindRegExp = 0,
    FindCaseSensitive = 1,
    FindBackward = 2,
    FindCircular = 3
};

using QQuickFindOptions = QMap<QQuickFindOption, bool>;

Q_DECLARE_METATYPE(QQuickFindOption)

#endif // QQUICKFINDOPTION_H
