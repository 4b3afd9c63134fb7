/*
 * Exposes Qt's push buttons, check boxes, radio buttons, button groups and key sequences to Lua
 * scripts through luabind. The constructors create a Qt object and hand it to its Lua self with
 * adoptQObject; the Lua call operator applies a table of settings to an existing object. Both
 * table routes go through property maps held in function-local statics, which bindButtons fills
 * while it registers the classes, so it has to run before a table can set anything by key.
 * Buttons, or key sequences, found among a table's values are collected and applied in sorted key
 * order. The remaining functions are thin adapters around Qt getters and setters.
 */
#include "qtwidgets/qtwidgetbinding.h"
#include "values/qluamemory.h"
#include "values/qluatexts.h"

#include "qtobjects/qluaobjecttree.h"
#include "qtwidgets/qluavirtual.h"
#include "qtwidgets/qluawidgettables.h"
#include "values/qluaenums.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/error.hpp>
#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The signatures are named arrays because luaSignalProperty takes them as template arguments, and
// a string literal cannot be one.
const char clickedSignature[] = "clicked()";
const char pressedSignature[] = "pressed()";
const char releasedSignature[] = "released()";
const char toggledSignature[] = "toggled(bool)";

// Built on first use and then shared: bindButtons registers keys in this one object and
// applyButtonMaps reads it again for each button table. Returning a copy would lose the registered
// keys.
QLuaPropertyMap &abstractButtonMap()
{
    static QLuaPropertyMap map;
    return map;
}
QLuaPropertyMap &pushButtonMap()
{
    static QLuaPropertyMap map;
    return map;
}
QLuaPropertyMap &checkBoxMap()
{
    static QLuaPropertyMap map;
    return map;
}
QLuaPropertyMap &radioButtonMap()
{
    static QLuaPropertyMap map;
    return map;
}
QLuaPropertyMap &buttonGroupMap()
{
    static QLuaPropertyMap map;
    return map;
}

