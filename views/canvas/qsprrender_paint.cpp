// Painting of the sprite canvas: background, screen picture, onion skin, the
// sprite or frame with its blend, crosses, guide lines, boxes and rulers.

#include "canvas/qsprrender.h"

#include "canvas/canvasmath.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qcollisionbox.h"
#include "enginetext/qcollisionboxes.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// Beyond this a frame's picture covers any screen many times over.
constexpr double maxDrawnScale = 1000.0;

} // namespace

void QSprRender::paint(QPainter &p, QPaintEvent *event)
{
    if (m_contentHidden)
        fillBackground(p, event->rect(), m_backgroundBrush);
    else
        fillBackground(p, event->rect(), m_backgroundBrush, m_backgroundImage, m_backgroundRect);
    if (!m_contentHidden) {
        if (m_onionOn && !m_onionImage.isNull() && !m_onionRect.isNull()) {
            p.setOpacity(m_onionOpacity);
            p.drawImage(m_onionRect, m_onionImage);
            p.setOpacity(1.0);
        }
        if (m_spriteOverGuides)
            paintGuides(p);
        paintSprite(p);
        if (m_clsnOverAxis)
            paintCrosses(p);
        paintClsn(p);
        if (!m_clsnOverAxis)
            paintCrosses(p);
        if (!m_spriteOverGuides)
            paintGuides(p);
    }
    if (m_showRulers)
        paintRulers(p);
    notePainted(event->region());
}

