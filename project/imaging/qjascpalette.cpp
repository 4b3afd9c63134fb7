#include "imaging/qjascpalette.h"

#include "imaging/qrgba.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringList>

bool QJascPalette::read(QIODevice *device, QRGBPal *colours)
{
    // Files written on Windows end their lines with CR LF, others with LF alone: accept both.
    QStringList lines = QString::fromLatin1(readText(device)).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (lines.size() < 2 || lines.at(0) != QLatin1String("JASC-PAL") || lines.at(1) != QLatin1String("0100"))
        return false;
    static const QRegularExpression colour(
        QStringLiteral("\\A(\\d{1,3})\\s(\\d{1,3})\\s(\\d{1,3})(?:\\s(\\d{1,3}))?\\z"));
    // Line 3 holds the colour count, which the colour lines themselves make redundant.
    for (int line = 3; line < lines.size() && line < 3 + 256; ++line) {
        const QRegularExpressionMatch m = colour.match(lines.at(line));
        if (!m.hasMatch())
            continue;
        const int alpha = m.capturedLength(4) ? clampByte(m.captured(4).toInt()) : 255;
        setEntry(colours, line - 3, clampByte(m.captured(1).toInt()), clampByte(m.captured(2).toInt()),
                 clampByte(m.captured(3).toInt()), alpha);
    }
    return true;
}
