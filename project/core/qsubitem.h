#ifndef QSUBITEM_H
#define QSUBITEM_H

#include <QHashFunctions>
#include <QMetaType>
#include <QtGlobal>

// The number of a sprite or palette (group and index) or of a sound (group
// and sample). Palette group 1 holds the character palettes 1 to 12.
struct QSubItem
{
    quint32 group = 0;
    quint32 index = 0;

    constexpr QSubItem() = default;
    constexpr QSubItem(quint32 group, quint32 index) : group(group), index(index) {}

    friend constexpr bool operator==(const QSubItem &a, const QSubItem &b)
    {
        return a.group == b.group && a.index == b.index;
    }
    friend constexpr bool operator!=(const QSubItem &a, const QSubItem &b) { return !(a == b); }
    // Group first, then index: the order the engine's tools list items in.
    friend constexpr bool operator<(const QSubItem &a, const QSubItem &b)
    {
        return a.group < b.group || (a.group == b.group && a.index < b.index);
    }
};

inline size_t qHash(const QSubItem &item, size_t seed = 0) noexcept
{
    return qHashMulti(seed, item.group, item.index);
}

Q_DECLARE_TYPEINFO(QSubItem, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(QSubItem)

#endif // QSUBITEM_H
