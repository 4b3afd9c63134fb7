#include "document/imagecanvassize.h"

#include "document/qimagecanvas.h"

// Must be created before the canvas is resized, because it records the size to return to.
ImageCanvasSize::ImageCanvasSize(QImageCanvas *canvas) : m_canvas(canvas), m_size(canvas->size()) {}

void ImageCanvasSize::undo()
{
    const QSize current = m_canvas->size();
    m_canvas->setSize(m_size, QPoint(), false);
    m_size = current;
}
