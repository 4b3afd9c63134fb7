#ifndef QSELECTORSCROLLBAR_H
#define QSELECTORSCROLLBAR_H

#include <QHash>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QScrollBar>
#include <QStyle>

class QStyleOptionSlider;

// The scroll bar a panel uses to pick one of many items (a sprite of
// thousands, a frame of a playing animation). A scroll bar repaints itself
// whole on every new value and its style draws every part again; stepping
// through items moves the handle a pixel only now and then, and playback
// shows the same few positions over and over. This one repaints on a new
// value only the handle's old and new place, nothing when the handle stays
// where it is drawn, and keeps the pictures of the positions it has drawn
// while nothing but the value changes. Whatever else changes (range, size,
// style, palette, state) repaints it as any scroll bar.
class QSelectorScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit QSelectorScrollBar(QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Where the style puts the handle for the current value.
    QRect handleRect() const;
    // Whether the value is at the minimum, the maximum (bit 0, bit 1): a
    // style may draw the arrows of an end differently.
    int ends() const;
    // The option the scroll bar itself paints with when the pointer is
    // neither over it nor pressing it; false when it may be either.
    bool restingOption(QStyleOptionSlider &option) const;
    // The picture of the bar at rest at its value, drawn now if need be;
    // null when the bar is not at rest or its style lets what is beneath
    // show through.
    const QPixmap *restingPicture();
    // Everything but the value that the picture depends on.
    struct Look {
        QRect rect;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qint64 palette = 0;
        int minimum = 0;
        int maximum = 0;
        int pageStep = 0;
        int singleStep = 0;
        Qt::Orientation orientation = Qt::Horizontal;
        bool upsideDown = false;
        qreal ratio = 1.0;
        const QStyle *style = nullptr;
        bool operator==(const Look &o) const;
    };

    // The handle and the ends as last painted; a null handle: not painted
    // since the last change other than the value.
    QRect m_paintedHandle;
    int m_paintedEnds = 0;
    // The pictures drawn for values under m_look; an empty hash: none.
    Look m_look;
    QHash<int, QPixmap> m_pictures;
    // The style under m_look lets what is beneath show through: no pictures.
    bool m_seeThrough = false;
};

#endif // QSELECTORSCROLLBAR_H
