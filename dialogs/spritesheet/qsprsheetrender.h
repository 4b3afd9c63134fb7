#ifndef QSPRSHEETRENDER_H
#define QSPRSHEETRENDER_H

#include "canvas/qrenderer.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

// The view of the sprite-sheet importer: the sheet zoomed and panned, the
// regions outlined on it. One region at a time can be selected (a click
// inside it), moved (a drag inside it), resized (a drag on one of its eight
// handles) and deleted (Delete); in creation mode a drag draws a new region.
// A Ctrl-drag always pans. Regions are in image pixels, corners inclusive.
class QSprSheetRender : public QRenderer
{
    Q_OBJECT
public:
    QSprSheetRender() = default;
    ~QSprSheetRender() override;

    // Replaces the sheet; regions, zoom and pan stay. An indexed sheet with
    // fewer than 256 colours gets the rest (grey levels when it has none).
    void setImage(const QImage &image);
    QImage image() const { return m_image; }

    const QList<QRect> &regions() const { return m_regions; }
    // Replaces the regions and drops the selection.
    void setRegions(const QList<QRect> &regions);

    // Zoom table index 0..9 (0.25, 0.5, 1, 2 ... 8); 2 is 1:1.
    int zoomStep() const { return m_zoomStep; }
    double zoom() const;
    void zoomIn();
    // Refused below 1:1 for an image too small to be seen at that size.
    void zoomOut();

    QPoint offset() const { return m_offset; }
    // -1 when no region is selected.
    int selected() const { return m_selected; }
    void setSelected(int region);
    void removeSelected();
    bool creationMode() const { return m_creationMode; }
    void setCreationMode(bool on);

    // 0 the view, 1 inside a region, 2..9 the selected region's handles
    // (top-left, top-centre, top-right, left, right, bottom-left,
    // bottom-centre, bottom-right).
    int hitTest(QPoint position);
    // The region's rectangle on the screen at the current zoom and pan.
    QRect screenRect(const QRect &region) const;

    void keyPress(QKeyEvent *event) override;
    void keyRelease(QKeyEvent *) override {}
    void mousePress(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void mouseMove(QMouseEvent *event) override;
    void wheel(QWheelEvent *event) override;
    void resize() override {}
    void paint(QPainter &painter, QPaintEvent *event) override;

signals:
    // A region was drawn in creation mode, which then ends.
    void creationModeExit();
    // The regions or the selection changed.
    void regionsChanged();

private:
    void updateHandles();
    // The image pixel under a view position (may lie outside the image).
    QPoint imagePoint(QPoint position) const;
    void setCursorFor(int code);

    QList<QRect> m_regions;
    QImage m_image;
    int m_zoomStep = 2;
    bool m_creationMode = false;
    int m_selected = -1;
    int m_hovered = -1;
    QPoint m_offset;
    QPoint m_handles[8];
    bool m_pressed = false;
    bool m_moved = false;
    QPoint m_lastPos;
    int m_mode = 0;
    // Where a region drag started, in image pixels, and the region then.
    QPoint m_dragStart;
    QRect m_dragRect;
};

#endif // QSPRSHEETRENDER_H
