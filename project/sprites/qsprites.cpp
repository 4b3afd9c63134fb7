/*
 * Keeps an archive's sprites and palettes in two ordered lists, presents each through a list model
 * and records edits as undo steps. A typical edit changes a list between the model's begin and end
 * calls, pushes a step if undoSuspend is 0, then calls notify(), which sets m_modified and, unless
 * m_macroOpen holds it back, emits changed() and refills the messages through check(). Sprites
 * point at palettes of the same archive, so a palette is deleted only once the sprites using it
 * point elsewhere or at none. For version 1.01, a further group of methods brings the palettes in
 * line with what a saved file gives back.
 */
#include "sprites/qsprites.h"
#include "sprites/qsff101layout.h"
#include "sprites/spritearchivefile.h"

#include <QSet>

#include "core/qmugenmodel.h"
#include "imaging/qrgbpalette.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/palettechangeinfo.h"
#include "sprites/paletteinsert.h"
#include "sprites/palettemove.h"
#include "sprites/paletteremove.h"
#include "sprites/spritechangeinfo.h"
#include "sprites/spriteinsert.h"
#include "sprites/spritemove.h"
#include "sprites/spriteremove.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QSet>

namespace {

// Compared in 64 bits because value is unsigned and the bounds are signed. In a plain mixed
// comparison a bound of -1 would turn into 4294967295; here it stays below every value, and values
// above 2147483647 do not become negative.
bool inRange(uint value, int from, int to)
{
    return qint64(from) <= qint64(value) && qint64(value) <= qint64(to);
}

// The engine's tools order numbers by the sign of their difference taken as a
// signed 32-bit value.
bool numberBefore(const QSprite *s, const QSprite *o)
{
    // The unsigned subtraction wraps and the cast gives it a sign: group 4294967295 against group
    // 0 gives -1, so it sorts before 0, where a plain unsigned comparison would put it last.
    const qint32 groups = qint32(s->itemGroup() - o->itemGroup());
    if (groups != 0)
        return groups < 0;
    return qint32(s->itemIndex() - o->itemIndex()) < 0;
}

// One row of the table below: {5000, 3} asks for the sprites 5000,0, 5000,10 and 5000,20. check()
// walks the rows in order and relies on that order staying the same between its two loops.
struct RequiredGroup
{
    quint32 group;
    int count; // indexes 0, 10, 20, ... below count * 10
};

// The engine's standard get-hit sprites, which every character must have.
const RequiredGroup requiredSprites[] = {
    {5000, 3}, {5001, 3}, {5002, 3}, {5010, 3}, {5011, 3}, {5012, 3}, {5020, 3},
    {5030, 6}, {5031, 6}, {5032, 6}, {5040, 3}, {5041, 3}, {5042, 3}, {5060, 2},
    {5061, 2}, {5062, 2}, {5070, 3}, {5071, 3}, {5072, 3},
};

} // namespace

// Starts with an empty archive and runs check() at once, so the messages are filled before the
// first edit. The undo limit is set here because QUndoStack accepts a limit only while it is
// empty; a negative setting becomes 0, which QUndoStack takes as no limit.
QSprites::QSprites(QProjectFileOwner *project, uint cacheType, bool cacheCompression, int level)
    : QOrganizableObject(nullptr),
      QProjectFile(project, FileSFF),
      m_store(cacheType, QStringLiteral("mugenspr"), cacheCompression, level),
      m_paletteModel(this)
{
    m_undo.setUndoLimit(qMax(0, setting(QStringLiteral("undo_limit")).toInt()));
    check();
}

QSprites::~QSprites()
{
    // Nothing may record or notify from here on.
    ++undoSuspend;
    // Makes notify() skip changed() and check(), so nothing is told about an archive that is half
    // torn down.
    m_macroOpen = true;
    // The store lets go of all its data at once first: released one by one,
    // a file-backed store would move the rest of its file down each time.
    m_store.clear();
    // Sprites go before palettes, so no sprite outlives the palette it points to. The undo steps
    // are dropped in between, while the palettes still exist.
    deleteAllSprites();
    m_undo.clear();
    deleteAllPalettes();
    QStreamCache::purgeReleased();
}

// Deletes the sprites without model signals, undo steps or notification, so it suits only a moment
// when no view follows the list; clear() is the variant that tells the views.
void QSprites::deleteAllSprites()
{
    // The list is emptied before the objects are deleted, so a lookup made during the deletion
    // finds no sprite that is already gone.
    const QList<QSprite *> sprites = m_sprites;
    m_sprites.clear();
    qDeleteAll(sprites);
}

// Like deleteAllSprites(), works without signals or undo steps; clearPalettes() is the recorded
// way.
void QSprites::deleteAllPalettes()
{
    // Sprites that are still listed must not keep a pointer to a palette deleted below. In the
    // destructor the sprite list is already empty and the loop does nothing.
    for (QSprite *sprite : std::as_const(m_sprites))
        sprite->m_palette = nullptr;
    const QList<QSpritePalette *> palettes = m_palettes;
    m_palettes.clear();
    qDeleteAll(palettes);
}

uint QSprites::projectKind() const
{
    return uint(ownerKind());
}

// ---- list model -----------------------------------------------------------

int QSprites::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sprites.size());
}

QVariant QSprites::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 || index.row() >= m_sprites.size())
        return QVariant();
    const QSprite *sprite = m_sprites.at(index.row());
    return QStringLiteral("%1, %2").arg(sprite->itemGroup()).arg(sprite->itemIndex());
}

