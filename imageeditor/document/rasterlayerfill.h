#ifndef RASTERLAYERFILL_H
#define RASTERLAYERFILL_H

#include "document/imageundocommand.h"
#include "painting/qimagepainter.h"

#include <QSize>

#include <vector>

class QImageLayer;

// The undo step of a fill: the runs it painted, each of one value before and
// another after, in place of a copy of the whole picture. Undo and redo write
// the runs back in the layer's image, which then is the picture the fill
// left (or found): every later change of the layer lies above this step on
// the stack. A picture of another size or pixel width than the fill's is
// left alone. The layer is kept alive as for RasterLayerEdit.
class RasterLayerFill : public ImageUndoCommand
{
public:
    RasterLayerFill(QImageLayer *layer, std::vector<PixelRun> runs, uint before, uint after);

    void undo() override { write(m_before); }
    void apply() override { write(m_after); }

private:
    void write(uint value);

    QImageLayer *m_layer;
    std::vector<PixelRun> m_runs;
    uint m_before;
    uint m_after;
    QSize m_size;
    int m_depth;
};

#endif // RASTERLAYERFILL_H
