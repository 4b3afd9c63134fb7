#include "widgets/qpanelwidget.h"

#include <QPainter>
#include <QStyleOption>
#include <QTextOption>

QPanelWidget::QPanelWidget(QWidget *parent)
    : QWidget(parent)
{
    // Keeps a layout clear of the default 30-pixel title band.
    setContentsMargins(2, 30, 2, 2);
}

void QPanelWidget::setTitleRect(int top, int height)
{
    m_titleTop = top;
    m_titleHeight = height;
}

void QPanelWidget::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    // The band alone: below it are the pages, which repaint themselves. A
    // title without a band (drawn centred on its top line) repaints all.
    update(m_titleHeight > 0 ? QRect(0, m_titleTop, width(), m_titleHeight) : rect());
}

void QPanelWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(0, m_titleTop, width(), m_titleHeight), m_title,
                     QTextOption(Qt::AlignHCenter | Qt::AlignVCenter));
}
