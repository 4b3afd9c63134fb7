#ifndef RASTERLAYERINSERT_H
#define RASTERLAYERINSERT_H

#include "document/rasterlayercommand.h"

// Inserts a layer at a row; undo takes it out again.
class RasterLayerInsert : public RasterLayerCommand
{
public:
    RasterLayerInsert(QImageCanvas *canvas, QImageLayer *layer, int row) : RasterLayerCommand(canvas, layer, row) {}

    void undo() override { takeOut(); }
    void apply() override { putIn(m_row); }
};

#endif // RASTERLAYERINSERT_H
