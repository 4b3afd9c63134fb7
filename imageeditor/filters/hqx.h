#ifndef HQX_H
#define HQX_H

#include <QtGlobal>

// The hqNx pixel-art enlargers. Each enlarges width x height ARGB words
// (0xAARRGGBB, rows without gaps) into N x N blocks: the block of source pixel
// (x, y) starts at byte N * y * outputBytesPerLine + 4 * N * x, and callers pass
// outputBytesPerLine = 4 * N * width with an output of N * N * width * height
// words. Colours come out reduced to 5-6-5 precision, alpha is mixed with the
// colours' weights. A width or height of 0 writes nothing. They keep no state
// between calls, so they may run on several threads at once.
void hq2x(const quint32 *input, quint32 *output, int width, int height, int outputBytesPerLine);
void hq3x(const quint32 *input, quint32 *output, int width, int height, int outputBytesPerLine);
void hq4x(const quint32 *input, quint32 *output, int width, int height, int outputBytesPerLine);

namespace hqx {
class Table;
// The generated case tables, for the tests.
const Table &hq2xTable();
const Table &hq3xTable();
const Table &hq4xTable();
} // namespace hqx

#endif // HQX_H
