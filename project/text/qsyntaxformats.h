#ifndef QSYNTAXFORMATS_H
#define QSYNTAXFORMATS_H

#include "text/qcolorsetentry.h"

#include <QFont>
#include <QMap>
#include <QString>
#include <QTextCharFormat>

// The nine character formats every highlighter paints with, and the font of
// every text document. One set serves the whole program.
class QSyntaxFormats
{
public:
    // Highlighters index the formats by these positions.
    enum Format {
        Comment = 0,
        Number,
        String,
        Keyword,
        Block,
        Controller,
        Trigger,
        Const,
        Value,
        FormatCount
    };

    // The character property that carries a format's position (an int),
    // so that text painted with it can be told apart whatever its colours:
    // the code editor opens no completion inside comments.
    static constexpr int PositionProperty = QTextFormat::UserProperty + 0x5f0;

    // Nine formats that carry only their position, and the font "Courier" 10 pt, fixed pitch. The first
    // set built becomes the program's set until it is destroyed.
    QSyntaxFormats();
    ~QSyntaxFormats();

    QSyntaxFormats(const QSyntaxFormats &) = delete;
    QSyntaxFormats &operator=(const QSyntaxFormats &) = delete;

    // The program's set; never null. Before the program builds its own, a
    // default set stands in.
    static QSyntaxFormats *instance();

    QFont font() const { return m_font; }
    // Replaces the editor font. The formats keep their fonts until the next
    // setColors(), unless toFormats is set: then they take the new font at
    // once, each keeping its own weight and slant.
    void setFont(const QFont &font, bool toFormats = false);

    // Rebuilds the nine formats from a colour set; a role the set lacks is
    // added to it as black, neither bold nor italic.
    void setColors(QMap<QString, QColorsetEntry> &colors);

    // The format at position (0 to 8); an empty format for other positions.
    QTextCharFormat format(int position) const;
    const QTextCharFormat &operator[](Format position) const { return m_formats[position]; }

    // "comment", "number", "string", "keyword", "block", "controller",
    // "trigger", "const", "value"; empty for other positions.
    static QString formatName(int position);

private:
    QTextCharFormat m_formats[FormatCount];
    QFont m_font;
};

#endif // QSYNTAXFORMATS_H
