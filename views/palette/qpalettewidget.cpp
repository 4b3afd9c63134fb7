/*
 * Shows a palette as a grid of cells, with selection, dragging of colours and undo. m_history
 * holds whole palettes and pointAt gives m_rgbPalette the entry in use, so undo and redo only step
 * between entries. An edit has to be announced before it is made: internalPalChanging copies the
 * current entry to the next one, and the edit then lands in the copy. The mouse works in three
 * steps: the press notes a cell, a move out of that cell starts a drag, and the release either
 * moves the colour or changes the selection.
 */
#include "palette/qpalettewidget.h"

#include "imaging/qrgbpalette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstring>
#include <iterator>

QPaletteWidget::QPaletteWidget(QWidget *parent)
    : QWidget(parent)
    , m_rgbPalette(new QRGBPalette(&m_history[0]))
{
    std::memset(m_selection, 0, sizeof m_selection);
    connect(m_rgbPalette, &QRGBPalette::changed, this, &QPaletteWidget::internalPalChanged);
    connect(m_rgbPalette, &QRGBPalette::changing, this, &QPaletteWidget::internalPalChanging);
    // Moves must arrive without a button held, or the colour tooltips would not show while
    // hovering.
    setAttribute(Qt::WA_MouseTracking);
}

QPaletteWidget::~QPaletteWidget()
{
    delete m_rgbPalette;
}

// Returns 0 both for cell 0 and for no selection; hasSelection() tells the two apart.
uchar QPaletteWidget::firstSelected() const
{
    for (int i = 0; i < 256; ++i) {
        if (m_selection[i])
            return uchar(i);
    }
    return 0;
}

bool QPaletteWidget::hasSelection() const
{
    return std::any_of(m_selection, m_selection + 256, [](uchar f) { return f != 0; });
}

int QPaletteWidget::cellAt(QPoint pos) const
{
    // Checked before dividing, because a small negative position would be cut to column or row 0.
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    const int column = pos.x() / CellSize;
    // The strip right of the last whole column belongs to no cell; counting
    // it would land in the next row.
    const int perRow = columns();
    if (column >= perRow)
        return -1;
    // With 16 columns, row 2 and column 3 give index 35.
    const int index = (pos.y() / CellSize) * perRow + column;
    return exists(index) ? index : -1;
}

QString QPaletteWidget::cellToolTip(int index) const
{
    const QRGBA c = m_rgbPalette->rgba(uchar(index));
    return QStringLiteral("%1, %2, %3, %4").arg(c.red).arg(c.green).arg(c.blue).arg(c.alpha);
}

QSize QPaletteWidget::sizeHint() const
{
    return QSize(16 * CellSize, 16 * CellSize);
}

// The index and the palette object must change together, otherwise edits would go to another entry
// than the one painted.
void QPaletteWidget::pointAt(int entry)
{
    m_historyIndex = entry;
    m_rgbPalette->setData(&m_history[entry]);
}

void QPaletteWidget::setColorCount(ushort n)
{
    // Shown on every step of the sprites: repaint only when the grid differs.
    const ushort count = std::min<ushort>(n, 256);
    const bool selected = std::any_of(std::begin(m_selection), std::end(m_selection), [](uchar c) { return c != 0; });
    // With an unchanged count the call still clears an existing selection, and it does so without
    // selectionChanged.
    if (count == m_colorCount && !selected)
        return;
    m_colorCount = count;
    std::memset(m_selection, 0, sizeof m_selection);
    update();
}

void QPaletteWidget::clearHistory()
{
    if (m_historyLocked)
        return;
    // Only a step back in the history changes what the grid shows.
    const bool shownChanges = m_historyIndex != 0;
    // The palette on show becomes entry 0, so the user keeps seeing the same colours. It must be
    // copied before pointAt resets the index.
    if (shownChanges)
        m_history[0] = m_history[m_historyIndex];
    pointAt(0);
    m_historyCount = 1;
    if (shownChanges)
        update();
}

