#ifndef QFLOODFILLTOOL_H
#define QFLOODFILLTOOL_H

#include "tools/qpickertool.h"

// The paint bucket: fills the region under the press with the foreground
// colour, whichever button is used; one undo step per fill.
class QFloodFillTool : public QPickerTool
{
    Q_OBJECT

public:
    explicit QFloodFillTool(QImageCanvas *canvas, QObject *parent = nullptr);

    void pick(QImagePainter *painter) override;
};

#endif // QFLOODFILLTOOL_H
