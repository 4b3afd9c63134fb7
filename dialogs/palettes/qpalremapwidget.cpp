/*
 * Paints the colour pairs and turns mouse positions into rows. Pairs are stored as indices and
 * looked up in the owner's colour table at each paint, so the table must stay alive while it is
 * set and reach the highest index stored. Picking a row sends no signal; the owner reads
 * currentRow().
 */
#include "palettes/qpalremapwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

QPalRemapWidget::QPalRemapWidget(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and hovering would show no
    // tooltip.
    setMouseTracking(true);
}

void QPalRemapWidget::setCurrentRow(uchar row)
{
    if (row >= Rows)
        return;
    m_currentRow = row;
    update();
}

void QPalRemapWidget::setPair(uchar row, uchar from, uchar to)
{
    if (row >= Rows)
        return;
    m_pairs[row][0] = from;
    m_pairs[row][1] = to;
}

QPair<int, int> QPalRemapWidget::pair(int row) const
{
    if (row < 0 || row >= Rows)
        return {0, 0};
    return {m_pairs[row][0], m_pairs[row][1]};
}

QString QPalRemapWidget::rowToolTip(int row) const
{
    const QPair<int, int> p = pair(row);
    return QStringLiteral("%1, %2").arg(p.first).arg(p.second);
}

int QPalRemapWidget::rowAt(int y) const
{
    const int row = y / m_cellSize; // truncates towards 0
    return row >= 0 && row < Rows ? row : -1;
}

QSize QPalRemapWidget::sizeHint() const
{
    return QSize(2 * m_cellSize, Rows * m_cellSize);
}

// Draws one cell with x, y as its top left corner. With a cell size of 12, s - 2 = 10 gives the
// selected cell a square 11 pixels wide, and h = 5 gives checker squares at offsets 0 to 4 and 6
// to 10.
void QPalRemapWidget::drawCell(QPainter &painter, int x, int y, const QRGBA &colour, bool selected) const
{
    const int s = m_cellSize;
    const int h = s / 2 - 1;
    // The checkerboard has to be painted first, as a translucent colour is then blended over it.
    if (colour.alpha < 255) {
        painter.fillRect(x, y, h, h, Qt::gray);
        painter.fillRect(x + h + 1, y + h + 1, h, h, Qt::gray);
        painter.fillRect(x + h + 1, y, h, h, Qt::white);
        painter.fillRect(x, y + h + 1, h, h, Qt::white);
    }
    const QColor c(colour.red, colour.green, colour.blue, colour.alpha);
    if (selected) {
        painter.setPen(c);
        painter.setBrush(c);
        painter.drawRect(x, y, s - 2, s - 2);
        painter.setPen(Qt::darkGray);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(x, y, s - 2, s - 2);
    } else {
        // Grey lines at the top and left and white ones at the bottom and right make an unselected
        // cell look sunken.
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(x, y, x + s - 2, y);
        painter.drawLine(x, y, x, y + s - 2);
        painter.setPen(Qt::white);
        painter.drawLine(x, y + s - 1, x + s - 1, y + s - 1);
        painter.drawLine(x + s - 1, y, x + s - 1, y + s - 1);
        painter.setPen(c);
        painter.setBrush(c);
        painter.drawRect(x + 1, y + 1, s - 4, s - 4);
    }
}

void QPalRemapWidget::paintEvent(QPaintEvent *)
{
    if (!m_colours)
        return;
    QPainter painter(this);
    for (int r = 0; r < Rows; ++r) {
        const bool current = r == m_currentRow;
        drawCell(painter, 0, m_cellSize * r, m_colours[m_pairs[r][0]], current);
        drawCell(painter, m_cellSize, m_cellSize * r, m_colours[m_pairs[r][1]], current);
    }
}

void QPalRemapWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler ignores the event, so accept() must follow it to keep the event from going
    // on to the parent.
    QWidget::mouseReleaseEvent(event);
    event->accept();
    const int row = rowAt(int(event->position().y()));
    if (row < 0)
        return;
    if (event->button() == Qt::LeftButton && m_selectable)
        m_currentRow = uchar(row);
    update();
}

void QPalRemapWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    event->accept();
    const int row = rowAt(int(event->position().y()));
    if (row >= 0)
        QToolTip::showText(event->globalPosition().toPoint(), rowToolTip(row), this);
}
