#ifndef RASTERLAYERMOVE_H
#define RASTERLAYERMOVE_H

#include "document/imageundocommand.h"

class QImageCanvas;
class QImageLayer;

// Moves a layer from one row of the stack to another; undo moves it back.
// It holds a reference to its layer like the other list commands, so the
// layer outlives every command that can still move it.
class RasterLayerMove : public ImageUndoCommand
{
public:
    RasterLayerMove(QImageCanvas *canvas, QImageLayer *layer, int from, int to);
    ~RasterLayerMove() override;

    void undo() override;
    void apply() override;

private:
    // Moves the layer to the row from wherever it is now; nothing when the
    // layer is no longer in the list.
    void moveTo(int row);

    QImageCanvas *m_canvas;
    QImageLayer *m_layer;
    int m_from;
    int m_to;
};

#endif // RASTERLAYERMOVE_H
