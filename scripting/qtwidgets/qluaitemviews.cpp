#include "qtwidgets/qluaitemviews.h"

#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace luaview {

int luaMatchFlags(double flags)
{
    const int bits = int(luaFlagBits(flags, QLuaFlagBits::matchFlags, "match flags"));
    const int type = bits & int(Qt::MatchTypeMask);
    if (type > int(Qt::MatchWildcard) && type != int(Qt::MatchFixedString))
        throw QLuaArgumentError(QStringLiteral("bad argument: match flags %1 has a match type Qt has not (%2)")
                                    .arg(QString::number(flags, 'g', 14))
                                    .arg(type));
    return bits;
}

QStringList searchedTexts(const QListWidget &v, int)
{
    QStringList texts;
    texts.reserve(v.count());
    for (int row = 0; row < v.count(); ++row)
        texts.append(v.item(row)->text());
    return texts;
}

QStringList searchedTexts(const QTableWidget &v, int)
{
    QStringList texts;
    // An empty cell is compared as an empty text.
    texts.append(QString());
    for (int column = 0; column < v.columnCount(); ++column) {
        for (int row = 0; row < v.rowCount(); ++row) {
            if (const QTableWidgetItem *item = v.item(row, column))
                texts.append(item->text());
        }
    }
    return texts;
}

namespace {
void addTexts(QStringList &texts, const QTreeWidgetItem *item, int column, bool recursive)
{
    texts.append(item->text(column));
    if (recursive) {
        for (int i = 0; i < item->childCount(); ++i)
            addTexts(texts, item->child(i), column, recursive);
    }
}
} // namespace

QStringList searchedTexts(const QTreeWidget &v, int flags, int column)
{
    QStringList texts;
    // Qt compares nothing in a column the tree does not have.
    if (column < 0 || column >= v.columnCount())
        return texts;
    const bool recursive = flags & int(Qt::MatchRecursive);
    for (int i = 0; i < v.topLevelItemCount(); ++i)
        addTexts(texts, v.topLevelItem(i), column, recursive);
    return texts;
}

} // namespace luaview
