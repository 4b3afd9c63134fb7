/*
 * Repaints the pixel runs of a fill with one value, the old or the new, directly in the layer's
 * image. The image's size and depth are noted at construction, and write compares them before it
 * touches a pixel.
 */
#include "document/rasterlayerfill.h"

#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"

#include <algorithm>

RasterLayerFill::RasterLayerFill(QImageLayer *layer, std::vector<PixelRun> runs, uint before, uint after)
    : m_layer(layer), m_runs(std::move(runs)), m_before(before), m_after(after),
      m_size(layer->image().size()), m_depth(layer->image().depth())
{
}

void RasterLayerFill::write(uint value)
{
    QImage *image = m_layer->imagePointer();
    if (image->size() != m_size || image->depth() != m_depth || (m_depth != 8 && m_depth != 32))
        return;
    const int w = image->width();
    const int h = image->height();
    for (const PixelRun &run : m_runs) {
        // Both ends are inclusive, so left 2 and right 4 paint three pixels. A run not wholly
        // inside the image is skipped, not clipped.
        if (run.y < 0 || run.y >= h || run.left < 0 || run.right >= w || run.left > run.right)
            continue;
        uchar *line = image->scanLine(run.y);
        if (m_depth == 8)
            std::fill(line + run.left, line + run.right + 1, uchar(value));
        else
            std::fill(reinterpret_cast<quint32 *>(line) + run.left, reinterpret_cast<quint32 *>(line) + run.right + 1,
                      quint32(value));
    }
    // Views redraw from the document; the runs are a layer change to them.
    emit m_layer->canvas()->layerChanged();
}
