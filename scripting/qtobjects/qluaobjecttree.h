#ifndef QLUAOBJECTTREE_H
#define QLUAOBJECTTREE_H

// How far the trees of objects a script builds may grow. Qt walks them by
// recursion, one stack frame or more per step: it paints a widget's children
// one sibling deeper on the stack each (QWidgetPrivate::paintSiblingsRecursive),
// and paints, polishes, lays out, propagates fonts and palettes to and deletes
// nested widgets, layouts and objects one level deeper each. Tens of
// thousands of children of one dialog, or a chain of widgets thousands deep,
// overflow the stack the first time the window is painted or deleted. A style
// sheet is matched against every widget it reaches (its widget's and those
// below), so its work is its length times those widgets.
//
// Every way a script gives an object a parent passes one check before Qt is
// called (luaAdmitChild; setParent goes through luaMoveObject, constructors
// through luaAdmitNewChild): who made the object (sandbox/qluaownership.h),
// what its parent may be, no cycle, and the bounds below (a layout weighed
// with the widgets it brings). A layout installed on a widget (or added to a
// layout that lays one out) brings every widget it holds, in its nested
// layouts too, and Qt moves each into that widget: each is judged there as
// if the script moved it itself. While Qt carries out a move the check let
// through, Lua may run (filters, Lua layouts): nothing the move's parent
// stands in moves meanwhile, so that no cycle closes under Qt's call. Behind that, while a bound call runs, each
// child Qt adds to any object is weighed as it is added (the ChildAdded
// event), and an addition of the script's past a bound is taken back once no
// call of Qt's into Lua runs any more (the child loses that parent; a new
// object is deleted by its constructor), which then raises the error naming
// the bound at the script's line. What Qt adds for itself (a dialog's size
// grip) is never taken back: Qt keeps its own pointer to it.

#include "qtobjects/qluanoloop.h"

#include <QList>
#include <QString>
#include <QtGlobal>

struct lua_State;
class QLayoutItem;
class QObject;
class QWidget;

// The most children one widget holds (widgets, its layout, other objects).
constexpr int luaMostChildren = 5000;
// The most timers a state's scripts run at once with Object.startTimer: each
// timer's events may start more, and Qt's timer lists grow without end.
constexpr int luaMostTimers = 1000;
// The most objects nested in one another, the outermost counted as 1: a
// window, its widgets, their layouts, the layouts in those, objects made
// children of any of them.
constexpr int luaMostNesting = 200;
// The most work of one style sheet: its characters (luaStyleSheetLeastWeight
// at least) times the widgets it reaches.
constexpr qint64 luaMostStyleSheetWork = 10000000;
// What a style sheet weighs at least, in characters: matching even a short
// sheet builds a style for each widget it reaches.
constexpr qint64 luaStyleSheetLeastWeight = 1000;

// The most items a layout written in Lua answers for: its count() says no
// more (a larger answer is an error), and Qt's walks through its items
// (itemAt until an empty answer) end there. Qt walks the items, one call
// into Lua each, whenever it installs, lays out or searches the layout.
constexpr int luaMostLayoutItems = 5000;

// A layout whose items Qt learns by asking a script (a Layout class written
// in Lua). The script may answer otherwise each time it is asked, so the
// check of what installing the layout moves reads what it holds (all it may
// answer: the items Qt handed it), and asks the script nothing.
class QLuaHeldLayoutItems
{
public:
    virtual QList<QLayoutItem *> heldItems() const = 0;

protected:
    ~QLuaHeldLayoutItems() = default;
};

// Starts weighing the children Qt adds while bound calls run. Once per
// application; nothing before the application object exists.
void luaWatchObjectTrees();

// Throws a std::runtime_error naming the rule when child (with what it
// holds) given to parent would break one: child is Qt's (luaScriptOwns) and
// would change its parent, a widget would stand under an object that is no
// widget or layout, parent is child or stands below it, or a bound breaks
// (for a layout given to a widget or a layout, its widgets count as the
// widget's children), a widget or layout would join or leave a window Qt
// is painting (QLuaPaintingWindow), child is a dialog waiting in exec or a
// window Qt is calling into Lua for (luaWindowInQtCall), or Qt is carrying
// out a move into child or into what it holds. A layout that lays out a
// widget once given to parent brings its widgets there: each that Qt would
// move meets every rule above, with that widget as its parent. Nothing for
// a null child; a null parent is checked for the ownership alone. levels:
// how many objects deeper than parent child will stand (Qt puts some
// children inside objects of its own). The move is taken as carried out by
// the running bound call until it returns.
void luaAdmitChild(const QObject *parent, const QObject *child, int levels = 1);

