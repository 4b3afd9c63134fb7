#ifndef QTHUMBNAILSDATA_H
#define QTHUMBNAILSDATA_H

#include <QObject>

// What the thumbnails panel keeps on each project's animations (as their
// child, so it lives and dies with them): every open project shows its own
// sprite group.
class QThumbnailsData : public QObject
{
    Q_OBJECT
public:
    explicit QThumbnailsData(QObject *animations)
        : QObject(animations)
    {
    }

    // The data of the animations, made (group 0) when there is none yet;
    // null for null animations.
    static QThumbnailsData *of(QObject *animations);

    // The sprite group shown; negative until the panel has shown one.
    int group = 0;
};

#endif // QTHUMBNAILSDATA_H
