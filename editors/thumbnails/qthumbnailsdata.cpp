#include "thumbnails/qthumbnailsdata.h"

QThumbnailsData *QThumbnailsData::of(QObject *animations)
{
    if (!animations)
        return nullptr;
    auto *data = animations->findChild<QThumbnailsData *>(QString(), Qt::FindDirectChildrenOnly);
    return data ? data : new QThumbnailsData(animations);
}
