#include "htmlexport/commandglyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

const int glyphSize = 24;

struct Button
{
    const char *name;
    const char *label;
    QRgb colour;
};

// Kicks red, punches blue, start grey: the colours players know from the
// arcade panels.
const Button buttons[] = {
    {"a", "A", 0xffd23c3c}, {"b", "B", 0xffd23c3c}, {"c", "C", 0xffd23c3c}, {"x", "X", 0xff3c6ed2},
    {"y", "Y", 0xff3c6ed2}, {"z", "Z", 0xff3c6ed2}, {"s", "S", 0xff8c8c8c},
};

struct Direction
{
    const char *name;
    qreal angle;   // degrees, 0 = forward (right), counter-clockwise
};

const Direction directions[] = {
    {"ub", 135}, {"uf", 45}, {"db", 225}, {"df", 315}, {"u", 90}, {"d", 270}, {"f", 0}, {"b2", 180},
};

QImage blank()
{
    QImage image(glyphSize, glyphSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage buttonImage(const Button &button)
{
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor::fromRgba(button.colour));
    p.drawEllipse(QRectF(1.5, 1.5, glyphSize - 3, glyphSize - 3));
    QFont font;
    font.setBold(true);
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, glyphSize, glyphSize), Qt::AlignCenter, QString::fromLatin1(button.label));
    return image;
}

QImage directionImage(const Direction &direction)
{
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(245, 245, 245));
    p.drawRoundedRect(QRectF(1.5, 1.5, glyphSize - 3, glyphSize - 3), 4, 4);
    // An arrow pointing right, turned to the direction (screen y grows down).
    QPainterPath arrow;
    arrow.moveTo(-7, -2.5);
    arrow.lineTo(1, -2.5);
    arrow.lineTo(1, -7);
    arrow.lineTo(8, 0);
    arrow.lineTo(1, 7);
    arrow.lineTo(1, 2.5);
    arrow.lineTo(-7, 2.5);
    arrow.closeSubpath();
    p.translate(glyphSize / 2.0, glyphSize / 2.0);
    p.rotate(-direction.angle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    p.drawPath(arrow);
    return image;
}

// The notation's tokens, longest first where one begins another.
const char *const tokens[] = {"UB", "UF", "DB", "DF", "U", "D", "F", "B", "a", "b", "c", "x", "y", "z", "s"};
const char *const tokenFiles[] = {"ub", "uf", "db", "df", "u", "d", "f", "b2", "a", "b", "c", "x", "y", "z", "s"};

} // namespace

QStringList CommandGlyphs::names()
{
    return {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("x"),
            QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("s"), QStringLiteral("ub"),
            QStringLiteral("uf"), QStringLiteral("db"), QStringLiteral("df"), QStringLiteral("u"),
            QStringLiteral("d"), QStringLiteral("f"), QStringLiteral("b2")};
}

QImage CommandGlyphs::image(const QString &name)
{
    for (const Button &b : buttons) {
        if (name == QLatin1String(b.name))
            return buttonImage(b);
    }
    for (const Direction &d : directions) {
        if (name == QLatin1String(d.name))
            return directionImage(d);
    }
    return QImage();
}

QString CommandGlyphs::toHtml(const QString &notation, const QString &folder)
{
    QString out;
    out.reserve(notation.size() * 8);
    qsizetype i = 0;
    while (i < notation.size()) {
        bool matched = false;
        for (size_t t = 0; t < std::size(tokens); ++t) {
            const QLatin1String token(tokens[t]);
            if (QStringView(notation).sliced(i).startsWith(token)) {
                out += QStringLiteral("<img src=\"%1%2.png\" alt=\"%3\"/>")
                           .arg(folder, QLatin1String(tokenFiles[t]), token);
                i += token.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            out += QString(notation.at(i)).toHtmlEscaped();
            ++i;
        }
    }
    return out;
}