// Refreshes the row of one sprite. The position is searched for on each call, and a sprite that is
// not in the list gives an invalid index in the signal.
void QSprites::spriteChanged(QSprite *sprite)
{
    const int row = indexOf(sprite);
    const QModelIndex i = row >= 0 ? createIndex(row, 0) : QModelIndex();
    emit dataChanged(i, i);
}

// ---- lookups --------------------------------------------------------------

QSprite *QSprites::at(uint position) const
{
    // The comparison is unsigned, so a -1 passed as position becomes a huge number and gives null
    // like any other position past the end.
    return position < uint(m_sprites.size()) ? m_sprites.at(int(position)) : nullptr;
}

// The first position from `from` on whose item has this group and number.
template <typename List>
static int findItem(const List &list, int from, uint group, uint index)
{
    // Lets a caller pass on a failed search: -1 in gives -1 out. To go on to the next holder of a
    // number, start again one past the last result.
    if (from < 0)
        return -1;
    for (int i = from; i < list.size(); ++i) {
        if (list.at(i)->itemGroup() == group && list.at(i)->itemIndex() == index)
            return i;
    }
    return -1;
}

int QSprites::find(int from, uint group, uint index) const
{
    return findItem(m_sprites, from, group, index);
}

QSpritePalette *QSprites::paletteAt(uint position) const
{
    return position < uint(m_palettes.size()) ? m_palettes.at(int(position)) : nullptr;
}

int QSprites::findPalette(int from, uint group, uint index) const
{
    return findItem(m_palettes, from, group, index);
}

// Searches the first n palettes only, by comparing the colours themselves and not the records. The
// lowest position wins, and a palette without colours is never a match.
QSpritePalette *QSprites::findPaletteByColors(const QRGBPal &colours, uint n) const
{
    const int limit = int(qMin<uint>(n, uint(m_palettes.size())));
    for (int i = 0; i < limit; ++i) {
        QSpritePalette *palette = m_palettes.at(i);
        if (palette->colorRecord() && palette->colorRecord()->colors == colours)
            return palette;
    }
    return nullptr;
}

void QSprites::setCurrentIndex(uint position)
{
    // Position 0 is accepted even with an empty list, as the resting value. Other positions past
    // the end are ignored and leave the current one as it was, so readers still go through at(),
    // which can give null.
    if (position < count() || position == 0)
        m_currentSprite = position;
}

void QSprites::setCurrentPalette(uint position)
{
    if (position < paletteCount() || position == 0)
        m_currentPalette = position;
}

// ---- notification and undo ------------------------------------------------

void QSprites::notify()
{
    // Set even inside a macro, so the edits made there count although their signal waits for
    // endMacro(). Only m_macroOpen holds the signal back: a macro begun directly on m_undo groups
    // the undo steps but leaves each edit inside it notifying on its own.
    m_modified = true;
    if (!m_macroOpen) {
        emit changed();
        check();
    }
}

// Groups the edits up to endMacro() into one undo step and holds back changed() and check()
// meanwhile. The open state is a flag and not a count, so the first endMacro() lets notifications
// through again.
void QSprites::beginMacro()
{
    m_undo.beginMacro(QString());
    m_macroOpen = true;
}

void QSprites::endMacro()
{
    m_macroOpen = false;
    m_undo.endMacro();
    // Emitted once for the whole group and without a look at whether anything changed. m_modified
    // is left alone, since the edits inside have set it.
    emit changed();
    check();
}

void QSprites::setModified(bool modified)
{
    m_modified = modified;
    // Says whether the clean position of the undo stack stands for a saved state. After
    // setModified(true) it does not, so settleAfterStep() will not clear m_modified even if undo
    // reaches a clean position.
    m_savedStateKnown = !modified;
    // setClean() ties the saved state to the stack's present position, which undo and redo can
    // return to. Marking an archive modified without an edit breaks that tie through resetClean(),
    // or the stack would go on reporting clean.
    if (!modified)
        m_undo.setClean();
    else if (m_undo.isClean())
        m_undo.resetClean();
}

void QSprites::undo()
{
    m_undo.undo();
    settleAfterStep();
}

void QSprites::redo()
{
    m_undo.redo();
    settleAfterStep();
}

void QSprites::settleAfterStep()
{
    // The steps notify as edits do; back at the saved state nothing is
    // left to save.
    notify();
    // notify() has just set m_modified and may have emitted changed(). At the saved position the
    // flag is taken back and a second changed() follows, so listeners that read the flag end with
    // the right value. Example: save, edit, undo ends unmodified; a further undo past the save
    // ends modified.
    if (m_savedStateKnown && m_undo.isClean() && m_modified) {
        m_modified = false;
        if (!m_macroOpen)
            emit changed();
    }
}

// ---- sprites --------------------------------------------------------------

QSprite *QSprites::add()
{
    QSprite *sprite = new QSprite(this);
    const int position = int(m_sprites.size());
    beginInsertRows(QModelIndex(), position, position);
    m_sprites.append(sprite);
    endInsertRows();
    // QUndoStack::push() calls the step's redo() at once, while the row has already been inserted
    // here, so step and method must not both insert.
    if (undoSuspend == 0)
        m_undo.push(new SpriteInsert(this, uint(position), sprite->info(), QImage()));
    notify();
    return sprite;
}

