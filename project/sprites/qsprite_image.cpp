// Image operations of the sprite model: giving a sprite a new image, cropping,
// splitting into colour channels, pasting, and the checks before a save.

#include "imaging/qimageutils.h"
#include "imaging/qoctreequantizer.h"
#include "imaging/qrgbpalette.h"
#include "sprites/qsffformat.h"
#include "sprites/qsff101layout.h"
#include "sprites/qsprite.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/qspritepalette.h"
#include "sprites/qsprites.h"
#include "imaging/qstreamcache.h"
#include "core/quserprompt.h"
#include "sprites/spritechangeimage.h"
#include "sprites/spritechangeinfo.h"
#include "sprites/spriteinsert.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>
#include <QUndoStack>

#include <cstring>

namespace {

// The sprite formats are stored as they are; any other becomes RGB32.
QImage workingCopy(const QImage &image)
{
    // The three formats accepted here are the ones storeImage demands, so every non-null image
    // that setImage goes on with is in one of them.
    switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image.copy();
    default:
        return image.convertToFormat(QImage::Format_RGB32);
    }
}

// Pixel value v becomes 255 - v and the colour table is mirrored with it; a
// short table is first filled up with opaque black.
void reverseIndexes(QImage &image)
{
    // Goes row by row because Qt pads each scan line to a multiple of four bytes: a row 5 pixels
    // wide takes 8 bytes, and the padding is no pixel data.
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = uchar(255 - line[x]);
    }
    QVector<QRgb> table = image.colorTable();
    while (table.size() < 256)
        table.append(qRgba(0, 0, 0, 255));
    table.resize(256);
    // Stops at 128 because each swap settles two entries, 0 with 255 up to 127 with 128. Running
    // on to 255 would swap them all back.
    for (int i = 0; i < 128; ++i)
        std::swap(table[i], table[255 - i]);
    image.setColorTable(table);
}

// Raises the archive's undo-suspension counter for the current scope.
using Suspend = QSprites::SuspendUndo;

