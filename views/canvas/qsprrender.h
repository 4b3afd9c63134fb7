#ifndef QSPRRENDER_H
#define QSPRRENDER_H

#include "canvas/qrenderer.h"
#include "imaging/qspriteimagerecord.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QTransform>
#include <QVector>

#include <vector>

class QAnimation;
class QAnimationFrame;
class QAnimations;
class QCollisionBox;
class QSprite;
class QSprites;

// The sprite and animation canvas. In sprite mode (0) it draws one sprite of
// an archive at the axis; in animation mode (1) one frame of an animation with
// its offset, flips, scale, angle and blend, and the frame's collision boxes,
// which it selects, moves, resizes, creates, deletes, retypes, copies and
// pastes through the animation text. Around the picture: a background
// gradient, a screen picture, an onion-skin sprite, guide lines, three axis
// crosses and two rulers. Widget pixels are positions in the host; sprite
// pixels are engine coordinates from the axis (widget distance = sprite
// distance x zoom factor).
class QSprRender : public QRenderer
{
    Q_OBJECT
public:
    // What lies under a widget point (the hit test's answer).
    enum HitKind {
        HitCanvas = 0,
        HitSprite = 1,
        HitAnimCross = 2,
        HitExtraCross = 3,
        HitHorizontalGuide = 4,
        HitVerticalGuide = 5,
        HitBox = 6,
        // Selection handles 0 to 7: top-left, top centre, top-right, right
        // centre, left centre, bottom-left, bottom centre, bottom-right.
        HitHandle = 7
    };

    // One collision box as shown: box is null for the box being drawn in add
    // mode; rect and startRect are widget pixels.
    struct ClsnEntry
    {
        QCollisionBox *box = nullptr;
        QRect rect;
        QRect startRect;
        bool selected = false;
    };

    QSprRender();
    ~QSprRender() override;

    static float zoomFactor(int row, int step);
    // The integer part of a factor, at least 1.
    static int integerZoom(float factor);

    // --- what is drawn
    void setSprites(QSprites *sprites) { m_sprites = sprites; }
    void setAnimations(QAnimations *animations) { m_animations = animations; }
    QSprites *sprites() const { return m_sprites; }
    QAnimations *animations() const { return m_animations; }
    // 0 sprite mode, 1 animation mode; clears what was shown.
    void setMode(int mode);
    void clear();
    // Sprite mode: the sprite at n; animation mode: the animation at n. An
    // index at or past the end (a negative one too) selects nothing.
    void setSprite(uint n);
    // Animation mode: frame n of the current animation; past the end, the
    // frame and sprite become null and nothing else changes.
    void setFrame(uint n);
    // The archive's palette n as colour table; a negative index or one past
    // the end takes the sprite's own palette. Without palettes nothing changes.
    void setPalette(int n);
    void setOnionSkin(bool on, int effect, int opacityPercent);
    // The sprite at n as onion skin; past the end: none.
    void setOnionSprite(uint n);
    void setTransparent(bool show);
    void setPickColor(bool on) { m_pickColor = on; }
    void setLocked(bool locked) { m_locked = locked; }
    void setContentHidden(bool hidden) { m_contentHidden = hidden; }
    void setAxis(int x, int y) { axis = QPoint(x, y); }

    // --- zoom
    // 255 (a step below 0) gives 0; more than 11 gives 11.
    void setZoomStep(uint step);
    void zoomIn();
    void zoomOut();
    void zoomActual();
    void setZoomMode(uint mode);
    void setZoomCenter(int center) { m_zoomCenter = center; }
    int zoomStep() const { return m_zoomStep; }
    int zoomMode() const { return m_zoomMode; }
    float factor() const { return zoomFactor(m_zoomMode, m_zoomStep); }

    // --- decoration
    // type: 0 none, 1..4 the 240/480/720/1080-line screen picture, 5 the file.
    void setBackground(const QColor &start, const QColor &end, uint type, int x, int y,
                       const QString &file);
    // type: 0 small built-in crosses, 1 large built-in crosses, 2 the files
    // (each missing one falls back to its small built-in image).
    void setCrosshair(uint type, const QString &spriteCross, const QString &animCross,
                      const QString &extraCross);
    void setDrawOrder(bool clsnOverAxis, bool spriteOverGuides);
    void setCrossVisible(bool spriteCross, bool animCross);
    void setExtraCrossVisible(bool on) { m_showExtraCross = on; }
    void setGuideLinesVisible(bool on) { m_showGuideLines = on; }
    void setClsnVisible(bool attack, bool collision, bool attackDefault, bool collisionDefault,
                        bool rulers);
    void setClsnColors(const QColor &attack, const QColor &attackDefault, const QColor &collision,
                       const QColor &collisionDefault, int opacityPercent);
    void updateDrawAxis(QPoint offset);
    // Places the shown frame's sprite at another offset than the frame's own
    // (playback's interpolation) until the next frame is shown; repaints as
    // refreshContent.
    void showAtOffset(QPoint offset);
    // Re-lays out and asks for a repaint.
    void refresh();
    void update() { requestUpdate(); }
    // Re-lays out and repaints only where the shown sprite or frame was and
    // now is: a step to another sprite or frame in an unchanged view. The
    // whole canvas when the view changed since its last whole paint, or when
    // the picture now shown is drawn turned or at a fractional scale.
    void refreshContent();
    // The part of the canvas the shown sprite or frame covers: its picture
    // as drawn (moved, scaled, turned), the frame's cross and its boxes with
    // their handles. Empty when nothing is shown.
    QRect contentRect() const;

