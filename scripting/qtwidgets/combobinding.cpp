#include "qtwidgets/inputbinding.h"

#include "engine/qscriptstate.h"
#include "qtobjects/qluanoloop.h"
#include "values/qluamemory.h"
#include "values/qluatexts.h"
#include "values/qluawindowcost.h"

#include "qtwidgets/qluaviewtexts.h"

#include "qtwidgets/qluawidgettables.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

// The string forms name the Qt 4 signals; the connection code maps them to
// their Qt 6 successors (textActivated, currentTextChanged, textHighlighted).
const char activatedSignature[] = "activated(int)";
const char activatedStringSignature[] = "activated(QString)";
const char currentIndexChangedSignature[] = "currentIndexChanged(int)";
const char currentIndexChangedStringSignature[] = "currentIndexChanged(QString)";
const char highlightedSignature[] = "highlighted(int)";
const char highlightedStringSignature[] = "highlighted(QString)";
const char editTextChangedSignature[] = "editTextChanged(QString)";

QLuaPropertyMap &comboBoxMap()
{
    static QLuaPropertyMap map;
    return map;
}

// One key and value of a Lua table, held so the table may change (a handler
// run by an added entry) while the pairs are used.
struct TablePair
{
    int kind; // 0 a number key, 1 another non-string key, 2 a string key
    double number;
    QByteArray bytes;
    int sequence;
    luabind::object key;
    luabind::object value;
};

// Entries a long list handles between two looks at the run's clock and heap.
constexpr size_t entriesPerPart = 1024;

// Counts the work of a long list's parts and looks at the run's clock and
// heap once a part's worth was done: a stop ends the call with its error, as
// does a heap past the budget. Without a Lua state nothing is looked at.
class PartClock
{
public:
    explicit PartClock(lua_State *L) : m_L(L) {}
    void done(size_t work)
    {
        m_work += work;
        if (!m_L || m_work < entriesPerPart)
            return;
        m_work = 0;
        if (!QScriptState::checkpoint(m_L))
            luaRaiseError(m_L, luaStoppedMessage);
        luaRequireHeap(m_L);
    }

private:
    lua_State *m_L;
    size_t m_work = 0;
};

bool pairLess(const TablePair &a, const TablePair &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == 0)
        return a.number < b.number;
    if (a.kind == 2)
        return a.bytes < b.bytes;
    return a.sequence < b.sequence;
}

// The pairs of table in an order that is the same in every state: number keys
// ascending (the array part in index order), other non-string keys as the
// traversal gives them, then string keys by their bytes. The traversal order
// alone differs from state to state with the hash seed. The traversal and the
// ordering go in parts, each followed by a look at the clock (PartClock), so
// that a table of millions neither holds the program past the question nor
// outgrows the budget unseen: parts of the order are sorted alone and then
// merged, two runs at a time.
std::vector<TablePair> orderedPairs(const luabind::object &table, bool inParts = false)
{
    std::vector<TablePair> pairs;
    if (luabind::type(table) != LUA_TTABLE)
        return pairs;
    lua_State *L = table.interpreter();
    PartClock clock(inParts ? L : nullptr);
    table.push(L);
    const int tableIndex = lua_gettop(L);
    lua_pushnil(L);
    int sequence = 0;
    while (lua_next(L, tableIndex)) {
        TablePair pair;
        pair.sequence = sequence++;
        pair.number = 0;
        switch (lua_type(L, -2)) {
        case LUA_TNUMBER:
            pair.kind = 0;
            pair.number = lua_tonumber(L, -2);
            break;
        case LUA_TSTRING: {
            pair.kind = 2;
            size_t length = 0;
            const char *text = lua_tolstring(L, -2, &length);
            pair.bytes = QByteArray(text, qsizetype(length));
            break;
        }
        default:
            pair.kind = 1;
            break;
        }
        pair.value = luabind::object(luabind::from_stack(L, -1));
        pair.key = luabind::object(luabind::from_stack(L, -2));
        pairs.push_back(std::move(pair));
        lua_pop(L, 1);
        clock.done(1);
    }
    lua_settop(L, tableIndex - 1);
    const size_t count = pairs.size();
    for (size_t from = 0; from < count; from += entriesPerPart) {
        const auto end = pairs.begin() + qsizetype(std::min(count, from + entriesPerPart));
        std::stable_sort(pairs.begin() + qsizetype(from), end, pairLess);
        clock.done(entriesPerPart);
    }
    for (size_t width = entriesPerPart; width < count; width *= 2) {
        for (size_t from = 0; from + width < count; from += 2 * width) {
            const auto begin = pairs.begin() + qsizetype(from);
            const auto end = pairs.begin() + qsizetype(std::min(count, from + 2 * width));
            std::inplace_merge(begin, begin + qsizetype(width), end, pairLess);
            clock.done(size_t(end - begin));
        }
    }
    return pairs;
}

