/*
 * Paints the swatch in three passes, each over the last: checkerboard, colour, then the frame
 * lines; setColor only stores the colour and schedules the repaint.
 */
#include "window/imgeditcolor.h"

#include <QPainter>

ImgEditColor::ImgEditColor(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ImgEditColor::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ImgEditColor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const int w = width();
    const int h = height();
    const QColor colour = m_color.isValid() ? m_color : QColor(0, 0, 0, 0);
    if (colour.alpha() < 255) {
        painter.fillRect(rect(), Qt::white);
        // Rows stop at h / 4, exact for the fixed height of 16 (4 rows); columns run one past w /
        // 4 so that a width such as 30 is covered too.
        for (int r = 0; r < h / 4; ++r)
            for (int c = 0; c <= w / 4; ++c)
                if ((c + r) % 2 == 0)
                    painter.fillRect(4 * c, 4 * r, 4, 4, Qt::gray);
    }
    painter.fillRect(rect(), colour);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, 0, w - 2, 0);
    painter.drawLine(0, 0, 0, h - 2);
    painter.setPen(Qt::white);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
}
