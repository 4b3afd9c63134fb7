/*
 * Presents the archive's palettes as a flat list and passes edits back to the archive, which holds
 * the data. Views read rows through data(), and paletteChanged() tells them to read one again.
 * Sorting goes through move(), the same path as a single move.
 */
#include "sprites/qpaletteobject.h"

#include "sprites/qspritepalette.h"
#include "sprites/qsprites.h"

QPaletteObject::QPaletteObject(QSprites *owner) : m_owner(owner) {}

int QPaletteObject::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_owner->paletteCount());
}

QVariant QPaletteObject::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const QSpritePalette *palette = m_owner->paletteAt(uint(index.row()));
    if (!palette)
        return QVariant();
    return QStringLiteral("%1, %2").arg(palette->itemGroup()).arg(palette->itemIndex());
}

void QPaletteObject::paletteChanged(QSpritePalette *palette)
{
    const int row = m_owner->paletteIndexOf(palette);
    // A palette that isn't in the list gives an invalid index, and the signal is still emitted.
    const QModelIndex i = row >= 0 ? createIndex(row, 0) : QModelIndex();
    emit dataChanged(i, i);
}

void QPaletteObject::beginMacro()
{
    m_owner->beginMacro();
}

void QPaletteObject::endMacro()
{
    m_owner->endMacro();
}

void QPaletteObject::remove(uint position)
{
    m_owner->removePalette(position);
}

void QPaletteObject::move(uint from, uint to)
{
    m_owner->movePalette(from, to);
}

void QPaletteObject::autoOrganize()
{
    const QList<QSpritePalette *> &list = m_owner->palettes();
    if (list.size() < 2)
        return;
    // Strict, so equal palettes keep their order. The signed difference puts group 4294967295
    // before group 1: it comes out as -2.
    auto comesAfter = [](const QSpritePalette *a, const QSpritePalette *b) {
        // Signed 32-bit differences, as the palette lists of the engine's tools compare.
        const qint32 groups = qint32(a->itemGroup() - b->itemGroup());
        if (groups != 0)
            return groups > 0;
        return qint32(a->itemIndex() - b->itemIndex()) > 0;
    };
    // While recording is suspended the moves still happen, but no macro is opened.
    const bool record = m_owner->undoSuspend == 0;
    bool opened = false;
    // An insertion sort in which the rows before k are already in order; it relies on list showing
    // each move at once. Groups 3, 1, 2 become 1, 3, 2 at k = 1 and 1, 2, 3 at k = 2.
    for (int k = 1; k < list.size(); ++k) {
        const QSpritePalette *moving = list.at(k);
        for (int j = 0; j < k; ++j) {
            if (comesAfter(list.at(j), moving)) {
                // Opened at the first move only, so that a sorted list leaves
                // no empty step in the history.
                if (record && !opened) {
                    m_owner->undoStack()->beginMacro(QStringLiteral("autoOrganize"));
                    opened = true;
                }
                move(uint(k), uint(j));
                break;
            }
        }
    }
    if (opened)
        m_owner->undoStack()->endMacro();
}
