#ifndef SPRITEUNDOCOMMAND_H
#define SPRITEUNDOCOMMAND_H

#include "imaging/qrgba.h"
#include "sprites/qsprite.h"

#include <QImage>
#include <QList>
#include <QUndoCommand>

#include <memory>
#include <optional>
#include <vector>

class QSpriteImageRecord;
class QStreamCache;
class QSprites;
struct QSpritePaletteColors;
struct QStreamCacheEntry;

// Pixels an undo step keeps, in the program-wide sprite undo store: the
// image's rows with its size and format beside them.
class SpriteUndoImage
{
public:
    // A null image keeps an entry only when keepNull is set.
    SpriteUndoImage(const QImage &image, bool keepNull);
    // The image of a record as its store holds it: encoded bytes (PCX, RLE,
    // LZ5, PNG) are kept as they are, so that the sprite made again from them
    // saves the very bytes it was read with; raw rows are kept as rows. A null
    // record keeps a null image.
    explicit SpriteUndoImage(QSpriteImageRecord *record);
    ~SpriteUndoImage();

    SpriteUndoImage(const SpriteUndoImage &) = delete;
    SpriteUndoImage &operator=(const SpriteUndoImage &) = delete;

    // The kept image; null for a kept null image.
    QImage image() const;
    // Keeps another image in place of this one.
    void replace(const QImage &image);
    // A record in store holding the kept image, encoded as it was kept; null
    // for a kept null image or when the store cannot take it.
    QSpriteImageRecord *makeRecord(QStreamCache *store) const;

private:
    QStreamCacheEntry *m_entry = nullptr;
    quint16 m_width = 0;
    quint16 m_height = 0;
    quint32 m_format = 0;
    // The store's decoder of the kept bytes; 0: they are pixel rows.
    int m_filter = 0;
    // The checksum of the decoded rows of encoded bytes (0: unknown).
    quint64 m_crc = 0;
};

// Sprite info as a step keeps it: the palette is found again by the position
// it had when the step was recorded.
struct SpriteUndoInfo
{
    SpriteUndoInfo() = default;
    SpriteUndoInfo(QSprites *owner, const QSpriteInfo &info);

    // Writes the fields and the palette into the sprite and notifies.
    void restoreInto(QSprites *owner, QSprite *sprite) const;

    QSpriteInfo info;
    int palettePosition = -1;
};

// Which shared record an item should hold when a step re-creates it: the
// record of the item at the anchor position (another holder), or else a
// record of its own made from the kept data. Without the anchor, a re-created
// item would join any record with equal data, or one that used to share would
// come back alone.
struct SpriteUndoAnchor
{
    int position = -1;
};

// The records that a set of sprites or palettes hold, as an undo step keeps
// them: which members share one record and, for each record, either a holder
// outside the set whose record they join again or the data to make a record
// of their own from. The set is every holder of one record when the step is
// recorded, which covers every item an image or colour change can touch:
// a change written into the shared record changes them all, a change that
// leaves the record or joins another one moves some of them. Swapping this
// with what the members hold now undoes or redoes such a change exactly,
// without ever writing into a record that items outside the set hold.
template <typename Traits>
class SpriteUndoRecordSet
{
public:
    using Record = typename Traits::Record;
    using Data = typename Traits::Data;

    // Every holder of the record of the item at position (only that item
    // when it has none); data: what that record holds now.
    SpriteUndoRecordSet(QSprites *owner, uint position, Data data)
    {
        const Record *record = Traits::record(owner, position);
        for (uint i = 0; i < Traits::count(owner); ++i) {
            if (i == position || (record && Traits::record(owner, i) == record))
                m_members.append(i);
        }
        if (!m_members.contains(position))
            m_members.append(position);
        Group group;
        group.members = m_members;
        group.data = std::move(data);
        m_groups.push_back(std::move(group));
    }