// A button a Lua class paints: Qt's paint calls its Lua "paintEvent".
class QLuaAbstractButton : public QAbstractButton
{
public:
    QLuaAbstractButton(std::shared_ptr<QLuaStateToken> token, QWidget *parent)
        : QAbstractButton(parent)
        , m_token(std::move(token))
    {
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so this override is also what makes the
    // class possible to instantiate. The painting marker and the holder are locals that outlive
    // the Lua call. The lambda captures the holder by reference, which works because
    // callLuaVirtual runs while this frame is still alive.
    void paintEvent(QPaintEvent *event) override
    {
        QLuaTransient holder;
        const QLuaPaintingWindow painting(this);
        callLuaVirtual(
            m_token, this, "paintEvent",
            [&](lua_State *L) { holder.watch(pushTransient<QPaintEvent>(L, event)); }, 1, 0, nullptr);
        // The event lives for this call only.
        holder.invalidate();
    }

private:
    std::shared_ptr<QLuaStateToken> m_token;
};

void initAbstractButton(const luabind::argument &self)
{
    // The template argument is spelled out because deduction would pick QLuaAbstractButton, a C++
    // helper that bindButtons does not register; Lua is to see a QAbstractButton.
    adoptQObject<QAbstractButton>(self, new QLuaAbstractButton(luaVirtualToken(self.interpreter()), nullptr));
}
void initAbstractButtonParent(const luabind::argument &self, QWidget *parent)
{
    // Admission comes before the button is made, so an error thrown there leaves no half-made
    // child behind. The result is kept in a named local so that it lasts through both construction
    // and adoption; as a temporary it would end before the next line.
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject<QAbstractButton>(self, new QLuaAbstractButton(luaVirtualToken(self.interpreter()), parent));
}

// Every KeySequence among the table's values, whatever its key, becomes the
// button's shortcut (a text does not); with several, the array entries go in
// index order and the named ones by name after them, so that the same table
// gives the same shortcut in every run.
void applyShortcuts(QAbstractButton *button, const luabind::object &table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    // QMap iterates in ascending key order, which replaces the unspecified order of a Lua
    // traversal. A button has one shortcut, so each setShortcut replaces the one before and the
    // last wins: with sequences at 1, 2 and "alt", the order is 1, 2, "alt", and "alt" stays.
    QMap<double, QKeySequence> positional;
    QMap<QByteArray, QKeySequence> named;
    for (luabind::iterator it(table), end; it != end; ++it) {
        const luabind::object value = *it;
        if (luabind::type(value) != LUA_TUSERDATA || luaClassName(value) != "KeySequence")
            continue;
        const auto keys = luabind::object_cast_nothrow<QKeySequence>(value);
        if (!keys)
            continue;
        const luabind::object key = it.key();
        // The key's type is tested before the cast, so number keys are read as doubles and only
        // real strings are read as text. A key of another type puts its value in neither map.
        if (luabind::type(key) == LUA_TNUMBER)
            positional.insert(luabind::object_cast<double>(key), *keys);
        else if (luabind::type(key) == LUA_TSTRING)
            named.insert(QByteArray::fromStdString(luabind::object_cast<std::string>(key)), *keys);
    }
    for (const QKeySequence &keys : std::as_const(positional))
        button->setShortcut(keys);
    for (const QKeySequence &keys : std::as_const(named))
        button->setShortcut(keys);
}

// A button's table reaches its own map, the AbstractButton map and the
// Widget map, in the one fixed key order, then its key sequences.
template <class T>
void applyButtonMaps(T *button, QLuaPropertyMap *own, const luabind::object &table)
{
    // AbstractButton itself has no map beyond the shared one and passes null for own, which makes
    // both halves of the third pair null.
    applyPropertyMaps({{&widgetPropertyMap(), static_cast<QWidget *>(button)},
                       {&abstractButtonMap(), static_cast<QAbstractButton *>(button)},
                       {own, own ? button : nullptr}},
                      table);
    // Shortcuts must follow the maps, because Qt's setText replaces the shortcut with the text's
    // mnemonic, or clears it if there is none. With text "&Save" and a KeySequence of Ctrl+S in
    // one table, the text first sets Alt+S and this call then puts Ctrl+S in its place.
    applyShortcuts(button, table);
}
luabind::object applyAbstractButtonTable(const luabind::argument &self, const luabind::object &table)
{
    // The object being called is also the result, so a script can go on using the expression after
    // applying a table. If the cast yields a null button, the table is ignored and the object is
    // still returned.
    luabind::object value = selfObject(self);
    if (auto *button = luabind::object_cast<QAbstractButton *>(value))
        applyButtonMaps<QAbstractButton>(button, nullptr, table);
    return value;
}

// The map accessor is a template argument, so every instantiation is a plain function whose
// address can be given to def, with no state to carry. Map is called only when the function runs.
template <class T, QLuaPropertyMap &(*Map)()>
void initButtonTable(const luabind::argument &self, const luabind::object &table)
{
    auto *button = new T;
    // Adoption comes before the table is applied, so the Lua object already stands for the button
    // when setters run, and an error from a table value finds the button already handed over.
    adoptQObject(self, button);
    applyButtonMaps<T>(button, &Map(), table);
}
template <class T, QLuaPropertyMap &(*Map)()>
luabind::object applyButtonTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *button = luabind::object_cast<T *>(value))
        applyButtonMaps<T>(button, &Map(), table);
    return value;
}
template <class T>
void initButton(const luabind::argument &self)
{
    adoptQObject(self, new T);
}
template <class T>
void initButtonParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new T(parent));
}
template <class T>
void initButtonText(const luabind::argument &self, const QString &text)
{
    // The text is checked before anything is allocated, so an error here leaves no widget to clean
    // up.
    luaCheckText(self.interpreter(), "AbstractButton", "text", text, QLuaTextKind::Interface);
    adoptQObject(self, new T(text));
}
template <class T>
void initButtonTextParent(const luabind::argument &self, const QString &text, QWidget *parent)
{
    luaCheckText(self.interpreter(), "AbstractButton", "text", text, QLuaTextKind::Interface);
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new T(text, parent));
}

