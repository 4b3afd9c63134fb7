/*
 * Keeps the state of a canvas that shows one sprite in mode 0, or a frame of an animation with its
 * boxes in mode 1, and works out where each part lies and how much must be repainted. In animation
 * mode setSprite() takes an animation number and setFrame() must follow it. layout() turns axis,
 * factor and offsets into rectangles; the axis itself is in canvas pixels, while sprite and
 * crosshair offsets are unzoomed. refresh() repaints everything, whereas refreshContent() compares
 * with what notePainted() recorded and asks for less where that is enough.
 */
#include "canvas/qsprrender.h"

#include "canvas/canvasmath.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "sprites/qsprites.h"

#include <QFileInfo>
#include <QLinearGradient>

#include <cmath>

namespace {

const float zoomTable[2][12] = {
    {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.25f, 2.5f, 2.75f, 3.0f, 3.5f, 4.0f},
    {0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f},
};
// The step of factor 1 in each row.
const uint actualStep[2] = {3, 2};

QImage loadCross(const QString &file, const QString &fallback)
{
    QImage image;
    if (!file.isEmpty() && QFileInfo::exists(file))
        image.load(file);
    if (image.isNull())
        image.load(fallback);
    return image;
}

QRgb onionColor(QRgb c, int effect)
{
    int r = qRed(c), g = qGreen(c), b = qBlue(c);
    switch (effect) {
    case 1: {
        const int grey = (r + g + b) / 3;
        r = g = b = grey;
        break;
    }
    case 2:
        r = qMin(255, r + 32);
        g = qMin(255, g + 32);
        b = qMin(255, b + 32);
        break;
    case 3:
        r = qMax(0, r - 32);
        g = qMax(0, g - 32);
        b = qMax(0, b - 32);
        break;
    default:
        break;
    }
    return qRgba(r, g, b, qAlpha(c));
}

} // namespace

QSprRender::QSprRender()
{
    // The order is attack, collision, attack default, collision default, as in m_showKind;
    // setClsnColors() takes its arguments in another order.
    m_clsnColor[0] = Qt::red;
    m_clsnColor[1] = Qt::blue;
    m_clsnColor[2] = Qt::magenta;
    m_clsnColor[3] = Qt::darkBlue;
    setCrosshair(0, QString(), QString(), QString());
}

QSprRender::~QSprRender() = default;

float QSprRender::zoomFactor(int row, int step)
{
    // Rows other than 0 and 1 read as row 1, the default.
    const int r = row == 0 ? 0 : 1;
    return zoomTable[r][qBound(0, step, 11)];
}

int QSprRender::integerZoom(float factor)
{
    return qMax(1, int(factor));
}

// --- what is drawn

void QSprRender::setMode(int mode)
{
    m_mode = mode;
    clear();
}

void QSprRender::clear()
{
    m_sprite = nullptr;
    m_animation = nullptr;
    m_frame = nullptr;
    m_boxes.clear();
    m_currentBox = -1;
    m_hasSelection = false;
    m_spriteImage = QImage();
    m_drawnImage = QImage();
    m_colorTable.clear();
}

void QSprRender::setSprite(uint n)
{
    if (m_mode == 0) {
        clear();
        if (!m_sprites || n >= m_sprites->count()) {
            m_sprite = nullptr;
            spriteInfo = QImageInfo();
        } else {
            m_sprite = m_sprites->at(n);
            spriteInfo = m_sprite->imageProperties();
            applySmallSpriteRule();
        }
        loadSpriteImage();
    } else {
        // Here n counts animations. No frame is chosen yet, so nothing of the animation shows
        // until setFrame().
        clear();
        if (m_animations && n < uint(m_animations->count()))
            m_animation = m_animations->at(n);
    }
    layout();
}

