#include "sprites/qsff101layout.h"

#include "core/qprojectfileowner.h"
#include "core/qprojecttypes.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/qsprites.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSet>

namespace {

bool indexedForLayout(const QSprite *sprite)
{
    const QSpriteImageRecord *record = sprite->imageRecord();
    return record && record->info.format == quint32(QImage::Format_Indexed8);
}

// The colours as a PCX table gives them back: no alpha, colour 0 the
// transparent one.
QByteArray pcxTableColours(const QSpritePalette *palette)
{
    QRGBPal colours;
    if (const QRGBPal *data = palette->colorData())
        colours = *data;
    for (int c = 0; c < QRGBPal::Size; ++c)
        colours[c].alpha = c == 0 ? 0 : 255;
    return QByteArray(reinterpret_cast<const char *>(colours.data()), qsizetype(sizeof(QRGBA)) * QRGBPal::Size);
}

// The colours a palette loaded before the file holds, as the reader compares them.
QByteArray loadedColours(const QSpritePalette *palette)
{
    QRGBPal colours;
    if (const QRGBPal *data = palette->colorData())
        colours = *data;
    return QByteArray(reinterpret_cast<const char *>(colours.data()), qsizetype(sizeof(QRGBA)) * QRGBPal::Size);
}

} // namespace

QSff101Layout::QSff101Layout(const QSprites *sprites, bool askDefinitions)
    : m_project(askDefinitions ? sprites->fileOwner() : nullptr)
    , m_character(sprites->projectKind() == uint(Character))
{
    const QProjectFileOwner *project = m_project;
    const QList<QSprite *> &list = sprites->sprites();

    // The project loads the palettes its DEF names files for before it reads
    // the sprites; the reader finds them there.
    QList<const QSpritePalette *> preloaded;
    if (m_character && project) {
        for (int n = 1; n <= 12; ++n) {
            const int k = project->namesPaletteFile(n) ? sprites->findPalette(0, 1, uint(n)) : -1;
            if (k >= 0)
                preloaded << sprites->paletteAt(uint(k));
        }
    }

    // The one palette sprites 0,0 and 9000,0 come back with: 1,1 when the
    // project loads it from its file, else the body's, which sprite 0,0
    // shows and the sprites after it take on.
    const QSpritePalette *character = nullptr;
    if (m_character) {
        const int one = sprites->findPalette(0, 1, 1);
        const QSpritePalette *paletteOne = one >= 0 ? sprites->paletteAt(uint(one)) : nullptr;
        const QSpritePalette *zero = nullptr;
        const QSpritePalette *portrait = nullptr;
        for (const QSprite *sprite : list) {
            if (!indexedForLayout(sprite) || !sprite->palette() || !QSprites::showsCharacterPalette(sprite))
                continue;
            if (sprite->itemGroup() == 0 && !zero)
                zero = sprite->palette();
            else if (sprite->itemGroup() == 9000 && !portrait)
                portrait = sprite->palette();
        }
        if (paletteOne && preloaded.contains(paletteOne))
            character = paletteOne;
        else
            character = zero ? zero : paletteOne ? paletteOne : portrait;
    }

    m_sprites.resize(list.size());
    QHash<QPair<const void *, const void *>, int> firstHolder;
    for (int i = 0; i < list.size(); ++i) {
        const QSprite *sprite = list.at(i);
        SpriteEntry &entry = m_sprites[i];
        const bool charSprite = m_character && character && QSprites::showsCharacterPalette(sprite);
        // A true-colour sprite is written with a palette of its own made
        // from its colours; until then it counts as using the one it has.
        entry.written = charSprite && indexedForLayout(sprite) ? character : sprite->palette();
        // A link shows the linked sprite's colours: it needs the same ones.
        if (const QSpriteImageRecord *record = sprite->imageRecord()) {
            const auto key = qMakePair(static_cast<const void *>(record), static_cast<const void *>(entry.written));
            const auto found = firstHolder.constFind(key);
            if (found != firstHolder.constEnd())
                entry.link = found.value();
            else
                firstHolder.insert(key, i);
        }
        // Sprites 0,0 and 9000,0 always carry their colours: the reader
        // makes the character palette of the first of them it meets.
        if (charSprite && indexedForLayout(sprite))
            entry.samePalette = false;
        else
            entry.samePalette = i == 0 ? entry.written == nullptr : entry.written == m_sprites.at(i - 1).written;
        if (charSprite && indexedForLayout(sprite) && sprite->palette()
            && pcxTableColours(sprite->palette()) != pcxTableColours(character))
            m_losing << sprite;
    }

    // The reader's palettes: those loaded before, then one for each sprite
    // that brings colours of its own, shared with the first palette of the
    // same colours outside group 1.
    QHash<QByteArray, int> firstEqual;
    QSet<const QSpritePalette *> standing;
    const auto makeRead = [this, &firstEqual, &standing](const QSpritePalette *source, uint group,
                                                          const QByteArray &colours) {
        m_read.append({source, standing.contains(source), group});
        standing.insert(source);
        if (!firstEqual.contains(colours))
            firstEqual.insert(colours, int(m_read.size()) - 1);
        return int(m_read.size()) - 1;
    };
    int characterRead = -1;
    for (const QSpritePalette *palette : std::as_const(preloaded)) {
        const int k = makeRead(palette, 1, loadedColours(palette));
        if (palette == character)
            characterRead = k;
    }
    int previous = -1;
    for (int i = 0; i < list.size(); ++i) {
        const QSprite *sprite = list.at(i);
        SpriteEntry &entry = m_sprites[i];
        int read = -1;
        if (entry.link < 0 && entry.written) {
            if (m_character && QSprites::showsCharacterPalette(sprite)) {
                if (characterRead < 0)
                    characterRead = makeRead(entry.written, 1, pcxTableColours(entry.written));
                read = characterRead;
            } else if (i > 0 && entry.samePalette) {
                read = previous;
            } else {
                const QByteArray colours = pcxTableColours(entry.written);
                const auto equal = firstEqual.constFind(colours);
                if (equal != firstEqual.constEnd() && m_read.at(equal.value()).group != 1)
                    read = equal.value();
                else
                    read = makeRead(entry.written, sprite->itemGroup(), colours);
            }
        } else if (entry.link >= 0) {
            read = entry.samePalette ? previous : m_sprites.at(entry.link).read;
        }
        entry.read = read;
        previous = read;
    }

    QSet<const QSpritePalette *> written;
    for (const SpriteEntry &entry : std::as_const(m_sprites))
        written.insert(entry.written);
    for (const QSpritePalette *palette : sprites->palettes()) {
        if (!written.contains(palette) && !keeps(palette))
            m_dropped << palette;
    }
}

bool QSff101Layout::keeps(const QSpritePalette *palette) const
{
    if (!m_character || palette->itemGroup() != 1 || palette->itemIndex() < 1 || palette->itemIndex() > 12)
        return false;
    return !m_project || m_project->namesPaletteFile(int(palette->itemIndex()));
}