// Clicking and checking send signals that reach the script's handlers.
void clickButton(QAbstractButton &b, lua_State *L)
{
    // The guard is opened before the click and finished only when it returns normally. Handlers
    // run inside click and may delete the button, so nothing after that call should touch b.
    QLuaCallGuard guard(L);
    b.click();
    guard.finish();
}
void animateClickButton(QAbstractButton &b)
{
    // Qt shows the button pressed at once and releases it from a timer a moment later, so clicked
    // arrives after this function has returned.
    b.animateClick();
}
void toggleButton(QAbstractButton &b, lua_State *L)
{
    QLuaCallGuard guard(L);
    b.toggle();
    guard.finish();
}
bool autoExclusive(const QAbstractButton &b) { return b.autoExclusive(); }
void setAutoExclusive(QAbstractButton &b, bool v) { b.setAutoExclusive(v); }
bool isCheckable(const QAbstractButton &b) { return b.isCheckable(); }
void setCheckable(QAbstractButton &b, bool v) { b.setCheckable(v); }
bool isChecked(const QAbstractButton &b) { return b.isChecked(); }
// Qt ignores this on a button that is not checkable, so checkable has to be set first. The toggled
// signal comes only when the state really changes.
void setChecked(QAbstractButton &b, bool v) { b.setChecked(v); }
bool isDown(const QAbstractButton &b) { return b.isDown(); }
void setDown(QAbstractButton &b, bool v) { b.setDown(v); }
QString buttonText(const QAbstractButton &b) { return b.text(); }
void setButtonText(QAbstractButton &b, const QString &v, lua_State *L)
{
    // Called before the change, so an error here leaves the old text in place. The setText that
    // follows also resets the shortcut from the text's mnemonic, so a script that wants its own
    // shortcut must assign it afterwards.
    luaEnterText(L, &b, "setText", "AbstractButton", "text", v);
    b.setText(v);
}
QKeySequence shortcutOf(const QAbstractButton &b) { return b.shortcut(); }
void setShortcutOf(QAbstractButton &b, const QKeySequence &k) { b.setShortcut(k); }
QButtonGroup *buttonGroupOf(const QAbstractButton &b) { return b.group(); }

bool isDefault(const QPushButton &b) { return b.isDefault(); }
void setDefault(QPushButton &b, bool v) { b.setDefault(v); }
bool isFlat(const QPushButton &b) { return b.isFlat(); }
void setFlat(QPushButton &b, bool v) { b.setFlat(v); }
bool autoDefault(const QPushButton &b) { return b.autoDefault(); }
void setAutoDefault(QPushButton &b, bool v) { b.setAutoDefault(v); }
// Scripts make no menus: they read nil for a button without one, a Widget
// for the menu a button has, and remove it by assigning nil.
luabind::object menuOf(const QPushButton &b, lua_State *L)
{
    // Either branch pushes exactly one value, which the single pop below balances. The luabind
    // object must be built before that pop, since it takes its own reference to the value on top
    // of the stack.
    if (QMenu *menu = b.menu())
        pushQObject<QWidget>(L, menu);
    else
        lua_pushnil(L);
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}
void setMenuOf(QPushButton &b, const luabind::object &value)
{
    lua_State *L = value.interpreter();
    if (luabind::type(value) == LUA_TNIL) {
        b.setMenu(nullptr);
        return;
    }
    QWidget *widget = nullptr;
    if (luabind::type(value) == LUA_TUSERDATA) {
        // The cast can still throw for some userdata despite its name; catching that makes every
        // unsuitable value end in the one error message below.
        try {
            widget = luabind::object_cast_nothrow<QWidget *>(value).get_value_or(nullptr);
        } catch (const std::exception &) {
            widget = nullptr;
        }
    }
    // A null widget and a widget of another class both give null here, so one test covers wrong
    // types, failed casts and ordinary widgets.
    auto *menu = qobject_cast<QMenu *>(widget);
    if (!menu) {
        // Puts the script's position in front of the message and joins the two into one string,
        // left on top of the stack where luabind::error expects it.
        luaL_where(L, 1);
        lua_pushstring(L, "menu: the value is no menu (only nil removes one)");
        lua_concat(L, 2);
        throw luabind::error(L);
    }
    // Qt does not make the button the owner of the menu, so this assignment does not change who
    // deletes it.
    b.setMenu(menu);
}