void QSprRender::setFrame(uint n)
{
    if (!m_animation || n >= uint(m_animation->frameCount())) {
        m_frame = nullptr;
        m_sprite = nullptr;
        return;
    }
    m_frame = m_animation->frameAt(n);
    // A new frame ends an offset shown by showAtOffset().
    m_offsetShown = false;
    frameAngle = truncToInt(m_frame->angle());
    frameScaleX = m_frame->scaleX();
    frameScaleY = m_frame->scaleY();
    blendSource = qint16(m_frame->blendSource());
    blendDestination = qint16(m_frame->blendDestination());
    m_sprite = nullptr;
    if (m_sprites) {
        const int found = m_sprites->find(0, uint(m_frame->spriteGroup()), uint(m_frame->spriteIndex()));
        if (found >= 0)
            m_sprite = m_sprites->at(uint(found));
    }
    spriteInfo = m_sprite ? m_sprite->imageProperties() : QImageInfo();
    loadSpriteImage();
    loadClsn();
    if (m_sprite)
        applySmallSpriteRule();
    layout();
}

void QSprRender::loadSpriteImage()
{
    m_drawnImage = QImage();
    if (!m_sprite) {
        m_spriteImage = QImage();
        m_colorTable.clear();
        return;
    }
    m_spriteImage = m_sprite->image(Remapped);
    if (m_frame && m_frame->flip() != 0 && !m_spriteImage.isNull()) {
        m_spriteImage = m_spriteImage.mirrored(m_frame->flip() & QAnimationFrame::FlipHorizontal,
                                               m_frame->flip() & QAnimationFrame::FlipVertical);
    }
    // Each load starts again with the picture's own colours, so a choice made by setPalette() has
    // to be repeated afterwards.
    m_colorTable = m_spriteImage.colorTable();
}

// Only raises the step. An edge of 3 pixels at factor 0.25 would come to 0.75 of a pixel, so step
// 0 becomes 1; an edge below 2 needs step 2. zoomOut() holds the same limits.
void QSprRender::applySmallSpriteRule()
{
    const int w = spriteInfo.width;
    const int h = spriteInfo.height;
    if (w < 2 || h < 2) {
        if (m_zoomStep < 2)
            m_zoomStep = 2;
    } else if (w < 4 || h < 4) {
        if (m_zoomStep == 0)
            m_zoomStep = 1;
    }
}

// A number outside the list, such as -1, means the sprite's own palette. A remapping is then
// followed once; if its destination is not found, the palette chosen first stays. Only
// m_colorTable changes, not the image, and a palette without colours leaves it alone.
void QSprRender::setPalette(int n)
{
    if (!m_sprites)
        return;
    const QSpritePalette *palette = nullptr;
    if (n >= 0 && uint(n) < m_sprites->paletteCount())
        palette = m_sprites->paletteAt(uint(n));
    else if (m_sprite)
        palette = m_sprite->palette();
    if (!palette)
        return;
    QSubItem destination;
    if (m_sprites->remapModel()->remap(palette->subItem(), destination)) {
        const int found = m_sprites->findPalette(0, destination.group, destination.index);
        if (found >= 0)
            palette = m_sprites->paletteAt(uint(found));
    }
    const QVector<QRgb> colours = palette->colors();
    if (!colours.isEmpty())
        m_colorTable = colours;
}

// The effect is worked into the picture by setOnionSprite(), so a new one shows only after that is
// called again. layout() gives the onion skin a rectangle only while it is on.
void QSprRender::setOnionSkin(bool on, int effect, int opacityPercent)
{
    m_onionOn = on;
    m_onionEffect = effect;
    m_onionOpacity = float(qBound(0, opacityPercent, 100)) / 100.0f;
}

void QSprRender::setOnionSprite(uint n)
{
    if (!m_sprites || n >= m_sprites->count()) {
        m_onionSprite = nullptr;
        m_onionImage = QImage();
        return;
    }
    m_onionSprite = m_sprites->at(n);
    // The axis is kept with the picture, so that the onion skin never reads
    // a sprite that an edit has since removed.
    m_onionAxis = m_onionSprite->offset();
    m_onionImage = m_onionSprite->image(Default);
    if (m_onionImage.format() == QImage::Format_Indexed8) {
        QVector<QRgb> table = m_onionImage.colorTable();
        for (QRgb &c : table)
            c = onionColor(c, m_onionEffect);
        m_onionImage.setColorTable(table);
    } else if (!m_onionImage.isNull() && m_onionEffect >= 1 && m_onionEffect <= 3) {
        // In this format each pixel can be read and written as a QRgb. Effects outside 1 to 3
        // change nothing and need no conversion.
        m_onionImage = m_onionImage.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < m_onionImage.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(m_onionImage.scanLine(y));
            for (int x = 0; x < m_onionImage.width(); ++x)
                row[x] = onionColor(row[x], m_onionEffect);
        }
    }
    layout();
}

