// Feeds hostile bytes to every palette reader; the first byte chooses the reader.
#include "imaging/qacopalette.h"
#include "imaging/qactpalette.h"
#include "imaging/qasepalette.h"
#include "imaging/qjascpalette.h"
#include "imaging/qpainterpalette.h"
#include "imaging/qriffpalette.h"
#include "imaging/qrgba.h"

#include <QBuffer>

#include <cstdint>
#include <cstring>
#include <memory>

// Nothing is checked about the colours or the reader's result: an input counts as a finding only
// if a reader crashes, hangs or trips a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::unique_ptr<QAbstractPalette> reader;
    // The remainder maps every byte value to a reader: 13 % 6 is 1, the RIFF one.
    switch (data[0] % 6) {
    case 0: reader = std::make_unique<QACTPalette>(); break;
    case 1: reader = std::make_unique<QRIFFPalette>(); break;
    case 2: reader = std::make_unique<QACOPalette>(); break;
    case 3: reader = std::make_unique<QASEPalette>(); break;
    case 4: reader = std::make_unique<QJascPalette>(); break;
    default: reader = std::make_unique<QPainterPalette>(); break;
    }
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // The buffer refers to the array without copying it, so the array must outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QRGBPal colours;
    // Gives each run the same starting colours, whatever the reader leaves unset.
    std::memset(static_cast<void *>(&colours), 0, sizeof colours);
    reader->read(&buffer, &colours);
    return 0;
}
