#ifndef RASTERLAYERDEL_H
#define RASTERLAYERDEL_H

#include "document/rasterlayercommand.h"

// Deletes the layer of a row; undo puts it back at that row.
class RasterLayerDel : public RasterLayerCommand
{
public:
    RasterLayerDel(QImageCanvas *canvas, QImageLayer *layer, int row) : RasterLayerCommand(canvas, layer, row) {}

    void undo() override { putIn(m_row); }
    void apply() override { takeOut(); }
};

#endif // RASTERLAYERDEL_H
