// Imports arbitrary bytes as the program's own sprite list into a fresh
// archive, then undoes and redoes the import. The list's folder holds a small
// image, a PCX and an ACT file ("a.png", "b.pcx", "p.act") that inputs may
// name, so that the sharing of loaded images and palettes is reached too.
#include "imaging/qrgbpalette.h"
#include "sprites/qsprites.h"
#include "core/quserprompt.h"
#include "imaging/spritecodecs.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// Boxes are not shown while fuzzing.
class SilentPrompt : public QUserPrompt
{
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void critical(const QString &, const QString &) override {}
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        QImage image(3, 2, QImage::Format_Indexed8);
        QVector<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.append(qRgb(i, 255 - i, i / 2));
        image.setColorTable(table);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image.scanLine(y)[x] = uchar(1 + x + 3 * y);
        saveImageFile(dir.filePath(QStringLiteral("a.png")), image);
        saveImageFile(dir.filePath(QStringLiteral("b.pcx")), image.mirrored(true, false));
        QRGBPal colours;
        for (int i = 0; i < 256; ++i)
            colours[i] = QRGBA(uchar(i), uchar(i / 3), 7);
        QRGBPalette(&colours).saveAct(dir.filePath(QStringLiteral("p.act")));
    }
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static SilentPrompt prompt;
    QUserPrompt::setInstance(&prompt);
    const QString list = folder().filePath(QStringLiteral("list.zde"));
    {
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    QSprites sprites(nullptr, 0, false);
    sprites.addPalette(QRGBPal(), NewPalette, 1, 1);
    sprites.add();
    const int steps = sprites.undoStack()->count();
    // A list that names nothing is refused and leaves the archive as it was.
    if (!sprites.importDef(list, size > 0 ? int(data[0] % 3) - 1 : -1)) {
        check(sprites.count() == 1 && sprites.paletteCount() == 1 && sprites.undoStack()->count() == steps);
        QUserPrompt::setInstance(nullptr);
        return 0;
    }
    const uint count = sprites.count();
    const uint palettes = sprites.paletteCount();
    for (uint i = 0; i < count; ++i)
        sprites.at(i)->image(2);
    if (sprites.undoStack()->count() > 2) {
        sprites.undo();
        check(sprites.count() == 1 && sprites.paletteCount() == 1);
        sprites.redo();
        check(sprites.count() == count && sprites.paletteCount() == palettes);
        sprites.undo();
    }
    QUserPrompt::setInstance(nullptr);
    return 0;
}
