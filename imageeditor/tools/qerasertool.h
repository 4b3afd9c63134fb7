#ifndef QERASERTOOL_H
#define QERASERTOOL_H

#include "tools/qbasepentool.h"

// Paints with the background colour; with a button other than the left one
// only pixels of the foreground colour change.
class QEraserTool : public QBasePenTool
{
    Q_OBJECT

public:
    explicit QEraserTool(QImageCanvas *canvas, QObject *parent = nullptr);

    void paintAt(QPoint p, QImagePainter *painter) override;
};

#endif // QERASERTOOL_H