    // --- collision boxes (animation mode)
    void setClsnAddMode(bool on, int kind);
    bool clsnAddMode() const { return m_addMode; }
    void deselectAllClsn();
    void loadClsn();
    // Moves the selected boxes by a delta in sprite pixels, as one edit.
    void moveSelectedClsn(QPoint delta);
    void deleteSelectedClsn();
    // toDefault: Clsn1 <-> Clsn1Default, Clsn2 <-> Clsn2Default; otherwise
    // Clsn1 <-> Clsn2 and the two defaults swap.
    void switchClsnType(bool toDefault);
    // False (nothing changed) without a selection.
    bool copyClsn();
    // False (nothing changed) without a frame or when the clipboard holds no
    // box text (no "Clsn", or an animation's "begin" line).
    bool pasteClsn();
    // The clipboard text of the selected boxes; empty without a selection.
    QString selectedClsnText() const;
    // Inserts box text into the current frame; false without a frame or when
    // the text is no box text.
    bool pasteClsnText(const QString &text);
    // Sprite-pixel box of a widget rectangle at the current axis and zoom.
    QRect screenToBox(QRect r) const;
    const std::vector<ClsnEntry> &clsnEntries() const { return m_boxes; }
    bool hasClsnSelection() const { return m_hasSelection; }
    // Selects entry i as a left press on it would (extend: Shift held).
    void selectClsn(int i, bool extend);
    QPoint handle(int i) const { return m_handles[i]; }
    // True exactly while the canvas itself edits the animation text.
    bool ownEdit() const { return m_ownEdit; }

    // --- state read by the editors and tests
    int mode() const { return m_mode; }
    QSprite *sprite() const { return m_sprite; }
    QAnimation *animation() const { return m_animation; }
    QAnimationFrame *frame() const { return m_frame; }
    const QImage &spriteImage() const { return m_spriteImage; }
    const QVector<QRgb> &colorTable() const { return m_colorTable; }
    QRect spriteRect() const { return m_spriteRect; }
    QRect spriteCrossRect() const { return m_spriteCrossRect; }
    QRect animCrossRect() const { return m_animCrossRect; }
    QRect extraCrossRect() const { return m_extraCrossRect; }
    QRect backgroundRect() const { return m_backgroundRect; }
    QRect onionRect() const { return m_onionRect; }
    QPoint drawAxis() const { return m_drawAxis; }
    const QImage &backgroundImage() const { return m_backgroundImage; }
    bool showRulers() const { return m_showRulers; }
    bool clsnKindVisible(int kind) const { return kind >= 0 && kind < 4 && m_showKind[kind]; }
    bool spriteCrossVisible() const { return m_showSpriteCross; }
    bool animCrossVisible() const { return m_showAnimCross; }
    bool extraCrossVisible() const { return m_showExtraCross; }
    bool guideLinesVisible() const { return m_showGuideLines; }
    QPoint backgroundPos() const { return m_backgroundPos; }
    int hitTest(QPoint p);
    bool dragging() const { return m_mouseDown; }

    // Read and written by the editors directly.
    QPoint axis = QPoint(250, 250);
    QPoint extraAxis = QPoint(100, -100);
    QPoint guidePoint = QPoint(0, 0);
    QImageInfo spriteInfo;
    // The frame copy drawn; playback writes interpolated values here.
    int frameAngle = 0;
    double frameScaleX = 0;
    double frameScaleY = 0;
    qint16 blendSource = 256;
    qint16 blendDestination = 256;

