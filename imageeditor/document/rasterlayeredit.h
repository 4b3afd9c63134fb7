#ifndef RASTERLAYEREDIT_H
#define RASTERLAYEREDIT_H

#include "document/imageundocommand.h"

#include <QImage>

class QImageLayer;

// Keeps a copy of a layer's image from before an edit; undo and redo swap it
// with the layer's image. The layer is kept alive by the list or by the list
// command that took it out, which lies later on the stack.
class RasterLayerEdit : public ImageUndoCommand
{
public:
    explicit RasterLayerEdit(QImageLayer *layer);
    // Keeps `before` as the layer's image from before the edit, for an edit
    // already made.
    RasterLayerEdit(QImageLayer *layer, const QImage &before);

    void undo() override;
    void apply() override { undo(); }

private:
    QImageLayer *m_layer;
    QImage m_image;
};

#endif // RASTERLAYEREDIT_H