    // Gives the members the kept records and keeps what they held instead.
    void swap(QSprites *owner)
    {
        std::vector<Group> current = capture(owner);
        for (const Group &group : m_groups)
            restore(owner, group);
        m_groups = std::move(current);
    }

private:
    struct Group
    {
        QList<uint> members;
        int anchor = -1;
        Data data; // used when there is no anchor
    };

    std::vector<Group> capture(QSprites *owner) const
    {
        std::vector<Group> groups;
        QList<const Record *> records;
        for (uint member : m_members) {
            if (member >= Traits::count(owner))
                continue;
            const Record *record = Traits::record(owner, member);
            const qsizetype known = records.indexOf(record);
            if (known >= 0) {
                groups[size_t(known)].members.append(member);
                continue;
            }
            Group group;
            group.members.append(member);
            if (record) {
                for (uint i = 0; i < Traits::count(owner); ++i) {
                    if (Traits::record(owner, i) == record && !m_members.contains(i)) {
                        group.anchor = int(i);
                        break;
                    }
                }
            }
            if (group.anchor < 0)
                group.data = Traits::data(owner, member);
            records.append(record);
            groups.push_back(std::move(group));
        }
        return groups;
    }

    static void restore(QSprites *owner, const Group &group)
    {
        Record *shared = nullptr;
        if (group.anchor >= 0 && uint(group.anchor) < Traits::count(owner))
            shared = Traits::record(owner, uint(group.anchor));
        bool first = true;
        for (uint member : group.members) {
            if (member >= Traits::count(owner))
                continue;
            if (!shared && first) {
                Traits::makeOwn(owner, member, group.data);
                shared = Traits::record(owner, member);
            } else {
                Traits::share(owner, member, shared);
            }
            first = false;
        }
    }

    QList<uint> m_members;
    std::vector<Group> m_groups;
};

// Image records of sprites; data is the image (none: no record).
struct SpriteImageTraits
{
    using Record = QSpriteImageRecord;
    using Data = std::shared_ptr<SpriteUndoImage>;
    static uint count(QSprites *owner);
    static Record *record(QSprites *owner, uint position);
    static Data data(QSprites *owner, uint position);
    static void makeOwn(QSprites *owner, uint position, const Data &data);
    static void share(QSprites *owner, uint position, Record *record);
};

// Colour records of palettes; data is the colours (none: no record).
struct PaletteColorTraits
{
    using Record = QSpritePaletteColors;
    using Data = std::optional<QRGBPal>;
    static uint count(QSprites *owner);
    static Record *record(QSprites *owner, uint position);
    static Data data(QSprites *owner, uint position);
    static void makeOwn(QSprites *owner, uint position, const Data &data);
    static void share(QSprites *owner, uint position, Record *record);
};

// The base of the sprite archive's undo commands. The archive applies an edit
// itself and pushes the command afterwards, so the redo that the stack runs
// on the push does nothing; later redos apply the command. Commands name
// sprites and palettes by list position: undoing a removal makes a new
// object, so a kept pointer could be stale. While a command applies itself it
// raises the archive's undoSuspend, so that the edits it makes record nothing.
class SpriteUndoCommand : public QUndoCommand
{
public:
    explicit SpriteUndoCommand(QSprites *owner);

    void redo() final;

protected:
    virtual void apply() = 0;

    // Makes a sprite at position again with the kept info and image.
    void recreateSprite(uint position, const SpriteUndoInfo &info, const SpriteUndoImage &image,
                        SpriteUndoAnchor anchor);
    // Makes a palette at position again with the kept numbers and colours.
    void recreatePalette(uint position, QSubItem groupIndex, ushort colorCount, const QRGBPal &colours,
                         SpriteUndoAnchor anchor);
    void removePaletteAt(uint position);
    // Another sprite or palette that shares the record of the one at position.
    static SpriteUndoAnchor spriteAnchor(QSprites *owner, uint position);
    static SpriteUndoAnchor paletteAnchor(QSprites *owner, uint position);

    QSprites *const owner;

private:
    bool m_skip = true;
};

#endif // SPRITEUNDOCOMMAND_H
