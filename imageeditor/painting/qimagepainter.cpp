#include "painting/qimagepainter.h"

#include "painting/qimageselection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Row-wise scan-line fill from start over a w by h area: fillable says
// whether a pixel still takes the fill, paint fills one; painting must make
// the pixel stop being fillable or the fill comes back to it. Runs follow the
// image's rows, so the fill reads memory in order; each seed is the first
// pixel of a run in the row above or below a painted run.
template <typename Fillable, typename Paint>
void scanFill(QPoint start, int w, int h, Fillable fillable, Paint paint)
{
    std::vector<QPoint> stack;
    stack.reserve(1024);
    stack.push_back(start);
    // Seeds the first pixel of each fillable run of row y within left .. right.
    auto seedRow = [&](int y, int left, int right) {
        bool inRun = false;
        for (int x = left; x <= right; ++x) {
            const bool open = fillable(x, y);
            if (open && !inRun)
                stack.push_back(QPoint(x, y));
            inRun = open;
        }
    };
    while (!stack.empty()) {
        const QPoint point = stack.back();
        stack.pop_back();
        const int y = point.y();
        int left = point.x();
        if (!fillable(left, y))
            continue;
        while (left > 0 && fillable(left - 1, y))
            --left;
        int right = point.x();
        while (right < w - 1 && fillable(right + 1, y))
            ++right;
        for (int x = left; x <= right; ++x)
            paint(x, y);
        if (y > 0)
            seedRow(y - 1, left, right);
        if (y < h - 1)
            seedRow(y + 1, left, right);
    }
}

// The fill without a remap, straight on the scan lines of the image's pixel
// type, where the general fill below reads each pixel through the painter.
// The same runs and seeds as scanFill, but each run is found and painted
// with pointer walks along its row: no call per pixel. Masked says whether
// the mask's values are read at all. Returns the bounding rectangle of the
// painted pixels (null when none was); `runs`, when not null, receives each
// painted run.
template <typename Pixel, bool Masked>
QRect fillRunsOf(QImage &image, const QImage &mask, int w, int h, QPoint start, Pixel target, Pixel colour,
                 std::vector<PixelRun> *runs)
{
    uchar *bits = image.bits();
    const qsizetype line = image.bytesPerLine();
    const uchar *maskBits = mask.constBits();
    const qsizetype maskLine = mask.bytesPerLine();
    auto rowOf = [&](int y) { return reinterpret_cast<Pixel *>(bits + y * line); };
    auto maskOf = [&](int y) { return Masked ? maskBits + y * maskLine : nullptr; };

    struct Seed
    {
        int x, y;
    };
    std::vector<Seed> stack;
    stack.reserve(1024);
    stack.push_back({start.x(), start.y()});
    int top = h, bottom = -1, leftmost = w, rightmost = -1;
    // Seeds the first pixel of each fillable run of row y within left .. right.
    auto seedRow = [&](int y, int left, int right) {
        const Pixel *row = rowOf(y);
        const uchar *selected = maskOf(y);
        int x = left;
        while (x <= right) {
            while (x <= right && !(row[x] == target && (!Masked || selected[x])))
                ++x;
            if (x > right)
                break;
            stack.push_back({x, y});
            while (x <= right && row[x] == target && (!Masked || selected[x]))
                ++x;
        }
    };
    while (!stack.empty()) {
        const Seed seed = stack.back();
        stack.pop_back();
        const int y = seed.y;
        Pixel *row = rowOf(y);
        const uchar *selected = maskOf(y);
        auto open = [&](int x) { return row[x] == target && (!Masked || selected[x]); };
        if (!open(seed.x))
            continue;
        int left = seed.x;
        while (left > 0 && open(left - 1))
            --left;
        int right = seed.x;
        while (right < w - 1 && open(right + 1))
            ++right;
        std::fill(row + left, row + right + 1, colour);
        if (runs)
            runs->push_back({y, left, right});
        top = qMin(top, y);
        bottom = qMax(bottom, y);
        leftmost = qMin(leftmost, left);
        rightmost = qMax(rightmost, right);
        if (y > 0)
            seedRow(y - 1, left, right);
        if (y < h - 1)
            seedRow(y + 1, left, right);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(leftmost, top), QPoint(rightmost, bottom));
}

template <typename Pixel>
QRect fillRuns(QImage &image, const QImageSelection &selection, QPoint start, Pixel target, Pixel colour,
               std::vector<PixelRun> *runs)
{
    const QImage &mask = selection.maskRef();
    // The mask's rectangle bounds painting as much as the image's.
    const int w = qMin(image.width(), mask.width());
    const int h = qMin(image.height(), mask.height());
    if (start.x() < 0 || start.y() < 0 || start.x() >= w || start.y() >= h)
        return QRect();
    // The mask's values count only while the selection is active and leaves
    // out a pixel of the rectangle (rarely: checked in one pass rather than
    // at every pixel).
    bool masked = false;
    if (selection.active()) {
        for (int y = 0; y < h && !masked; ++y)
            masked = std::memchr(mask.constScanLine(y), 0, size_t(w)) != nullptr;
    }
    if (masked)
        return fillRunsOf<Pixel, true>(image, mask, w, h, start, target, colour, runs);
    return fillRunsOf<Pixel, false>(image, mask, w, h, start, target, colour, runs);
}

} // namespace

QImagePainter::QImagePainter(QImagePalette *palette, QImageSelection *selection, int pixelBytes)
    : m_palette(palette), m_selection(selection), m_pixelBytes(pixelBytes)
{
}

