#ifndef IMAGECANVASSIZE_H
#define IMAGECANVASSIZE_H

#include "document/imageundocommand.h"

#include <QSize>

class QImageCanvas;

// Swaps the canvas size (resetting the selection to it, emitting sizeChanged());
// the layers' images are restored by their own commands in the same macro.
class ImageCanvasSize : public ImageUndoCommand
{
public:
    explicit ImageCanvasSize(QImageCanvas *canvas);

    void undo() override;
    void apply() override { undo(); }

private:
    QImageCanvas *m_canvas;
    QSize m_size;
};

#endif // IMAGECANVASSIZE_H