    // QRenderer
    void keyPress(QKeyEvent *event) override;
    void keyRelease(QKeyEvent *event) override;
    void mousePress(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void mouseMove(QMouseEvent *event) override;
    void wheel(QWheelEvent *event) override;
    void resize() override;
    void paint(QPainter &painter, QPaintEvent *event) override;

signals:
    void axisChanged(QPoint value);
    void extraAxisChanged();
    void clsnModeExit();
    void colorCaptured(uchar index);
    void cursorChanged(QPoint position);

private:
    void layout();
    void layoutClsn();
    void loadSpriteImage();
    void applySmallSpriteRule();
    void rebuildGradient();
    QRect crossRect(const QImage &image, QPointF centre) const;
    void updateHandles();
    void updateCursor(int kind);
    int hitTestClsn(QPoint p);
    void startHandleDrag();
    void transformSelectedClsn(int kind, QPoint delta);
    void commitClsnDrag();
    void finishNewClsn();
    void pickColorAt(QPoint p);
    // The selected boxes as (kind, index) pairs, to find them again once the
    // table is reloaded after an edit of the text.
    QList<QPair<int, int>> selectedKeys() const;
    void reselect(const QList<QPair<int, int>> &keys);
    int entryKind(const ClsnEntry &e) const;

    void paintSprite(QPainter &p);
    void paintCrosses(QPainter &p);
    void paintGuides(QPainter &p);
    void paintClsn(QPainter &p);
    void paintRulers(QPainter &p);
    void drawRulers(QPainter &p);

    QSprites *m_sprites = nullptr;
    QAnimations *m_animations = nullptr;
    QSprite *m_sprite = nullptr;
    QAnimation *m_animation = nullptr;
    QAnimationFrame *m_frame = nullptr;
    // Guarded: the onion sprite may be deleted before the editor picks another.
    QPointer<QSprite> m_onionSprite;
    QPoint m_onionAxis;

    QPoint m_backgroundPos;
    QPoint m_drawAxis;
    QImage m_spriteImage;
    QImage m_onionImage;
    QImage m_backgroundImage;
    QImage m_spriteCrossImage;
    QImage m_animCrossImage;
    QImage m_extraCrossImage;
    QVector<QRgb> m_colorTable;
    // The colour table the sprite image was last drawn with, and that image
    // converted once, so that a repaint does not convert the pixels again.
    QVector<QRgb> m_drawnTable;
    QImage m_drawnImage;
    bool m_drawnTransparent = false;
    QColor m_backStart;
    QColor m_backEnd;
    QBrush m_backgroundBrush;
    uint m_zoomMode = 1;
    uint m_zoomStep = 2;
    int m_zoomCenter = 0;
    int m_mode = 0;
    bool m_locked = false;
    bool m_contentHidden = false;
    bool m_onionOn = false;
    int m_onionEffect = 1;
    float m_onionOpacity = 1.0f;
    bool m_showSpriteCross = true;
    bool m_showAnimCross = false;
    bool m_showExtraCross = false;
    bool m_showGuideLines = false;
    bool m_showRulers = true;
    bool m_showTransparent = false;
    bool m_pickColor = false;
    bool m_clsnOverAxis = false;
    bool m_spriteOverGuides = false;
    QRect m_spriteRect;
    QRect m_spriteCrossRect;
    QRect m_animCrossRect;
    QRect m_extraCrossRect;
    QRect m_backgroundRect;
    QRect m_onionRect;
    // What the ruler strips were drawn for.
    struct RulerKey
    {
        int width = -1;
        int height = -1;
        QPoint axis;
        float factor = 0;
        QRgb colour = 0;
        bool operator==(const RulerKey &o) const
        {
            return width == o.width && height == o.height && axis == o.axis && factor == o.factor
                   && colour == o.colour;
        }
    };
    RulerKey m_rulerKey;
    // Everything a step to another sprite or frame leaves as it is: while it
    // matches the last whole paint, refreshContent repaints the content alone.
    struct ViewKey
    {
        QSize size;
        QPoint axis;
        QPoint guide;
        QPoint extra;
        float factor = 0;
        int mode = -1;
        bool hidden = false;
        QRect background;
        QRect onion;
        bool operator==(const ViewKey &o) const
        {
            return size == o.size && axis == o.axis && guide == o.guide && extra == o.extra && factor == o.factor
                   && mode == o.mode && hidden == o.hidden && background == o.background && onion == o.onion;
        }
    };
    ViewKey viewKey() const;
    // Where paintSprite draws the frame's picture from.
    QTransform frameTransform() const;
    // False when the content's picture is drawn turned or at a fractional
    // scale.
    bool contentSampledExactly() const;
    // Records what a paint of the exposed region left on the screen.
    void notePainted(const QRegion &exposed);
    ViewKey m_paintedView;
    // Where the canvas may show a sprite or frame's content.
    QRect m_paintedContent;
    QImage m_topRuler;
    QImage m_leftRuler;

    // Boxes.
    QColor m_clsnColor[4];
    float m_clsnOpacity = 1.0f;
    bool m_showKind[4] = {false, false, false, false};
    bool m_addMode = false;
    int m_addKind = 0;
    std::vector<ClsnEntry> m_boxes;
    int m_currentBox = -1;
    bool m_hasSelection = false;
    bool m_ownEdit = false;
    bool m_offsetShown = false;
    QPoint m_shownOffset;
    QPoint m_handles[8];
    QRect m_dragBounds;

    // Pointer.
    bool m_mouseDown = false;
    bool m_moved = false;
    QPoint m_lastPos;
    int m_pressKind = HitCanvas;
    QPoint m_dragValue;
    // Sprite pixels the selected boxes moved in the current drag.
    QPoint m_boxShift;
};

#endif // QSPRRENDER_H
