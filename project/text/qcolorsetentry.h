#ifndef QCOLORSETENTRY_H
#define QCOLORSETENTRY_H

#include <QColor>

// How one role of a colour set is painted. A role a set lacks reads as
// opaque black, neither bold nor italic.
struct QColorsetEntry
{
    QColor color = QColor(Qt::black);
    bool bold = false;
    bool italic = false;
};

#endif // QCOLORSETENTRY_H
