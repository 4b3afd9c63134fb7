#ifndef QRENDERER_H
#define QRENDERER_H

#include <QBrush>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QWheelEvent;

// The logic of a canvas: view state, input and painting. A host widget
// (QRenderWidget, QOGLRenderWidget) shows it and hands it every event, so the
// same drawing runs on the raster and the OpenGL paint engines. Neither owns
// the other: the owner makes the renderer first and deletes the host first.
class QRenderer : public QObject
{
    Q_OBJECT
public:
    QRenderer() = default;
    ~QRenderer() override = default;

    // The host showing this renderer; null before the first host exists and
    // after the current one was deleted (so a late repaint request is a no-op).
    QWidget *widget() const { return m_widget.data(); }
    // Called by a host's constructor.
    void setWidget(QWidget *host) { m_widget = host; }

    virtual void keyPress(QKeyEvent *event) = 0;
    virtual void keyRelease(QKeyEvent *event) = 0;
    virtual void mousePress(QMouseEvent *event) = 0;
    virtual void mouseRelease(QMouseEvent *event) = 0;
    virtual void mouseMove(QMouseEvent *event) = 0;
    virtual void wheel(QWheelEvent *event) = 0;
    // After the host was resized; the size is the host's.
    virtual void resize() = 0;
    virtual void paint(QPainter &painter, QPaintEvent *event) = 0;
    virtual void attached() {}
    virtual void extraHook() {}

protected:
    // Queued, merged repaint for state changes.
    void requestUpdate()
    {
        if (QWidget *w = widget())
            w->update();
    }
    // Queued, merged repaint of the part of the host that changed.
    void requestUpdate(const QRegion &changed)
    {
        if (QWidget *w = widget())
            w->update(changed);
    }
    // The repaint of a drag step. Queued as well: the toolkit paints before
    // it reads the next input, so drags still follow the pointer, and a burst
    // of changes within one step costs one paint.
    void requestRepaint()
    {
        if (QWidget *w = widget())
            w->update();
    }
    // Paints the ground of the exposed part: the background brush, then the
    // picture scaled into pictureRect when there is one. The raster host is
    // an opaque widget (nothing is filled under it), so a brush with
    // translucent colours goes over the host's window colour, as it went over
    // the parent before.
    void fillBackground(QPainter &painter, const QRect &exposed, const QBrush &brush,
                        const QImage &picture = QImage(), const QRect &pictureRect = QRect());
    int width() const { return widget() ? widget()->width() : 0; }
    int height() const { return widget() ? widget()->height() : 0; }

private:
    // What the ground is painted from.
    struct GroundKey
    {
        QBrush brush;
        QBrush window;
        QSize size;
        qint64 picture = 0;
        QRect pictureRect;
        bool operator==(const GroundKey &o) const
        {
            return size == o.size && picture == o.picture && pictureRect == o.pictureRect && brush == o.brush
                && window == o.window;
        }
    };

    void paintGround(QPainter &painter, const QRect &area, const QBrush &brush, const QImage &picture,
                     const QRect &pictureRect) const;
    // Lays the exposed part of the ground from a picture of the whole ground;
    // false when the ground is to be painted directly.
    bool fillFromKeptGround(QPainter &painter, const QRect &exposed, const QBrush &brush, const QImage &picture,
                            const QRect &pictureRect);

    QPointer<QWidget> m_widget;
    // The ground of the last paint and what it was painted from; the picture
    // is null until two paints in a row had the same ground.
    GroundKey m_groundKey;
    QImage m_keptGround;
};

#endif // QRENDERER_H
