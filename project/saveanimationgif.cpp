#include "saveanimationgif.h"

#include "qproject.h"
#include "core/fileutils.h"
#include "core/qsavedfile.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "imaging/qgifwriter.h"
#include "enginetext/qinterframeelement.h"
#include "imaging/qoctreequantizer.h"
#include "imaging/qrgbpalette.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/qsprite.h"
#include "sprites/qspritepalette.h"
#include "sprites/qsprites.h"

#include <QDataStream>
#include <QHash>

#include <limits>

namespace {

// The engine counts 60 ticks a second, GIF hundredths. Each frame ends at
// the whole hundredth in which its end in ticks falls, so the part of a
// hundredth one frame leaves over goes to the next, and the whole plays in
// its time to within a hundredth: frames of 4 ticks (6.67 hundredths) get
// 6, 7, 7, 6, ... rather than 6 each. The engine's endless time -1 (and any
// other negative time) becomes the longest delay GIF has and moves the clock
// no further.
class GifClock
{
public:
    quint16 delay(int ticks)
    {
        if (ticks < 0)
            return 0xFFFF;
        const qint64 start = m_ticks * 100 / 60;
        m_ticks += ticks;
        const qint64 hundredths = m_ticks * 100 / 60 - start;
        return quint16(qMin<qint64>(hundredths, 0xFFFF));
    }

private:
    qint64 m_ticks = 0;
};

// A true-colour image as 8-bit: index 0 is GIF's transparent colour and takes
// the transparent pixels, the other 255 entries the image's own colours.
QImage reduceToIndexed(const QImage &source, QRGBPal &colours)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QOctreeQuantizer quantizer(255, 8);
    quantizer.addImage(image);
    QRGBPal found;
    quantizer.palette(found);
    const int used = int(qMin<uint>(quantizer.leafCount(), 255));
    colours = QRGBPal();
    colours[0] = QRGBA(0, 0, 0, 0);
    for (int i = 0; i < used; ++i)
        colours[i + 1] = found[i];

    QImage out(image.size(), QImage::Format_Indexed8);
    QVector<QRgb> table;
    QRGBPalette::toColorTable(&colours, table);
    out.setColorTable(table);
    QHash<QRgb, uchar> nearest;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *row = out.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = in[x];
            if (qAlpha(c) < 128 || used == 0) {
                row[x] = 0;
                continue;
            }
            const QRgb key = c | 0xFF000000u;
            auto hit = nearest.constFind(key);
            if (hit == nearest.constEnd()) {
                int best = 1;
                int bestDistance = std::numeric_limits<int>::max();
                for (int i = 1; i <= used; ++i) {
                    const int dr = qRed(c) - colours[i].red;
                    const int dg = qGreen(c) - colours[i].green;
                    const int db = qBlue(c) - colours[i].blue;
                    const int d = dr * dr + dg * dg + db * db;
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = i;
                    }
                }
                hit = nearest.insert(key, uchar(best));
            }
            row[x] = *hit;
        }
    }
    return out;
}

// A sprite without image shows nothing for its time: one transparent pixel at
// its axis keeps the frame (an image of no pixels is refused by decoders).
QImageInfo imageInfo(const QSprite *sprite)
{
    if (sprite->imageRecord())
        return sprite->imageProperties();
    QImageInfo info;
    info.width = 1;
    info.height = 1;
    info.format = QImage::Format_Indexed8;
    return info;
}

QImage emptyImage(const QSprite *sprite)
{
    QImage image(1, 1, QImage::Format_Indexed8);
    QVector<QRgb> table = sprite->palette() ? sprite->palette()->colors() : QVector<QRgb>();
    if (table.isEmpty())
        table.fill(0, 256);
    image.setColorTable(table);
    image.fill(0);
    return image;
}

struct Placed
{
    const QAnimationFrame *frame;
    const QSprite *sprite;
    qint64 left;
    qint64 top;
};

} // namespace