// Reads a decimal number from the image's text entry for key. A missing entry, trailing letters as
// in "12abc" or a number too big for long long all give 0, so a caller can't tell these from a
// stored 0.
long long keyValue(const QImage &image, const char *key)
{
    bool ok = false;
    const long long value = image.text(QLatin1String(key)).trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// Works in a fixed order: refuse or warn, make a working copy, choose the palette, record the undo
// steps, then change the sprite. While recording is suspended the palette choice and the steps
// fall away, and only the pixels are replaced; crop and splitRGB use it that way because they
// record their own steps.
void QSprite::setImage(const QImage &image, QSpriteShareMode share, bool reversed, QSpritePaletteMode paletteMode,
                       QSubItem palette)
{
    const int position = index();
    // 65535 a side still passes, 65536 doesn't. The refusal comes before any undo step, so a
    // refused image leaves neither a change nor a step behind.
    if (image.width() > 0xFFFF || image.height() > 0xFFFF) {
        QUserPrompt::instance()->warning(
            tr("Warning!"),
            tr("The image to be set to the sprite %1, %2 (#%3) is larger than 65535 pixels; the sprite keeps its "
               "image.")
                .arg(m_group)
                .arg(m_index)
                .arg(position + 1));
        return;
    }
    // This is only a warning: the image is still set as it is, and saveCheck does the conversion
    // to indexed colours later.
    if (!image.isNull() && image.format() != QImage::Format_Indexed8 && paletteMode != AdaptImage
        && m_owner->version() < Sff::Version201) {
        QUserPrompt::instance()->warning(
            tr("Warning!"),
            tr("The image to be set to the sprite %1, %2 (#%3) isn't color indexed.\nFor the current SFF version, "
               "the image will be converted to indexed with an optimized palette when you save the file.")
                .arg(m_group)
                .arg(m_index)
                .arg(position + 1));
    }

    QImage copy;
    if (!image.isNull()) {
        copy = workingCopy(image);
        if (reversed && copy.format() == QImage::Format_Indexed8)
            reverseIndexes(copy);
    }

    // The palette step runs only for edits that are recorded.
    QSpritePalette *named = nullptr;
    bool ownPalette = false;
    if (m_owner->undoSuspend == 0 && !copy.isNull()) {
        if (paletteMode == AdaptImage || paletteMode == SwapPalette) {
            // A palette number that the archive doesn't have leaves named null. The image is then
            // stored without being adapted, and the sprite keeps the palette it has.
            const int found = m_owner->findPalette(0, palette.group, palette.index);
            if (found >= 0) {
                named = m_owner->paletteAt(uint(found));
                if (paletteMode == AdaptImage && named->colorData())
                    copy = convertToIndexed(copy, *named->colorData());
            }
        }
        // An indexed image needs a palette to be shown, so its own colour table becomes one when
        // the sprite has none and none was named, or when the caller asks for it with OwnPalette.
        ownPalette = copy.format() == QImage::Format_Indexed8
                     && ((!m_palette && !named) || paletteMode == OwnPalette);
    }

    // A new palette belongs to the image: one undo step takes back both.
    const bool record = m_owner->undoSuspend == 0 && position >= 0;
    // Without a palette change there is just the one image step, which needs no macro around it.
    const bool macro = record && (named || ownPalette);
    QUndoStack *stack = m_owner->undoStack();
    if (macro)
        stack->beginMacro(QString());
    // The old image has to be read here, before releaseImage or storeImage lets go of its record.
    if (record)
        stack->push(new SpriteChangeImage(m_owner, uint(position), this->image(0)));

    // No macro can be open at this return: named and ownPalette are both set only for a non-null
    // copy. A change to those conditions must keep this so, or the macro would never be closed.
    if (image.isNull()) {
        releaseImage();
        m_owner->notify();
        return;
    }

    // setPalette records a step of its own, which is why a named palette opens the macro above.
    if (named)
        setPalette(named);
    if (ownPalette) {
        QRGBPal colours;
        QRGBPalette::fromColorTable(copy.colorTable(), colours);
        // Colour 0 is made transparent before addPalette compares the colours, so equal palettes
        // are looked for with this alpha already in place.
        colours[0].alpha = 0;
        setPalette(m_owner->addPalette(colours, ShareEqual, 0, -1));
    }

    storeImage(copy, share);
    m_owner->notify();
    if (macro)
        stack->endMacro();
}


// Pushes its undo steps straight onto the stack, whether or not recording is suspended, and
// changes the axis fields directly instead of through the setters. That lets cropAll run it
// suspended without losing steps.
void QSprite::crop()
{
    if (!m_image)
        return;
    const int position = index();
    if (position < 0)
        return;
    const QImage original = image(0);
    QImage cropped = original;
    QPoint topLeft;
    // Leaves before the macro is begun, so an image with nothing to cut adds no empty step to the
    // undo stack.
    if (!cropImage(cropped, &topLeft))
        return;

    QUndoStack *stack = m_owner->undoStack();
    stack->beginMacro(QStringLiteral("crop"));
    stack->push(new SpriteChangeImage(m_owner, uint(position), original));
    // info() must be taken before the axis is moved below, or undo would bring back the image with
    // the wrong axis.
    stack->push(new SpriteChangeInfo(m_owner, uint(position), info()));
    {
        // The image step is recorded above already.
        Suspend suspend(m_owner);
        // ReplaceShared keeps the other holders on the same record as this sprite. The loop below
        // depends on that: it finds them by comparing their record with the new m_image.
        setImage(cropped, ReplaceShared, false, Ignore, QSubItem());
    }
    // The axis counts from the image's top left corner, so it shrinks by what was cut there. With
    // the axis at x 20 and 5 columns cut on the left it becomes 15 and still marks the same pixel.
    m_x -= topLeft.x();
    m_y -= topLeft.y();

    // Every holder of the image shows the cut image: its axis moves alike.
    const QList<QSprite *> &sprites = m_owner->sprites();
    for (int i = 0; i < sprites.size(); ++i) {
        QSprite *other = sprites.at(i);
        if (other == this || other->m_image != m_image)
            continue;
        stack->push(new SpriteChangeInfo(m_owner, uint(i), other->info()));
        other->m_x -= topLeft.x();
        other->m_y -= topLeft.y();
    }
    stack->endMacro();
    // cropAll calls this with recording suspended and sends its own notification after the last
    // sprite.
    if (m_owner->undoSuspend == 0)
        m_owner->notify();
}

// Keeps this sprite as the red channel and inserts green and blue at the next two positions. Each
// pixel's channel value becomes its colour index: a pixel 200,100,0 gives index 200 in the red
// sprite, 100 in the green and 0 in the blue, and the ramp palettes turn these back into shades of
// their channel.
void QSprite::splitRGB()
{
    const int position = index();
    if (position < 0 || !m_image)
        return;
    // Indexed sprites are split as they are shown, through their palette.
    const QImage source = image(Default).convertToFormat(QImage::Format_RGB888);
    if (source.isNull())
        return;
    // Taken before anything changes, because the two new sprites derive their numbers, axis and
    // flags from it.
    const QSpriteInfo before = info();
    const uint pos = uint(position);

    QUndoStack *stack = m_owner->undoStack();
    stack->beginMacro(QStringLiteral("splitRGB"));
    stack->push(new SpriteChangeInfo(m_owner, pos, before));
    stack->push(new SpriteChangeImage(m_owner, pos, image(0)));

    QImage channels[3];
    QRGBPal ramps[3];
    for (int c = 0; c < 3; ++c) {
        channels[c] = QImage(source.width(), source.height(), QImage::Format_Indexed8);
        for (int y = 0; y < source.height(); ++y) {
            // RGB888 stores three bytes a pixel in the order red, green, blue, so x * 3 + c picks
            // channel c.
            const uchar *in = source.constScanLine(y);
            uchar *out = channels[c].scanLine(y);
            for (int x = 0; x < source.width(); ++x)
                out[x] = in[x * 3 + c];
        }
        for (int i = 0; i < 256; ++i)
            ramps[c][i] = QRGBA(c == 0 ? uchar(i) : 0, c == 1 ? uchar(i) : 0, c == 2 ? uchar(i) : 0, 255);
    }

    {
        Suspend suspend(m_owner);
        // Suspended because the image step is already on the stack; this also keeps setImage from
        // making a palette of its own, so the ramp can be set next.
        setImage(channels[0], Share, false, Ignore, QSubItem());
    }
    setPalette(m_owner->addPalette(ramps[0], ShareEqual, before.group, -1));

    for (int c = 1; c < 3; ++c) {
        const uint at = pos + uint(c);
        QSprite *sprite;
        {
            // The sprite is built without steps of its own. The single SpriteInsert pushed below
            // then carries the finished sprite, with its numbers, palette and pixels.
            Suspend suspend(m_owner);
            sprite = m_owner->insert(at);
            QSpriteInfo channelInfo = before;
            // For a sprite 5,10 the green part becomes 5,11 and the blue part 5,12, in the same
            // group.
            channelInfo.index = before.index + uint(c);
            sprite->setInfoDirect(channelInfo);
            sprite->setImage(channels[c], Share, false, Ignore, QSubItem());
        }
        QSpritePalette *ramp = m_owner->addPalette(ramps[c], ShareEqual, before.group, -1);
        QSpriteInfo channelInfo = sprite->info();
        channelInfo.palette = ramp;
        // Written directly, since the SpriteInsert step reads info() after this and so includes
        // the ramp. setInfoDirect tells nobody, hence the call to spriteChanged.
        sprite->setInfoDirect(channelInfo);
        m_owner->spriteChanged(sprite);
        stack->push(new SpriteInsert(m_owner, at, sprite->info(), channels[c]));
        m_owner->notify();
    }
    stack->endMacro();
}

// Crops all sprites, a whole group, or those sprites of a group whose index number lies in from to
// to, both ends included. The range is about item numbers, not positions in the list. If goOn
// turns false the loop ends early, but the macro is still closed, so what was cut so far is undone
// as one step.
void QSprites::cropAll(bool all, uint group, bool wholeGroup, int from, int to)
{
    m_undo.beginMacro(QStringLiteral("cropAll"));
    const uint total = count();
    bool goOn = true;
    emit progress(0, total, goOn);

    // A shared image is cut once: that moved the axes of all its holders.
    QSet<const QSpriteImageRecord *> done;
    uint visited = 0;
    for (uint i = 0; i < total && goOn; ++i) {
        QSprite *sprite = at(i);
        const bool selected = all
                              || (sprite->itemGroup() == group
                                  && (wholeGroup
                                      || (qint64(from) <= qint64(sprite->itemIndex())
                                          && qint64(sprite->itemIndex()) <= qint64(to))));
        if (selected && !done.contains(sprite->imageRecord())) {
            {
                SuspendUndo suspend(this);
                sprite->crop();
            }
            // Inserted after the crop, so that the set holds the record the sprite has now, which
            // is the one its other holders are compared by.
            done.insert(sprite->imageRecord());
        }
        emit progress(++visited, total, goOn);
    }
    m_undo.endMacro();
    notify();
}

bool QSprites::paste()
{
    // The clipboard exists only with a GUI application. Under a plain QCoreApplication, or with no
    // application object, the cast gives null and paste reports false.
    const QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                      ? QGuiApplication::clipboard()
                                      : nullptr;
    if (!clipboard)
        return false;
    const QImage image = clipboard->image(QClipboard::Clipboard);
    if (image.isNull())
        return false;

    m_undo.beginMacro(QStringLiteral("paste"));
    // The current position can lie past the end, so it is capped at count(), which appends.
    const uint position = qMin(currentIndex(), count());
    QSprite *sprite = insert(position);
    // An image without these text entries becomes sprite 0,0 with its axis at 0,0. The palette
    // starts as null, and the OwnPalette mode below makes one from the colour table of an indexed
    // image.
    sprite->setInfo(QSubItem(quint32(keyValue(image, "group")), quint32(keyValue(image, "index"))),
                    QPoint(int(keyValue(image, "xaxis")), int(keyValue(image, "yaxis"))), nullptr,
                    ushort(keyValue(image, "flags") & 0xFFFF));
    sprite->setImage(image, Share, false, OwnPalette, QSubItem());
    // The position moves past the new sprite, also when that makes it the end
    // of the archive (which the setter refuses): the next paste then goes
    // after this one, never before it.
    m_currentSprite = position + 1;
    m_undo.endMacro();
    return true;
}

// Decides whether a save may start, without changing the archive. A version of 0 stands for the
// archive's own version.
bool QSprites::canSave(uint version)
{
    if (m_sprites.isEmpty()) {
        QUserPrompt::instance()->warning(tr("Save SFF"),
                                         tr("You can't save an empty SFF because M.U.G.E.N. will not open it."));
        return false;
    }
    const uint target = version != 0 ? version : m_version;
    // An archive of this version without indexed sprites needs no palettes, so the palette check
    // below is passed over.
    if (target == Version201 && !hasIndexedSprite())
        return true;
    if (m_palettes.isEmpty()) {
        QUserPrompt::instance()->warning(tr("Save SFF"), tr("You can't save this SFF without palettes."));
        return false;
    }
    if (target == Version101) {
        // The layout tells beforehand what a 1.01 file would leave out, so the user hears of the
        // loss while there is still a choice.
        const QSff101Layout layout(this, true);
        QStringList texts;
        QStringList lost;
        for (const QSpritePalette *palette : layout.droppedPalettes())
            lost << QStringLiteral("%1,%2").arg(palette->itemGroup()).arg(palette->itemIndex());
        if (!lost.isEmpty()) {
            texts << tr("SFF 1.01 keeps only the palettes its sprites use and a character's palettes 1,1 to 1,12 that "
                        "the DEF names a palette file for. These palettes are not saved: %1.")
                         .arg(lost.join(QStringLiteral(", ")));
        }
        QStringList losing;
        for (const QSprite *sprite : layout.spritesLosingPalette()) {
            losing << tr("%1,%2 (palette %3,%4)")
                          .arg(sprite->itemGroup())
                          .arg(sprite->itemIndex())
                          .arg(sprite->palette()->itemGroup())
                          .arg(sprite->palette()->itemIndex());
        }
        if (!losing.isEmpty()) {
            texts << tr("In SFF 1.01 a character's sprites 0,0 and 9000,0 show the character palette: these sprites "
                        "lose the colours of their own palette: %1.")
                         .arg(losing.join(QStringLiteral(", ")));
        }
        if (!texts.isEmpty()) {
            const QString text = texts.join(QLatin1Char('\n'));
            // A script's save asks nothing: it goes on, and the script hears
            // what stayed behind.
            if (QUserPrompt::quiet()) {
                QUserPrompt::instance()->warning(tr("Save SFF"), text);
                return true;
            }
            // Asked before anything is written or converted: No leaves the
            // archive and its file as they are.
            return QUserPrompt::instance()->question(tr("Save SFF"), text + QLatin1Char('\n') + tr("Save without them?"),
                                                     QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No)
                   == QUserPrompt::Yes;
        }
    }
    return true;
}

// Both checks for empty entries run before the conversion, so a save refused here leaves the
// archive unchanged. A save that goes on may already have replaced images and palettes in memory.
bool QSprites::saveCheck(bool reorder)
{
    for (int i = 0; i < m_sprites.size(); ++i) {
        if (!m_sprites.at(i)->imageRecord()) {
            QUserPrompt::instance()->critical(
                tr("Empty sprite!"),
                tr("The sprite at index %1 is empty. You can't save a SFF file with an empty sprite.").arg(i + 1));
            return false;
        }
    }
    for (int i = 0; i < m_palettes.size(); ++i) {
        if (!m_palettes.at(i)->hasColors()) {
            QUserPrompt::instance()->critical(
                tr("Empty palette!"),
                tr("The palette at index %1 is empty. You can't save a SFF file with an empty palette.").arg(i + 1));
            return false;
        }
    }

    if (m_version == Version200 || m_version == Version101) {
        // These versions hold 8-bit sprites only.
        for (QSprite *sprite : std::as_const(m_sprites)) {
            // This also passes over sprites whose shared image was converted on an earlier round,
            // so each shared image is reduced only once.
            if (sprite->imageProperties().format == quint32(QImage::Format_Indexed8))
                continue;
            const QImage image = sprite->image(0).convertToFormat(QImage::Format_ARGB32);
            if (image.isNull())
                continue;
            QOctreeQuantizer quantizer(256, 8);
            quantizer.addImage(image);
            QRGBPal colours;
            quantizer.palette(colours);
            QVector<QRgb> table;
            QRGBPalette::toColorTable(&colours, table);
            // The quantizer sees every pixel as opaque and leaves transparent
            // black after its colours: matched with their alpha, translucent
            // pixels would land on those instead of their own colours.
            const QImage indexed =
                image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, table);
            // The pixels now index the optimized colours: every holder of
            // the image shows them through that palette.
            sprite->setImage(indexed, ReplaceShared, false, OwnPalette, QSubItem());
            // Without this the other holders would show the new indexes through their old
            // palettes, in wrong colours. Those that already have the palette are left out, which
            // spares a needless undo step.
            for (QSprite *other : std::as_const(m_sprites)) {
                if (other != sprite && other->imageRecord() == sprite->imageRecord()
                    && other->palette() != sprite->palette())
                    other->setPalette(sprite->palette());
            }
        }
    }

    // Only a 1.01 file ties a sprite to the previous sprite's palette, so
    // only there can a sprite miss the character palette by its place.
    if (reorder && m_version == Version101) {
        QList<uint> positions;
        for (int i = 0; i < m_sprites.size(); ++i) {
            const QSprite *sprite = m_sprites.at(i);
            const QSpritePalette *palette = sprite->palette();
            if (!palette || palette->itemGroup() != 1)
                continue;
            if (sprite->itemIndex() == 0 && (sprite->itemGroup() == 0 || sprite->itemGroup() == 9000))
                continue;
            const QSpritePalette *before = i > 0 ? m_sprites.at(i - 1)->palette() : nullptr;
            // Reports the first sprite of each run that uses a group 1 palette. If the palettes in
            // order are 2,1 then 1,1 then 1,1, only position 1 is listed, because the third sprite
            // follows one with the same palette group. A predecessor without a palette doesn't
            // count.
            if (i == 0 || (before && before->itemGroup() != 1))
                positions.append(uint(i));
        }
        if (!positions.isEmpty())
            emit orderMustBeChanged(positions);
    }
    return true;
}
