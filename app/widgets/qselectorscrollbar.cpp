#include "widgets/qselectorscrollbar.h"

#include <QStyle>
#include <QStyleOptionSlider>

QSelectorScrollBar::QSelectorScrollBar(QWidget *parent)
    : QScrollBar(parent)
{
}

QRect QSelectorScrollBar::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

int QSelectorScrollBar::ends() const
{
    return (value() == minimum() ? 1 : 0) | (value() == maximum() ? 2 : 0);
}

void QSelectorScrollBar::sliderChange(SliderChange change)
{
    if (change != SliderValueChange || m_paintedHandle.isNull() || !isVisible() || ends() != m_paintedEnds) {
        m_paintedHandle = QRect();
        QScrollBar::sliderChange(change);
        return;
    }
    const QRect handle = handleRect();
    if (handle == m_paintedHandle)
        return;
    // A style may draw an edge or a shadow just outside the handle.
    const QMargins edge(3, 3, 3, 3);
    update(QRegion(m_paintedHandle + edge) | QRegion(handle + edge));
}

void QSelectorScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    m_paintedHandle = handleRect();
    m_paintedEnds = ends();
}
