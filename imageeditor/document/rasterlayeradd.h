#ifndef RASTERLAYERADD_H
#define RASTERLAYERADD_H

#include "document/rasterlayercommand.h"

// Adds a layer on top of the stack; undo takes it out again.
class RasterLayerAdd : public RasterLayerCommand
{
public:
    RasterLayerAdd(QImageCanvas *canvas, QImageLayer *layer) : RasterLayerCommand(canvas, layer, 0) {}

    void undo() override { takeOut(); }
    void apply() override { putIn(0); }
};

#endif // RASTERLAYERADD_H