bool isTristate(const QCheckBox &c) { return c.isTristate(); }
void setTristate(QCheckBox &c, bool v) { c.setTristate(v); }
// Scripts see Qt's numbers: 0 unchecked, 1 partially checked, 2 checked. The setter takes a double
// and passes luaEnum the bounds 0 and 2; assigning 1 also turns tristate on in Qt.
int checkStateOf(const QCheckBox &c) { return int(c.checkState()); }
void setCheckStateOf(QCheckBox &c, double v) { c.setCheckState(luaEnum(v, Qt::Unchecked, Qt::Checked, "check state")); }

// ButtonGroup
void initGroup(const luabind::argument &self)
{
    adoptQObject(self, new QButtonGroup);
}
void initGroupParent(const luabind::argument &self, QObject *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new QButtonGroup(parent));
}
// The map's keys, then every button among the table's values joins the
// group (Qt numbers it): the array entries in index order, the named ones by
// name after them. Values that are no button are skipped.
void fillGroup(QButtonGroup *group, const luabind::object &table)
{
    // The exclusive key has to act before buttons join: a group starts exclusive, and adding a
    // second checked button would then uncheck the first. With exclusive=false in the table, both
    // stay checked.
    applyPropertyMaps({{&buttonGroupMap(), group}}, table);
    if (luabind::type(table) != LUA_TTABLE)
        return;
    // QPointer becomes null if a button is deleted between being collected and being added, which
    // is why both loops below test it again.
    QMap<double, QPointer<QAbstractButton>> positional;
    QMap<QByteArray, QPointer<QAbstractButton>> named;
    for (luabind::iterator it(table), end; it != end; ++it) {
        const luabind::object value = *it;
        if (luabind::type(value) != LUA_TUSERDATA)
            continue;
        QAbstractButton *button = nullptr;
        try {
            button = luabind::object_cast_nothrow<QAbstractButton *>(value).get_value_or(nullptr);
        } catch (const std::exception &) {
            button = nullptr;
        }
        if (!button)
            continue;
        const luabind::object key = it.key();
        if (luabind::type(key) == LUA_TNUMBER)
            positional.insert(luabind::object_cast<double>(key), button);
        else if (luabind::type(key) == LUA_TSTRING)
            named.insert(QByteArray::fromStdString(luabind::object_cast<std::string>(key)), button);
    }
    for (const QPointer<QAbstractButton> &button : std::as_const(positional)) {
        // Without an id Qt numbers buttons downwards from -2, so the order decides the ids: in an
        // empty group, buttons at 1, 2 and "ok" get -2, -3 and -4.
        if (button)
            group->addButton(button);
    }
    for (const QPointer<QAbstractButton> &button : std::as_const(named)) {
        if (button)
            group->addButton(button);
    }
}
void initGroupTable(const luabind::argument &self, const luabind::object &table)
{
    auto *group = new QButtonGroup;
    adoptQObject(self, group);
    fillGroup(group, table);
}
luabind::object applyGroupTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (auto *group = luabind::object_cast<QButtonGroup *>(value))
        fillGroup(group, table);
    return value;
}
void groupAdd(QButtonGroup &g, QAbstractButton *b) { if (b) g.addButton(b); }
// An id of -1 asks Qt to choose a number, as the overload without an id does. A null button is
// skipped here and in the other functions that change the group.
void groupAddId(QButtonGroup &g, QAbstractButton *b, int id) { if (b) g.addButton(b, id); }
void groupRemove(QButtonGroup &g, QAbstractButton *b) { if (b) g.removeButton(b); }
QAbstractButton *groupButton(const QButtonGroup &g, int id) { return g.button(id); }
int groupCount(const QButtonGroup &g) { return int(g.buttons().size()); }
QAbstractButton *groupButtonAt(const QButtonGroup &g, int index)
{
    const QList<QAbstractButton *> buttons = g.buttons();
    // Positions count from 0, unlike Lua arrays: with three buttons 0 to 2 are valid, while -1 and
    // 3 give null. The test is needed because QList::at requires a valid index.
    return index >= 0 && index < buttons.size() ? buttons.at(index) : nullptr;
}
QAbstractButton *groupChecked(const QButtonGroup &g) { return g.checkedButton(); }
int groupCheckedId(const QButtonGroup &g) { return g.checkedId(); }
// A null button gives -1, the same answer Qt gives for a button outside the group.
int groupId(const QButtonGroup &g, QAbstractButton *b) { return b ? g.id(b) : -1; }
void groupSetId(QButtonGroup &g, QAbstractButton *b, int id) { if (b) g.setId(b, id); }
bool groupExclusive(const QButtonGroup &g) { return g.exclusive(); }
void setGroupExclusive(QButtonGroup &g, bool v) { g.setExclusive(v); }