void QSprRender::paintSprite(QPainter &p)
{
    // A frame index past the end leaves no sprite: nothing stale is drawn.
    if (!m_sprites || !m_sprite || m_spriteImage.isNull())
        return;
    const bool indexed = m_spriteImage.format() == QImage::Format_Indexed8 && !m_colorTable.isEmpty();

    // The image with the current colour table, converted once and kept until
    // the table or the image changes: a repaint then only scales it.
    auto withTable = [&](const QVector<QRgb> &table) {
        QImage image = m_spriteImage;
        image.setColorTable(table);
        return image;
    };
    QVector<QRgb> table = m_colorTable;
    if (indexed && m_showTransparent && !table.isEmpty())
        table[0] = table[0] | 0xFF000000u;
    if (indexed) {
        if (m_drawnImage.isNull() || m_drawnTable != table) {
            m_drawnTable = table;
            m_drawnImage = withTable(table).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    } else if (m_drawnImage.isNull()) {
        m_drawnTable.clear();
        m_drawnImage = m_spriteImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    if (!m_frame) {
        p.drawImage(m_spriteRect, m_drawnImage);
        return;
    }

    const float f = factor();
    // A scale from a file may be anything a double holds (1e308, NaN): the
    // drawing takes it within what a screen can show.
    const auto drawnScale = [](double s) {
        if (s == 0 || std::isnan(s))
            return 1.0;
        return qBound(-maxDrawnScale, s, maxDrawnScale);
    };
    p.save();
    p.translate(axis);
    p.rotate(-double(frameAngle));
    p.scale(double(f) * drawnScale(frameScaleX), double(f) * drawnScale(frameScaleY));
    p.translate(-QPointF(m_drawAxis));
    const int blend = m_frame->blendMode();
    if (blend == int(QAnimationFrameBlend::Addition) || blend == int(QAnimationFrameBlend::Subtraction)) {
        if (m_showTransparent && indexed) {
            // Only index 0 shows, opaque, under the blended picture.
            QVector<QRgb> inverse = m_colorTable;
            for (QRgb &c : inverse)
                c = (c & 0x00FFFFFFu) | (uint(255 - qAlpha(c)) << 24);
            p.drawImage(0, 0, withTable(inverse));
        }
        QImage image = indexed ? withTable(m_colorTable) : m_spriteImage;
        if (blend == int(QAnimationFrameBlend::Addition)) {
            if (blendDestination < 255) {
                // Darkens what lies under the sprite to d / 255: black laid
                // over it at opacity 1 - d / 255 (the same as multiplying by
                // the grey (d, d, d), and exact on both paint engines).
                const int d = qBound(0, int(blendDestination), 255);
                QImage dark;
                if (indexed) {
                    QVector<QRgb> black(m_colorTable.size());
                    for (int i = 0; i < black.size(); ++i)
                        black[i] = qRgba(0, 0, 0, qAlpha(m_colorTable.at(i)) * (255 - d) / 255);
                    dark = withTable(black);
                } else {
                    dark = image.convertToFormat(QImage::Format_ARGB32);
                    for (int y = 0; y < dark.height(); ++y) {
                        QRgb *row = reinterpret_cast<QRgb *>(dark.scanLine(y));
                        for (int x = 0; x < dark.width(); ++x)
                            row[x] = qRgba(0, 0, 0, qAlpha(row[x]) * (255 - d) / 255);
                    }
                }
                p.drawImage(0, 0, dark);
            }
            // The source alpha scales the colours themselves rather than the
            // painter's opacity, which the OpenGL engine applies differently
            // under the Plus mode.
            const int s = qBound(0, int(blendSource), 256);
            if (s < 256) {
                auto scaled = [s](QRgb c) {
                    return qRgba(qRed(c) * s / 256, qGreen(c) * s / 256, qBlue(c) * s / 256, qAlpha(c));
                };
                if (indexed) {
                    QVector<QRgb> table = m_colorTable;
                    for (QRgb &c : table)
                        c = scaled(c);
                    image = withTable(table);
                } else {
                    image = image.convertToFormat(QImage::Format_ARGB32);
                    for (int y = 0; y < image.height(); ++y) {
                        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
                        for (int x = 0; x < image.width(); ++x)
                            row[x] = scaled(row[x]);
                    }
                }
            }
            p.setCompositionMode(QPainter::CompositionMode_Plus);
            p.drawImage(0, 0, image);
        } else {
            p.setCompositionMode(QPainter::CompositionMode_Lighten);
            p.drawImage(0, 0, image);
            p.setCompositionMode(QPainter::CompositionMode_Difference);
            p.drawImage(0, 0, image);
        }
    } else {
        p.drawImage(0, 0, m_drawnImage);
    }
    p.restore();
}

void QSprRender::paintCrosses(QPainter &p)
{
    if (m_showSpriteCross)
        p.drawImage(m_spriteCrossRect, m_spriteCrossImage);
    if (m_showAnimCross && m_mode == 1 && !m_animCrossRect.isNull())
        p.drawImage(m_animCrossRect, m_animCrossImage);
    if (m_showExtraCross)
        p.drawImage(m_extraCrossRect, m_extraCrossImage);
}

void QSprRender::paintGuides(QPainter &p)
{
    if (!m_showGuideLines)
        return;
    const float f = factor();
    const int k = integerZoom(f);
    const int h = k >> 1;
    // Filled bands rather than wide pen strokes: both paint engines cover
    // the same pixels (a stroke's ends and width differ between them).
    const int w = qMax(1, roundHalfUp(f));
    const QColor colour(0, 255, 255);
    const int y = truncProduct(float(guidePoint.y()) * f + float(axis.y()) + float(h));
    const int x = truncProduct(float(guidePoint.x()) * f + float(axis.x()) + float(h));
    p.fillRect(QRect(-k, y - w / 2, width() + 2 * k + 1, w), colour);
    p.fillRect(QRect(x - w / 2, -k, w, height() + 2 * k + 1), colour);
}

void QSprRender::paintClsn(QPainter &p)
{
    if (m_mode != 1)
        return;
    const int k = integerZoom(factor());
    p.save();
    p.setPen(Qt::NoPen);
    for (const ClsnEntry &e : m_boxes) {
        const int kind = entryKind(e);
        if (kind < 0 || !m_showKind[kind])
            continue;
        const QColor colour = m_clsnColor[kind];
        const QRect r = e.rect.normalized();
        if (e.selected) {
            p.setOpacity(1.0);
            p.fillRect(r, QBrush(colour, kind < 2 ? Qt::BDiagPattern : Qt::FDiagPattern));
        }
        p.setOpacity(m_clsnOpacity);
        const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
        p.fillRect(QRect(QPoint(x1, y1), QPoint(x1 + k - 1, y2)), colour);
        p.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y1 + k - 1)), colour);
        p.fillRect(QRect(QPoint(x2 - k + 1, y1), QPoint(x2, y2)), colour);
        p.fillRect(QRect(QPoint(x1, y2 - k + 1), QPoint(x2, y2)), colour);
        p.setOpacity(1.0);
    }
    if (m_hasSelection && !(m_addMode && m_mouseDown)) {
        // A grey frame round a white square, filled rather than stroked so
        // that both paint engines give the same pixels.
        for (const QPoint &h : m_handles) {
            p.fillRect(QRect(h.x() - 4, h.y() - 4, 9, 9), Qt::gray);
            p.fillRect(QRect(h.x() - 3, h.y() - 3, 7, 7), Qt::white);
        }
    }
    p.restore();
}

