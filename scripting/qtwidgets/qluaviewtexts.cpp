/*
 * Holds the display texts and rows of a view's model to fixed limits, raising a Lua error when an
 * addition would pass one. The counting is done by QLuaViewTexts, a child object of the model,
 * which weighs the model in full once and then adds to its totals as the model's signals arrive.
 * Those totals may run high, so a refusal comes only after a fresh count. The free functions
 * measure items and texts and find an item's model, which supplies the checks' arguments. A check
 * belongs before the change, as it puts the added amount on top of what the model already holds.
 */
#include "qtwidgets/qluaviewtexts.h"

#include "qtobjects/qluaitems.h"
#include "values/qluamemory.h"

#include <QAbstractItemModel>
#include <QListWidget>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <QTreeWidget>

#include <vector>

namespace {

// Only a value stored as a QString weighs anything; a number or an empty variant counts 0.
// QString::size() counts UTF-16 units, so a character outside the basic plane counts as two.
qint64 displayTextSize(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString().size() : 0;
}

// What model's rows [first, last] under parent hold, every row below them
// included: the characters of their display texts in every column, and the
// rows themselves.
struct RowsWeight
{
    qint64 characters = 0;
    qint64 rows = 0;
};
RowsWeight rowsWeight(const QAbstractItemModel *model, const QModelIndex &parent, int first, int last)
{
    RowsWeight weight;
    struct Range
    {
        // Persistent, so that a waiting range still names the right parent if the model's rows
        // shift during the walk.
        QPersistentModelIndex parent;
        int first;
        int last;
    };
    // Walked without recursion: a tree may be nested deeper than a stack.
    std::vector<Range> ranges{{QPersistentModelIndex(parent), first, last}};
    while (!ranges.empty()) {
        // Copied, since pop_back and the later push_back would leave a reference into the vector
        // dangling.
        const Range range = ranges.back();
        ranges.pop_back();
        const int columns = model->columnCount(range.parent);
        for (int row = range.first; row <= range.last; ++row) {
            // One per row whatever the number of columns, so a table row of ten cells adds 1 here.
            ++weight.rows;
            for (int column = 0; column < columns; ++column)
                weight.characters += displayTextSize(model->index(row, column, range.parent).data(Qt::DisplayRole));
            const QModelIndex index = model->index(row, 0, range.parent);
            // An invalid index must not reach rowCount: it stands for the root, and the top level
            // would be counted again.
            const int children = index.isValid() ? model->rowCount(index) : 0;
            if (children > 0)
                ranges.push_back({QPersistentModelIndex(index), 0, children - 1});
        }
    }
    return weight;
}

qint64 headerTextSize(const QAbstractItemModel *model, Qt::Orientation orientation, int first, int last)
{
    qint64 size = 0;
    for (int section = first; section <= last; ++section)
        size += displayTextSize(model->headerData(section, orientation, Qt::DisplayRole));
    return size;
}

RowsWeight modelWeight(const QAbstractItemModel *model)
{
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    // Header labels count as well, so a model with columns but no rows can still have a weight.
    RowsWeight weight = rows > 0 ? rowsWeight(model, QModelIndex(), 0, rows - 1) : RowsWeight();
    weight.characters += (columns > 0 ? headerTextSize(model, Qt::Horizontal, 0, columns - 1) : 0)
        + (rows > 0 ? headerTextSize(model, Qt::Vertical, 0, rows - 1) : 0);
    return weight;
}

// What one model's texts and rows take at most: counted in full when made,
// then every text and row that enters is added (what leaves or is replaced
// is not taken off: the bounds are only counted afresh when one would
// refuse).
class QLuaViewTexts : public QObject
{
public:
    // As a child of the model this object is deleted with it, which keeps the plain m_model
    // pointer valid for as long as the slots can run.
    explicit QLuaViewTexts(QAbstractItemModel *model)
        : QObject(model)
        , m_model(model)
        , m_changesSeen(luaItemChangesInHandlers())
    {
        const RowsWeight weight = modelWeight(model);
        m_bound = weight.characters;
        m_rows = weight.rows;
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &parent, int first, int last) {
                    // The signal comes once the rows are in place, so this covers the texts they
                    // arrived with and any descendants they brought.
                    const RowsWeight weight = rowsWeight(m_model, parent, first, last);
                    m_bound += weight.characters;
                    m_rows += weight.rows;
                });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                    // An empty role list means that anything may have changed, so it is counted; a
                    // change of, say, only the font is passed over.
                    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole))
                        return;
                    // A handler the change reached before this slot may have
                    // taken or deleted what the indices name: counted afresh.
                    const quint64 changes = luaItemChangesInHandlers();
                    if (!topLeft.isValid() || !bottomRight.isValid() || changes != m_changesSeen) {
                        // Remembering the counter lets the next signal be added normally unless a
                        // handler has changed items again; m_stale stays set until a recount.
                        m_changesSeen = changes;
                        m_stale = true;
                        return;
                    }
                    // The new text is added without taking the old one off: replacing ten
                    // characters by four raises the bound by 4 although the real total fell by 6.
                    // Siblings keep topLeft's parent, so this works for nested tree items too.
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                        for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
                            m_bound += displayTextSize(topLeft.siblingAtRow(row).siblingAtColumn(column).data());
                    }
                });
        connect(model, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation orientation, int first, int last) {
                    m_bound += headerTextSize(m_model, orientation, first, last);
                });
        // Columns added to a tree's rows, a reset or a new order may bring
        // texts the signals above do not name.
        const auto stale = [this] { m_stale = true; };
        connect(model, &QAbstractItemModel::columnsInserted, this, stale);
        connect(model, &QAbstractItemModel::modelReset, this, stale);
    }

    // Whether added characters more, replaced of them going, stay within
    // the limit.
    bool fits(qint64 added, qint64 replaced)
    {
        // The quick test ignores replaced. With a bound of 990000, 20000 added and 15000 replaced,
        // it fails at 1010000; if the recount also gives 990000, the exact test reaches 995000 and
        // the text fits.
        if (!m_stale && m_bound + added <= luaViewTextLimit)
            return true;
        recount();
        // qMin keeps the difference from falling below zero when replaced is larger than the
        // counted total.
        return m_bound - qMin(replaced, m_bound) + added <= luaViewTextLimit;
    }

    // Whether added rows more stay within luaMostViewItems.
    bool rowsFit(qint64 added)
    {
        if (!m_stale && m_rows + added <= luaMostViewItems)
            return true;
        // Removed rows are never subtracted from m_rows as they go, so room they left shows only
        // after this recount.
        recount();
        return m_rows + added <= luaMostViewItems;
    }