void QSprRender::setTransparent(bool show)
{
    m_showTransparent = show;
    requestRepaint();
}

// --- zoom

void QSprRender::setZoomStep(uint step)
{
    const QPoint c(width() >> 1, height() >> 1);
    // The old factor is needed before m_zoomStep changes: d is the distance from the canvas centre
    // to the axis in unzoomed pixels. With m_zoomCenter 1 the point at the centre stays put: for a
    // centre at 200 and an axis at 300, going from factor 2 to 4 makes d 50 and the new axis 400.
    // Otherwise the axis stays and the picture grows around it.
    const float f0 = factor();
    const QPoint d(roundHalfUp((axis.x() - c.x()) / double(f0)), roundHalfUp((axis.y() - c.y()) / double(f0)));
    // 255 stands for a step below the first and gives 0; other steps past the end give 11.
    m_zoomStep = step == 255 ? 0 : qMin(step, 11u);
    if (m_zoomCenter == 1) {
        const float f1 = factor();
        axis = QPoint(roundHalfUp(float(d.x()) * f1), roundHalfUp(float(d.y()) * f1)) + c;
    }
}

void QSprRender::zoomIn()
{
    setZoomStep(m_zoomStep + 1);
    refresh();
}

void QSprRender::zoomOut()
{
    if (m_sprite) {
        const int w = spriteInfo.width;
        const int h = spriteInfo.height;
        // A step that applySmallSpriteRule() would raise again is refused here.
        if ((m_zoomStep == 1 && (w < 4 || h < 4)) || (m_zoomStep == 2 && (w < 2 || h < 2)))
            return;
    }
    // m_zoomStep is unsigned: 0 - 1 would wrap round and end at step 11, so 255 is passed instead.
    setZoomStep(m_zoomStep == 0 ? 255u : m_zoomStep - 1);
    refresh();
}

void QSprRender::zoomActual()
{
    setZoomStep(actualStep[m_zoomMode == 0 ? 0 : 1]);
    refresh();
}

// The step number is kept, not the factor: step 4 is 1.5 in row 0 of the table and 3 in row 1.
void QSprRender::setZoomMode(uint mode)
{
    m_zoomMode = mode;
    m_zoomStep = qMin(m_zoomStep, 11u);
    layout();
}

// --- decoration

void QSprRender::setBackground(const QColor &start, const QColor &end, uint type, int x, int y,
                               const QString &file)
{
    m_backStart = start;
    m_backEnd = end;
    rebuildGradient();
    // Measured from the axis in unzoomed pixels; layout() scales it.
    m_backgroundPos = QPoint(x, y);
    switch (type) {
    case 1:
        m_backgroundImage = QImage(QStringLiteral(":/imgs/Imgs/240p.png"));
        break;
    case 2:
        m_backgroundImage = QImage(QStringLiteral(":/imgs/Imgs/480p.png"));
        break;
    case 3:
        m_backgroundImage = QImage(QStringLiteral(":/imgs/Imgs/720p.png"));
        break;
    case 4:
        m_backgroundImage = QImage(QStringLiteral(":/imgs/Imgs/1080p.png"));
        break;
    case 5:
        m_backgroundImage = file.isEmpty() ? QImage() : QImage(file);
        break;
    default:
        m_backgroundImage = QImage();
        break;
    }
    layout();
}

void QSprRender::rebuildGradient()
{
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, m_backStart.isValid() ? m_backStart : QColor(Qt::black));
    gradient.setColorAt(1, m_backEnd.isValid() ? m_backEnd : QColor(Qt::black));
    m_backgroundBrush = QBrush(gradient);
}

