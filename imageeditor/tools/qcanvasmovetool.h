#ifndef QCANVASMOVETOOL_H
#define QCANVASMOVETOOL_H

#include "tools/qimagetool.h"

// Drags the canvas about the view (open hand, closed hand while dragging).
class QCanvasMoveTool : public QImageTool
{
    Q_OBJECT

public:
    explicit QCanvasMoveTool(QImageCanvas *canvas, QObject *parent = nullptr);

    void mousePress(const QImageToolEvent &event, QCursor &cursor) override;
    void mouseRelease(const QImageToolEvent &event, QCursor &cursor) override;
    void mouseMove(const QImageToolEvent &event, QCursor &cursor) override;

private:
    QPoint m_startPosition;
};

#endif // QCANVASMOVETOOL_H