struct ComboEntry
{
    QString text;
    QVariant data;
};

// What the entries hold (each entry's item in the combo box's model, its
// text and data) is charged to the script's state before they are added. No
// member removes one entry, so the charge only grows until clear.
constexpr qint64 comboEntryBytes = 256;
qint64 entryBytes(const QString &text, const QVariant &data = QVariant())
{
    return comboEntryBytes + luaTextBytes(text) + luaVariantBytes(data);
}
void chargeEntries(lua_State *L, QComboBox &combo, qint64 added)
{
    luaChargeObject(L, &combo, "entries", luaObjectCharge(&combo, "entries") + added);
}
// An entry's text is shown as it is in the list and the box (never as
// HTML) and measured for the box's width: held to the bound of item texts.
void checkEntryText(lua_State *L, const QString &text)
{
    luaCheckText(L, "ComboBox", "item text", text, QLuaTextKind::Plain);
}
// The same, and the entry's text weighed with the texts the combo box's list
// holds (luaCheckViewTexts).
void checkEntryText(lua_State *L, const QString &text, const QComboBox &combo)
{
    checkEntryText(L, text);
    luaCheckViewTexts(L, combo.model(), "ComboBox", "item text", text.size());
}
qint64 entriesTextSize(const std::vector<ComboEntry> &entries)
{
    qint64 size = 0;
    for (const ComboEntry &entry : entries)
        size += entry.text.size();
    return size;
}

// The entries pairs[from, to) of an entry list give: a string key names an
// entry whose user data is the value itself (a Lua value, whatever its
// type); otherwise a string value names an entry without data; anything
// else adds nothing. Each text is held to the bound of entry texts.
std::vector<ComboEntry> entriesOf(const std::vector<TablePair> &pairs, size_t from, size_t to, lua_State *L)
{
    std::vector<ComboEntry> entries;
    for (size_t i = from; i < to; ++i) {
        const TablePair &pair = pairs[i];
        if (pair.kind == 2) {
            pair.value.push(L);
            entries.push_back({QString::fromUtf8(pair.bytes), QVariant::fromValue(QLuaValue(L, -1))});
            lua_pop(L, 1);
        } else if (luabind::type(pair.value) == LUA_TSTRING) {
            pair.value.push(L);
            entries.push_back({luaToQString(L, -1), QVariant()});
            lua_pop(L, 1);
        } else {
            continue;
        }
        checkEntryText(L, entries.back().text);
    }
    return entries;
}

