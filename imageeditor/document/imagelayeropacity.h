#ifndef IMAGELAYEROPACITY_H
#define IMAGELAYEROPACITY_H

#include "document/imageundocommand.h"

class QImageLayer;

// Swaps the layer's opacity; emits the canvas's layerChanged().
class ImageLayerOpacity : public ImageUndoCommand
{
public:
    explicit ImageLayerOpacity(QImageLayer *layer);

    void undo() override;
    void apply() override { undo(); }

private:
    QImageLayer *m_layer;
    double m_value;
};

#endif // IMAGELAYEROPACITY_H
