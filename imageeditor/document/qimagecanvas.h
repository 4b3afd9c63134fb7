#ifndef QIMAGECANVAS_H
#define QIMAGECANVAS_H

#include "document/qimagelayers.h"
#include "painting/qimageselection.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUndoStack>

#include <memory>
#include <vector>

class QImageLayer;
class QImagePainter;
class QImagePalette;

// The image editor's document: a stack of layers over a canvas of one size and
// one colour mode, the selection, the painter the tools draw through, the view
// placement and zoom, and the undo stack on which every edit is recorded.
//
// Colour mode (format): 1 is RGBA (ARGB32 layers, blended with their modes and
// opacities), anything else indexed (Indexed8 layers of indices into the
// palette), stored as 0. Layer images never carry a colour table.
//
// Operations with a `record` argument push their undo commands when it is
// true; the undo commands call them with false. The recorded canvas operations
// are one undo macro each. Those that make new layer images return false when
// an image cannot be allocated, and then change and record nothing.
class QImageCanvas : public QObject
{
    Q_OBJECT

public:
    // The palette is not owned and must outlive the canvas. RGBA, 0 x 0, no
    // painter and no layers until the first setFormat, setSize and addLayer.
    explicit QImageCanvas(QImagePalette *palette, QObject *parent = nullptr);
    ~QImageCanvas() override;

    // Replaces the painter when the mode changes; recorded, converts every
    // layer. False when a layer image cannot be made.
    bool setFormat(int format, bool record);
    // `offset` is where the old picture's top-left lands in the layers; an x
    // offset below -65535 centres it. False when a layer image cannot be made.
    bool setSize(QSize size, QPoint offset, bool record);
    // `angle` in radians; `filter` a scaleImage filter number.
    bool rotate(float angle, int filter);
    bool resize(QSize size, int filter);
    // Shrinks the canvas to the layers' content and returns the shift applied
    // to the picture; (0, 0) and nothing recorded when there is no content.
    QPoint crop();
    bool flip(bool horizontal, bool vertical);
    // The flattened picture (ARGB32 in RGBA mode, Indexed8 with the palette's
    // colours in indexed mode); `name`, when given, receives the name of the
    // lowest visible layer and is left alone when none is visible.
    QImage compose(QString *name = nullptr) const;
    // A new layer on top, from `image` or blank at the canvas size; recorded.
    // An image of the other colour mode is converted to the canvas's: indices
    // with a colour table by their own colours, without one by the palette.
    // The list and the undo stack own it. Null when the blank image cannot be
    // allocated.
    QImageLayer *addLayer(const QImage *image = nullptr);
    // Pastes an image as a new top layer named `name`, one macro "paste": a
    // canvas smaller than the image grows to the larger of each side (content
    // centred); the image is converted to the canvas's mode and placed at the
    // top-left of a canvas-sized layer. Null for a null image or a failed allocation.
    QImageLayer *paste(QImage image, const QString &name);
    // Records the layer's image before a tool paints on it.
    void pushLayerEdit(QImageLayer *layer);
    // The painter bound to the current layer's image; null without a current
    // layer (or one that has left the list) or before the first setFormat.
    QImagePainter *painter();

    // The fill of uncovered pixels: the background index in indexed mode, its
    // colour in RGBA mode.
    uint fillValue() const;
    // The palette's 256 colours as a colour table.
    QVector<QRgb> paletteColorTable() const;

    QImagePalette *palette() const { return m_palette; }
    QImageSelection *selection() { return &m_selection; }
    const QImageSelection *selection() const { return &m_selection; }
    QImageLayers *layers() { return &m_layers; }
    const QImageLayers *layers() const { return &m_layers; }
    QImageLayer *currentLayer() const { return m_currentLayer; }
    // Not owned; no signal.
    void setCurrentLayer(QImageLayer *layer) { m_currentLayer = layer; }
    QPoint position() const { return m_position; }
    void setPosition(QPoint position);
    QSize size() const { return m_size; }
    double zoom() const { return m_zoom; }
    // Keeps the picture's smaller side at 50 screen pixels at least and the
    // zoom at 10 at most; a non-positive zoom, or one on an empty canvas, is
    // held within (0, 10].
    void setZoom(double zoom);
    int format() const { return m_format; }
    QUndoStack *undoStack() { return &m_undoStack; }

    // The painter of a colour mode over the canvas's selection.
    static std::unique_ptr<QImagePainter> createPainter(QImageCanvas *canvas, int format, QImagePalette *palette);

signals:
    void positionChanged();
    void sizeChanged();
    void formatChanged();
    void zoomChanged();
    void layerChanged();

private:
    QImage composeIndexed() const;

    QImagePalette *m_palette;
    QImageSelection m_selection;
    std::unique_ptr<QImagePainter> m_painter;
    QImageLayers m_layers;
    QImageLayer *m_currentLayer = nullptr;
    QPoint m_position;
    QSize m_size{0, 0};
    double m_zoom = 1.0;
    int m_format = 1;
    QUndoStack m_undoStack;
};

// The colour a stack of indexed layers shows at one pixel from the colours
// met there, top layer first: mixed half and half from the bottom up.
// collected must not be empty.
QRgb mixLayerStack(const std::vector<QRgb> &collected);

#endif // QIMAGECANVAS_H