// KeySequence
QString keyText(const QKeySequence &k) { return k.toString(QKeySequence::PortableText); }
int keyCount(const QKeySequence &k) { return k.count(); }
bool keyEmpty(const QKeySequence &k) { return k.isEmpty(); }
// Key and modifiers come back as one number, the form the integer constructors accept: Ctrl+S is
// 0x04000000 + 0x53. Outside the sequence the result is 0, as Qt's operator requires a valid
// index.
int keyAt(const QKeySequence &k, int i) { return i >= 0 && i < k.count() ? k[uint(i)].toCombined() : 0; }
// The result is 0 for no match, 1 for partial and 2 for exact, and the direction matters: Ctrl+K
// against "Ctrl+K, Ctrl+D" gives 1, the reverse gives 0.
int keyMatches(const QKeySequence &k, const QKeySequence &other) { return int(k.matches(other)); }
bool keyEquals(const QKeySequence &a, const QKeySequence &b) { return a == b; }

} // namespace

luabind::scope bindButtons()
{
    using luabind::class_;
    using luabind::constructor;

    class_<QKeySequence> keys("KeySequence");
    keys.def(constructor<>())
        .def(constructor<const QString &>())
        .def(constructor<int>())
        .def(constructor<int, int>())
        .def(constructor<int, int, int>())
        .def(constructor<int, int, int, int>())
        .def(constructor<const QKeySequence &>())
        .def("toString", &keyText)
        .def("count", &keyCount)
        .def("isEmpty", &keyEmpty)
        .def("at", &keyAt)
        .def("matches", &keyMatches)
        .def("__eq", &keyEquals)
        .def("__tostring", &keyText);

    QLuaPropertyMap &map = abstractButtonMap();
    class_<QAbstractButton, QWidget> button("AbstractButton");
    button.def("__init", &initAbstractButton)
        .def("__init", &initAbstractButtonParent)
        .def("__call", &applyAbstractButtonTable)
        .def("click", &clickButton)
        .def("animateClick", &animateClickButton)
        .def("toggle", &toggleButton);
    luaTableProperty(button, map, "autoExclusive", &autoExclusive, &setAutoExclusive);
    luaTableProperty(button, map, "checkable", &isCheckable, &setCheckable);
    luaTableProperty(button, map, "checked", &isChecked, &setChecked);
    luaTableProperty(button, map, "down", &isDown, &setDown);
    luaTableProperty(button, map, "text", &buttonText, &setButtonText);
    // The shortcut is kept out of the map because applyShortcuts handles it in tables, where a
    // KeySequence under the key "shortcut" is found like one under another name. The group is
    // read-only here; membership changes through ButtonGroup.
    button.property("shortcut", &shortcutOf, &setShortcutOf).property("group", &buttonGroupOf);
    luaSignalProperty<QAbstractButton, clickedSignature>(button, &map, "clicked");
    luaSignalProperty<QAbstractButton, pressedSignature>(button, &map, "pressed");
    luaSignalProperty<QAbstractButton, releasedSignature>(button, &map, "released");
    luaSignalProperty<QAbstractButton, toggledSignature>(button, &map, "toggled");

    class_<QCheckBox, QAbstractButton> check("CheckBox");
    check.def("__init", &initButton<QCheckBox>)
        .def("__init", &initButtonParent<QCheckBox>)
        .def("__init", &initButtonText<QCheckBox>)
        .def("__init", &initButtonTextParent<QCheckBox>)
        .def("__init", &initButtonTable<QCheckBox, checkBoxMap>)
        .def("__call", &applyButtonTable<QCheckBox, checkBoxMap>)
        .property("checkState", &checkStateOf, &setCheckStateOf);
    luaTableProperty(check, checkBoxMap(), "tristate", &isTristate, &setTristate);

    class_<QPushButton, QAbstractButton> push("PushButton");
    push.def("__init", &initButton<QPushButton>)
        .def("__init", &initButtonParent<QPushButton>)
        .def("__init", &initButtonText<QPushButton>)
        .def("__init", &initButtonTextParent<QPushButton>)
        .def("__init", &initButtonTable<QPushButton, pushButtonMap>)
        .def("__call", &applyButtonTable<QPushButton, pushButtonMap>);
    luaTableProperty(push, pushButtonMap(), "default", &isDefault, &setDefault);
    luaTableProperty(push, pushButtonMap(), "flat", &isFlat, &setFlat);
    luaTableProperty(push, pushButtonMap(), "autoDefault", &autoDefault, &setAutoDefault);
    push.property("menu", &menuOf, &setMenuOf);

    class_<QRadioButton, QAbstractButton> radio("RadioButton");
    radio.def("__init", &initButton<QRadioButton>)
        .def("__init", &initButtonParent<QRadioButton>)
        .def("__init", &initButtonText<QRadioButton>)
        .def("__init", &initButtonTextParent<QRadioButton>)
        .def("__init", &initButtonTable<QRadioButton, radioButtonMap>)
        .def("__call", &applyButtonTable<QRadioButton, radioButtonMap>);

    class_<QButtonGroup, QObject> group("ButtonGroup");
    group.def("__init", &initGroup)
        .def("__init", &initGroupParent)
        .def("__init", &initGroupTable)
        .def("__call", &applyGroupTable)
        .def("addButton", &groupAdd)
        .def("addButton", &groupAddId)
        .def("removeButton", &groupRemove)
        .def("button", &groupButton)
        .def("buttonCount", &groupCount)
        .def("buttonAt", &groupButtonAt)
        .def("id", &groupId)
        .def("setId", &groupSetId)
        .def("checkedButton", &groupChecked)
        .def("checkedId", &groupCheckedId);
    luaTableProperty(group, buttonGroupMap(), "exclusive", &groupExclusive, &setGroupExclusive);

    luabind::scope all(keys);
    // luabind overloads the comma operator, so this line chains the classes onto the scope in the
    // order written. AbstractButton must stay ahead of CheckBox, PushButton and RadioButton, since
    // luabind needs a base registered before its derived classes.
    all, button, check, push, radio, group;
    return all;
}
