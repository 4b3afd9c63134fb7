#include "thumbnails/qthumbdelegate.h"

void QThumbDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The view hands in its icon size; the base class replaces it with the
    // picture's. A picture smaller than the box is drawn centred in it.
    const QSize box = option->decorationSize;
    QStyledItemDelegate::initStyleOption(option, index);
    if (box.isValid()) {
        option->decorationSize = box;
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
}
