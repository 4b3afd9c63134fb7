#ifndef IMAGECANVASFORMAT_H
#define IMAGECANVASFORMAT_H

#include "document/imageundocommand.h"

class QImageCanvas;

// Swaps the canvas's colour mode (and with it the painter); the layers'
// images are restored by their own commands in the same macro.
class ImageCanvasFormat : public ImageUndoCommand
{
public:
    explicit ImageCanvasFormat(QImageCanvas *canvas);

    void undo() override;
    void apply() override { undo(); }

private:
    QImageCanvas *m_canvas;
    int m_format;
};

#endif // IMAGECANVASFORMAT_H
