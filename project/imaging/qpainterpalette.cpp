/*
 * Reads swatch text into a palette, giving each matching line the next free entry. Lines that
 * don't match use up no entry, and the result is true even if none matches. For example, "R: 12,
 * G: 300, B: 7" passes on 12, 255, 7 with alpha 255.
 */
#include "imaging/qpainterpalette.h"

#include "imaging/qrgba.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringList>

bool QPainterPalette::read(QIODevice *device, QRGBPal *colours)
{
    const QStringList lines = QString::fromLatin1(readText(device)).split(QLatin1Char('\n'));
    // No end anchor: a line may go on with hue and saturation values or a CR.
    static const QRegularExpression colour(QStringLiteral(
        "^R:\\s?(\\d{1,3}),\\s?G:\\s?(\\d{1,3}),\\s?B:\\s?(\\d{1,3})(?:\\s?A:\\s?(\\d{1,3}))?"));
    int filled = 0;
    for (const QString &line : lines) {
        if (filled >= 256)
            break;
        const QRegularExpressionMatch m = colour.match(line);
        if (!m.hasMatch())
            continue;
        const int alpha = m.capturedLength(4) ? clampByte(m.captured(4).toInt()) : 255;
        setEntry(colours, filled++, clampByte(m.captured(1).toInt()), clampByte(m.captured(2).toInt()),
                 clampByte(m.captured(3).toInt()), alpha);
    }
    return true;
}