QSprite *QSprites::insert(uint position)
{
    // A position at or past the end appends, so insert() never fails for a bad position.
    if (position >= count())
        return add();
    QSprite *sprite = new QSprite(this);
    beginInsertRows(QModelIndex(), int(position), int(position));
    m_sprites.insert(int(position), sprite);
    endInsertRows();
    if (undoSuspend == 0)
        m_undo.push(new SpriteInsert(this, position, sprite->info(), QImage()));
    notify();
    return sprite;
}

void QSprites::remove(uint position)
{
    if (position >= count())
        return;
    QSprite *sprite = m_sprites.at(int(position));
    // The step is built while the sprite still exists, because it takes its numbers and image
    // record from it.
    if (undoSuspend == 0)
        m_undo.push(new SpriteRemove(this, position, sprite->info(), sprite->imageRecord()));
    beginRemoveRows(QModelIndex(), int(position), int(position));
    m_sprites.removeAt(int(position));
    endRemoveRows();
    // Deleted only after the row has left the list and the model, so no view can ask for a sprite
    // that is gone.
    delete sprite;
    notify();
}

void QSprites::move(uint from, uint to)
{
    if (from == to || from >= count() || to >= count())
        return;
    // The model wants the row before which the item lands, counted before the move, while
    // QList::move() takes the final position. Moving 1 to 3 therefore passes 4 here and 3 below;
    // moving 3 to 1 passes 1 to both. Equal positions were turned away above, as beginMoveRows()
    // refuses them.
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to > from ? to + 1 : to));
    m_sprites.move(int(from), int(to));
    endMoveRows();
    if (undoSuspend == 0)
        m_undo.push(new SpriteMove(this, from, to));
    notify();
}

void QSprites::copy()
{
    const QSprite *sprite = at(m_currentSprite);
    if (!sprite || !qGuiApp)
        return;
    // The numbers, axis and flags travel as text entries of the image, so a paste can read them
    // back while other programs simply see a picture. Without a current sprite or a GUI
    // application nothing reaches the clipboard.
    QImage image = sprite->image(Default);
    image.setText(QStringLiteral("group"), QString::number(sprite->itemGroup()));
    image.setText(QStringLiteral("index"), QString::number(sprite->itemIndex()));
    image.setText(QStringLiteral("xaxis"), QString::number(sprite->offsetX()));
    image.setText(QStringLiteral("yaxis"), QString::number(sprite->offsetY()));
    image.setText(QStringLiteral("flags"), QString::number(sprite->flags()));
    QGuiApplication::clipboard()->setImage(image);
}

void QSprites::clear()
{
    // The store lets go of all its data at once first: released one by one,
    // a file-backed store would move the rest of its file down each time.
    m_store.clear();
    // An empty list must skip this block: beginRemoveRows() would get a last row of -1, which the
    // model does not allow.
    if (!m_sprites.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(m_sprites.size()) - 1);
        const QList<QSprite *> sprites = m_sprites;
        m_sprites.clear();
        endRemoveRows();
        qDeleteAll(sprites);
    }
    m_fileName.clear();
    // The recorded steps name positions of sprites that no longer exist, so they cannot survive.
    // The palettes and the version are left as they are.
    m_undo.clear();
    m_modified = false;
    m_savedStateKnown = true;
    if (!m_macroOpen) {
        emit changed();
        check();
    }
}

bool QSprites::hasIndexedSprite() const
{
    for (const QSprite *sprite : m_sprites) {
        if (sprite->imageRecord() && sprite->imageRecord()->info.format == quint32(QImage::Format_Indexed8))
            return true;
    }
    return false;
}

// Moves pixel values at or above count to an earlier entry of equal colour, so an image can do
// with fewer colours. With count 32, a pixel 40 whose colour equals entry 5 becomes 5. A value
// past the colour table becomes 0, and one with no earlier equal keeps its value. Returns whether
// any such pixel was met, even if none could be moved; other formats, or a count of 256 or more,
// give false.
bool QSprites::foldPixelIndexes(QImage &image, uint count, const QVector<QRgb> &colours)
{
    if (image.format() != QImage::Format_Indexed8 || count >= 256)
        return false;
    // Where each pixel value goes; -1 until needed.
    int target[256];
    // Each value's destination is worked out at its first pixel and reused, so the colour search
    // runs at most once per value and not once per pixel.
    std::fill(std::begin(target), std::end(target), -1);
    bool found = false;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const uchar v = line[x];
            if (v < count)
                continue;
            found = true;
            if (target[v] < 0) {
                target[v] = 0;
                if (v < colours.size()) {
                    target[v] = v;
                    // Searched from 0 up, so the lowest equal entry wins. The match is below count
                    // whenever such an entry exists.
                    for (int i = 0; i < v; ++i) {
                        if (colours.at(i) == colours.at(v)) {
                            target[v] = i;
                            break;
                        }
                    }
                }
            }
            // Reading uses constScanLine() and writing happens only for a changed value, because
            // scanLine() detaches a shared image and would copy all its pixels.
            if (target[v] != v)
                image.scanLine(y)[x] = uchar(target[v]);
        }
    }
    return found;
}

// ---- groups ---------------------------------------------------------------

