#ifndef QPICKERTOOL_H
#define QPICKERTOOL_H

#include "tools/qimagetool.h"

class QImagePainter;

// Takes the colour under the press as the foreground (left button) or the
// background (right button), on release, wherever the pointer is by then.
class QPickerTool : public QImageTool
{
    Q_OBJECT

public:
    explicit QPickerTool(QImageCanvas *canvas, QObject *parent = nullptr);

    void mouseRelease(const QImageToolEvent &event, QCursor &cursor) override;
    void mouseMove(const QImageToolEvent &event, QCursor &cursor) override;
    void paint(QPainter *painter, QPoint at, double zoom) override;

    // Acts at the press pixel with the painter bound to the current layer.
    virtual void pick(QImagePainter *painter);

protected:
    // The button of the last release.
    int m_pickButton = 0;
};

#endif // QPICKERTOOL_H