QImagePainter::~QImagePainter() = default;

bool QImagePainter::usableImage() const
{
    return m_image && !m_image->isNull() && m_image->depth() == 8 * m_pixelBytes;
}

uint QImagePainter::remapPixel(int x, int y) const
{
    const QImage *source = m_remapSource;
    if (!source || source->size() != m_image->size() || source->depth() != m_image->depth())
        return pixel(x, y);
    const uchar *line = source->constScanLine(y);
    return m_pixelBytes == 1 ? line[x] : reinterpret_cast<const quint32 *>(line)[x];
}

bool QImagePainter::insideImage(int x, int y) const
{
    return usableImage() && x >= 0 && y >= 0 && x < m_image->width() && y < m_image->height();
}

void QImagePainter::drawPoint(QPoint p)
{
    if (!usableImage() || !m_selection)
        return;
    // The square clipped to the image first, in 64 bits: a point far outside
    // costs nothing and a corner near the integer limit cannot wrap.
    const qint64 left = qMax<qint64>(p.x(), 0);
    const qint64 top = qMax<qint64>(p.y(), 0);
    const qint64 right = qMin<qint64>(qint64(p.x()) + m_penSize, m_image->width());
    const qint64 bottom = qMin<qint64>(qint64(p.y()) + m_penSize, m_image->height());
    for (qint64 y = top; y < bottom; ++y) {
        for (qint64 x = left; x < right; ++x) {
            if (m_selection->allows(int(x), int(y)) && canPaint(int(x), int(y)))
                setPixel(int(x), int(y));
        }
    }
}

void QImagePainter::drawLine(QPoint from, QPoint to)
{
    if (!usableImage())
        return;
    auto far = [](QPoint p) { return std::abs(qint64(p.x())) > MaxCoordinate || std::abs(qint64(p.y())) > MaxCoordinate; };
    if (far(from) || far(to))
        return;
    // Bresenham along the major axis: step i (0 .. major) stamps at
    // major0 + i * s on that axis and, on the other, minor0 plus the number of
    // times the error (starting at major / 2, growing by minor each step) has
    // passed major so far. Only the steps whose stamp can reach the image are
    // walked, each found directly from its index.
    const qint64 dx = qint64(to.x()) - from.x();
    const qint64 dy = qint64(to.y()) - from.y();
    const bool alongY = std::abs(dx) < std::abs(dy);
    const qint64 major = alongY ? std::abs(dy) : std::abs(dx);
    const qint64 minor = alongY ? std::abs(dx) : std::abs(dy);
    const int majorStep = (alongY ? dy : dx) > 0 ? 1 : -1;
    const int minorStep = (alongY ? dx : dy) > 0 ? 1 : ((alongY ? dx : dy) < 0 ? -1 : 0);
    const qint64 major0 = alongY ? from.y() : from.x();
    const qint64 minor0 = alongY ? from.x() : from.y();
    const qint64 extent = alongY ? m_image->height() : m_image->width();
    // A stamp covers major .. major + penSize - 1 on the major axis.
    const qint64 low = -qint64(m_penSize) + 1;
    const qint64 high = extent - 1;
    qint64 first = 0;
    qint64 last = major;
    if (majorStep > 0) {
        first = qMax<qint64>(first, low - major0);
        last = qMin<qint64>(last, high - major0);
    } else {
        first = qMax<qint64>(first, major0 - high);
        last = qMin<qint64>(last, major0 - low);
    }
    const qint64 half = major >> 1;
    for (qint64 i = first; i <= last; ++i) {
        const qint64 along = major0 + i * majorStep;
        const qint64 across = minor0 + (major > 0 ? (half + i * minor) / major : 0) * minorStep;
        drawPoint(alongY ? QPoint(int(across), int(along)) : QPoint(int(along), int(across)));
    }
}

QRect QImagePainter::floodFill(QPoint p, std::vector<PixelRun> *runs)
{
    if (!m_selection || !insideImage(p.x(), p.y()) || !m_selection->allows(p.x(), p.y()))
        return QRect();
    const uint target = pixel(p.x(), p.y());
    if (target == m_color)
        return QRect();
    if (m_remap.isEmpty()) {
        if (m_pixelBytes == 1)
            return fillRuns<uchar>(*m_image, *m_selection, p, uchar(target), uchar(m_color), runs);
        return fillRuns<quint32>(*m_image, *m_selection, p, quint32(target), quint32(m_color), runs);
    }
    const int w = m_image->width();
    const int h = m_image->height();
    // A painted pixel leaves the target value, which ends the fill, unless a
    // remap writes the target itself or leaves the pixel alone; then marks of
    // the visited pixels keep the fill from coming back to it for ever.
    std::vector<bool> visited;
    if (!m_remap.isEmpty())
        visited.assign(size_t(w) * size_t(h), false);
    auto seen = [&](int x, int y) { return !visited.empty() && visited[size_t(y) * size_t(w) + size_t(x)]; };
    auto fillable = [&](int x, int y) {
        return !seen(x, y) && pixel(x, y) == target && m_selection->allows(x, y);
    };
    QRect painted;
    scanFill(p, w, h, fillable, [&](int x, int y) {
        setPixel(x, y);
        painted |= QRect(x, y, 1, 1);
        if (!visited.empty())
            visited[size_t(y) * size_t(w) + size_t(x)] = true;
    });
    return painted;
}