void QSprites::removeGroup(uint group, bool wholeGroup, int from, int to)
{
    const bool record = undoSuspend == 0;
    if (record)
        m_undo.beginMacro(QStringLiteral("removeGroup"));
    // From the last sprite to the first, since removing one shifts only the positions after it,
    // which have been visited already.
    for (int i = int(m_sprites.size()) - 1; i >= 0; --i) {
        const QSprite *sprite = m_sprites.at(i);
        if (sprite->itemGroup() == group && (wholeGroup || inRange(sprite->itemIndex(), from, to)))
            remove(uint(i));
    }
    if (record)
        m_undo.endMacro();
    notify();
}

// Gives the matching sprites the new group and leaves their indexes alone, so numbers may then
// occur twice; check() reports that. With wholeGroup the range is ignored.
void QSprites::renameGroup(uint group, uint newGroup, bool wholeGroup, int from, int to)
{
    const bool record = undoSuspend == 0;
    if (record)
        m_undo.beginMacro(QStringLiteral("renameGroup"));
    for (int i = int(m_sprites.size()) - 1; i >= 0; --i) {
        QSprite *sprite = m_sprites.at(i);
        if (sprite->itemGroup() == group && (wholeGroup || inRange(sprite->itemIndex(), from, to))) {
            // Taken before the group changes, since the step needs the old numbers. m_group is
            // then written directly, with the step and the row refresh made here and one notify()
            // at the end for all sprites.
            if (record)
                m_undo.push(new SpriteChangeInfo(this, uint(i), sprite->info()));
            sprite->m_group = newGroup;
            spriteChanged(sprite);
        }
    }
    if (record)
        m_undo.endMacro();
    notify();
}

// Measures how much room a set of sprites needs around a common axis: the largest offset gives the
// space left of and above it, the largest size minus offset the space right of and below it. A
// sprite of 60 by 100 with offset 25,90 asks for 25,90 and 35,10. Both results start at 0 and
// never go below it. With all set, group and range are ignored.
void QSprites::groupBounds(bool all, uint group, int from, int to, QPoint &maxAxis, QPoint &maxExtent) const
{
    maxAxis = QPoint(0, 0);
    maxExtent = QPoint(0, 0);
    for (const QSprite *sprite : m_sprites) {
        if (!all && (sprite->itemGroup() != group || !inRange(sprite->itemIndex(), from, to)))
            continue;
        maxAxis.setX(qMax(maxAxis.x(), sprite->offsetX()));
        maxAxis.setY(qMax(maxAxis.y(), sprite->offsetY()));
        // A sprite without an image still counts with its axis but has no extent.
        if (const QSpriteImageRecord *record = sprite->imageRecord()) {
            maxExtent.setX(qMax(maxExtent.x(), int(record->info.width) - sprite->offsetX()));
            maxExtent.setY(qMax(maxExtent.y(), int(record->info.height) - sprite->offsetY()));
        }
    }
}

uint QSprites::groupCount() const
{
    // Numbers are cut to 16 bits before counting, so groups 5 and 65541 count as one.
    QSet<quint16> groups;
    for (const QSprite *sprite : m_sprites)
        groups.insert(quint16(sprite->itemGroup()));
    return uint(groups.size());
}

void QSprites::autoOrganize()
{
    const bool record = undoSuspend == 0;
    if (record)
        m_undo.beginMacro(QStringLiteral("autoOrganize"));
    if (m_sprites.size() >= 2) {
        // Version 1.01 orders palettes by list position; sorting sprites never
        // moves a palette, so the positions can be taken once.
        QHash<const QSpritePalette *, int> palettePosition;
        for (int i = 0; i < m_palettes.size(); ++i)
            palettePosition.insert(m_palettes.at(i), i);

        // Version 1.01 stores for each sprite whether it uses the previous
        // sprite's palette, so sprites are grouped by palette: portraits
        // (group 9000) first, then the character palette's sprites, then the
        // other palettes one by one, then the sprites without palette.
        auto before = [&](const QSprite *s, const QSprite *o) {
            // Versions other than 1.01 need no grouping by palette: group, then index, decides.
            if (m_version != Version101)
                return numberBefore(s, o);
            const bool sPortrait = s->itemGroup() == 9000;
            const bool oPortrait = o->itemGroup() == 9000;
            if (sPortrait)
                return !oPortrait || qint32(s->itemIndex() - o->itemIndex()) < 0;
            if (oPortrait)
                return false;
            // A sprite without palette comes before nothing here, so such sprites keep their order
            // among themselves instead of being sorted by number.
            if (!s->palette())
                return false;
            if (!o->palette())
                return true;
            const bool sCharacter = s->palette()->itemGroup() == 1;
            const bool oCharacter = o->palette()->itemGroup() == 1;
            if (sCharacter)
                return !oCharacter || numberBefore(s, o);
            if (oCharacter)
                return false;
            if (s->palette() != o->palette())
                return palettePosition.value(s->palette()) < palettePosition.value(o->palette());
            return numberBefore(s, o);
        };

        // An insertion sort: the sprites before k are in order, and sprite k moves in front of the
        // first one it precedes. Groups 5, 3, 5, 1 become 3, 5, 5, 1 and then 1, 3, 5, 5. Equal
        // sprites never pass each other. Each shift goes through move(), so the views follow it
        // and undo can reverse it.
        for (int k = 1; k < m_sprites.size(); ++k) {
            const QSprite *moving = m_sprites.at(k);
            for (int j = 0; j < k; ++j) {
                if (before(moving, m_sprites.at(j))) {
                    move(uint(k), uint(j));
                    break;
                }
            }
        }
    }
    if (record)
        m_undo.endMacro();
}

// ---- palettes -------------------------------------------------------------

