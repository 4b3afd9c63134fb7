#ifndef QIMAGERENDER_H
#define QIMAGERENDER_H

#include "canvas/qrenderer.h"
#include "document/qimagecanvas.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QVector>

class QImageLayer;
class QImagePalette;
class QImageTool;
class QStackedLayout;
struct QRGBA;

// The canvas view of the image editor. It owns the document and the nine
// tools, keeps the flattened picture over a checkerboard, draws it zoomed (and
// at 100 % in the left half of the split view) with the current tool's
// overlay, maps pointer positions to canvas pixels and routes input to the
// current tool, a Ctrl drag to the canvas-move tool, the wheel to the zoom.
//
// The current layer is always one the renderer holds a reference to, so a
// layer that an edit dropped from the list and the undo stack stays valid
// memory until the window picks another one; null means none.
class QImageRender : public QRenderer
{
    Q_OBJECT

public:
    // The colour source is not owned and must outlive the renderer.
    explicit QImageRender(QImagePalette *palette);
    ~QImageRender() override;

    QImageCanvas *canvas() { return &m_canvas; }
    // One option page per tool, in tool-id order; the window places it.
    QStackedLayout *optionPages() const { return m_optionPages; }

    // Creates the nine tools once, after the option pages were placed.
    void createTools();
    // Null before createTools or for an id outside 0..8.
    QImageTool *tool(int id) const;
    QImageTool *currentTool() const { return m_currentTool; }
    int currentToolId() const;
    void setTool(int id);
    // Makes the layer current (null: none) and tells the current tool.
    void setLayer(QImageLayer *layer);
    QImageLayer *currentLayer() const { return m_canvas.currentLayer(); }
    // Lets the current tool drop what it derived from the layer or the
    // selection (after undo, redo or a selection command).
    void refreshTool();
    // Maps every layer from the old to the new colours (indexed layers only).
    void adaptToPalette(const QRGBA oldColors[256], const QRGBA newColors[256]);

    void setSplitView(bool on, bool editView = true);
    bool splitView() const { return m_splitView; }
    void centerCanvas();
    void suspendCompose();
    void resumeCompose();
    bool suspended() const { return m_suspended > 0; }

    // The canvas pixel under a view position: floored, so the pixel is the one
    // whose square holds the point. inZoomed picks the zoomed or the 100 % part.
    QPoint mapToCanvas(QPoint viewPos, bool inZoomed) const;
    // Whether a view position lies in the zoomed part.
    bool inZoomedPart(QPoint viewPos) const;
    int viewWidth() const { return m_viewWidth; }
    QRect plainRect() const { return m_plainRect; }
    QRect zoomedRect() const { return m_zoomedRect; }
    QPoint cursorPos() const { return m_cursorPos; }
    // The flattened picture over the checkerboard, brought up to date.
    const QImage &composed();

    void keyPress(QKeyEvent *event) override;
    void keyRelease(QKeyEvent *) override {}
    void mousePress(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void mouseMove(QMouseEvent *event) override;
    void wheel(QWheelEvent *event) override;
    void resize() override;
    void paint(QPainter &painter, QPaintEvent *event) override;

public slots:
    // Re-composes the picture and repaints.
    void layerChanged();
    void canvasPosChanged();
    void canvasSizeChanged();
    void canvasZoomChanged();

private:
    void updateRects(bool zoomOnly);
    // A tool's edit: only the area it reports is composed and repainted.
    void toolChangedLayer(const QImageTool *tool);
    // The view's rectangles showing canvas pixels `area` in each part.
    QRegion viewRegionOf(const QRect &area) const;
    // The tool overlay's rectangles at the cursor in each part; false when
    // the tool cannot bound its overlay.
    bool overlayRegion(QRegion &region) const;
    void paintPart(QPainter &painter, const QRect &part, const QRect &target, double scale, QPoint toolAt);
    void holdLayer(QImageLayer *layer);
    // Re-composes what is stale within the canvas rectangle. A stroke marks
    // the whole picture stale, but only what the view shows is composed
    // before it paints, so a stroke at a high zoom costs the view's size.
    void compose(const QRect &area);
    // Writes the checkerboard's own pixels of the area, under everything else.
    void copyBoard(const QRect &area);
    // The indexed layers over the checkerboard.
    void composeIndexed(const QRect &area);
    // The canvas pixels that the part of the view shows.
    QRect visibleSource(const QRect &part, const QRect &target, double scale) const;

    QColor m_backgroundTop;
    QColor m_backgroundBottom;
    QBrush m_background;
    QImage m_composed;
    // The checkerboard of the canvas size, copied under every re-composition.
    QImage m_checkerboard;
    // Canvas pixels of `m_composed` that no longer show the layers.
    QRegion m_stale;
    bool m_splitView = true;
    bool m_editView = true;
    bool m_splitActive = true;
    bool m_pressInEditView = true;
    int m_suspended = 0;
    QImagePalette *m_palette;
    QImageCanvas m_canvas;
    QPoint m_cursorPos;
    QPoint m_origin;
    QStackedLayout *m_optionPages;
    QImageTool *m_currentTool = nullptr;
    QVector<QImageTool *> m_tools;
    // The layer the renderer keeps alive while it is current.
    QImageLayer *m_heldLayer = nullptr;
    int m_viewWidth = 0;
    QRect m_plainRect;
    QRect m_zoomedRect;
    bool m_ctrlMove = false;
};

#endif // QIMAGERENDER_H
