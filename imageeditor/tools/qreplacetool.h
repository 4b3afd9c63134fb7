#ifndef QREPLACETOOL_H
#define QREPLACETOOL_H

#include "tools/qbasepentool.h"

class QPalRemapWidget;

// The colour-replacing pen: over five (from, to) pairs, the left button turns
// each "from" into its "to" and any other button the reverse. A Shift-press
// takes the colour under the pointer into the current pair instead of
// painting ("from" with the left button, "to" with any other), and keeps
// taking it while dragged.
class QReplaceTool : public QBasePenTool
{
    Q_OBJECT

public:
    explicit QReplaceTool(QImageCanvas *canvas, QObject *parent = nullptr);

    bool keyPress(int modifiers, int key) override;
    void mousePress(const QImageToolEvent &event, QCursor &cursor) override;
    void mouseMove(const QImageToolEvent &event, QCursor &cursor) override;
    bool colorClicked(bool right, uchar index) override;
    void paintAt(QPoint p, QImagePainter *painter) override;

    QPalRemapWidget *remapList() const { return m_remapList; }

public slots:
    // Shows the canvas palette's colours in the pairs.
    void palChanged();

private:
    // Takes the colour at p into the current pair (a Shift-press and its drag).
    void pickAt(QPoint p);

    QPalRemapWidget *m_remapList;
    // A Shift-press picks colours; its drag paints nothing.
    bool m_picking = false;
};

#endif // QREPLACETOOL_H
