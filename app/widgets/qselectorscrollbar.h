#ifndef QSELECTORSCROLLBAR_H
#define QSELECTORSCROLLBAR_H

#include <QRect>
#include <QScrollBar>

// The scroll bar a panel uses to pick one of many items (a sprite of
// thousands, a frame): stepping through them moves its handle a pixel only
// now and then, and a scroll bar repaints itself whole on every new value.
// This one repaints on a new value only the handle's old and new place, and
// nothing when the handle stays where it is drawn; whatever else changes
// (range, size, style, state) repaints it as any scroll bar.
class QSelectorScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit QSelectorScrollBar(QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Where the style puts the handle for the current value.
    QRect handleRect() const;
    // Whether the value is at the minimum, the maximum (bit 0, bit 1): a
    // style may draw the arrows of an end differently.
    int ends() const;

    // The handle and the ends as last painted; a null handle: not painted
    // since the last change other than the value.
    QRect m_paintedHandle;
    int m_paintedEnds = 0;
};

#endif // QSELECTORSCROLLBAR_H
