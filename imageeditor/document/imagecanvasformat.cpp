/*
 * Exchanges the stored mode with the canvas's on each call, so one method serves both directions.
 */
#include "document/imagecanvasformat.h"

#include "document/qimagecanvas.h"

ImageCanvasFormat::ImageCanvasFormat(QImageCanvas *canvas) : m_canvas(canvas), m_format(canvas->format()) {}

void ImageCanvasFormat::undo()
{
    const int current = m_canvas->format();
    m_canvas->setFormat(m_format, false);
    m_format = current;
}
