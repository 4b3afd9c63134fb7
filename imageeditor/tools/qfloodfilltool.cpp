#include "tools/qfloodfilltool.h"

#include "document/qimagecanvas.h"
#include "document/rasterlayeredit.h"
#include "document/rasterlayerfill.h"
#include "painting/qimagepainter.h"
#include "painting/qimagepalette.h"

#include <algorithm>

QFloodFillTool::QFloodFillTool(QImageCanvas *canvas, QObject *parent) : QPickerTool(canvas, parent) {}

void QFloodFillTool::pick(QImagePainter *painter)
{
    QImageLayer *layer = visibleLayer();
    QImagePalette *palette = m_canvas->palette();
    if (!layer || !palette)
        return;
    painter->setColor(palette->foreground());
    // A fill that would change nothing leaves no empty step on the stack.
    const QImage *image = painter->image();
    if (!image || !image->rect().contains(m_lastPos) || painter->pixel(m_lastPos.x(), m_lastPos.y()) == painter->color())
        return;
    if (!painter->remap().isEmpty()) {
        m_canvas->pushLayerEdit(layer);
        m_changedArea = painter->floodFill(m_lastPos);
    } else {
        // The step keeps the painted runs rather than a copy of the picture:
        // no copy of a large layer before every fill. A region of many short
        // runs would take more than the copy; that step keeps the picture from
        // before the fill instead, made from the runs.
        const uint before = painter->pixel(m_lastPos.x(), m_lastPos.y());
        const uint after = painter->color();
        std::vector<PixelRun> runs;
        m_changedArea = painter->floodFill(m_lastPos, &runs);
        const QImage &painted = *painter->image();
        if (qsizetype(runs.size() * sizeof(PixelRun)) <= painted.sizeInBytes()) {
            m_canvas->undoStack()->push(new RasterLayerFill(layer, std::move(runs), before, after));
        } else {
            QImage old = painted.copy();
            const int bytes = old.depth() / 8;
            for (const PixelRun &run : runs) {
                uchar *line = old.scanLine(run.y);
                if (bytes == 1)
                    std::fill(line + run.left, line + run.right + 1, uchar(before));
                else
                    std::fill(reinterpret_cast<quint32 *>(line) + run.left,
                              reinterpret_cast<quint32 *>(line) + run.right + 1, quint32(before));
            }
            m_canvas->undoStack()->push(new RasterLayerEdit(layer, old));
        }
    }
    emit layerChanged();
    m_changedArea = QRect();
}
