#ifndef QSPRITEPALETTE_H
#define QSPRITEPALETTE_H

#include "imaging/qrgba.h"
#include "sprites/qspritetypes.h"
#include "core/qsubitem.h"

#include <QObject>
#include <QRgb>
#include <QString>
#include <QVector>

class QSprites;

// The colours of a palette, shared by palettes with equal colours.
struct QSpritePaletteColors
{
    QRGBPal colors;
    int refCount = 1;
};

// One palette of an archive: a group and index number, a colour count (256,
// or 32 for a 32-colour palette) and a share of a colour record. Group 1 holds
// the character palettes 1 to 12. Palettes are made only by their archive.
class QSpritePalette : public QObject
{
    Q_OBJECT

public:
    ~QSpritePalette() override;

    QSprites *owner() const { return m_owner; }
    // Position in the archive's palette list, -1 when not in it.
    int index() const;

    uint itemGroup() const { return m_group; }
    uint itemIndex() const { return m_index; }
    QSubItem subItem() const { return QSubItem(m_group, m_index); }
    ushort colorCount() const { return m_colorCount; }
    bool hasColors() const { return m_colors != nullptr; }
    // Null for a palette without colours.
    const QRGBPal *colorData() const { return m_colors ? &m_colors->colors : nullptr; }
    QSpritePaletteColors *colorRecord() const { return m_colors; }
    // Whether another palette holds the same colour record.
    bool colorsAreShared() const { return m_colors && m_colors->refCount > 1; }

    // Setters record an undo step (unless the archive suspends recording),
    // then notify; those of the numbers also refresh the row.
    void setItemGroup(uint group);
    void setItemIndex(uint index);
    void setSubItem(QSubItem groupIndex);
    // Counts above 256 store 256.
    void setColorCount(ushort count);

    // The 256 colours; empty for a palette without colours.
    QVector<QRgb> colors() const;
    void setColors(const QRGBPal &colours, QSpriteShareMode mode);
    void setColors(const QVector<QRgb> &table, QSpriteShareMode mode);

    // Writes the colours as an ACT file; false for a palette without colours.
    bool toFile(const QString &path) const;
    // Reads the colours from a palette file into the (shared) colour record.
    bool fromFile(const QString &path);

    uint previousGroupIndex() const;
    uint nextGroupIndex() const;

    // Low level, for the archive and readers: no undo step, no notification.
    void assignColors(const QRGBPal &colours, QSpriteShareMode mode);
    void setInfoDirect(QSubItem groupIndex, ushort colorCount);
    void releaseColors();
    // Holds record (raising its count) in place of the palette's own; null
    // leaves the palette without colours.
    void shareColorRecord(QSpritePaletteColors *record);

private:
    friend class QSprites;
    QSpritePalette(QSprites *owner, uint group, uint index);

    void recordInfo();

    QSprites *m_owner;
    QSpritePaletteColors *m_colors = nullptr;
    quint32 m_group = 0;
    quint32 m_index = 0;
    quint16 m_colorCount = 256;
};

#endif // QSPRITEPALETTE_H
