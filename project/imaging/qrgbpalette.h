#ifndef QRGBPALETTE_H
#define QRGBPALETTE_H

#include "imaging/qrgba.h"

#include <QColor>
#include <QObject>
#include <QRgb>
#include <QString>
#include <QVector>

// Edits a palette that somebody else owns, in place. Every operation that
// writes colours emits changing() before it touches the array and changed()
// after it, even when nothing ends up different; the palette widgets hang
// their undo history and repaint on these two signals.
//
// A mask is 256 bytes, one per entry; an entry takes part when its byte is not
// 0. A null mask means every entry.
class QRGBPalette : public QObject
{
    Q_OBJECT

public:
    // The channel operations of transform().
    enum Transform {
        BlueToRed = 1,
        BlueToGreen = 2,
        GreenToRed = 3,
        GreenToBlue = 4,
        RedToGreen = 5,
        RedToBlue = 6,
        Lighter = 7,
        Darker = 8,
        Monochrome = 9,
        Fire = 10,
        Sapphire = 11,
        Stone = 12,
        MuchLighter = 13,
        MuchDarker = 14
    };

    // The array is not owned; it must outlive this object or be replaced with
    // setData() first.
    explicit QRGBPalette(QRGBPal *colours);

    void setData(QRGBPal *colours);
    QRGBPal *data() const { return m_colors; }

    void setColors(const QRGBPal &colours);
    void colors(QRGBPal &out) const;
    void setColor(uchar index, const QRGBA &c);
    QColor color(uchar index) const;
    QRGBA rgba(uchar index) const;

    uchar nearest(const QRGBA &c) const;

    void fill(const uchar *mask, const QRGBA &c);
    void gradient(uchar from, const QRGB &c1, uchar to, const QRGB &c2);
    void gradientSelection(const uchar *mask, const QRGB &c1, const QRGB &c2);
    void replaceDuplicates(const QRGB &c);
    void appendMissing(const QRGBPal &other);
    void transform(int op, const uchar *mask);
    void reverse(const uchar *mask, bool keepEndAlphas);
    void sortBySimilarity();
    void adjustHsl(const uchar *mask, short hueDelta, short saturationDelta);
    void adjustRgb(const uchar *mask, short redDelta, short greenDelta, short blueDelta);

    // Fills the palette from a palette file (ACT, RIFF or JASC .pal, ACO, ASE,
    // Painter swatch text, or the colour table of an indexed PNG, PCX or BMP);
    // entry 0 becomes transparent. False when the file is missing, unreadable
    // or not a palette of its kind (an ACT file must hold 768 bytes, or 772
    // with Adobe's colour count); the colours are then left as they were and
    // errorString() says why.
    bool load(const QString &path);
    // Why the last load failed, for the user; empty after a load that worked.
    QString errorString() const { return m_error; }
    // Writes the colours as an engine ACT file (768 bytes, entry 255 first, no alpha).
    bool saveAct(const QString &path);

    // Appends the 256 colours as QRgb values; without colours the table is
    // only grown to 256 values, new ones 0.
    static void toColorTable(const QRGBPal *colours, QVector<QRgb> &table);
    // Writes the first 256 values of the table into out; entries past a short
    // table keep what out held.
    static void fromColorTable(const QVector<QRgb> &table, QRGBPal &out);

signals:
    void changing();
    void changed();

private:
    template <typename Edit>
    void edit(Edit apply);

    QRGBPal *m_colors;
    QString m_error;
};

#endif // QRGBPALETTE_H
