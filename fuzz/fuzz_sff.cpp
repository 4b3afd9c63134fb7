// Reads hostile bytes as an SFF archive into a fresh sprite model, then shows
// every sprite and writes the model back in the version it was read in, so that
// the decoders and encoders also see what the reader let through.
#include "sprites/qsffreader.h"
#include "sprites/qsffwriter.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/qsprites.h"
#include "imaging/qstreamcache.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    QSprites sprites(nullptr, 0, false);
    QSffReader reader(&sprites, Character);
    if (!reader.read(&buffer, QStringLiteral("fuzz.sff"), true)) {
        check(sprites.count() == 0 && sprites.paletteCount() == 0);
        return 0;
    }

    // Every sprite needs at least a subheader or node of the file.
    check(qint64(sprites.count()) * 28 <= qint64(size));
    check(!sprites.isModified() && sprites.undoSuspend == 0 && !sprites.isMacroOpen());
    for (const QSprite *sprite : sprites.sprites()) {
        check(!sprite->palette() || sprites.paletteIndexOf(sprite->palette()) >= 0);
        if (const QSpriteImageRecord *record = sprite->imageRecord()) {
            int holders = 0;
            for (const QSprite *other : sprites.sprites())
                holders += other->imageRecord() == record;
            check(record->refCount == holders);
        }
        const QImage image = sprite->image(Default);
        check(image.isNull() || (image.width() == sprite->imageProperties().width
                                 && image.height() == sprite->imageProperties().height));
    }

    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    QSffWriter writer(&sprites);
    writer.write(&target, true);
    return 0;
}
