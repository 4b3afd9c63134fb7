#ifndef IMGEDITCOLOR_H
#define IMGEDITCOLOR_H

#include <QColor>
#include <QWidget>

// A colour swatch of the image editor's tool bar: the colour over a
// checkerboard (seen through a translucent colour) in a sunken frame. It only
// draws; an invalid colour paints as transparent black.
class ImgEditColor : public QWidget
{
    Q_OBJECT

public:
    explicit ImgEditColor(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // Repaints.
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

#endif // IMGEDITCOLOR_H