// Makes room for an edit that is about to happen. While the history is locked, edits go straight
// into the current entry.
void QPaletteWidget::internalPalChanging()
{
    if (m_historyLocked)
        return;
    // The first change of an empty history is made in entry 0 itself and leaves no undo step.
    if (m_historyCount == 0) {
        m_historyCount = 1;
        return;
    }
    // Drops the entries kept for redo: at index 2 of 6 the count becomes 3, then 4 with the new
    // copy at index 3.
    m_historyCount = m_historyIndex + 1;
    // When full, the oldest palette is dropped and the rest move down one place. Index and count
    // go down with them, so the new copy lands in the last slot.
    if (m_historyCount == HistorySize) {
        std::memmove(static_cast<void *>(&m_history[0]), &m_history[1], sizeof(QRGBPal) * (HistorySize - 1));
        --m_historyCount;
        --m_historyIndex;
    }
    ++m_historyCount;
    m_history[m_historyIndex + 1] = m_history[m_historyIndex];
    pointAt(m_historyIndex + 1);
}

void QPaletteWidget::internalPalChanged()
{
    update();
    emit changed();
}

void QPaletteWidget::undo()
{
    if (m_historyLocked || m_historyIndex <= 0)
        return;
    pointAt(m_historyIndex - 1);
    update();
    emit changed();
}

void QPaletteWidget::redo()
{
    // The last entry is m_historyCount - 1; with an empty history this returns as well.
    if (m_historyLocked || m_historyIndex >= m_historyCount - 1)
        return;
    pointAt(m_historyIndex + 1);
    update();
    emit changed();
}

void QPaletteWidget::drawCell(QPainter &painter, int x, int y, const QRGBA &colour, bool selected) const
{
    const int c = CellSize;
    const int half = c / 2;
    // A grey and white checkerboard shows through colours that are not fully opaque.
    if (colour.alpha < 255) {
        painter.fillRect(x, y, half - 1, half - 1, Qt::gray);
        painter.fillRect(x + half, y + half, half - 1, half - 1, Qt::gray);
        painter.fillRect(x + half, y, half - 1, half - 1, Qt::white);
        painter.fillRect(x, y + half, half - 1, half - 1, Qt::white);
    }
    const QColor fill(colour.red, colour.green, colour.blue, colour.alpha);
    if (selected) {
        painter.setPen(fill);
        painter.setBrush(fill);
        // An outlined rectangle covers one pixel more than its width and height, so c - 1 fills
        // the whole cell.
        painter.drawRect(QRect(x, y, c - 1, c - 1));
        // The frame must stand out from the fill. All channels are below 128 in the first case, so
        // adding 128 stays within 255: (100, 20, 0) gives (228, 148, 128).
        const QColor frame = (colour.red < 128 && colour.green < 128 && colour.blue < 128)
            ? QColor(colour.red + 128, colour.green + 128, colour.blue + 128)
            : QColor(Qt::black);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(x + 2, y + 2, c - 5, c - 5));
    } else {
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(x, y, x + c - 2, y);
        painter.drawLine(x, y, x, y + c - 2);
        painter.setPen(Qt::white);
        painter.drawLine(x, y + c - 1, x + c - 1, y + c - 1);
        painter.drawLine(x + c - 1, y, x + c - 1, y + c - 1);
        painter.setPen(fill);
        painter.setBrush(fill);
        painter.drawRect(QRect(x + 1, y + 1, c - 3, c - 3));
    }
}

void QPaletteWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRGBPal &colours = m_history[m_historyIndex];
    // While the pointer is inside the widget the dragged cell leaves a gap in the grid; outside,
    // it is drawn in its place again.
    const bool floating = m_dragging && rect().contains(m_dragPos);
    const int perRow = columns();
    for (int k = 0; k < m_colorCount; ++k) {
        if (floating && k == m_pressedIndex)
            continue;
        drawCell(painter, (k % perRow) * CellSize, (k / perRow) * CellSize, colours[k], m_selection[k] != 0);
    }
    // Drawn after the grid to lie on top. The grab offset keeps the point first gripped under the
    // pointer.
    if (m_dragging && exists(m_pressedIndex)) {
        const QPoint at = m_dragPos - m_grabOffset;
        drawCell(painter, at.x(), at.y(), colours[m_pressedIndex], false);
    }
}

void QPaletteWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        m_pressedIndex = cellAt(pos);
        if (m_pressedIndex >= 0)
            m_grabOffset = QPoint(pos.x() % CellSize, pos.y() % CellSize);
    } else {
        m_pressedIndex = -1;
    }
}

void QPaletteWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    event->accept();
    const QPoint pos = event->position().toPoint();
    const int under = cellAt(pos);
    // Movement within the pressed cell starts no drag, so a slightly shaky click still counts as a
    // click.
    if (exists(m_pressedIndex) && under != m_pressedIndex) {
        m_dragPos = pos;
        m_dragging = true;
        update();
        return;
    }
    if (under >= 0)
        QToolTip::showText(event->globalPosition().toPoint(), cellToolTip(under), this);
}

void QPaletteWidget::moveColour(int from, int to)
{
    // This edit bypasses m_rgbPalette, so the undo step is made by hand. It comes before the
    // reference is taken because it changes m_historyIndex.
    internalPalChanging();
    QRGBPal &pal = m_history[m_historyIndex];
    const QRGBA taken = pal[from];
    // Moving 2 to 5 shifts entries 3, 4 and 5 down to 2, 3 and 4, then puts the taken colour at 5.
    // The ranges overlap, hence memmove.
    if (to > from)
        std::memmove(static_cast<void *>(&pal[from]), &pal[from + 1], sizeof(QRGBA) * size_t(to - from));
    else
        std::memmove(static_cast<void *>(&pal[to + 1]), &pal[to], sizeof(QRGBA) * size_t(from - to));
    pal[to] = taken;
}

void QPaletteWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    event->accept();
    const int target = cellAt(event->position().toPoint());
    const int pressed = m_pressedIndex;
    const bool dragged = m_dragging;
    // The drag state is cleared before the target is looked at, so a release outside the cells
    // ends the drag too.
    m_dragging = false;
    m_pressedIndex = -1;
    if (target >= 0) {
        if (dragged) {
            // Dropping a colour back on its own cell moves nothing.
            if (target != pressed && exists(pressed)) {
                moveColour(pressed, target);
                update();
                emit changed();
                emit colorMoved(ushort(pressed), ushort(target));
            }
        } else {
            const Qt::MouseButton button = event->button();
            // Other flags, such as the keypad one, are masked out so that the exact comparisons
            // below hold.
            const Qt::KeyboardModifiers mods = event->modifiers()
                & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (button == Qt::LeftButton) {
                if (mods == Qt::NoModifier) {
                    std::memset(m_selection, 0, sizeof m_selection);
                    m_selection[target] = 1;
                    emit selectionChanged();
                } else if (mods == Qt::ControlModifier) {
                    // Ctrl only adds a cell; the right button takes one out.
                    m_selection[target] = 1;
                    emit selectionChanged();
                } else if (mods == Qt::ShiftModifier) {
                    // With nothing selected the range starts at the cell itself.
                    int highest = target;
                    // The range runs between the highest selected cell and the clicked one. With 4
                    // and 9 selected, a click on 6 selects 6 to 9, and a click on 12 selects 9 to
                    // 12.
                    for (int i = 255; i >= 0; --i) {
                        if (m_selection[i]) {
                            highest = i;
                            break;
                        }
                    }
                    std::memset(m_selection, 0, sizeof m_selection);
                    for (int i = std::min(highest, target); i <= std::max(highest, target); ++i)
                        m_selection[i] = 1;
                    emit selectionChanged();
                    emit multiColorClick();
                }
            } else if (button == Qt::RightButton) {
                m_selection[target] = 0;
                emit selectionChanged();
            }
            // Sent after the selection is updated, and also for buttons and modifiers that leave
            // it alone.
            emit colorClick(ushort(target), button);
        }
    }
    update();
}

void QPaletteWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The toolkit's handler runs the press rule for the second press.
    QWidget::mouseDoubleClickEvent(event);
    event->accept();
    // Has to follow the base handler, whose press has just set the index; this way moving after a
    // double click starts no drag.
    m_pressedIndex = -1;
    const int index = cellAt(event->position().toPoint());
    if (index >= 0)
        emit colorDblClick(ushort(index));
}