QSpritePalette *QSprites::makePalette(uint position, const QRGBPal &colours, QSpritePaletteShareMode share,
                                      uint group, int index)
{
    // Sharing returns an existing palette and ignores the position and numbers asked for, with no
    // undo step or notification. ShareEqual takes any palette with equal colours; the remaining
    // mode refuses one of group 1. NewPalette skips the search and always makes a palette.
    if (share != NewPalette) {
        QSpritePalette *equal = findPaletteByColors(colours, paletteCount());
        if (equal && (share == ShareEqual || equal->itemGroup() != 1))
            return equal;
    }

    uint number;
    // A negative index asks for a number one above the largest in the group. With indexes 1, 2 and
    // 5 present the new palette gets 6.
    if (index >= 0) {
        number = uint(index);
    } else {
        // Palette numbers are 16-bit in the engine's files.
        qint16 largest = -1;
        for (const QSpritePalette *palette : std::as_const(m_palettes)) {
            if (palette->itemGroup() == group)
                largest = qMax(largest, qint16(palette->itemIndex()));
        }
        // Added as int, so 32767 gives 32768 instead of overflowing. A group without palettes
        // still has -1 here and starts at 0.
        number = uint(int(largest) + 1);
    }

    QSpritePalette *palette = new QSpritePalette(this, group, number);
    palette->assignColors(colours, Share);
    // Written directly, as the insertion step records the count too. If the last distinct index is
    // 31 the palette has 32 colours; from 32 on it has 256.
    palette->m_colorCount = lastDistinctIndex(colours) <= 31 ? 32 : 256;

    m_paletteModel.beginInsertRows(QModelIndex(), int(position), int(position));
    m_palettes.insert(int(position), palette);
    m_paletteModel.endInsertRows();
    if (undoSuspend == 0)
        m_undo.push(new PaletteInsert(this, position, palette->subItem(), palette->colorCount(), colours));
    notify();
    return palette;
}

QSpritePalette *QSprites::addPalette(const QRGBPal &colours, QSpritePaletteShareMode share, uint group, int index)
{
    return makePalette(paletteCount(), colours, share, group, index);
}

QSpritePalette *QSprites::addPalette(const QVector<QRgb> &colours, QSpritePaletteShareMode share, int group,
                                     int index)
{
    QRGBPal pal;
    QRGBPalette::fromColorTable(colours, pal);
    return addPalette(pal, share, uint(group), index);
}

QSpritePalette *QSprites::insertPalette(uint position, const QRGBPal &colours, QSpritePaletteShareMode share,
                                        uint group, int index)
{
    // A position past the end is brought back to the end, because makePalette() hands it unchecked
    // to the list and the model.
    return makePalette(qMin(position, paletteCount()), colours, share, group, index);
}

QSpritePalette *QSprites::insertPalette(uint position, const QVector<QRgb> &colours,
                                        QSpritePaletteShareMode share, int group, int index)
{
    QRGBPal pal;
    QRGBPalette::fromColorTable(colours, pal);
    return insertPalette(position, pal, share, uint(group), index);
}

void QSprites::removePalette(uint position)
{
    if (position >= paletteCount())
        return;
    QSpritePalette *palette = m_palettes.at(int(position));
    const bool record = undoSuspend == 0;
    if (record)
        m_undo.beginMacro(QStringLiteral("removePalette"));

    // Re-pointed while the palette is still listed, so that every recorded
    // step knows the position of the palette it replaces.
    QSpritePalette *replacement = nullptr;
    // The first other palette takes over the sprites. If the removed one was the only palette,
    // replacement stays null and the sprites are left without any.
    for (QSpritePalette *other : std::as_const(m_palettes)) {
        if (other != palette) {
            replacement = other;
            break;
        }
    }
    for (QSprite *sprite : std::as_const(m_sprites)) {
        if (sprite->palette() == palette)
            sprite->setPalette(replacement);
    }

    // Comes after the re-pointing, as undo runs backwards: the palette returns to its position
    // first, and only then do the sprites go back to it.
    dropPalette(int(position), record);
    if (record)
        m_undo.endMacro();
    notify();
}

// Removes and deletes one palette, leaving the rest to the callers: sprites must no longer point
// at it, position must be valid, and notify() is theirs to call, once for all they remove.
void QSprites::dropPalette(int position, bool record)
{
    QSpritePalette *palette = m_palettes.at(position);
    // Built before the deletion because it reads the palette's numbers and colours. A palette
    // without colours is recorded with a default colour set.
    if (record)
        m_undo.push(new PaletteRemove(this, uint(position), palette->subItem(), palette->colorCount(),
                                      palette->colorData() ? *palette->colorData() : QRGBPal()));
    m_paletteModel.beginRemoveRows(QModelIndex(), position, position);
    m_palettes.removeAt(position);
    m_paletteModel.endRemoveRows();
    delete palette;
}

