#ifndef SPRITETESTUTILS_H
#define SPRITETESTUTILS_H

#include "imaging/spritecodecs.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/qsprites.h"

#include <QCryptographicHash>
#include <QImage>
#include <QStringList>

// A tiny indexed image whose pixel (x, y) is seed + x + y * width.
inline QImage indexedImage(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, 255 - i, i / 2));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar(seed + x + y * width);
    return image;
}

inline QImage trueColourImage(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// 256 colours: entry i is (i + shift, i, 255 - i), entry 0 transparent.
inline QRGBPal rampColours(int shift)
{
    QRGBPal pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i + shift), uchar(i), uchar(255 - i), i == 0 ? 0 : 255);
    return pal;
}

// The pixel rows, as a sprite store keeps them. (Comparing indexed images
// without colour table as images reads past their empty table.)
inline QByteArray pixelBytes(const QImage &image)
{
    return imagePixelRows(image);
}

inline QString digest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(12));
}

// Everything an undo step must bring back, as lines of text so that a failed
// comparison shows the first line that differs: every sprite with its numbers, axis, flags,
// palette position, pixels and which earlier sprite shares its image record;
// every palette with its numbers, count, colours and which earlier palette
// shares its colour record; and the modified flag.
inline QStringList archiveState(QSprites &sprites)
{
    QStringList lines;
    lines << QStringLiteral("modified=%1").arg(sprites.isModified());
    for (uint i = 0; i < sprites.count(); ++i) {
        const QSprite *s = sprites.at(i);
        int sharedWith = -1;
        for (uint j = 0; j < i && s->imageRecord(); ++j)
            if (sprites.at(j)->imageRecord() == s->imageRecord()) {
                sharedWith = int(j);
                break;
            }
        const QImage image = s->image(0);
        lines << QStringLiteral("sprite %1: %2,%3 axis %4,%5 flags %6 pal %7 image %8x%9 fmt %10 %11 shared %12")
                     .arg(i)
                     .arg(s->itemGroup())
                     .arg(s->itemIndex())
                     .arg(s->offsetX())
                     .arg(s->offsetY())
                     .arg(s->flags())
                     .arg(sprites.paletteIndexOf(s->palette()))
                     .arg(image.width())
                     .arg(image.height())
                     .arg(int(image.format()))
                     .arg(image.isNull() ? QStringLiteral("-")
                                         : digest(pixelBytes(image)))
                     .arg(sharedWith);
    }
    for (uint i = 0; i < sprites.paletteCount(); ++i) {
        const QSpritePalette *p = sprites.paletteAt(i);
        int sharedWith = -1;
        for (uint j = 0; j < i && p->colorRecord(); ++j)
            if (sprites.paletteAt(j)->colorRecord() == p->colorRecord()) {
                sharedWith = int(j);
                break;
            }
        lines << QStringLiteral("palette %1: %2,%3 count %4 colours %5 shared %6")
                     .arg(i)
                     .arg(p->itemGroup())
                     .arg(p->itemIndex())
                     .arg(p->colorCount())
                     .arg(p->colorData() ? digest(QByteArray(reinterpret_cast<const char *>(p->colorData()), 1024))
                                         : QStringLiteral("-"))
                     .arg(sharedWith);
    }
    return lines;
}

#endif // SPRITETESTUTILS_H
