#ifndef QSPRITE_H
#define QSPRITE_H

#include "sprites/qspritetypes.h"
#include "core/qsubitem.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

class QSprites;
class QSpritePalette;
class QSpriteImageRecord;
struct QImageInfo;

// What an undo step keeps of a sprite besides its image.
struct QSpriteInfo
{
    QSpritePalette *palette = nullptr;
    quint32 group = 0;
    quint32 index = 0;
    int x = 0;
    int y = 0;
    quint16 flags = 0;
};

// One sprite of an archive: a group and index number, an axis, flags, a
// palette (not owned) and a share of an image record, which sprites with equal
// pixels hold together. Sprites are made only by their archive.
class QSprite : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int offsetX READ offsetX WRITE setOffsetX)
    Q_PROPERTY(int offsetY READ offsetY WRITE setOffsetY)

public:
    ~QSprite() override;

    QSprites *owner() const { return m_owner; }
    // Position in the archive's list, -1 when not in it.
    int index() const;

    uint itemGroup() const { return m_group; }
    uint itemIndex() const { return m_index; }
    QSubItem subItem() const { return QSubItem(m_group, m_index); }
    int offsetX() const { return m_x; }
    int offsetY() const { return m_y; }
    QPoint offset() const { return QPoint(m_x, m_y); }
    QSpritePalette *palette() const { return m_palette; }
    ushort flags() const { return m_flags; }
    bool flag(ushort flag) const { return (m_flags & flag) == flag; }
    QSpriteInfo info() const;

    // Setters record an undo step (unless the archive suspends recording),
    // then notify the archive; those of the numbers also refresh the row.
    void setItemGroup(uint group);
    void setItemIndex(uint index);
    void setSubItem(QSubItem groupIndex);
    void setOffsetX(int x);
    void setOffsetY(int y);
    void setOffset(QPoint axis);
    // A palette that is not in this sprite's archive is refused.
    void setPalette(QSpritePalette *palette);
    void setFlag(ushort flag, bool on);
    // Refused, like setPalette, for a palette of another archive.
    void setInfo(QSubItem groupIndex, QPoint axis, QSpritePalette *palette, ushort flags);

    // Replaces the image: records the old one (unless suspended), stores the
    // new pixels under the share rule and notifies. A null image leaves the
    // sprite empty.
    void setImage(const QImage &image, QSpriteShareMode share, bool reversed,
                  QSpritePaletteMode paletteMode, QSubItem palette);

    // The image as stored; mode Default gives an indexed image the sprite's
    // palette, Remapped the palette the remap table assigns, any other mode
    // no colour table. Null for a sprite without image.
    QImage image(int mode) const;
    QImageInfo imageProperties() const;
    bool imageIsShared() const;
    QSpriteImageRecord *imageRecord() const { return m_image; }

    // Saves the image on a canvas of maxAxis + maxExtent with the axis at
    // maxAxis, so that the images of a group line up (QSprites::groupBounds).
    bool saveImage(const QString &path, QPoint maxAxis, QPoint maxExtent) const;
    // The image saveImage writes; null for a sprite without image or a
    // canvas that is empty or past 65535 pixels a side.
    QImage alignedImage(QPoint maxAxis, QPoint maxExtent) const;

    // Cuts the image to its content and moves the axis of every holder of
    // the image alike, as one undo step; nothing when there is nothing to cut.
    void crop();
    // Splits the image into a red, a green and a blue 8-bit sprite (this one
    // and two new ones after it), each with a ramp palette, as one undo step.
    void splitRGB();

    // Inserts a copy that shares this sprite's image right after it.
    void duplicate();

    // Positions to jump to for the previous and the next group; 0 when
    // there is none.
    uint previousGroupIndex() const;
    uint nextGroupIndex() const;

    // Low level, for readers and importers: no undo step, no notification.
    // adoptImageRecord takes over the caller's reference (a new record made
    // with count 1); shareImageRecord adds one. Both let go of the old record.
    void adoptImageRecord(QSpriteImageRecord *record);
    void shareImageRecord(QSpriteImageRecord *record);
    void releaseImage();
    // Writes the fields without undo step, notification or palette check.
    void setInfoDirect(const QSpriteInfo &info);
    // Stores the pixels under the share rule without undo step, palette step
    // or notification; image must be non-null and in one of the three sprite
    // formats.
    void storeImage(const QImage &image, QSpriteShareMode share);

private:
    friend class QSprites;
    explicit QSprite(QSprites *owner);

    void recordInfo();

    QSprites *m_owner;
    QSpriteImageRecord *m_image = nullptr;
    QSpritePalette *m_palette = nullptr;
    quint32 m_group = 0;
    quint32 m_index = 0;
    int m_x = 0;
    int m_y = 0;
    quint16 m_flags = 0;
};

#endif // QSPRITE_H
