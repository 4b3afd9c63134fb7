/*
 * Edits a list of colour pairs and paints by loading them into the painter as a remap. A press
 * decides between two modes for its whole drag: painting goes through the base pen, while picking
 * bypasses it and feeds the colour under the pointer to colorClicked(), the same path a palette
 * click takes.
 */
#include "tools/qreplacetool.h"

#include "document/qimagecanvas.h"
#include "palettes/qpalremapwidget.h"
#include "painting/qimagepainter.h"
#include "painting/qimagepalette.h"

#include <QCursor>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

QReplaceTool::QReplaceTool(QImageCanvas *canvas, QObject *parent)
    : QBasePenTool(canvas, true, parent), m_remapList(new QPalRemapWidget)
{
    auto *page = new QWidget;
    page->setFixedHeight(200);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(8);
    m_remapList->setFixedSize(24, 60);
    layout->addWidget(m_remapList);
    // Adding the inherited slider to the layout moves it to the new page. This has to precede
    // setOptions(), which deletes the old page along with the children it still has.
    layout->addWidget(m_slider);
    setOptions(page);
    QImagePalette *palette = canvas ? canvas->palette() : nullptr;
    // The editor's palette announces its changes; a palette without the
    // signal (the selection's two colours) has none to announce.
    if (palette && palette->metaObject()->indexOfSignal("paletteChanged()") >= 0)
        connect(palette, SIGNAL(paletteChanged()), this, SLOT(palChanged()));
    palChanged();
}

void QReplaceTool::palChanged()
{
    QImagePalette *palette = m_canvas ? m_canvas->palette() : nullptr;
    m_remapList->setColors(palette ? palette->colors() : nullptr);
    m_remapList->update();
}

bool QReplaceTool::keyPress(int modifiers, int key)
{
    // The base pen has first claim on a key; only what it leaves moves the current row, which
    // stops at either end.
    if (QBasePenTool::keyPress(modifiers, key))
        return true;
    const int row = m_remapList->currentRow();
    if (key == Qt::Key_Up && row > 0) {
        m_remapList->setCurrentRow(uchar(row - 1));
        m_remapList->update();
        return true;
    }
    if (key == Qt::Key_Down && row < QPalRemapWidget::Rows - 1) {
        m_remapList->setCurrentRow(uchar(row + 1));
        m_remapList->update();
        return true;
    }
    return false;
}

void QReplaceTool::mousePress(const QImageToolEvent &event, QCursor &cursor)
{
    // Decided at the press and kept, so letting go of Shift during the drag does not turn picking
    // into painting.
    m_picking = (event.modifiers & Qt::ShiftModifier) != 0;
    if (!m_picking) {
        QBasePenTool::mousePress(event, cursor);
        return;
    }
    // Skips the base pen's press, so no stroke begins; the button and Shift state are therefore
    // set by hand, and pickAt() needs the button.
    QImageTool::mousePress(event, cursor);
    m_leftButton = event.button == Qt::LeftButton;
    m_shiftHeld = true;
    pickAt(m_lastPos);
}

void QReplaceTool::mouseMove(const QImageToolEvent &event, QCursor &cursor)
{
    if (!m_picking) {
        QBasePenTool::mouseMove(event, cursor);
        return;
    }
    cursor = QCursor(Qt::BlankCursor);
    // Dragging on picks the colour under the pointer until the release.
    if (m_pressed) {
        m_lastPos = event.imagePos;
        pickAt(m_lastPos);
    }
}

void QReplaceTool::pickAt(QPoint p)
{
    if (!visibleLayer())
        return;
    if (QImagePainter *painter = m_canvas->painter())
        colorClicked(!m_leftButton, painter->colorAt(p));
}

bool QReplaceTool::colorClicked(bool right, uchar index)
{
    const int row = m_remapList->currentRow();
    // Only one half of the pair changes: with (3, 7), a right click on 12 gives (3, 12) and a left
    // click on 12 gives (12, 7).
    const QPair<int, int> pair = m_remapList->pair(row);
    if (right)
        m_remapList->setPair(uchar(row), uchar(pair.first), index);
    else
        m_remapList->setPair(uchar(row), index, uchar(pair.second));
    m_remapList->update();
    return true;
}

void QReplaceTool::paintAt(QPoint p, QImagePainter *painter)
{
    // Loaded anew for each point, so the pairs in force are the current ones. The pair (3, 7)
    // turns 3 into 7 with the left button and 7 into 3 with another.
    for (int row = 0; row < QPalRemapWidget::Rows; ++row) {
        const QPair<int, int> pair = m_remapList->pair(row);
        if (m_leftButton)
            painter->setRemap(uchar(pair.first), uchar(pair.second));
        else
            painter->setRemap(uchar(pair.second), uchar(pair.first));
    }
    remapPointOrLine(p, painter);
    // The remap must not outlast this call: QFloodFillTool, for one, takes another path when its
    // painter has a remap.
    painter->clearRemap();
}