// luaAdmitChild for a container that keeps its own pointer to child (a
// viewport, a corner widget, a wizard's page, an item's widget): child is
// Qt's from then on (luaMarkKeptByQt), which a script may use but not move or
// free.
void luaAdmitHandOver(const QObject *parent, QObject *child, int levels = 1);

// Alive while a constructor given a parent runs. Qt tells the parent of its
// new child (ChildAdded) from inside the child's constructor, and a filter
// that changed the parent's tree then (installed a layout, moved a child)
// would leave Qt's list of the parent's children broken: a script's filters
// are quiet meanwhile (luaScriptFiltersQuiet).
class QLuaChildInTheMaking
{
public:
    QLuaChildInTheMaking();
    ~QLuaChildInTheMaking();
    QLuaChildInTheMaking(const QLuaChildInTheMaking &) = delete;
    QLuaChildInTheMaking &operator=(const QLuaChildInTheMaking &) = delete;
};

// Whether object is a window that Qt is calling into Lua for, for it or a
// widget it holds (an event a filter handles, an activation, a focus change):
// Qt's frames hold its native window meanwhile, which a window made a child
// loses (luaAdmitChild and Widget.windowFlags refuse with
// luaWindowInQtCallMessage). False for null and for any other object.
bool luaWindowInQtCall(const QObject *object);
constexpr const char *luaWindowInQtCallMessage = "a window cannot become a child while Qt delivers its events";

// Alive while Qt paints the window of painted (a widget; nothing for any
// other object) and calls into Lua for it: a filter given a Paint event, a
// Lua paintEvent. Qt walks the window's widgets and draws into its backing
// store meanwhile, so no widget joins or leaves that window (luaAdmitChild
// and luaAdmitNewChild refuse: "a widget cannot join or leave a window
// while Qt paints it"), and no event loop runs (QLuaNoLoop): it would paint
// the window again inside its paint.
class QLuaPaintingWindow
{
public:
    explicit QLuaPaintingWindow(const QObject *painted);
    ~QLuaPaintingWindow();
    QLuaPaintingWindow(const QLuaPaintingWindow &) = delete;
    QLuaPaintingWindow &operator=(const QLuaPaintingWindow &) = delete;

private:
    bool m_pushed = false;
    QLuaNoLoop m_noLoop;
};

// Whether Qt is painting the window widget stands in (QLuaPaintingWindow).
bool luaWindowPainting(const QWidget *widget);

// For a constructor given parent, before the object is made: throws the
// bound one more child (a widget when widget) of parent would break, else
// returns what the constructor holds while it runs. Nothing is checked for a
// null parent.
[[nodiscard]] QLuaChildInTheMaking luaAdmitNewChild(const QObject *parent, bool widget);

// The setParent of scripts: luaAdmitChild, a layout refused (it takes its
// parent only by being installed), then Qt's call: QWidget::setParent for a
// widget, so that the windows it leaves and joins know; a Lua error of a
// filter the move runs is raised. Nothing for a null object or the parent it
// has.
void luaMoveObject(lua_State *L, QObject *object, QObject *parent);

// The message of the bound that giving child its parent broke during the
// running bound call, that addition forgotten (the constructor that made
// child then deletes it); empty when none.
QString luaTakeRefusal(const QObject *child);

// Whether an addition past a bound waits to be taken back and may be now (no
// call of Qt's into Lua runs): the one test a bound call's return makes
// before luaSettleObjectTrees.
bool luaObjectTreesUnsettled();
// Whether a script's event filters are not to be called: while additions
// past a bound are taken back (they would add again what is taken back), and
// while a constructor given a parent runs (QLuaChildInTheMaking).
bool luaScriptFiltersQuiet();
// Takes back each addition past a bound made since the last settling, and
// returns the first one's message (empty when none): for the bound call's
// entry, when a call returns.
QString luaSettleObjectTrees();

// Throws a std::runtime_error "<className>: <member> of N characters ..."
// naming the bound when a style sheet of length characters set on widget
// would weigh more than luaMostStyleSheetWork with the widgets it reaches.
// Nothing for an empty sheet or a null widget.
void luaCheckStyleSheetReach(const QWidget *widget, qsizetype length, const char *className, const char *member);

#endif // QLUAOBJECTTREE_H