// What the list would take is checked from the table before anything is
// gathered (a list of millions refused at once); its pairs are gathered and
// ordered in parts (orderedPairs), then converted and added in parts, each
// charged, with a look at the clock between two, so that a long list neither
// holds the program past the question nor takes it past the budget. An
// entry is added one at a time after its part is converted: a handler that
// an added entry runs (currentIndexChanged) cannot disturb the pairs held. A
// stop or "not enough memory" keeps the entries added so far.
void addEntries(QComboBox &combo, const luabind::object &list)
{
    lua_State *L = list.interpreter();
    if (luabind::type(list) == LUA_TTABLE) {
        list.push(L);
        // Each pair is held once and once more while the order is merged.
        const qint64 bytes = luaTableTextBytes(L, -1, comboEntryBytes + 2 * qint64(sizeof(TablePair)), true);
        lua_pop(L, 1);
        luaRequireMemory(L, bytes);
    }
    const std::vector<TablePair> pairs = orderedPairs(list, true);
    QPointer<QComboBox> alive(&combo);
    PartClock clock(L);
    for (size_t from = 0; from < pairs.size() && alive; from += entriesPerPart) {
        clock.done(entriesPerPart);
        const std::vector<ComboEntry> entries =
            entriesOf(pairs, from, std::min(pairs.size(), from + entriesPerPart), L);
        qint64 bytes = 0;
        for (const ComboEntry &entry : entries)
            bytes += entryBytes(entry.text, entry.data);
        luaCheckViewTexts(L, combo.model(), "ComboBox", "addItems", entriesTextSize(entries));
        chargeEntries(L, combo, bytes);
        for (size_t i = 0; i < entries.size() && alive; ++i)
            combo.addItem(entries[i].text, entries[i].data);
    }
}

void applyComboTable(QComboBox *combo, const luabind::object &table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(combo)}}, table);
    // Every table inside the table is an entry list, whatever its key; the
    // ComboBox keys go after, so currentIndex finds the entries.
    for (const TablePair &pair : orderedPairs(table))
        if (luabind::type(pair.value) == LUA_TTABLE)
            addEntries(*combo, pair.value);
    applyPropertyMaps({{&comboBoxMap(), combo}}, table);
}

void initCombo(const luabind::argument &self)
{
    adoptQObject(self, new QComboBox);
}
void initComboWithParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QComboBox(parent));
}
void initComboTable(const luabind::argument &self, const luabind::object &table)
{
    auto *combo = new QComboBox;
    adoptQObject(self, combo);
    applyComboTable(combo, table);
}
luabind::object callCombo(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *combo = luabind::object_cast<QComboBox *>(value))
        applyComboTable(combo, table);
    return value;
}

QString itemTextOf(const QComboBox &c, int index) { return c.itemText(index); }
void clearCombo(QComboBox &c, lua_State *L)
{
    c.clear();
    luaChargeObject(L, &c, "entries", 0);
}
void clearEditTextOf(QComboBox &c) { c.clearEditText(); }
void setCurrentIndexOf(QComboBox &c, int index) { c.setCurrentIndex(index); }
void setEditTextOf(QComboBox &c, const QString &text, lua_State *L)
{
    luaEnterText(L, &c, "editText", "ComboBox", "editText", text);
    c.setEditText(text);
}

void addItemText(QComboBox &c, const QString &text, lua_State *L)
{
    checkEntryText(L, text, c);
    chargeEntries(L, c, entryBytes(text));
    c.addItem(text);
}
void addItemData(QComboBox &c, const QString &text, const QVariant &data, lua_State *L)
{
    checkEntryText(L, text, c);
    chargeEntries(L, c, entryBytes(text, data));
    c.addItem(text, data);
}
void addItemIcon(QComboBox &c, const QIcon &icon, const QString &text, lua_State *L)
{
    checkEntryText(L, text, c);
    chargeEntries(L, c, entryBytes(text) + luaVariantBytes(icon));
    c.addItem(icon, text);
}
void addItemIconData(QComboBox &c, const QIcon &icon, const QString &text, const QVariant &data, lua_State *L)
{
    checkEntryText(L, text, c);
    chargeEntries(L, c, entryBytes(text, data) + luaVariantBytes(icon));
    c.addItem(icon, text, data);
}
void insertItemText(QComboBox &c, int index, const QString &text, lua_State *L)
{
    checkEntryText(L, text, c);
    chargeEntries(L, c, entryBytes(text));
    c.insertItem(index, text);
}
void insertItemData(QComboBox &c, int index, const QString &text, const QVariant &data, lua_State *L)
{
    checkEntryText(L, text, c);
    chargeEntries(L, c, entryBytes(text, data));
    c.insertItem(index, text, data);
}
void insertItemIcon(QComboBox &c, int index, const QIcon &icon, const QString &text, lua_State *L)
{
    checkEntryText(L, text, c);
    chargeEntries(L, c, entryBytes(text) + luaVariantBytes(icon));
    c.insertItem(index, icon, text);
}
void insertItemIconData(QComboBox &c, int index, const QIcon &icon, const QString &text, const QVariant &data,
                        lua_State *L)
{
    checkEntryText(L, text, c);
    chargeEntries(L, c, entryBytes(text, data) + luaVariantBytes(icon));
    c.insertItem(index, icon, text, data);
}
QIcon itemIconOf(const QComboBox &c, int index) { return c.itemIcon(index); }

