#ifndef QIMAGETOOL_H
#define QIMAGETOOL_H

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QCursor;
class QImageCanvas;
class QImageLayer;
class QPainter;
class QWidget;

// One mouse event as the canvas view hands it to a tool.
struct QImageToolEvent
{
    // Qt::KeyboardModifiers as an int.
    int modifiers = 0;
    // The Qt::MouseButton of the event; Qt::NoButton for moves.
    int button = 0;
    // Widget coordinates.
    QPoint pos;
    // The canvas pixel under the pointer (may lie outside the canvas).
    QPoint imagePos;
};

// A tool of the image editor: the canvas view feeds it key and mouse events in
// canvas coordinates, asks it to draw its cursor overlay and shows its options
// page. Tools change the document through the canvas and its painter and
// record their edits on the canvas's undo stack.
//
// A tool never keeps a layer pointer from one event to the next: the layer an
// event works on is the canvas's current layer at that moment, and only while
// it is in the layer list (a layer that has left the list may be freed by the
// undo stack at any time).
class QImageTool : public QObject
{
    Q_OBJECT

public:
    // The canvas is not owned and must outlive the tool.
    explicit QImageTool(QImageCanvas *canvas, QObject *parent = nullptr);
    ~QImageTool() override;

    virtual void activate();
    virtual void deactivate();
    // The canvas's current layer has changed (the argument is what the view
    // made current; tools read the canvas itself).
    virtual void setLayer(QImageLayer *layer);
    // True when the key was used (the view then repaints).
    virtual bool keyPress(int modifiers, int key);
    // The tool may replace `cursor`; the view applies what it leaves.
    virtual void mousePress(const QImageToolEvent &event, QCursor &cursor);
    virtual void mouseRelease(const QImageToolEvent &event, QCursor &cursor);
    virtual void mouseMove(const QImageToolEvent &event, QCursor &cursor);
    // Draws the cursor overlay: `at` is the widget position of the top-left
    // corner of the canvas pixel under the pointer, `zoom` the view's scale.
    virtual void paint(QPainter *painter, QPoint at, double zoom);
    // The widget rectangle that paint() covers for the same `at` and `zoom`;
    // null when the overlay may reach anywhere in the view.
    virtual QRect overlayRect(QPoint at, double zoom) const;
    // While layerChanged() is being emitted: the canvas pixels that changed;
    // null when anything on the canvas may have.
    QRect changedArea() const { return m_changedArea; }
    // A palette cell was clicked; true when the tool used the click (the
    // palette then leaves its foreground and background alone).
    virtual bool colorClicked(bool right, uchar index);
    // The document changed behind the tool's back (undo, redo, a selection
    // command, a canvas operation): whatever the tool derived from the old
    // pixels or selection is taken anew. The editor calls it after each.
    virtual void refresh();

    // The tool's page for the editor's tool-options area; owned by the tool
    // (deleted with it unless its parent widget went first). Never null.
    QWidget *options() const;
    QImageCanvas *canvas() const { return m_canvas; }
    bool isPressed() const { return m_pressed; }
    QPoint pressPos() const { return m_pressPos; }
    QPoint lastPos() const { return m_lastPos; }

signals:
    // Pixels or the selection changed; the view re-composes and repaints.
    void layerChanged();

protected:
    // The canvas's current layer while it is in the layer list; else null.
    QImageLayer *currentLayer() const;
    // The current layer while it is also visible; else null.
    QImageLayer *visibleLayer() const;
    // Replaces the options page (the old one is deleted).
    void setOptions(QWidget *page);

    // Overlays invert what lies beneath them; outlines are four filled strips
    // that never overlap, since a pixel inverted twice would vanish.
    static void beginOverlay(QPainter *painter);
    static void paintCrosshair(QPainter *painter, QPoint centre);
    static void paintOutline(QPainter *painter, const QRect &rect);

    QImageCanvas *m_canvas;
    bool m_pressed = false;
    QPoint m_pressPos;
    QPoint m_lastPos;
    // Set around an emission of layerChanged() that touched only this area.
    QRect m_changedArea;

private:
    QPointer<QWidget> m_options;
};

#endif // QIMAGETOOL_H