private:
    void recount()
    {
        const RowsWeight weight = modelWeight(m_model);
        m_bound = weight.characters;
        m_rows = weight.rows;
        m_stale = false;
    }

    QAbstractItemModel *m_model;
    qint64 m_bound = 0;
    qint64 m_rows = 0;
    quint64 m_changesSeen;
    // The slots only set this mark, so a burst of resets or column insertions costs a single full
    // count, at the next check.
    bool m_stale = false;
};

QLuaViewTexts *viewTextsOf(const QAbstractItemModel *model)
{
    // The const is cast off because giving the model a child object alters it as a QObject; its
    // rows and texts are not touched.
    auto *target = const_cast<QAbstractItemModel *>(model);
    auto *texts = target->findChild<QLuaViewTexts *>(QString(), Qt::FindDirectChildrenOnly);
    return texts ? texts : new QLuaViewTexts(target);
}

} // namespace

void luaCheckViewTexts(lua_State *L, const QAbstractItemModel *model, const char *className, const char *member,
                       qint64 added, qint64 replaced)
{
    // luaItemModel gives null for an item that stands in no view, so its texts pass here without
    // being weighed.
    if (!model || viewTextsOf(model)->fits(added, replaced))
        return;
    const QByteArray message = QStringLiteral("%1: %2 makes the item texts longer than %3 characters in all")
                                   .arg(QLatin1String(className), QLatin1String(member),
                                        QString::number(luaViewTextLimit))
                                   .toUtf8();
    luaRaiseError(L, message.constData());
}

void luaCheckViewItems(lua_State *L, const QAbstractItemModel *model, const char *className, const char *member,
                       qint64 added)
{
    if (!model || viewTextsOf(model)->rowsFit(added))
        return;
    const QByteArray message = QStringLiteral("%1: %2 makes the view hold more than %3 items")
                                   .arg(QLatin1String(className), QLatin1String(member),
                                        QString::number(luaMostViewItems))
                                   .toUtf8();
    luaRaiseError(L, message.constData());
}

// An item with two children that have one child each gives 1 + 2 + 2 = 5.
qint64 luaTreeItemCount(const QTreeWidgetItem *item)
{
    qint64 count = 0;
    luaForEachTreeItem(item, [&count](const QTreeWidgetItem *) { ++count; });
    return count;
}

qint64 luaTextsSize(const QStringList &texts)
{
    qint64 size = 0;
    for (const QString &text : texts)
        size += text.size();
    return size;
}

qint64 luaItemTextsSize(const QListWidgetItem *item)
{
    // The qualified call bypasses virtual dispatch, so an override of data() is not run and only
    // the stored text is measured.
    return item ? displayTextSize(item->QListWidgetItem::data(Qt::DisplayRole)) : 0;
}

qint64 luaItemTextsSize(const QTableWidgetItem *item)
{
    return item ? displayTextSize(item->QTableWidgetItem::data(Qt::DisplayRole)) : 0;
}

qint64 luaItemTextsSize(const QTreeWidgetItem *item)
{
    qint64 size = 0;
    luaForEachTreeItem(item, [&size](const QTreeWidgetItem *each) {
        // The item's own column count is used, which may differ from the number of columns its
        // tree shows.
        for (int column = 0; column < each->columnCount(); ++column)
            size += displayTextSize(each->QTreeWidgetItem::data(column, Qt::DisplayRole));
    });
    return size;
}

const QAbstractItemModel *luaItemModel(const QListWidgetItem *item)
{
    return item && item->listWidget() ? item->listWidget()->model() : nullptr;
}

const QAbstractItemModel *luaItemModel(const QTableWidgetItem *item)
{
    return item && item->tableWidget() ? item->tableWidget()->model() : nullptr;
}

const QAbstractItemModel *luaItemModel(const QTreeWidgetItem *item)
{
    return item && item->treeWidget() ? item->treeWidget()->model() : nullptr;
}