// Removes palettes whose colours equal those of an earlier one and hands their sprites to it.
// Group and index play no part, so a group 1 palette can go as well. Palettes without colours are
// left alone.
void QSprites::removeDuplicatePalettes()
{
    const bool record = undoSuspend == 0;
    bool removed = false;
    // Runs from the end so that the earlier palette survives and a removal does not shift
    // positions still to be visited. Position 0 has nothing before it to be equal to.
    for (int i = int(m_palettes.size()) - 1; i > 0; --i) {
        QSpritePalette *palette = m_palettes.at(i);
        if (!palette->colorRecord())
            continue;
        QSpritePalette *kept = nullptr;
        // Looks for the same colour record first, a cheap pointer comparison; only if that fails
        // are the colours themselves compared. If 1 equals 0 in colours and 2 shares the record of
        // 1, then 2 goes to 1, and 1 in turn goes to 0.
        for (int j = 0; j < i && !kept; ++j) {
            if (m_palettes.at(j)->colorRecord() == palette->colorRecord())
                kept = m_palettes.at(j);
        }
        for (int j = 0; j < i && !kept; ++j) {
            const QSpritePaletteColors *other = m_palettes.at(j)->colorRecord();
            if (other && other->colors == palette->colorRecord()->colors)
                kept = m_palettes.at(j);
        }
        if (!kept)
            continue;

        // Begun at the first duplicate, so a run that finds none leaves no empty step on the undo
        // stack.
        if (record && !removed)
            m_undo.beginMacro(QStringLiteral("removeDuplicatePalettes"));
        removed = true;
        for (QSprite *sprite : std::as_const(m_sprites)) {
            if (sprite->palette() == palette)
                sprite->setPalette(kept);
        }
        dropPalette(i, record);
    }
    if (removed) {
        if (record)
            m_undo.endMacro();
        notify();
    }
}

void QSprites::removeUnusedPalettes()
{
    QSet<const QSpritePalette *> used;
    for (const QSprite *sprite : std::as_const(m_sprites)) {
        if (sprite->palette())
            used.insert(sprite->palette());
    }
    const bool record = undoSuspend == 0;
    bool removed = false;
    for (int i = int(m_palettes.size()) - 1; i >= 0; --i) {
        QSpritePalette *palette = m_palettes.at(i);
        // Palettes of group 1 stay even when no sprite uses them, since they are the character
        // palettes.
        if (used.contains(palette) || palette->itemGroup() == 1)
            continue;
        if (record && !removed)
            m_undo.beginMacro(QStringLiteral("removeUnusedPalettes"));
        removed = true;
        dropPalette(i, record);
    }
    if (removed) {
        if (record)
            m_undo.endMacro();
        notify();
    }
}

void QSprites::clearPalettes()
{
    // Recorded, so that the steps recorded before still find their palettes
    // at the positions they name after an undo.
    const bool record = undoSuspend == 0 && !m_palettes.isEmpty();
    if (record)
        m_undo.beginMacro(QStringLiteral("clearPalettes"));
    for (int i = 0; i < m_sprites.size(); ++i) {
        QSprite *sprite = m_sprites.at(i);
        if (!sprite->palette())
            continue;
        // The step must see the sprite while it still has its palette, and the palette while it is
        // still listed, so all sprites are cleared before the first palette is dropped.
        if (record)
            m_undo.push(new SpriteChangeInfo(this, uint(i), sprite->info()));
        sprite->m_palette = nullptr;
    }
    // From the front, each step naming the palette then at position 0.
    while (!m_palettes.isEmpty())
        dropPalette(0, record);
    if (record)
        m_undo.endMacro();
    notify();
}

void QSprites::movePalette(uint from, uint to)
{
    if (from == to || from >= paletteCount() || to >= paletteCount())
        return;
    // Same rule as in move(): a move down passes the row after the target, counted before the
    // move.
    m_paletteModel.beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(),
                                 int(to > from ? to + 1 : to));
    m_palettes.move(int(from), int(to));
    m_paletteModel.endMoveRows();
    if (undoSuspend == 0)
        m_undo.push(new PaletteMove(this, from, to));
    notify();
}

// ---- project part ---------------------------------------------------------

bool QSprites::confirmDiscard()
{
    if (!m_modified)
        return true;
    return askDiscard(tr("Do you really want to discard the changes made in the sprites and/or palettes?"));
}

QList<const QSpritePalette *> QSprites::palettesLostIn101() const
{
    if (m_version != Version101)
        return {};
    return QSff101Layout(this, false).droppedPalettes();
}

QList<const QSpritePalette *> QSprites::palettesDroppedBy101Save() const
{
    // A palette 1,x of a character goes on only into the palette file the
    // DEF names for it: the SFF 1.01 file holds the sprites' palettes alone.
    return QSff101Layout(this, true).droppedPalettes();
}

bool QSprites::showsCharacterPalette(const QSprite *sprite)
{
    return sprite->itemIndex() == 0 && (sprite->itemGroup() == 0 || sprite->itemGroup() == 9000);
}

// Tells whether reading back a saved 1.01 file would give other palettes than those in the list.
// Three things count: a palette the file would add, a sprite that would get a different palette,
// and a palette neither read nor kept. takeSff101Palettes() makes the same three tests before it
// changes anything, so the two have to stay in step.
bool QSprites::sff101PalettesDiffer() const
{
    const QSff101Layout layout(this, true);
    const QList<QSff101Layout::ReadPalette> &reads = layout.readPalettes();
    QList<const QSpritePalette *> targets(reads.size(), nullptr);
    for (int k = 0; k < reads.size(); ++k) {
        if (reads.at(k).fresh)
            return true;
        targets[k] = reads.at(k).source;
    }
    for (int i = 0; i < m_sprites.size(); ++i) {
        // A negative k means the layout names no palette for this sprite, so its present one is
        // not compared.
        const int k = layout.readPalette(i);
        if (k >= 0 && targets.at(k) && m_sprites.at(i)->palette() != targets.at(k))
            return true;
    }
    for (const QSpritePalette *palette : std::as_const(m_palettes)) {
        if (!targets.contains(palette) && !layout.keeps(palette))
            return true;
    }
    return false;
}