void addItemsOf(QComboBox &c, const luabind::object &list) { addEntries(c, list); }
// Only the string values, as one list; other values and keys are skipped.
void insertItemsOf(QComboBox &c, int index, const luabind::object &list)
{
    QStringList texts;
    lua_State *L = list.interpreter();
    if (luabind::type(list) == LUA_TTABLE) {
        list.push(L);
        const qint64 bytes = luaTableTextBytes(L, -1, comboEntryBytes + 2 * qint64(sizeof(TablePair)));
        lua_pop(L, 1);
        luaRequireMemory(L, bytes);
    }
    PartClock clock(L);
    for (const TablePair &pair : orderedPairs(list, true)) {
        if (luabind::type(pair.value) != LUA_TSTRING)
            continue;
        pair.value.push(L);
        texts.append(luaToQString(L, -1));
        lua_pop(L, 1);
        checkEntryText(L, texts.back());
        clock.done(1);
    }
    if (texts.isEmpty())
        return;
    luaCheckViewTexts(L, c.model(), "ComboBox", "insertItems", luaTextsSize(texts));
    // Qt inserts a list in one call: the entries go in a part at a time, each
    // charged, with a look at the clock between two, as addItems adds them.
    const qsizetype at = qBound(0, index, c.count());
    const qsizetype part = qsizetype(entriesPerPart);
    QPointer<QComboBox> alive(&c);
    for (qsizetype from = 0; from < texts.size() && alive; from += part) {
        if (from > 0)
            clock.done(entriesPerPart);
        const QStringList entries = texts.mid(from, part);
        qint64 bytes = 0;
        for (const QString &text : entries)
            bytes += entryBytes(text);
        chargeEntries(L, c, bytes);
        c.insertItems(int(qMin(at + from, qsizetype(c.count()))), entries);
    }
}

QVariant itemDataOf(const QComboBox &c, int index) { return c.itemData(index); }
QVariant itemDataRole(const QComboBox &c, int index, int role) { return c.itemData(index, role); }
// What the data replaces stays charged until clear.
void setItemDataOf(QComboBox &c, int index, const QVariant &value, lua_State *L)
{
    if (index < 0 || index >= c.count())
        return;
    chargeEntries(L, c, luaVariantBytes(value));
    c.setItemData(index, value);
}
void setItemDataRole(QComboBox &c, int index, const QVariant &value, int role, lua_State *L)
{
    if (index < 0 || index >= c.count())
        return;
    if (value.typeId() == QMetaType::QString) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            checkEntryText(L, value.toString(), c);
        else if (role == Qt::ToolTipRole)
            luaCheckText(L, "ComboBox", "item toolTip", value.toString(), QLuaTextKind::Interface);
        luaRequireRoleTipWindow(L, role, value);
    }
    chargeEntries(L, c, luaVariantBytes(value));
    c.setItemData(index, value, role);
}
int findTextOf(const QComboBox &c, const QString &text) { return c.findText(text, Qt::MatchCaseSensitive); }
int findDataOf(const QComboBox &c, const QVariant &data) { return c.findData(data, Qt::UserRole, Qt::MatchCaseSensitive); }
int findDataRole(const QComboBox &c, const QVariant &data, int role)
{
    return c.findData(data, role, Qt::MatchCaseSensitive);
}

