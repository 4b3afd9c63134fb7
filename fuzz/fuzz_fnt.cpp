// An engine font file (FNT version 1): header, PCX image and description
// text. Every character the map names is cut out and every palette built,
// as the converter does; the input is also read as a description text alone.
#include "enginefont.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));

    EngineFont text;
    text.readDescription(QString::fromLatin1(file));
    if (text.map.size() > 256 || text.colors < 1 || text.colors > 256)
        std::abort();

    EngineFont font;
    if (font.read(file) != EngineFont::Ok)
        return 0;
    if (font.image.format() != QImage::Format_Indexed8 || font.image.colorCount() < 256)
        std::abort();
    for (int j = 0; j < font.paletteCount(); ++j)
        font.palette(j);
    int k = 0;
    for (auto it = font.map.cbegin(); it != font.map.cend(); ++it, ++k) {
        const QImage glyph = font.glyph(k, it.value());
        if (!glyph.isNull()
            && (glyph.width() > font.image.width() || glyph.height() > font.image.height()
                || glyph.format() != QImage::Format_Indexed8))
            std::abort();
    }
    if (font.definitionText(QStringLiteral("font")).isEmpty())
        std::abort();
    return 0;
}
