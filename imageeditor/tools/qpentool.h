#ifndef QPENTOOL_H
#define QPENTOOL_H

#include "tools/qbasepentool.h"

// Paints with the foreground colour (left button) or the background colour;
// a Shift-click draws a line on from the last painted point.
class QPenTool : public QBasePenTool
{
    Q_OBJECT

public:
    explicit QPenTool(QImageCanvas *canvas, QObject *parent = nullptr);

    void paintAt(QPoint p, QImagePainter *painter) override;

    QPoint lastPainted() const { return m_lastPainted; }

private:
    QPoint m_lastPainted;
};

#endif // QPENTOOL_H