void QSprRender::setCrosshair(uint type, const QString &spriteCross, const QString &animCross,
                              const QString &extraCross)
{
    const QString small[3] = {QStringLiteral(":/imgs/Imgs/sff.png"), QStringLiteral(":/imgs/Imgs/air.png"),
                              QStringLiteral(":/imgs/Imgs/extra.png")};
    switch (type) {
    case 0:
        m_spriteCrossImage = QImage(small[0]);
        m_animCrossImage = QImage(small[1]);
        m_extraCrossImage = QImage(small[2]);
        break;
    case 1:
        m_spriteCrossImage = QImage(QStringLiteral(":/imgs/Imgs/cruz.png"));
        m_animCrossImage = QImage(QStringLiteral(":/imgs/Imgs/cruz2.png"));
        m_extraCrossImage = QImage(QStringLiteral(":/imgs/Imgs/cruz3.png"));
        break;
    case 2:
        m_spriteCrossImage = loadCross(spriteCross, small[0]);
        m_animCrossImage = loadCross(animCross, small[1]);
        m_extraCrossImage = loadCross(extraCross, small[2]);
        break;
    default:
        return;
    }
    layout();
}

void QSprRender::setDrawOrder(bool clsnOverAxis, bool spriteOverGuides)
{
    m_clsnOverAxis = clsnOverAxis;
    m_spriteOverGuides = spriteOverGuides;
}

void QSprRender::setCrossVisible(bool spriteCross, bool animCross)
{
    m_showSpriteCross = spriteCross;
    m_showAnimCross = animCross;
}

void QSprRender::setClsnVisible(bool attack, bool collision, bool attackDefault, bool collisionDefault,
                                bool rulers)
{
    m_showKind[0] = attack;
    m_showKind[1] = collision;
    m_showKind[2] = attackDefault;
    m_showKind[3] = collisionDefault;
    m_showRulers = rulers;
}

void QSprRender::setClsnColors(const QColor &attack, const QColor &attackDefault, const QColor &collision,
                               const QColor &collisionDefault, int opacityPercent)
{
    m_clsnColor[0] = attack;
    m_clsnColor[1] = collision;
    m_clsnColor[2] = attackDefault;
    m_clsnColor[3] = collisionDefault;
    m_clsnOpacity = float(qBound(0, opacityPercent, 100)) / 100.0f;
}

// Finds the point of the picture that lands on the axis. If flippedAxis() gives (20, 60), a frame
// offset of (5, -10) makes it (15, 70), so the picture moves 5 to the right and 10 up.
void QSprRender::updateDrawAxis(QPoint offset)
{
    if (!m_sprite)
        return;
    const int flip = m_frame ? m_frame->flip() : 0;
    // Offsets from a file may lie anywhere in int: the difference is taken
    // wide and kept at the limits.
    m_drawAxis = clampedSum(
        flippedAxis(m_sprite->offsetX(), m_sprite->offsetY(), spriteInfo.width, spriteInfo.height, flip),
        QPoint(clampToInt(-qint64(offset.x())), clampToInt(-qint64(offset.y()))));
}

// Tries out an offset without writing it to the frame; it lasts until the next setFrame().
void QSprRender::showAtOffset(QPoint offset)
{
    m_offsetShown = m_frame != nullptr;
    m_shownOffset = offset;
    refreshContent();
}

void QSprRender::refresh()
{
    layout();
    requestUpdate();
}

// Holds what affects the canvas as a whole. If it differs from the key of the last full paint,
// repainting the content alone would leave the rest out of date.
QSprRender::ViewKey QSprRender::viewKey() const
{
    ViewKey key;
    key.size = widget() ? widget()->size() : QSize();
    key.axis = axis;
    key.guide = guidePoint;
    key.extra = extraAxis;
    key.factor = factor();
    key.mode = m_mode;
    key.hidden = m_contentHidden;
    key.background = m_backgroundRect;
    key.onion = m_onionRect;
    return key;
}