// Brings the archive in line with the file just saved; m_version already holds the new version and
// previousVersion the one before. A step is recorded only for 1.01, and only if palettes change or
// the version did: going from 2.01 to 1.01 records one even when the palettes fit.
void QSprites::takeSavedFile(const QString &path, uint previousVersion, bool withFile)
{
    const bool palettes = m_version == Version101 && sff101PalettesDiffer();
    if (undoSuspend > 0 || m_version != Version101 || (!palettes && previousVersion == Version101)) {
        // Reached only with recording suspended, since palettes is false for other versions and
        // the last condition excludes it. The palettes then change without a step.
        if (palettes)
            takeSff101Palettes();
        if (withFile)
            m_fileName = path;
        return;
    }
    // The file and version go first in the step, so that undo gives them
    // back last, once the palettes are as they were.
    const bool macroOpen = m_macroOpen;
    // Holds back changed() and check() while the palettes are half converted. The earlier value is
    // put back afterwards instead of false, because the call may come from within an open macro.
    m_macroOpen = true;
    m_undo.beginMacro(QStringLiteral("sff101"));
    // Without withFile the step leaves the file name alone.
    m_undo.push(new SpriteArchiveFile(this, previousVersion, withFile ? m_fileName : QString(), m_version,
                                      withFile ? path : QString()));
    if (withFile)
        m_fileName = path;
    takeSff101Palettes();
    m_undo.endMacro();
    m_macroOpen = macroOpen;
}

// Sets version and file name without recording a step or emitting changed(). An empty path means
// that the name is not part of the change.
void QSprites::goBy(uint version, const QString &path)
{
    m_version = version;
    // An archive that had no file keeps the one it was saved to.
    if (path.isEmpty() || path == m_fileName)
        return;
    // Kept before it is overwritten, as tookFile() is given both names and runs only once
    // m_fileName holds the new one.
    const QString previousName = m_fileName;
    m_fileName = path;
    tookFile(previousName, path);
}

// Turns the palette list into what a 1.01 file gives back: adds the fresh palettes, re-points the
// sprites, then removes what is neither read nor kept. The layout is worked out once, before any
// change; its answers by sprite position hold because no sprite is moved here.
void QSprites::takeSff101Palettes()
{
    const QSff101Layout layout(this, true);
    const QList<QSff101Layout::ReadPalette> &reads = layout.readPalettes();
    QList<QSpritePalette *> targets(reads.size(), nullptr);
    bool changes = false;
    for (int k = 0; k < reads.size(); ++k) {
        // A fresh entry stands for a palette that has to be made from its source's colours, so its
        // target stays null until it is added below.
        if (reads.at(k).fresh)
            changes = true;
        else
            targets[k] = const_cast<QSpritePalette *>(reads.at(k).source);
    }
    for (int i = 0; i < m_sprites.size() && !changes; ++i) {
        const int k = layout.readPalette(i);
        changes = k >= 0 && targets.at(k) && m_sprites.at(i)->palette() != targets.at(k);
    }
    for (const QSpritePalette *palette : std::as_const(m_palettes)) {
        if (!changes && !targets.contains(palette) && !layout.keeps(palette))
            changes = true;
    }
    // Leaves before a macro is begun, so an archive that already fits gets no undo step and is not
    // marked modified.
    if (!changes)
        return;

    const bool record = undoSuspend == 0;
    if (record)
        m_undo.beginMacro(QStringLiteral("sff101"));
    const bool macroOpen = m_macroOpen;
    m_macroOpen = true;
    for (int k = 0; k < reads.size(); ++k) {
        const QSff101Layout::ReadPalette &read = reads.at(k);
        if (read.fresh) {
            // NewPalette keeps the fresh palette apart from its source, whose colours are equal
            // and which a sharing mode could return instead. The -1 asks for the next number in
            // the group.
            targets[k] = addPalette(read.source->colorData() ? *read.source->colorData() : QRGBPal(), NewPalette,
                                    read.group, -1);
        }
    }
    for (int i = 0; i < m_sprites.size(); ++i) {
        const int k = layout.readPalette(i);
        if (k >= 0 && m_sprites.at(i)->palette() != targets.at(k))
            m_sprites.at(i)->setPalette(targets.at(k));
    }
    // Last, because removePalette() gives sprites still on a removed palette to the first other
    // one; those with a target have been re-pointed by now. It runs from the end so that positions
    // stay valid. Fresh palettes are in targets, so keeps() is not asked about palettes the layout
    // has not seen.
    for (int position = int(m_palettes.size()) - 1; position >= 0; --position) {
        const QSpritePalette *palette = m_palettes.at(position);
        if (!targets.contains(palette) && !layout.keeps(palette))
            removePalette(uint(position));
    }
    m_macroOpen = macroOpen;
    if (record)
        m_undo.endMacro();
    notify();
}

