#ifndef QSELMOVETOOL_H
#define QSELMOVETOOL_H

#include "tools/qimagetool.h"

#include <QImage>

// Moves the selected pixels of the current layer by dragging or by the arrow
// keys; each drag and each key press is one undo step. The selection mask
// itself stays where it is.
//
// The tool works from two images taken when the layer or the selection last
// changed: the layer with its selected pixels cleared (`hole`) and the
// selected pixels alone (`floating`). They are taken anew on refresh(), and
// also whenever an event finds that the layer, its pixels or the mask are not
// what the tool last saw, so an undone move never comes back.
class QSelMoveTool : public QImageTool
{
    Q_OBJECT

public:
    explicit QSelMoveTool(QImageCanvas *canvas, QObject *parent = nullptr);

    void activate() override;
    void setLayer(QImageLayer *layer) override;
    bool keyPress(int modifiers, int key) override;
    void mousePress(const QImageToolEvent &event, QCursor &cursor) override;
    void mouseRelease(const QImageToolEvent &event, QCursor &cursor) override;
    void mouseMove(const QImageToolEvent &event, QCursor &cursor) override;
    void refresh() override;

    // Where the floating pixels sit relative to where they were taken.
    QPoint offset() const { return m_offset; }
    const QImage &hole() const { return m_hole; }
    const QImage &floating() const { return m_floating; }

private:
    void takeLayer();
    // Takes the layer again when it is not the state the tool last saw.
    void takeLayerIfStale();
    bool movable(const QImageLayer *layer) const;
    QPoint dragDelta(const QImageToolEvent &event) const;
    // Rebuilds the layer from the hole with the floating pixels at `at`.
    void placeAt(QImageLayer *layer, QPoint at);
    void remember();

    QPoint m_offset;
    QImage m_hole;
    QImage m_floating;
    // The selection the floating pixels were taken with: only they travel.
    QImage m_mask;
    // The press pushed an undo step and the drag places pixels.
    bool m_dragging = false;
    // What the cached images were taken from (or last produced): the layer
    // (compared, never followed), its image and the selection mask.
    const QImageLayer *m_seenLayer = nullptr;
    qint64 m_seenImage = 0;
    qint64 m_seenMask = 0;
};

#endif // QSELMOVETOOL_H