QTransform QSprRender::frameTransform() const
{
    // As paintSprite draws the frame, its scales bounded alike.
    const auto drawnScale = [](double s) { return s == 0 || std::isnan(s) ? 1.0 : qBound(-1000.0, s, 1000.0); };
    const double f = double(factor());
    // The steps act on the picture from last to first: its draw axis goes to zero, it is scaled,
    // turned about that point and put at the canvas axis. Unturned, with factor 2, scale 1.5, draw
    // axis 15 and axis 300, the left edge falls at 300 - 45 = 255.
    QTransform t;
    t.translate(axis.x(), axis.y());
    t.rotate(-double(frameAngle));
    t.scale(f * drawnScale(frameScaleX), f * drawnScale(frameScaleY));
    t.translate(-m_drawAxis.x(), -m_drawAxis.y());
    return t;
}

// Asks whether the picture is drawn unturned, at a whole scale and, for a frame, from a whole
// position. Factor and frame scale count as a product: 0.5 with a scale of 2 can pass, 0.5 with 1
// cannot. With nothing to sample the answer is true.
bool QSprRender::contentSampledExactly() const
{
    if (!m_sprite || m_spriteImage.isNull())
        return true;
    const auto integral = [](double v) { return std::abs(v - std::round(v)) < 1e-9; };
    if (!m_frame)
        return integral(double(factor()));
    const QTransform t = frameTransform();
    return t.type() <= QTransform::TxScale && integral(t.m11()) && integral(t.m22()) && integral(t.dx())
           && integral(t.dy());
}

// Covers what refreshContent() may repaint on its own: the picture and, in mode 1, the frame's
// crosshair, the boxes and the handles. Background and onion skin are compared through viewKey()
// instead.
QRect QSprRender::contentRect() const
{
    QRect content;
    if (m_sprite && !m_spriteImage.isNull()) {
        if (!m_frame) {
            content = m_spriteRect;
        } else {
            const QRectF drawn =
                frameTransform().mapRect(QRectF(0, 0, m_spriteImage.width(), m_spriteImage.height()));
            // A pixel more each side for the edges of a turned picture; one
            // far beyond the canvas covers it all.
            const QRectF far(-1e6, -1e6, 2e6, 2e6);
            content = far.contains(drawn) ? drawn.toAlignedRect().adjusted(-2, -2, 2, 2) : far.toRect();
        }
    }
    if (m_mode == 1) {
        if (m_showAnimCross && !m_animCrossRect.isNull())
            content |= m_animCrossRect;
        const int k = integerZoom(factor());
        for (const ClsnEntry &e : m_boxes)
            content |= e.rect.normalized().adjusted(-k, -k, k, k);
        if (m_hasSelection) {
            for (const QPoint &h : m_handles)
                content |= QRect(h.x() - 4, h.y() - 4, 9, 9);
        }
    }
    return content;
}

void QSprRender::notePainted(const QRegion &exposed)
{
    const ViewKey view = viewKey();
    const QRect canvas(QPoint(0, 0), view.size);
    const QRect content = contentRect() & canvas;
    const QRect before = m_paintedContent & canvas;
    // A paint that covered the whole canvas leaves this view on it; a part
    // of it leaves old content outside the part.
    if ((QRegion(canvas) - exposed).isEmpty())
        m_paintedView = view;
    // Old content is forgotten only if the paint covered all of it. Otherwise both areas are kept,
    // so that the next refreshContent() still repaints the remains outside the exposed part.
    m_paintedContent = (QRegion(before) - exposed).isEmpty() ? content : before | content;
}

void QSprRender::refreshContent()
{
    // Comes first, since viewKey() and contentRect() read the rectangles it sets.
    layout();
    // The raster engine samples a picture drawn turned or at a fractional
    // scale from where each painted span starts: a part of it repainted
    // alone could differ from the rest by a pixel.
    if (!(viewKey() == m_paintedView) || !contentSampledExactly()) {
        requestUpdate();
        return;
    }
    // One rectangle where it covers little more than the two: the raster
    // engine copies and scales a picture into a rectangle directly, while a
    // region of several rectangles sends every line through the general
    // blend (which hands a tall picture to worker threads and waits for them).
    const QRect content = contentRect();
    // The old area is included so that a picture that moved is also wiped from its former place.
    const QRegion parts = QRegion(m_paintedContent) | content;
    const QRect whole = m_paintedContent | content;
    // 64 bits are needed: contentRect() can be 2,000,000 pixels each way, a product that does not
    // fit an int.
    qint64 partsArea = 0;
    for (const QRect &r : parts)
        partsArea += qint64(r.width()) * r.height();
    // One rectangle is used up to 5/4 of the parts' area. Two 100 x 100 squares shifted by 10 both
    // ways cover 11,900 of 12,100 and go as one; shifted by 60 they cover 18,400 of 25,600 and go
    // as a region.
    if (qint64(whole.width()) * whole.height() * 4 <= partsArea * 5)
        requestUpdate(whole);
    else
        requestUpdate(parts);
}

