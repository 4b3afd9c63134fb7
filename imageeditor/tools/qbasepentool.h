#ifndef QBASEPENTOOL_H
#define QBASEPENTOOL_H

#include "tools/qimagetool.h"

#include <QImage>

class QImagePainter;
class QSlider;

// The tools that stroke with a square pen (pen, eraser, colour replacer and
// freehand selection): a pen-size slider (1 to 24) as the options page, "+"
// and "-" to change it, and a stroke from the press through every move.
class QBasePenTool : public QImageTool
{
    Q_OBJECT

public:
    enum { MinPenSize = 1, MaxPenSize = 24 };

    // `recordOnPress`: each stroke is one undo step of the current layer.
    QBasePenTool(QImageCanvas *canvas, bool recordOnPress, QObject *parent = nullptr);

    bool keyPress(int modifiers, int key) override;
    void mousePress(const QImageToolEvent &event, QCursor &cursor) override;
    void mouseMove(const QImageToolEvent &event, QCursor &cursor) override;
    void mouseRelease(const QImageToolEvent &event, QCursor &cursor) override;
    void paint(QPainter *painter, QPoint at, double zoom) override;
    QRect overlayRect(QPoint at, double zoom) const override;

    // Paints from the last stroke point to p (a point on the first one).
    virtual void stroke(QPoint p);
    virtual void paintAt(QPoint p, QImagePainter *painter) = 0;

    QSlider *slider() const { return m_slider; }
    int penSize() const;

protected:
    // A point at p when p is the last stroke point, else a line to p.
    void pointOrLine(QPoint p, QImagePainter *painter) const;
    // pointOrLine with the remap reading the colours the layer had when the
    // stroke began, so that overlapping stamps remap each pixel once.
    void remapPointOrLine(QPoint p, QImagePainter *painter) const;
    QSlider *m_slider;
    bool m_recordOnPress;
    bool m_leftButton = false;
    bool m_shiftHeld = false;
    // The layer's picture when the stroke began (shared, never written).
    QImage m_strokeStart;
};

#endif // QBASEPENTOOL_H