bool saveAnimationGif(const QString &path, const QAnimations *animations, const QSprites *sprites, int index)
{
    if (!animations || !sprites || index < 0)
        return false;
    const QAnimation *animation = animations->at(uint(index));
    if (!animation)
        return false;

    // First pass: where each frame lies relative to the common axis point,
    // and whether one colour table serves every frame.
    QList<Placed> placed;
    qint64 maxLeft = 0, maxTop = 0, maxRight = 0, maxBottom = 0;
    bool loopPoint = false;
    bool sharedPalette = true;
    const void *previousPalette = nullptr;
    for (int i = 0; i < animation->frameCount(); ++i) {
        const QAnimationFrame *frame = animation->frameAt(uint(i));
        const int position = sprites->find(0, uint(frame->spriteGroup()), uint(frame->spriteIndex()));
        if (position < 0)
            continue;
        const QSprite *sprite = sprites->at(uint(position));
        const QImageInfo info = imageInfo(sprite);
        const QPoint axis = flippedAxis(sprite->offsetX(), sprite->offsetY(), info.width, info.height,
                                        frame->flip());
        const qint64 left = qint64(axis.x()) - frame->offsetX();
        const qint64 top = qint64(axis.y()) - frame->offsetY();
        maxLeft = qMax(maxLeft, left);
        maxTop = qMax(maxTop, top);
        maxRight = qMax(maxRight, qint64(info.width) - left);
        maxBottom = qMax(maxBottom, qint64(info.height) - top);
        loopPoint = loopPoint || frame->checkInterFrame(LoopStart);

        // Each true-colour frame gets colours of its own.
        const bool indexed = info.format == QImage::Format_Indexed8;
        const void *palette = indexed ? static_cast<const void *>(sprite->palette()) : sprite;
        if (!indexed || (i != 0 && palette != previousPalette))
            sharedPalette = false;
        previousPalette = palette;
        placed.append({frame, sprite, left, top});
    }

    const qint64 width = maxLeft + maxRight;
    const qint64 height = maxTop + maxBottom;
    if (width > 0xFFFF || height > 0xFFFF)
        return false;

    QGifWriter writer{quint16(width), quint16(height)};
    GifClock clock;
    for (int i = 0; i < placed.size(); ++i) {
        const Placed &p = placed[i];
        QImage image = p.sprite->image(Remapped);
        if (!p.sprite->imageRecord())
            image = emptyImage(p.sprite);
        const int flip = p.frame->flip();
        if (flip & (QAnimationFrame::FlipHorizontal | QAnimationFrame::FlipVertical))
            image = image.mirrored(flip & QAnimationFrame::FlipHorizontal, flip & QAnimationFrame::FlipVertical);

        QRGBPal colours;
        if (image.format() == QImage::Format_Indexed8)
            QRGBPalette::fromColorTable(image.colorTable(), colours);
        else if (!image.isNull())
            image = reduceToIndexed(image, colours);

        auto *frame = new QGifFrame;
        frame->image = image;
        // The first image written carries the global table (and the looping
        // block when the animation names no loop point), also when the
        // animation's first frame has no sprite.
        if (sharedPalette) {
            if (i == 0)
                QGifWriter::setPalette(writer.globalColorTable, colours);
        } else {
            QGifWriter::setPalette(frame->colorTable, colours);
        }
        frame->delay = clock.delay(p.frame->time());
        frame->loop = loopPoint ? p.frame->checkInterFrame(LoopStart) : i == 0;
        frame->left = quint16(maxLeft - p.left);
        frame->top = quint16(maxTop - p.top);
        writer.frames.append(frame);
    }

    QSavedFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream stream(file.device());
    if (!writer.write(stream)) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}

bool saveAnimationGif(const QString &path, const QProject *project, int index)
{
    return project && saveAnimationGif(path, project->animations, project->sprites, index);
}