// Rebuilds the whole message list from the current state. Messages carry a position counted from
// 0, or -1 when no item is meant, and end in 0 for sprites or 1 for palettes; the texts count from
// 1. There must be no way out before endRefill().
void QSprites::check()
{
    messages.beginRefill();
    const bool character = projectKind() == uint(Character);
    // Each text is looked up once and filled in one pass: a file can give
    // hundreds of messages, and building them was most of the check.
    const QString duplicateSprite = tr("The group %2, index %3 is already in use by sprite #%4!");
    // The places start at %2, which works because the three-argument arg() fills the
    // lowest-numbered places in order: group, index, position.
    const QString duplicatePalette = tr("The group %2, index %3 is already in use by palette #%4!");
    const QString missing = tr("Required sprite %1, %2 is missing!");

    // The last position of each number so far. A number shared by n sprites
    // gives n - 1 messages, each naming the sprite before it that has the
    // number: listing every earlier holder made the check quadratic in n, and
    // an archive of thousands of sprites sharing one number took seconds on
    // each edit.
    QHash<QSubItem, int> seen;
    seen.reserve(m_sprites.size());
    for (int i = 0; i < m_sprites.size(); ++i) {
        const QSprite *sprite = m_sprites.at(i);
        if (const QSpriteImageRecord *record = sprite->imageRecord()) {
            const bool indexed = record->info.format == quint32(QImage::Format_Indexed8);
            if (indexed && !sprite->palette())
                messages.add(QMessage::Error, tr("Indexed sprite without palette!"), i, 0);
            // Only version 2.01 takes images that are not 8-bit indexed.
            if (m_version != Version201 && !indexed)
                messages.add(QMessage::Error,
                             tr("Image format not supported for the current version (automatic conversion to "
                                "8bit will be made on save)!"),
                             i, 0);
        } else {
            messages.add(QMessage::Error, tr("Empty sprite!"), i, 0);
        }

        // A 1.01 file can give the character palette only to a sprite that
        // follows one using it (or 0,0 or 9000,0).
        if (character && m_version == Version101 && i > 0 && sprite->palette()
            && sprite->palette()->itemGroup() == 1 && !showsCharacterPalette(sprite)) {
            // With the group 1 palette on sprites 5,0 and 6,0 in a row, 6,0 passes; if 5,0 has
            // another palette, 6,0 gets the warning. The sprite at position 0 has nothing before
            // it and is not tested.
            const QSprite *previous = m_sprites.at(i - 1);
            if (!showsCharacterPalette(previous)
                && (!previous->palette() || previous->palette()->itemGroup() != 1))
                messages.add(QMessage::Warning,
                             tr("Sprite can't receive the group 1 (character) palette at his position!"), i, 0);
        }

        const auto holder = seen.find(sprite->subItem());
        // The stored position moves on to the latest holder. Sprites 0, 4 and 7 with one number
        // give two messages: sprite 4 names #1 and sprite 7 names #5.
        if (holder != seen.end()) {
            messages.add(QMessage::Warning,
                         duplicateSprite.arg(QString::number(sprite->itemGroup()),
                                             QString::number(sprite->itemIndex()), QString::number(*holder + 1)),
                         i, 0);
            *holder = i;
        } else {
            seen.insert(sprite->subItem(), i);
        }
    }

    if (character) {
        // The texts of the required sprites are the same at every check (as
        // long as the language stays): made once per thread.
        thread_local QString missingTemplate;
        thread_local QList<QString> missingTexts;
        // A change of language changes the translated template, and that comparison is what
        // triggers the rebuild.
        if (missingTemplate != missing || missingTexts.isEmpty()) {
            missingTemplate = missing;
            missingTexts.clear();
            for (const RequiredGroup &required : requiredSprites) {
                for (int k = 0; k < required.count; ++k)
                    missingTexts.append(missing.arg(QString::number(required.group), QString::number(k * 10)));
            }
        }
        qsizetype text = 0;
        for (const RequiredGroup &required : requiredSprites) {
            // text advances for present sprites as well, since missingTexts holds one entry per
            // required sprite in table order: entry 3 belongs to 5001,0, after the three of group
            // 5000.
            for (int k = 0; k < required.count; ++k, ++text) {
                // seen holds the number of every sprite by now, so each required one costs a
                // single lookup. No sprite can be pointed at, hence the -1.
                if (!seen.contains(QSubItem(required.group, quint32(k * 10))))
                    messages.add(QMessage::Error, missingTexts.at(text), -1, 0);
            }
        }
    }

    // Empty for versions other than 1.01, so the warning about dropped palettes appears for 1.01
    // alone.
    const QList<const QSpritePalette *> lost = palettesLostIn101();
    // As for sprites: one message per repeated number, naming the palette before.
    QHash<QSubItem, int> seenPalettes;
    for (int i = 0; i < m_palettes.size(); ++i) {
        const QSpritePalette *palette = m_palettes.at(i);
        if (lost.contains(palette))
            messages.add(QMessage::Warning,
                         tr("Palette %1,%2 is used by no sprite and is no character palette 1,1 to 1,12: an SFF 1.01 "
                            "file drops it on saving.")
                             .arg(palette->itemGroup())
                             .arg(palette->itemIndex()),
                         i, 1);
        if (!palette->colorRecord())
            messages.add(QMessage::Error, tr("Empty palette!"), i, 1);
        const auto holder = seenPalettes.find(palette->subItem());
        if (holder != seenPalettes.end()) {
            messages.add(QMessage::Warning,
                         duplicatePalette.arg(QString::number(palette->itemGroup()),
                                              QString::number(palette->itemIndex()), QString::number(*holder + 1)),
                         i, 1);
            *holder = i;
        } else {
            seenPalettes.insert(palette->subItem(), i);
        }
    }
    messages.endRefill();
}
