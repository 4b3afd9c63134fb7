#ifndef IMAGELAYERBLEND_H
#define IMAGELAYERBLEND_H

#include "document/imageundocommand.h"

class QImageLayer;

// Swaps the layer's blend mode; emits the canvas's layerChanged().
class ImageLayerBlend : public ImageUndoCommand
{
public:
    explicit ImageLayerBlend(QImageLayer *layer);

    void undo() override;
    void apply() override { undo(); }

private:
    QImageLayer *m_layer;
    int m_value;
};

#endif // IMAGELAYERBLEND_H
