/*
 * Keeps a palette's numbers, colour count and colours, and reports edits to the owning archive.
 * The colours sit in a counted record that several palettes can hold together, so a write into it
 * shows in every holder unless the palette first lets go of the record. Edits through the setters
 * record the old state, change the fields and then notify; setInfoDirect, assignColors and
 * shareColorRecord do neither the recording nor the notifying, which is left to their callers.
 */
#include "sprites/qspritepalette.h"

#include "core/groupindex.h"
#include "sprites/palettechangecolors.h"
#include "sprites/palettechangeinfo.h"
#include "imaging/qrgbpalette.h"
#include "sprites/qsprites.h"
#include "core/quserprompt.h"

#include <cstring>

QSpritePalette::QSpritePalette(QSprites *owner, uint group, uint index)
    : m_owner(owner), m_group(group), m_index(index)
{
}

QSpritePalette::~QSpritePalette()
{
    releaseColors();
}

int QSpritePalette::index() const
{
    return m_owner ? m_owner->paletteIndexOf(this) : -1;
}

void QSpritePalette::releaseColors()
{
    if (m_colors) {
        if (--m_colors->refCount <= 0)
            delete m_colors;
        m_colors = nullptr;
    }
}

void QSpritePalette::shareColorRecord(QSpritePaletteColors *record)
{
    if (record == m_colors)
        return;
    if (record)
        ++record->refCount;
    releaseColors();
    m_colors = record;
}

void QSpritePalette::recordInfo()
{
    // Must be called before the fields change, since the step takes the current values. A palette
    // that isn't in the archive's list records nothing, as the step refers to it by position.
    if (m_owner->undoSuspend > 0)
        return;
    const int position = index();
    if (position >= 0)
        m_owner->undoStack()->push(
            new PaletteChangeInfo(m_owner, uint(position), subItem(), m_colorCount, m_owner->joinKey));
}

void QSpritePalette::setItemGroup(uint group)
{
    recordInfo();
    m_group = group;
    m_owner->notify();
    m_owner->paletteModel()->paletteChanged(this);
}

void QSpritePalette::setItemIndex(uint index)
{
    recordInfo();
    m_index = index;
    m_owner->notify();
    m_owner->paletteModel()->paletteChanged(this);
}

// Changes both numbers under one undo step, where setItemGroup followed by setItemIndex would
// record two.
void QSpritePalette::setSubItem(QSubItem groupIndex)
{
    recordInfo();
    m_group = groupIndex.group;
    m_index = groupIndex.index;
    m_owner->notify();
    m_owner->paletteModel()->paletteChanged(this);
}

void QSpritePalette::setColorCount(ushort count)
{
    recordInfo();
    // A palette has at most 256 colours, so a count of 300 is stored as 256.
    m_colorCount = qMin<ushort>(count, 256);
    m_owner->notify();
}

void QSpritePalette::setInfoDirect(QSubItem groupIndex, ushort colorCount)
{
    m_group = groupIndex.group;
    m_index = groupIndex.index;
    m_colorCount = qMin<ushort>(colorCount, 256);
}

QVector<QRgb> QSpritePalette::colors() const
{
    QVector<QRgb> table;
    if (m_colors)
        QRGBPalette::toColorTable(&m_colors->colors, table);
    return table;
}

// First looks for another palette with equal colours and joins its record. Failing that, it writes
// into its own record, after leaving it if it is shared and the mode or the user's answer asks for
// that.
void QSpritePalette::assignColors(const QRGBPal &colours, QSpriteShareMode mode)
{
    if (mode != NoShare) {
        for (QSpritePalette *other : m_owner->palettes()) {
            if (other != this && other->m_colors && other->m_colors->colors == colours) {
                QSpritePaletteColors *record = other->m_colors;
                // Counted up before the release because the other palette may hold the very record
                // this one has; the count then can't reach zero in between.
                ++record->refCount;
                releaseColors();
                m_colors = record;
                return;
            }
        }
    }
    // With a count of 1 nobody else sees the change, so there is nothing to ask.
    if (m_colors && m_colors->refCount > 1) {
        bool leave = mode == NoShare;
        if (mode == AskToShare) {
            leave = QUserPrompt::instance()->question(
                        QSpritePalette::tr("Palette changes"),
                        QSpritePalette::tr("Do you want to use this colors in all other instances of this palette?"),
                        QUserPrompt::Buttons(QUserPrompt::Yes | QUserPrompt::No), QUserPrompt::Yes)
                    == QUserPrompt::No;
        }
        if (leave)
            releaseColors();
    }
    if (!m_colors)
        m_colors = new QSpritePaletteColors;
    // If the record is still shared at this point, every palette holding it takes on the new
    // colours.
    m_colors->colors = colours;
}

void QSpritePalette::setColors(const QRGBPal &colours, QSpriteShareMode mode)
{
    if (m_owner->undoSuspend == 0) {
        const int position = index();
        if (position >= 0)
            m_owner->undoStack()->push(new PaletteChangeColors(m_owner, uint(position), colorData()));
    }
    assignColors(colours, mode);
    m_owner->notify();
}

void QSpritePalette::setColors(const QVector<QRgb> &table, QSpriteShareMode mode)
{
    QRGBPal colours;
    QRGBPalette::fromColorTable(table, colours);
    setColors(colours, mode);
}

bool QSpritePalette::toFile(const QString &path) const
{
    if (!m_colors)
        return false;
    // The writer takes a pointer to colours it could change, so it gets a copy and this const
    // method leaves the shared record alone.
    QRGBPal copy = m_colors->colors;
    QRGBPalette writer(&copy);
    return writer.saveAct(path);
}

bool QSpritePalette::fromFile(const QString &path)
{
    // The reader below loads straight into the record, so one has to exist first.
    if (!m_colors)
        m_colors = new QSpritePaletteColors;
    if (m_owner->undoSuspend == 0) {
        const int position = index();
        if (position >= 0)
            m_owner->undoStack()->push(new PaletteChangeColors(m_owner, uint(position), colorData()));
    }
    QRGBPalette reader(&m_colors->colors);
    const bool ok = reader.load(path);
    // After the load, so that the check and the views see the new colours.
    m_owner->notify();
    return ok;
}

uint QSpritePalette::previousGroupIndex() const
{
    return uint(previousGroupStart(m_owner->palettes(), index(), [](const QSpritePalette *item) { return item->m_group; }));
}

uint QSpritePalette::nextGroupIndex() const
{
    return uint(nextGroupStart(m_owner->palettes(), index(), [](const QSpritePalette *item) { return item->m_group; }));
}
