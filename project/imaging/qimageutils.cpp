/*
 * Finds where the content of sprite images lies, cuts them to it, maps images onto a fixed palette
 * and splits sprite sheets into figures. Cropping relies on the content scan and on its inverted
 * rectangle for an image without content. Palette mapping first brings the source to ARGB32, then
 * asks one lookup object for the index of each pixel, so repeated colours are mostly answered from
 * its cache. The sheet search works on a private copy of the pixels, which it erases figure by
 * figure until only background is left.
 */
#include "imaging/qimageutils.h"

#include <QVector>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

bool is32Bit(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32
        || f == QImage::Format_ARGB32_Premultiplied;
}

// The toolkit's nearest-colour rule for converting to a given table: the sum
// of the four absolute channel differences, alpha included, the first entry
// winning a tie. Kept here, channel by channel, so that the distances of all
// 256 entries are computed side by side and every colour is looked up once.
class NearestInTable
{
public:
    // A table shorter than 256 entries is padded with transparent black, and those padded entries
    // take part in the search like real ones.
    explicit NearestInTable(const QVector<QRgb> &table)
    {
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < table.size() ? table.at(i) : 0;
            m_red[i] = qRed(c);
            m_green[i] = qGreen(c);
            m_blue[i] = qBlue(c);
            m_alpha[i] = qAlpha(c);
        }
        std::fill(std::begin(m_cacheKey), std::end(m_cacheKey), 0u);
        // The value -1 marks a slot as unused. The key alone could not, because 0 is also a valid
        // pixel, transparent black.
        std::fill(std::begin(m_cacheValue), std::end(m_cacheValue), -1);
    }

    uchar operator()(QRgb pixel)
    {
        // Multiplicative hash: the product wraps at 32 bits and its top 16 bits give a slot from 0
        // to 65535. Colliding pixels overwrite each other, which costs a new search but never
        // gives a wrong index, since the full pixel is compared.
        const quint32 slot = (pixel * 2654435761u) >> (32 - CacheBits);
        if (m_cacheValue[slot] >= 0 && m_cacheKey[slot] == pixel)
            return uchar(m_cacheValue[slot]);
        const uchar index = search(pixel);
        m_cacheKey[slot] = pixel;
        m_cacheValue[slot] = index;
        return index;
    }

private:
    enum { CacheBits = 16 };

    uchar search(QRgb pixel)
    {
        const int r = qRed(pixel);
        const int g = qGreen(pixel);
        const int b = qBlue(pixel);
        const int a = qAlpha(pixel);
        int best = INT_MAX;
        for (int i = 0; i < 256; ++i) {
            const int d = std::abs(m_red[i] - r) + std::abs(m_green[i] - g) + std::abs(m_blue[i] - b)
                + std::abs(m_alpha[i] - a);
            m_distance[i] = d;
            best = std::min(best, d);
        }
        // The scan needs no bound because best is one of the stored distances. Distances 12, 5, 5
        // give index 1, the first of the tie.
        int i = 0;
        while (m_distance[i] != best)
            ++i;
        return uchar(i);
    }

    int m_red[256];
    int m_green[256];
    int m_blue[256];
    int m_alpha[256];
    int m_distance[256];
    quint32 m_cacheKey[1 << CacheBits];
    int m_cacheValue[1 << CacheBits];
};

} // namespace

QRect imageContentRect(const QImage &image)
{
    const QImage::Format f = image.format();
    if (image.isNull() || (f != QImage::Format_Indexed8 && !is32Bit(f)))
        return QRect();

    // Callers tell "no content" by the left lying past the right.
    int x1 = 100000;
    int y1 = 100000;
    int x2 = 0;
    int y2 = 0;
    const int w = image.width();
    const int h = image.height();

    auto widen = [&](int first, int last, int y) {
        x1 = std::min(x1, first);
        x2 = std::max(x2, last);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
    };

    if (f == QImage::Format_Indexed8) {
        for (int y = 0; y < h; ++y) {
            const uchar *row = image.constScanLine(y);
            int first = 0;
            while (first < w && row[first] == 0)
                ++first;
            if (first == w)
                continue;
            // The scan from the right needs no lower bound: the row is known to hold a content
            // pixel at first, where it stops at the latest.
            int last = w - 1;
            while (row[last] == 0)
                --last;
            widen(first, last, y);
        }
    } else {
        // Alpha counts: a pixel that differs from the top-left one only in
        // alpha is content.
        const quint32 background = reinterpret_cast<const quint32 *>(image.constScanLine(0))[0];
        for (int y = 0; y < h; ++y) {
            const quint32 *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            int first = 0;
            while (first < w && row[first] == background)
                ++first;
            if (first == w)
                continue;
            int last = w - 1;
            while (row[last] == background)
                --last;
            widen(first, last, y);
        }
    }
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

bool cropImage(QImage &image, QPoint *topLeft)
{
    const QRect r = imageContentRect(image);
    // isNull() catches the QRect() of an unsupported image. The rectangle of an image without
    // content is not null in that sense, so its left lying past its right has to be tested as
    // well.
    if (r.isNull() || r.left() > r.right() || r.top() > r.bottom())
        return false;
    if (r.left() <= 0 && r.top() <= 0 && r.right() >= image.width() - 1
        && r.bottom() >= image.height() - 1)
        return false;
    if (topLeft)
        *topLeft = r.topLeft();
    image = image.copy(r);
    return true;
}

QImage convertToIndexed(const QImage &image, const QRGBPal &colours)
{
    // With an opaque source the table alphas are forced to 255, so that colour alone decides.
    // Otherwise an opaque red pixel would be 255 away from a red entry with alpha 0 instead of 0.
    bool opaque = true;
    if (image.format() == QImage::Format_ARGB32) {
        opaque = false;
    } else if (image.format() == QImage::Format_Indexed8) {
        const QVector<QRgb> table = image.colorTable();
        opaque = std::all_of(table.begin(), table.end(), [](QRgb c) { return qAlpha(c) == 255; });
    }

    QVector<QRgb> table;
    table.reserve(256);
    for (const QRGBA &c : colours)
        table.append(qRgba(c.red, c.green, c.blue, opaque ? 255 : c.alpha));

    if (image.isNull())
        return QImage();
    // Plain ARGB32 lets the loop below read each scan line as QRgb values with colours not
    // multiplied by alpha.
    const QImage source =
        image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_Indexed8);
    if (result.isNull())
        return QImage();
    result.setColorTable(table);
    // The object holds two caches of 65536 four-byte values, over half a megabyte, so it lives on
    // the heap and not on the stack.
    const auto nearest = std::make_unique<NearestInTable>(table);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *out = result.scanLine(y);
        for (int x = 0; x < source.width(); ++x)
            out[x] = (*nearest)(in[x]);
    }
    return result;
}