// --- layout

QRect QSprRender::crossRect(const QImage &image, QPointF centre) const
{
    const int s = integerZoom(factor());
    // The half step puts the middle pixel of an odd-sized image on the centre: 15 pixels at scale
    // 3 are 45 wide, the left edge lies 22 - 1 = 21 before the centre, and the eighth pixel starts
    // 21 further on.
    const int h = s >> 1;
    const uint w = uint(image.width() * s);
    const uint ht = uint(image.height() * s);
    return QRect(truncProduct(float(centre.x()) + h - float(w >> 1)),
                 truncProduct(float(centre.y()) + h - float(ht >> 1)), int(w), int(ht));
}

void QSprRender::layout()
{
    const float f = factor();
    if (!m_backgroundImage.isNull()) {
        m_backgroundRect = QRect(truncProduct(float(m_backgroundPos.x()) * f + float(axis.x())),
                                 truncProduct(float(m_backgroundPos.y()) * f + float(axis.y())),
                                 truncProduct(float(m_backgroundImage.width()) * f),
                                 truncProduct(float(m_backgroundImage.height()) * f));
    } else {
        m_backgroundRect = QRect();
    }

    // Has to run before the sprite rectangle is set, which reads m_drawAxis. A shown offset takes
    // the place of the frame's own.
    if (m_frame && m_sprite)
        updateDrawAxis(m_offsetShown ? m_shownOffset : m_frame->offset());

    if (m_sprite) {
        float left, top;
        if (m_frame) {
            left = float(axis.x()) - float(m_drawAxis.x()) * f;
            top = float(axis.y()) - float(m_drawAxis.y()) * f;
        } else {
            left = float(axis.x()) - float(m_sprite->offsetX()) * f;
            top = float(axis.y()) - float(m_sprite->offsetY()) * f;
        }
        // Upright and sized by the factor alone. For a frame contentRect() uses frameTransform()
        // instead, where angle and scales count.
        m_spriteRect = QRect(truncProduct(left), truncProduct(top), truncProduct(float(spriteInfo.width) * f),
                             truncProduct(float(spriteInfo.height) * f));
    } else {
        m_spriteRect = QRect();
    }

    // Placed by the axis kept in m_onionAxis, so neither the frame's offset nor its flip shifts
    // the onion skin.
    if (m_onionOn && m_onionSprite && !m_onionImage.isNull()) {
        m_onionRect = QRect(truncProduct(float(axis.x()) - float(m_onionAxis.x()) * f),
                            truncProduct(float(axis.y()) - float(m_onionAxis.y()) * f),
                            truncProduct(float(m_onionImage.width()) * f), truncProduct(float(m_onionImage.height()) * f));
    } else {
        m_onionRect = QRect();
    }

    m_spriteCrossRect = crossRect(m_spriteCrossImage, axis);
    if (m_frame) {
        m_animCrossRect = crossRect(m_animCrossImage, QPointF(float(m_frame->offsetX()) * f + float(axis.x()),
                                                              float(m_frame->offsetY()) * f + float(axis.y())));
    } else {
        m_animCrossRect = QRect();
    }
    m_extraCrossRect = crossRect(m_extraCrossImage, QPointF(float(extraAxis.x()) * f + float(axis.x()),
                                                            float(extraAxis.y()) * f + float(axis.y())));
    // Boxes are laid out only in the mode in which contentRect() counts them.
    if (m_mode == 1)
        layoutClsn();
}
