#ifndef QRECTSELTOOL_H
#define QRECTSELTOOL_H

#include "tools/qimagetool.h"

// Selects a rectangle by dragging; a click selects the whole canvas.
class QRectSelTool : public QImageTool
{
    Q_OBJECT

public:
    explicit QRectSelTool(QImageCanvas *canvas, QObject *parent = nullptr);

    void mouseRelease(const QImageToolEvent &event, QCursor &cursor) override;
    void mouseMove(const QImageToolEvent &event, QCursor &cursor) override;
    void paint(QPainter *painter, QPoint at, double zoom) override;

    // The drag so far: the pixel under the pointer minus the start pixel.
    QPoint extent() const { return m_extent; }

private:
    QPoint m_extent;
};

#endif // QRECTSELTOOL_H