QList<QRect> findSheetRegions(QImage image)
{
    QList<QRect> regions;
    if (image.isNull() || image.format() != QImage::Format_Indexed8)
        return regions;

    const int w = image.width();
    const int h = image.height();
    // bits() detaches the by-value image from any shared data, so erasing figures below leaves the
    // caller's pixels alone.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // Rows are addressed by stride and not by width, as they may be padded: a row of 5 pixels
    // usually takes 8 bytes.
    auto pixel = [bits, stride](int x, int y) -> uchar & { return bits[y * stride + x]; };
    const uchar background = pixel(0, 0);

    std::vector<QPoint> stack;
    stack.reserve(1024);

    // Everything the scan has passed is background, and the fill only ever
    // erases, so each seed search goes on from the previous seed.
    int sx = 0;
    int sy = 0;
    for (;;) {
        bool found = false;
        while (sy < h && !found) {
            while (sx < w && pixel(sx, sy) == background)
                ++sx;
            if (sx < w)
                found = true;
            else {
                sx = 0;
                ++sy;
            }
        }
        if (!found)
            break;

        int minX = INT_MAX;
        int minY = INT_MAX;
        int maxX = -1;
        int maxY = -1;
        stack.push_back(QPoint(sx, sy));
        while (!stack.empty()) {
            const QPoint p = stack.back();
            stack.pop_back();
            const int x = p.x();
            int y = p.y();
            if (pixel(x, y) == background)
                continue; // erased since it was pushed
            // Climbing to the top of the column run first lets the downward walk below cover the
            // whole run in one go.
            while (y > 0 && pixel(x, y - 1) != background)
                --y;

            // One flag per neighbour: a run of figure pixels beside the column
            // is pushed once, at its first pixel.
            static const int dx[6] = {-1, 1, -1, 1, -1, 1};
            // Left and right neighbours come first, then the diagonals above and below. The
            // diagonals matter at the two ends of a run, where they join figures that touch only
            // at a corner.
            static const int dy[6] = {0, 0, -1, -1, 1, 1};
            bool inRun[6] = {false, false, false, false, false, false};
            for (; y < h && pixel(x, y) != background; ++y) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                // Erasing at once keeps a pixel from being walked twice, which is what ends the
                // fill and lets the seed scan move on.
                pixel(x, y) = background;
                for (int n = 0; n < 6; ++n) {
                    const int nx = x + dx[n];
                    const int ny = y + dy[n];
                    if (nx < 0 || nx >= w || ny < 0 || ny >= h)
                        continue;
                    if (pixel(nx, ny) != background) {
                        if (!inRun[n])
                            stack.push_back(QPoint(nx, ny));
                        inRun[n] = true;
                    } else {
                        inRun[n] = false;
                    }
                }
            }
        }
        // A lone pixel is noise, not a figure.
        if (minX != maxX || minY != maxY)
            regions.append(QRect(QPoint(minX, minY), QPoint(maxX, maxY)));
    }
    return regions;
}

int roundNearest(double x)
{
    // Every comparison with NaN is false, so it would slip past both range checks into the cast,
    // whose result is then undefined.
    if (std::isnan(x))
        return 0;
    if (x >= double(INT_MAX))
        return INT_MAX;
    if (x <= double(INT_MIN))
        return INT_MIN;
    // Examples: 2.5 gives 3, -2.5 gives -2 and -2.6 gives -3.
    return int(std::floor(x + 0.5));
}
