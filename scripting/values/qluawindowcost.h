#ifndef QLUAWINDOWCOST_H
#define QLUAWINDOWCOST_H

// The memory a script's window takes once shown, outside any call: Qt paints
// a top-level window into a backing store, an image of the window's size at
// 4 bytes a pixel (times the square of the screen's pixel ratio), which the
// event loop makes at the first paint after the window is shown or resized
// and keeps until the window goes. A dialog sized 32767 pixels square and
// shown would have Qt make 4 GB there, after the call that showed it.
//
// Every way a window comes to be shown or sized (show, exec, the visible
// property, a resize, a geometry, a minimum or fixed size, adjustSize, a
// maximized state, a layout growing a shown window, a child made a window)
// ends in the window's show or resize event, which the application sees
// before any filter of the script's own and before Qt paints. There the
// store of the windows a script made is charged to the run that made them,
// in place of their previous size. A size that does not fit the run's
// budget is refused: the window is not painted, is hidden as soon as the
// event loop runs (which ends a dialog's exec), and the run raises "not
// enough memory" at its next look at its memory, the return of the call
// that showed or sized it when there was one.
//
// A shown child is charged for its size the same way: the style paints some
// controls (a button's panel, a spin box's frame) into an image of the
// control's whole size, which a child 16777215 pixels wide makes gigabytes.
//
// A size that fits the memory may still take Qt seconds to paint in one go
// (a combo box 100001 pixels tall), where the watchdog cannot ask the user:
// each widget's area is bounded too (luaWindowPixelBound), and a larger one
// refused the same way, with an error naming its size.

#include <QtGlobal>

#include <functional>

struct lua_State;
class QObject;
class QSize;
class QString;
class QVariant;
class QWidget;

// The bytes of the backing store Qt makes for window shown at size; 0 for
// an empty size.
qint64 luaWindowBytes(const QWidget *window, const QSize &size);
// The device pixels of widget shown at size; 0 for an empty size.
qint64 luaWindowPixels(const QWidget *widget, const QSize &size);
// The most device pixels widget may have when shown: one paint of a larger
// one would hold the event loop for seconds, where no question to stop the
// script can come. A combo box, spin box, push or tool button or dial,
// which the style paints whole into an image of its size, may take 1048576
// (1024 x 1024), in a window or as one; any other window 8388608 (a 4K
// screen fits). Any other child is painted clipped to its window and has
// no bound (the largest qint64). A larger show or size is refused as a
// store that does not fit the memory is, the error naming the size.
qint64 luaWindowPixelBound(const QWidget *widget);
// A size refused where no call of the run caused it (a layout Qt posted
// grows a shown window after the setter that changed a font, a padding or a
// minimum size has returned) fails no call: an error raised at the run's next
// look would fail whatever handler runs next, which had no part in it. The
// widget is hidden all the same, and the refusal is said in the run's
// messages, naming the widget's class. callCaused: whether a bound call runs
// that caused what Qt does now (its error then comes at its return);
// report: says a message in the messages of the run of L. Set once by the
// layer that knows the bound calls; until then every refusal fails the next
// call, and with a null report none is said.
void luaSetWindowRefusalRoute(bool (*callCaused)(), void (*report)(lua_State *L, const QString &message));
// The most device pixels widget may have when rendered (render draws it
// whole, as a window is painted): a window's bound, or the bound of a
// control painted whole.
qint64 luaRenderPixelBound(const QWidget *widget);
// Throws std::runtime_error("member: too large to show: ...") when widget,
// or a control painted whole inside it that would be drawn with it, is past
// the bound of what one paint may cover: a render would hold the event loop
// for seconds as a show would.
void luaCheckRenderSize(const QWidget *widget, const char *member);
// Runs render, Qt's rendering of widget, judging each paint Qt sends for it
// (widget and the children drawn with it) at the size Qt has laid the
// widget out to by then: Qt lays a widget never shown out when it renders
// it, past the size luaCheckRenderSize saw. A widget past the bound
// luaCheckRenderSize applies is not painted. False when one was refused,
// with why given "too large to show: ..." as luaCheckRenderSize words it.
bool luaRenderWithinBounds(QWidget *widget, const std::function<void()> &render, QString *why);
// Watches object when it is a widget L's run made (nothing for any other
// object), until it is deleted: whenever it is a shown window, its backing
// store is charged to the run.
void luaWatchWindow(lua_State *L, QObject *object);
// What the backing store of widget is charged now; 0 when nothing (not
// watched, never shown as a window).
qint64 luaWindowCharge(const QObject *widget);

// A text a script gives Qt to show in a window of Qt's own (a tool tip, a
// "what's this" window: a widget's, an item's, a combo box entry's) is
// shown outside any call, when the mouse rests or help is asked for, in a
// window as large as the text's layout asks: a rich text in a font of 60000
// pixels makes a tip window 32767 pixels square, a store of 4 GB. Such a
// text is weighed where the script gives it: the store of the window Qt
// would make for it must fit what the run has left.
enum class QLuaTipWindow { ToolTip, WhatsThis };
// The bytes of the store of the window Qt makes to show text as kind, laid
// out as Qt lays it out (rich text as HTML with the tip's font; images at
// the size their attributes give, none read from a file); 0 for an empty
// text.
qint64 luaTipWindowBytes(const QString &text, QLuaTipWindow kind);
// Raises "not enough memory" unless the window Qt makes to show text as
// kind fits what L's run may still take. collect: Lua's garbage is
// collected first when it does not (never inside a Qt virtual, where
// finalisers must not run).
void luaRequireTipWindow(lua_State *L, const QString &text, QLuaTipWindow kind, bool collect = true);
// The same for a text stored in an item's role: the tool tip and "what's
// this" roles; nothing for other roles and values that are no text.
void luaRequireRoleTipWindow(lua_State *L, int role, const QVariant &value, bool collect = true);

#endif // QLUAWINDOWCOST_H
