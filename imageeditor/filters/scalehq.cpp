/*
 * Enlarges a picture two, three or four times with an hqx routine and leaves the rest of the way
 * to the target size to scaleImage. The enlarger reads and writes 32-bit words, so ARGB32 pixels
 * go straight into the result, while palette indices are turned into colours first and matched
 * back to entries afterwards. scaleImage calls this function for its HQ filters and passes a plain
 * final filter, which ends the mutual calls.
 */
#include "filters/scalehq.h"

#include "filters/epx.h"
#include "filters/hqx.h"
#include "filters/imagealloc.h"
#include "filters/scaling.h"
#include "imaging/qrgbpalette.h"

#include <QHash>

#include <new>
#include <vector>

QImage scaleHq(QImage source, QSize size, const QRGBPal *palette, int finalFilter)
{
    source = editableImage(source);
    if (source.isNull() || size.width() < 1 || size.height() < 1)
        return QImage();
    const float factor = pixelArtScaleFactor(source.size(), size);
    // Both comparisons are strict, so a factor of exactly 3 takes hq3x and exactly 2 takes hq2x. A
    // factor of 2.5 turns 16 x 16 into 48 x 48, which the last step then brings to the asked size.
    const int n = factor > 3.0f ? 4 : (factor > 2.0f ? 3 : 2);
    void (*enlarge)(const quint32 *, quint32 *, int, int, int) = n == 4 ? hq4x : (n == 3 ? hq3x : hq2x);

    QRGBPal colours;
    if (palette)
        colours = *palette;
    const bool indexed = source.format() == QImage::Format_Indexed8;
    QImage working = source;
    if (indexed) {
        QVector<QRgb> table;
        QRGBPalette::toColorTable(&colours, table);
        // The conversion looks indices up in this table. Only `working` changes; `source` stays
        // Indexed8, and the result takes its format from it.
        working.setColorTable(table);
        working = working.convertToFormat(QImage::Format_ARGB32);
        if (working.isNull())
            return QImage();
    }
    const int w = working.width();
    const int h = working.height();
    const QSize enlargedSize(n * w, n * h);
    QImage result = allocateImage(enlargedSize, source.format());
    if (result.isNull())
        return QImage();
    // ARGB32 rows are never padded, so the working image's bits are the flat
    // input array, and an ARGB32 result can take the enlarger's output directly.
    const quint32 *input = reinterpret_cast<const quint32 *>(working.constBits());
    if (!indexed) {
        // The last argument is the length of an output row in bytes: a 16 pixel wide source at n =
        // 3 gives 3 * 16 * 4 = 192.
        enlarge(input, reinterpret_cast<quint32 *>(result.bits()), w, h, n * w * 4);
    } else {
        std::vector<quint32> output;
        try {
            output.resize(size_t(enlargedSize.width()) * size_t(enlargedSize.height()));
        } catch (const std::bad_alloc &) {
            return QImage();
        }
        enlarge(input, output.data(), w, h, n * w * 4);
        // Enlarged pixel art repeats few colours; remember each one's entry.
        QHash<quint32, uchar> found;
        // `word` runs on across row ends because the buffer has no padding; 8-bit image rows can
        // have some, so `out` is fetched anew for each row.
        const quint32 *word = output.data();
        for (int y = 0; y < enlargedSize.height(); ++y) {
            uchar *out = result.scanLine(y);
            for (int x = 0; x < enlargedSize.width(); ++x, ++word) {
                auto it = found.constFind(*word);
                if (it == found.constEnd())
                    it = found.insert(*word, nearestEntry(colours, QRGBA(QRgb(*word))));
                out[x] = *it;
            }
        }
    }
    if (result.size() == size)
        return result;
    return scaleImage(result, size, palette, finalFilter);
}
