#ifndef ENGINEFONT_H
#define ENGINEFONT_H

#include "imaging/qrgba.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QMap>
#include <QPoint>
#include <QString>

class QDefinitions;
class QIODevice;
class QSprites;

// One character of a variable-width font: where its cell starts in the font
// image and how wide it is, in pixels.
struct EngineFontCell
{
    int start = 0;
    int width = 0;

    friend bool operator==(const EngineFontCell &a, const EngineFontCell &b)
    {
        return a.start == b.start && a.width == b.width;
    }
};

// The contents of an engine font file of the older single-file form (FNT
// version 1): a 64-byte header, a PCX image holding every character side by
// side, and a short INI-like description of the characters.
//
// Header, little-endian signed 32-bit numbers: "ElecbyteFnt" and a 0 byte,
// version, image offset and size, text offset and size, 32 bytes of comment.
//
// Every number of the header is checked against the file before it is used,
// and the character cells are clipped to the image, so no input reads outside
// the file, the image or its colour table.
class EngineFont
{
    Q_DECLARE_TR_FUNCTIONS(EngineFont)

public:
    enum Result {
        Ok,
        NotAFont, // the file does not start with the signature
        Malformed // a font file whose header or image cannot be used
    };

    // Reads a whole font file from the device. On Malformed, `reason` (when
    // given) tells the user what is wrong.
    Result read(QIODevice *device, QString *reason = nullptr);
    Result read(const QByteArray &file, QString *reason = nullptr);

    // Reads the description text alone (Latin-1 text, already decoded). The
    // values start at their defaults.
    void readDescription(const QString &text);

    // Colours a bank puts at the end of the image's colour table: the colour
    // count rounded up to a multiple of 16, at most 255 (so entry 0 is never
    // one of them).
    int bankColorCount() const;
    // Colour banks of the font: 255 / bankColorCount(), at least 1.
    int paletteCount() const;
    // The colours the engine draws bank j with: the image's colour table, its
    // last C = bankColorCount() entries taken from entries 256 - C * (j + 1)
    // to 256 - C * j - 1 (bank 0 is the table as it is). Entry 0 is
    // transparent, all others opaque. All 256 entries transparent black for
    // a bank the font does not have.
    QRGBPal palette(int j) const;
    // The image of the k-th character of the map (ascending codes) with the
    // given cell: its column range of the image (clipped to the image) over
    // the first size y rows (at most the image's height), with the image's
    // own pixel values, so that every bank's palette colours it as the
    // engine does. Null when nothing of the cell lies in the image.
    QImage glyph(int k, const EngineFontCell &cell) const;

    // Adds the banks' palettes (group 0, index = bank, 256 colours each) and
    // one sprite per character of the map (group 0, index = character code,
    // on the palette of bank 0) to `sprites`, which becomes version 2.00,
    // without undo steps and with one notification at the end.
    void fillSprites(QSprites *sprites) const;

    // The definition file of the newer font form for these values, naming
    // the font and its sprite file after `name`.
    QString definitionText(const QString &name) const;

    // Values of the description text, with their defaults. A text that names
    // no type gives a variable-width font, whose map lines carry their cells.
    bool fixed = false;
    int colors = 256;
    QPoint size = QPoint(-1, -1);
    QPoint spacing;
    QPoint offset;
    // Character code (0 to 255) -> cell; for a fixed font the cells are unused.
    QMap<int, EngineFontCell> map;

    // The font image, 8-bit indexed with a colour table of 256 entries.
    QImage image;

private:
    void readMapLine(QStringView line);
};

// Opens the engine font file at `path` as a font project: the DEF text is
// replaced by the definition text of the newer font form, and the sprite
// archive receives one palette of 256 colours per colour bank (group 0,
// index = bank) and one sprite per character (group 0, index = character
// code, on the palette of bank 0), without undo steps. False, with nothing
// changed, when the file cannot be opened or is not a font; a font file that
// cannot be used is reported in a critical box first.
bool loadEngineFont(const QString &path, QDefinitions *definitions, QSprites *sprites);

#endif // ENGINEFONT_H
