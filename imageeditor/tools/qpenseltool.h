#ifndef QPENSELTOOL_H
#define QPENSELTOOL_H

#include "tools/qbasepentool.h"

#include <QImage>

#include <memory>

class QMonoPalette;

// Freehand selection: the left button adds to the selection anywhere, the
// right button removes from it (limited to what is selected). Not recorded.
// Leaving the tool switches the selection's restriction on.
//
// Strokes are painted into the tool's own copy of the mask, taken on
// activation, on refresh() and whenever a press finds the canvas's mask is
// not the one the tool last set.
class QPenSelTool : public QBasePenTool
{
    Q_OBJECT

public:
    explicit QPenSelTool(QImageCanvas *canvas, QObject *parent = nullptr);
    ~QPenSelTool() override;

    void activate() override;
    void deactivate() override;
    void mousePress(const QImageToolEvent &event, QCursor &cursor) override;
    void stroke(QPoint p) override;
    void paintAt(QPoint p, QImagePainter *painter) override;
    void refresh() override;

    const QImage &ownMask() const { return m_ownMask; }

private:
    void takeMask();

    QImage m_ownMask;
    std::unique_ptr<QMonoPalette> m_monoPalette;
    std::unique_ptr<QImagePainter> m_maskPainter;
    qint64 m_seenMask = 0;
};

#endif // QPENSELTOOL_H
