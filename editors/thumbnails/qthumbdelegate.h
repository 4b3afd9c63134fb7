#ifndef QTHUMBDELEGATE_H
#define QTHUMBDELEGATE_H

#include <QStyledItemDelegate>

// Draws a thumbnail in the view's whole icon box, whatever the picture's own
// size. The thumbnail list sizes all its items after the first one it
// measures; pictures arrive while the list is already shown, so a first
// item still without its picture, or a narrow one, must not make every
// item too small for the others.
class QThumbDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

#endif // QTHUMBDELEGATE_H
