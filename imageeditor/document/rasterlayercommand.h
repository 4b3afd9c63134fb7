#ifndef RASTERLAYERCOMMAND_H
#define RASTERLAYERCOMMAND_H

#include "document/imageundocommand.h"

class QImageCanvas;
class QImageLayer;

// The base of the commands that move a layer in and out of the layer list.
// Each holds one reference to its layer, taken when it is made and released
// when it is destroyed, so a layer outside the list lives as long as a command
// can bring it back.
class RasterLayerCommand : public ImageUndoCommand
{
public:
    RasterLayerCommand(QImageCanvas *canvas, QImageLayer *layer, int row);
    ~RasterLayerCommand() override;

protected:
    // Puts the layer in at the held row; takes it out wherever it is (nothing
    // when it is not in the list).
    void putIn(int row);
    void takeOut();

    QImageCanvas *m_canvas;
    QImageLayer *m_layer;
    int m_row;
};

#endif // RASTERLAYERCOMMAND_H
