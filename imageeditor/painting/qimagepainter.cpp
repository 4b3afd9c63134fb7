#include "painting/qimagepainter.h"

#include "painting/qimageselection.h"

#include <cstdlib>
#include <vector>

QImagePainter::QImagePainter(QImagePalette *palette, QImageSelection *selection)
    : m_palette(palette), m_selection(selection)
{
}

QImagePainter::~QImagePainter() = default;

bool QImagePainter::insideImage(int x, int y) const
{
    return m_image && !m_image->isNull() && x >= 0 && y >= 0 && x < m_image->width() && y < m_image->height();
}

void QImagePainter::drawPoint(QPoint p)
{
    if (!m_image || !m_selection)
        return;
    for (int y = p.y(); y < p.y() + m_penSize; ++y) {
        for (int x = p.x(); x < p.x() + m_penSize; ++x) {
            if (insideImage(x, y) && m_selection->allows(x, y) && canPaint(x, y))
                setPixel(x, y);
        }
    }
}

void QImagePainter::drawLine(QPoint from, QPoint to)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    int x = from.x();
    int y = from.y();
    drawPoint(from);
    if (ax < ay) {
        int err = ay >> 1;
        for (int i = 0; i < ay; ++i) {
            err += ax;
            if (err >= ay) {
                err -= ay;
                x += sx;
            }
            y += sy;
            drawPoint(QPoint(x, y));
        }
    } else {
        int err = ax >> 1;
        for (int i = 0; i < ax; ++i) {
            err += ay;
            if (err >= ax) {
                err -= ax;
                y += sy;
            }
            x += sx;
            drawPoint(QPoint(x, y));
        }
    }
}

void QImagePainter::floodFill(QPoint p)
{
    if (!m_selection || !insideImage(p.x(), p.y()) || !m_selection->allows(p.x(), p.y()))
        return;
    const uint target = pixel(p.x(), p.y());
    if (target == m_color)
        return;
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
    std::vector<QPoint> stack;
    stack.reserve(1024);
    stack.push_back(p);
    while (!stack.empty()) {
        const QPoint point = stack.back();
        stack.pop_back();
        const int x = point.x();
        int y = point.y();
        while (y >= 0 && fillable(x, y))
            --y;
        ++y;
        bool spanLeft = false;
        bool spanRight = false;
        while (y < h && fillable(x, y)) {
            setPixel(x, y);
            if (!visited.empty())
                visited[size_t(y) * size_t(w) + size_t(x)] = true;
            if (x > 0) {
                const bool left = fillable(x - 1, y);
                if (!spanLeft && left) {
                    stack.push_back(QPoint(x - 1, y));
                    spanLeft = true;
                } else if (spanLeft && !left) {
                    spanLeft = false;
                }
            }
            if (x < w - 1) {
                const bool right = fillable(x + 1, y);
                if (!spanRight && right) {
                    stack.push_back(QPoint(x + 1, y));
                    spanRight = true;
                } else if (spanRight && !right) {
                    spanRight = false;
                }
            }
            ++y;
        }
    }
}
