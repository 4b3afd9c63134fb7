#ifndef CANVASFIXTURE_H
#define CANVASFIXTURE_H

// A sprite archive and an AIR text for the canvas tests, and helpers that put
// the canvas into a known state.

#include "animationfixture.h"
#include "canvas/qsprrender.h"
#include "spritetestutils.h"

#include <QImage>

// Palette entry i is (i * 4 % 256, 100, 200 - i % 200), entry 0 transparent black.
inline QRGBPal canvasColours()
{
    QRGBPal pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = QRGBA(uchar(i * 4 % 256), 100, uchar(200 - i % 200), i == 0 ? 0 : 255);
    return pal;
}

inline QRgb canvasColour(int index)
{
    return qRgb(index * 4 % 256, 100, 200 - index % 200);
}

// An archive whose sprites have the given sizes and axes; sprite i is group
// 0, number i, and its pixel (x, y) holds index x + y * width (so its
// top-left pixel is the transparent index 0).
struct CanvasArchive
{
    CanvasArchive() : sprites(nullptr, 0, false) {}

    QSprite *add(int width, int height, QPoint axisPoint, uint group = 0, int number = -1)
    {
        QSprites::SuspendUndo suspend(&sprites);
        if (!palette)
            palette = sprites.addPalette(canvasColours(), NewPalette, 1, 1);
        QSprite *s = sprites.add();
        s->setSubItem(QSubItem(group, uint(number < 0 ? int(sprites.count()) - 1 : number)));
        s->setImage(indexedImage(width, height, 0), Share, false, Ignore, QSubItem());
        s->setPalette(palette);
        s->setOffset(axisPoint);
        return s;
    }

    QSprites sprites;
    QSpritePalette *palette = nullptr;
};

// A plain canvas: one flat background colour, no picture, no rulers, no
// crosses, every box kind shown.
inline void plainCanvas(QSprRender &r, QColor background = QColor(10, 20, 30))
{
    r.setBackground(background, background, 0, 0, 0, QString());
    r.setCrossVisible(false, false);
    r.setClsnVisible(true, true, true, true, false);
}

#endif // CANVASFIXTURE_H