int countOf(const QComboBox &c) { return c.count(); }
bool editableOf(const QComboBox &c) { return c.isEditable(); }
// A combo box no longer editable deletes its line edit later.
void setEditableOf(QComboBox &c, bool v)
{
    if (!v)
        luaAdmitQtDeletion("ComboBox.editable", &c, c.lineEdit(), QLuaQtDeletes::Later);
    c.setEditable(v);
}
int currentIndexOf(const QComboBox &c) { return c.currentIndex(); }
void setCurrentIndexProperty(QComboBox &c, int v) { c.setCurrentIndex(v); }
QString currentTextOf(const QComboBox &c) { return c.currentText(); }
// Sets the edit text (shown only while editable); it chooses no entry.
void setCurrentTextOf(QComboBox &c, const QString &v, lua_State *L)
{
    luaEnterText(L, &c, "editText", "ComboBox", "currentText", v);
    c.setEditText(v);
}
QLineEdit *lineEditOf(const QComboBox &c) { return c.lineEdit(); }
// The combo box takes the line edit as its child and keeps a pointer to it,
// deleting the one it had at once; Qt refuses a null one.
void setLineEditOf(QComboBox &c, QLineEdit *edit)
{
    if (!edit || edit == c.lineEdit())
        return;
    luaAdmitQtDeletion("ComboBox.lineEdit", &c, c.lineEdit(), QLuaQtDeletes::AtOnce);
    luaAdmitHandOver(&c, edit);
    const QLuaNoLoop deleting(luaNoLoopDeleting);
    c.setLineEdit(edit);
}

} // namespace

luabind::scope bindComboBox()
{
    using luabind::class_;
    QLuaPropertyMap &map = comboBoxMap();
    class_<QComboBox, QWidget> cls("ComboBox");
    cls.def("__init", &initCombo)
        .def("__init", &initComboWithParent)
        .def("__init", &initComboTable)
        .def("__call", &callCombo)
        .def("itemText", &itemTextOf)
        .def("clear", &clearCombo)
        .def("clearEditText", &clearEditTextOf)
        .def("setCurrentIndex", &setCurrentIndexOf)
        .def("setEditText", &setEditTextOf)
        .def("addItem", &addItemText)
        .def("addItem", &addItemData)
        .def("addItem", &addItemIcon)
        .def("addItem", &addItemIconData)
        .def("insertItem", &insertItemText)
        .def("insertItem", &insertItemData)
        .def("insertItem", &insertItemIcon)
        .def("insertItem", &insertItemIconData)
        .def("itemIcon", &itemIconOf)
        .def("addItems", &addItemsOf)
        .def("insertItems", &insertItemsOf)
        .def("itemData", &itemDataOf)
        .def("itemData", &itemDataRole)
        .def("setItemData", &setItemDataOf)
        .def("setItemData", &setItemDataRole)
        .def("findText", &findTextOf)
        .def("findData", &findDataOf)
        .def("findData", &findDataRole);
    cls.property("count", &countOf);
    luaTableProperty(cls, map, "editable", &editableOf, &setEditableOf);
    luaTableProperty(cls, map, "currentIndex", &currentIndexOf, &setCurrentIndexProperty);
    luaTableProperty(cls, map, "currentText", &currentTextOf, &setCurrentTextOf);
    cls.property("lineEdit", &lineEditOf, &setLineEditOf);
    luaSignalProperty<QComboBox, activatedSignature>(cls, &map, "activated");
    luaSignalProperty<QComboBox, activatedStringSignature>(cls, &map, "activatedString");
    luaSignalProperty<QComboBox, currentIndexChangedSignature>(cls, &map, "currentIndexChanged");
    luaSignalProperty<QComboBox, currentIndexChangedStringSignature>(cls, &map, "currentIndexChangedString");
    luaSignalProperty<QComboBox, highlightedSignature>(cls, &map, "highlighted");
    luaSignalProperty<QComboBox, highlightedStringSignature>(cls, &map, "highlightedString");
    luaSignalProperty<QComboBox, editTextChangedSignature>(cls, &map, "editTextChanged");
    return cls;
}