void QSprRender::paintRulers(QPainter &p)
{
    // The rulers change only with the view: they are drawn once into two
    // strips and laid on every repaint (ruler text is costly on the OpenGL
    // engine, and playback repaints sixty times a second).
    const int W = width();
    const int H = height();
    const QColor strip = m_backStart.isValid() ? m_backStart : QColor(Qt::black);
    const RulerKey key{W, H, axis, factor(), strip.rgba()};
    if (!(key == m_rulerKey) || m_topRuler.isNull() || m_leftRuler.isNull()) {
        m_rulerKey = key;
        m_topRuler = QImage(qMax(1, W), 30, QImage::Format_ARGB32_Premultiplied);
        m_leftRuler = QImage(30, qMax(1, H), QImage::Format_ARGB32_Premultiplied);
        for (QImage *image : {&m_topRuler, &m_leftRuler}) {
            image->fill(Qt::transparent);
            QPainter painter(image);
            drawRulers(painter);
        }
    }
    p.drawImage(0, 0, m_leftRuler);
    p.drawImage(0, 0, m_topRuler);
}

void QSprRender::drawRulers(QPainter &p)
{
    const int W = width();
    const int H = height();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(m_backStart.isValid() ? m_backStart : QColor(Qt::black));
    p.drawRect(QRect(QPoint(0, 0), QPoint(29, H - 1)));
    p.drawRect(QRect(QPoint(30, 0), QPoint(W - 1, 29)));
    p.setBrush(Qt::white);
    p.drawRect(QRect(QPoint(10, 10), QPoint(19, H + 9)));
    p.drawRect(QRect(QPoint(20, 10), QPoint(W + 9, 19)));
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);

    const float f = factor();
    const int unit = qMax(1, int(10.0f / f));
    const int spacing = qMax(1, int(float(unit) * f));
    // The top ruler along x, then the left ruler along y.
    for (int along = 0; along < 2; ++along) {
        const int extent = along == 0 ? W : H;
        const int a = along == 0 ? axis.x() : axis.y();
        const int n = (extent - 30) / spacing;
        int pos = 30 + (a - 30) % spacing;
        int t = (a - pos) / spacing;
        int v = -t * unit;
        for (int i = 0; i <= n; ++i) {
            const bool major = t % 5 == 0;
            if (along == 0) {
                p.drawLine(pos, major ? 20 : 24, pos, 29);
                if (major && i > 0)
                    p.drawText(QRect(pos - 5 * spacing, 0, 10 * spacing, 30), Qt::AlignCenter, QString::number(v));
            } else {
                p.drawLine(major ? 20 : 24, pos, 29, pos);
                if (major && i > 0)
                    p.drawText(QRect(0, pos - 5 * spacing, 30, 10 * spacing), Qt::AlignCenter, QString::number(v));
            }
            pos += spacing;
            v += unit;
            t -= 1;
        }
    }
    p.restore();
}
