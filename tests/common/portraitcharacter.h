#ifndef PORTRAITCHARACTER_H
#define PORTRAITCHARACTER_H

#include "sprites/qsprites.h"

#include <QImage>
#include <QVector>

// 256 colours, entry i (3i + shift, i, 255 - i), entry 0 transparent: ramps
// of other shifts differ in every entry but 0's green and blue.
inline QRGBPal portraitRamp(int shift)
{
    QRGBPal pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(3 * i + shift), uchar(i), uchar(255 - i), i == 0 ? 0 : 255);
    return pal;
}

// A character as SFF 2.x characters often are: the portraits 9000,0 and
// 9000,1 on palettes of their own (9000,0 and 9000,1, listed first), the
// body from 0,0 on on palette 1,1, and spare palettes 1,2 and 1,3 that no
// sprite uses. Added without undo steps.
inline void buildPortraitCharacter(QSprites &sprites)
{
    QSprites::SuspendUndo suspend(&sprites);
    QSpritePalette *small = sprites.addPalette(portraitRamp(40), NewPalette, 9000, 0);
    QSpritePalette *large = sprites.addPalette(portraitRamp(80), NewPalette, 9000, 1);
    QSpritePalette *body = sprites.addPalette(portraitRamp(0), NewPalette, 1, 1);
    sprites.addPalette(portraitRamp(120), NewPalette, 1, 2);
    sprites.addPalette(portraitRamp(160), NewPalette, 1, 3);
    const struct
    {
        uint group;
        uint index;
        QSpritePalette *palette;
    } parts[] = {{9000, 0, small}, {9000, 1, large}, {0, 0, body}, {0, 1, body}, {5000, 0, body}, {5000, 10, body}};
    int seed = 1;
    for (const auto &part : parts) {
        QImage image(5, 4, QImage::Format_Indexed8);
        image.setColorTable(QVector<QRgb>(256, qRgb(0, 0, 0)));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.scanLine(y)[x] = uchar((seed * 37 + x + y * 5) % 256);
        QSprite *sprite = sprites.add();
        sprite->setInfoDirect({part.palette, part.group, part.index, 0, 0, 0});
        sprite->setImage(image, NoShare, false, Ignore, QSubItem());
        ++seed;
    }
}

// The colours an indexed sprite shows, pixel by pixel, without alpha (an SFF
// 1.01 file keeps none), through its own palette or, when given, through
// table instead; empty for a sprite that is not indexed.
inline QVector<QRgb> shownRgb(const QSprite *sprite, QVector<QRgb> table = {})
{
    const QImage image = sprite->image(Default);
    QVector<QRgb> colours;
    if (image.format() != QImage::Format_Indexed8)
        return colours;
    if (table.isEmpty())
        table = image.colorTable();
    colours.reserve(image.width() * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            colours << (line[x] < table.size() ? table.at(line[x]) & 0xFFFFFFu : 0u);
    }
    return colours;
}

#endif // PORTRAITCHARACTER_H
