#include "qtwidgets/qtwidgetbinding.h"
#include "qtobjects/qluaobjecttree.h"
#include "values/qluamemory.h"
#include "values/qluatexts.h"

#include "qtvalues/image.h"
#include "qtvalues/painter.h"
#include "qtwidgets/qluawidgettables.h"
#include "values/qluacoordinate.h"
#include "values/qluaenums.h"
#include "values/qluastatetoken.h"
#include "values/qluavalues.h"
#include "values/qluawindowcost.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QApplication>
#include <QFont>
#include <QKeySequence>
#include <QLayout>
#include <QMargins>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace {

void initWidget(const luabind::argument &self)
{
    adoptQObject(self, new QWidget);
}

void initWidgetWithParent(const luabind::argument &self, QWidget *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, true);
    adoptQObject(self, new QWidget(parent));
}

luabind::object applyWidgetTable(const luabind::argument &self, const luabind::object &table)
{
    luabind::object value = selfObject(self);
    if (QWidget *widget = luabind::object_cast<QWidget *>(value))
        applyPropertyMaps({{&widgetPropertyMap(), widget}}, table);
    return value;
}

bool sameWidget(QWidget *a, QWidget *b)
{
    return a == b;
}

// Showing, hiding and closing run the widget's event handlers, which a
// script's filters and Lua virtuals may see.
template <void (*Call)(QWidget &)>
void guarded(QWidget &widget, lua_State *L)
{
    QLuaCallGuard guard(L);
    Call(widget);
    guard.finish();
}

void doShow(QWidget &w) { w.show(); }
void doHide(QWidget &w) { w.hide(); }
void doRaise(QWidget &w) { w.raise(); }
void doLower(QWidget &w) { w.lower(); }
void doAdjustSize(QWidget &w) { w.adjustSize(); }
void doActivate(QWidget &w) { w.activateWindow(); }
void doClearFocus(QWidget &w) { w.clearFocus(); }
void doSetFocus(QWidget &w) { w.setFocus(); }
// Painting at once inside the paint of its window would paint into the
// backing store Qt's painter is drawing into, under that painter.
void checkRepaint(const QWidget &w)
{
    if (luaWindowPainting(&w))
        throw std::runtime_error("repaint: the window is being painted; update paints it once it is done");
}
// Rendering runs the widget's own paint again: not while its window's runs.
// The style may paint the whole widget into an image of its size first
// (a button 2^31 pixels wide): that image, and the pictures more the
// rendering itself makes of the widget's size, are asked of the run's budget.
void checkRender(const QWidget &w, lua_State *L, int pictures = 0)
{
    if (luaWindowPainting(&w))
        throw std::runtime_error("render: the widget's window is being painted");
    // Rendered whole, as a window is painted: past a window's bound, one
    // call would hold the program for seconds. The memory is judged first,
    // as a show's.
    luaRequireMemory(L, (1 + pictures) * luaWindowBytes(&w, w.size()));
    luaCheckRenderSize(&w, "render");
}
void doRepaint(QWidget &w)
{
    checkRepaint(w);
    w.repaint();
}
void doUpdate(QWidget &w) { w.update(); }
void doUpdateGeometry(QWidget &w) { w.updateGeometry(); }
void doShowMaximized(QWidget &w) { w.showMaximized(); }
void doShowMinimized(QWidget &w) { w.showMinimized(); }
void doShowNormal(QWidget &w) { w.showNormal(); }
void doShowFullScreen(QWidget &w) { w.showFullScreen(); }

bool closeWidget(QWidget &widget, lua_State *L)
{
    QLuaCallGuard guard(L);
    const bool closed = widget.close();
    guard.finish();
    return closed;
}

// Positions, sizes and rectangles go through luaCoordinate: Qt adds them up
// in int inline (QRect(x, y, w, h) works out x + w - 1).
void moveTo(QWidget &w, QLuaCoordinate x, QLuaCoordinate y) { w.move(x, y); }
void moveToPoint(QWidget &w, const QPoint &p) { w.move(luaPoint(p)); }
void resizeTo(QWidget &w, QLuaCoordinate width, QLuaCoordinate height) { w.resize(width, height); }
void resizeToSize(QWidget &w, const QSize &s) { w.resize(luaSize(s)); }
void setGeometry4(QWidget &w, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate width, QLuaCoordinate height)
{
    w.setGeometry(luaRect(x, y, width, height));
}
void setBaseSize2(QWidget &w, QLuaCoordinate width, QLuaCoordinate height) { w.setBaseSize(width, height); }
void setSizeIncrement2(QWidget &w, QLuaCoordinate width, QLuaCoordinate height)
{
    w.setSizeIncrement(width, height);
}
QSizePolicy::Policy sizePolicyOf(double v)
{
    return luaEnum(v, QSizePolicy::Fixed, QSizePolicy::Ignored, "size policy");
}
void setSizePolicy2(QWidget &w, double h, double v) { w.setSizePolicy(sizePolicyOf(h), sizePolicyOf(v)); }
// Qt keeps the attributes as bits of a fixed array.
Qt::WidgetAttribute attributeOf(double attribute)
{
    return luaEnum(attribute, Qt::WA_Disabled, Qt::WidgetAttribute(Qt::WA_AttributeCount - 1), "widget attribute");
}
// The attributes in which Qt records a widget's state for itself (created,
// mapped, polished, a move or resize pending, which properties were set):
// Qt's own calls set and clear them as they act, and trust them. Set from
// outside they put that record out of step with the widget: a widget marked
// created without a native window is shown full screen through a null one.
bool isQtsRecord(Qt::WidgetAttribute attribute)
{
    switch (attribute) {
    case Qt::WA_UnderMouse:
    case Qt::WA_LaidOut:
    case Qt::WA_Mapped:
    case Qt::WA_WState_Visible:
    case Qt::WA_WState_Hidden:
    case Qt::WA_PendingMoveEvent:
    case Qt::WA_PendingResizeEvent:
    case Qt::WA_Resized:
    case Qt::WA_Moved:
    case Qt::WA_PendingUpdate:
    case Qt::WA_InvalidSize:
    case Qt::WA_OutsideWSRange:
    case Qt::WA_GrabbedShortcut:
    case Qt::WA_WState_Created:
    case Qt::WA_WState_CompressKeys:
    case Qt::WA_WState_InPaintEvent:
    case Qt::WA_WState_Reparented:
    case Qt::WA_WState_ConfigPending:
    case Qt::WA_WState_Polished:
    case Qt::WA_WState_OwnSizePolicy:
    case Qt::WA_WState_ExplicitShowHide:
    case Qt::WA_DropSiteRegistered:
    case Qt::WA_StyledBackground:
    case Qt::WA_CanHostQMdiSubWindowTitleBar:
    case Qt::WA_StyleSheet:
    case Qt::WA_WState_WindowOpacitySet:
    case Qt::WA_WState_AcceptedTouchBeginEvent:
    case Qt::WA_StyleSheetTarget:
        return true;
    default:
        return false;
    }
}
// With WA_DeleteOnClose, Qt deletes the widget (by deleteLater) whenever it
// is closed: only one the script owns, and through the one door.
void setAttributeOf(QWidget &w, double attribute, bool on)
{
    const Qt::WidgetAttribute checked = attributeOf(attribute);
    if (isQtsRecord(checked))
        throw QLuaArgumentError(QStringLiteral("bad argument: widget attribute %1 is Qt's own record of the widget's "
                                               "state: scripts may read it (testAttribute), not set it")
                                    .arg(int(checked)));
    if (checked == Qt::WA_DeleteOnClose && on) {
        const QString refusal = luaOwnershipRefusal(&w, "delete");
        if (!refusal.isEmpty())
            throw std::runtime_error(("Widget.setAttribute: " + refusal).toStdString());
        luaDeleteLaterThroughDoor(&w);
    }
    w.setAttribute(checked, on);
}
bool testAttributeOf(const QWidget &w, double attribute) { return w.testAttribute(attributeOf(attribute)); }
bool isVisibleTo(const QWidget &w, QWidget *ancestor) { return w.isVisibleTo(ancestor); }
bool isAncestorOf(const QWidget &w, QWidget *child) { return w.isAncestorOf(child); }
QWidget *childAtXY(const QWidget &w, QLuaCoordinate x, QLuaCoordinate y) { return w.childAt(x, y); }
QWidget *childAtPoint(const QWidget &w, const QPoint &p) { return w.childAt(luaPoint(p)); }
// The mapped point is clamped too: a widget a script moved far may lie
// further away than any coordinate it can give.
QPoint mapToGlobalOf(const QWidget &w, const QPoint &p) { return luaPoint(w.mapToGlobal(luaPoint(p))); }
QPoint mapFromGlobalOf(const QWidget &w, const QPoint &p) { return luaPoint(w.mapFromGlobal(luaPoint(p))); }
QPoint mapToParentOf(const QWidget &w, const QPoint &p) { return luaPoint(w.mapToParent(luaPoint(p))); }
QPoint mapFromParentOf(const QWidget &w, const QPoint &p) { return luaPoint(w.mapFromParent(luaPoint(p))); }
void updateRect(QWidget &w, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate width, QLuaCoordinate height)
{
    w.update(luaRect(x, y, width, height));
}
// Qt walks from the widget up to other and steps past the top when other is
// not on the way.
void requireAncestor(const QWidget &w, const QWidget *other, const char *member)
{
    if (other != &w && !other->isAncestorOf(&w))
        throw std::runtime_error(std::string("Widget:") + member
                                 + ": the widget given is not this widget or one of its parents");
}
QPoint mapToOf(const QWidget &w, QWidget *other, const QPoint &p)
{
    if (!other)
        return p;
    requireAncestor(w, other, "mapTo");
    return luaPoint(w.mapTo(other, luaPoint(p)));
}
QPoint mapFromOf(const QWidget &w, QWidget *other, const QPoint &p)
{
    if (!other)
        return p;
    requireAncestor(w, other, "mapFrom");
    return luaPoint(w.mapFrom(other, luaPoint(p)));
}
void scrollBy(QWidget &w, QLuaCoordinate dx, QLuaCoordinate dy) { w.scroll(dx, dy); }
void scrollRectBy(QWidget &w, QLuaCoordinate dx, QLuaCoordinate dy, const QRect &r) { w.scroll(dx, dy, luaRect(r)); }
void repaintRect(QWidget &w, const QRect &r, lua_State *L)
{
    checkRepaint(w);
    QLuaCallGuard guard(L);
    w.repaint(luaRect(r));
    guard.finish();
}
void repaintXYWH(QWidget &w, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate width, QLuaCoordinate height,
                 lua_State *L)
{
    checkRepaint(w);
    QLuaCallGuard guard(L);
    w.repaint(luaRect(x, y, width, height));
    guard.finish();
}
void updateRectOf(QWidget &w, const QRect &r) { w.update(luaRect(r)); }
QByteArray saveGeometryOf(const QWidget &w) { return w.saveGeometry(); }
bool restoreGeometryOf(QWidget &w, const QByteArray &bytes) { return w.restoreGeometry(bytes); }
// The context is always the window: a script's shortcut serves its dialog.
int grabShortcutOf(QWidget &w, const QKeySequence &keys) { return w.grabShortcut(keys, Qt::WindowShortcut); }
void releaseShortcutOf(QWidget &w, int id) { w.releaseShortcut(id); }
void grabMouseOf(QWidget &w) { w.grabMouse(); }
void grabKeyboardOf(QWidget &w) { w.grabKeyboard(); }
void releaseMouseOf(QWidget &w) { w.releaseMouse(); }
void releaseKeyboardOf(QWidget &w) { w.releaseKeyboard(); }

// Rendering runs the widget's paint events (a Lua paintEvent among them);
// the whole widget, its background and children included.
constexpr QWidget::RenderFlags renderFlags = QWidget::DrawWindowBackground | QWidget::DrawChildren;
// Qt renders through its painter while it runs those paint events, where a
// script could end a painter of its own or free the image it paints: the
// widget renders into a picture of its own, which is drawn on the script's
// image or painter once no Lua runs any more. Null for an empty widget.
QImage renderedPicture(QWidget &w, lua_State *L)
{
    checkRender(w, L, 1);
    QImage picture(w.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::transparent);
    QLuaMemoryCharge charge;
    charge.set(L, picture.sizeInBytes());
    QLuaCallGuard guard(L);
    // Qt lays a widget never shown out as it renders it: what it paints is
    // judged again at that size, and the call fails rather than paint past
    // the bound.
    QString refused;
    const bool within =
        luaRenderWithinBounds(&w, [&] { w.render(&picture, QPoint(), QRegion(), renderFlags); }, &refused);
    guard.finish();
    if (!within)
        throw std::runtime_error(QStringLiteral("render: %1").arg(refused).toStdString());
    return picture;
}
// A painter the paint events ended (or moved) paints what it paints now.
void renderOnPainterAt(QWidget &w, ScriptPainter &painter, const QPoint &offset, lua_State *L)
{
    const QImage picture = renderedPicture(w, L);
    if (!picture.isNull() && painter.isActive())
        painter.drawImage(luaPoint(offset), picture);
}
void renderOnPainter(QWidget &w, ScriptPainter &painter, lua_State *L)
{
    renderOnPainterAt(w, painter, QPoint(), L);
}
// An image a script's painter is painting takes the rendering through that
// painter, which stays the image's painter; otherwise a painter of its own
// paints it (indexed images included) and ends.
void renderOnImageAt(QWidget &w, ScriptImage &image, const QPoint &offset, lua_State *L)
{
    const QImage picture = renderedPicture(w, L);
    if (picture.isNull())
        return;
    if (image.painter && image.painter->isActive()) {
        image.painter->drawImage(luaPoint(offset), picture);
        return;
    }
    ScriptPainter painter;
    if (painter.beginImage(image, L)) {
        painter.drawImage(luaPoint(offset), picture);
        painter.finish();
    }
}
void renderOnImage(QWidget &w, ScriptImage &image, lua_State *L)
{
    renderOnImageAt(w, image, QPoint(), L);
}
// A widget paints only inside its own paint event, where Qt allows it; a
// widget rendered into itself would paint forever.
void renderOnWidgetAt(QWidget &w, QWidget *target, const QPoint &offset, lua_State *L)
{
    checkRender(w, L);
    if (!target || target == &w || w.isAncestorOf(target))
        return;
    QLuaCallGuard guard(L);
    QString refused;
    const bool within =
        luaRenderWithinBounds(&w, [&] { w.render(target, luaPoint(offset), QRegion(), renderFlags); }, &refused);
    guard.finish();
    if (!within)
        throw std::runtime_error(QStringLiteral("render: %1").arg(refused).toStdString());
}
void renderOnWidget(QWidget &w, QWidget *target, lua_State *L)
{
    renderOnWidgetAt(w, target, QPoint(), L);
}
void unsetCursorOf(QWidget &w) { w.unsetCursor(); }
void unsetLayoutDirectionOf(QWidget &w) { w.unsetLayoutDirection(); }
void unsetLocaleOf(QWidget &w) { w.unsetLocale(); }
void clearMaskOf(QWidget &w) { w.clearMask(); }
bool isEnabledToOf(const QWidget &w, QWidget *ancestor) { return w.isEnabledTo(ancestor); }
QRect childrenRectOf(const QWidget &w) { return w.childrenRect(); }
void setFocusReason(QWidget &w, double reason)
{
    w.setFocus(luaEnum(reason, Qt::MouseFocusReason, Qt::NoFocusReason, "focus reason"));
}
void setTabOrder(QWidget *first, QWidget *second) { QWidget::setTabOrder(first, second); }

// Strings
QString windowTitle(const QWidget &w) { return w.windowTitle(); }
void setWindowTitle(QWidget &w, const QString &v, lua_State *L)
{
    luaEnterText(L, &w, "setWindowTitle", "Widget", "windowTitle", v);
    w.setWindowTitle(v);
}
QString windowIconText(const QWidget &w) { return w.windowIconText(); }
void setWindowIconText(QWidget &w, const QString &v, lua_State *L)
{
    luaEnterText(L, &w, "setWindowIconText", "Widget", "windowIconText", v);
    w.setWindowIconText(v);
}
QString windowFilePath(const QWidget &w) { return w.windowFilePath(); }
void setWindowFilePath(QWidget &w, const QString &v, lua_State *L)
{
    luaEnterText(L, &w, "setWindowFilePath", "Widget", "windowFilePath", v);
    w.setWindowFilePath(v);
}
QString windowRole(const QWidget &w) { return w.windowRole(); }
void setWindowRole(QWidget &w, const QString &v, lua_State *L)
{
    luaEnterText(L, &w, "setWindowRole", "Widget", "windowRole", v);
    w.setWindowRole(v);
}
QString styleSheet(const QWidget &w) { return w.styleSheet(); }
void setStyleSheet(QWidget &w, const QString &v, lua_State *L)
{
    luaCheckText(L, "Widget", "styleSheet", v, QLuaTextKind::StyleSheet);
    luaCheckStyleSheetReach(&w, v.size(), "Widget", "styleSheet");
    luaEnterText(L, &w, "setStyleSheet", "Widget", "styleSheet", v, QLuaTextKind::StyleSheet);
    w.setStyleSheet(v);
}
QString toolTip(const QWidget &w) { return w.toolTip(); }
void setToolTip(QWidget &w, const QString &v, lua_State *L)
{
    luaCheckText(L, "Widget", "toolTip", v, QLuaTextKind::Interface);
    luaRequireTipWindow(L, v, QLuaTipWindow::ToolTip);
    luaChargeText(L, &w, "setToolTip", v);
    w.setToolTip(v);
}

// Booleans
bool isEnabled(const QWidget &w) { return w.isEnabled(); }
void setEnabled(QWidget &w, bool v) { w.setEnabled(v); }
bool isWindowModified(const QWidget &w) { return w.isWindowModified(); }
void setWindowModified(QWidget &w, bool v) { w.setWindowModified(v); }
bool isHidden(const QWidget &w) { return w.isHidden(); }
void setHidden(QWidget &w, bool v) { w.setHidden(v); }
bool hasMouseTracking(const QWidget &w) { return w.hasMouseTracking(); }
void setMouseTracking(QWidget &w, bool v) { w.setMouseTracking(v); }
bool updatesEnabled(const QWidget &w) { return w.updatesEnabled(); }
void setUpdatesEnabled(QWidget &w, bool v) { w.setUpdatesEnabled(v); }
bool acceptDrops(const QWidget &w) { return w.acceptDrops(); }
void setAcceptDrops(QWidget &w, bool v) { w.setAcceptDrops(v); }
bool isVisible(const QWidget &w) { return w.isVisible(); }
void setVisible(QWidget &w, bool v) { w.setVisible(v); }

// Sizes
int maximumWidth(const QWidget &w) { return w.maximumWidth(); }
void setMaximumWidth(QWidget &w, QLuaCoordinate v) { w.setMaximumWidth(v); }
int maximumHeight(const QWidget &w) { return w.maximumHeight(); }
void setMaximumHeight(QWidget &w, QLuaCoordinate v) { w.setMaximumHeight(v); }
int minimumWidth(const QWidget &w) { return w.minimumWidth(); }
void setMinimumWidth(QWidget &w, QLuaCoordinate v) { w.setMinimumWidth(v); }
int minimumHeight(const QWidget &w) { return w.minimumHeight(); }
void setMinimumHeight(QWidget &w, QLuaCoordinate v) { w.setMinimumHeight(v); }

// The geometry setters keep the other edges, as a script expects of "x = 5".
// Qt may hold a widget beyond the coordinates a script can give (a window's
// frame adds to its position), so the kept edges are read and added in 64
// bits and the rectangle clamped again.
int xOf(const QWidget &w) { return w.x(); }
int yOf(const QWidget &w) { return w.y(); }
int widthOf(const QWidget &w) { return w.width(); }
int heightOf(const QWidget &w) { return w.height(); }
struct HeldGeometry
{
    explicit HeldGeometry(const QWidget &w)
    {
        const QRect g = w.geometry();
        x = g.left();
        y = g.top();
        width = qint64(g.right()) - g.left() + 1;
        height = qint64(g.bottom()) - g.top() + 1;
    }
    qint64 x, y, width, height;
};
void setX(QWidget &w, QLuaCoordinate v)
{
    const HeldGeometry g(w);
    w.setGeometry(luaRect(v, g.y, g.width, g.height));
}
void setY(QWidget &w, QLuaCoordinate v)
{
    const HeldGeometry g(w);
    w.setGeometry(luaRect(g.x, v, g.width, g.height));
}
void setWidthOf(QWidget &w, QLuaCoordinate v)
{
    const HeldGeometry g(w);
    w.setGeometry(luaRect(g.x, g.y, v, g.height));
}
void setHeightOf(QWidget &w, QLuaCoordinate v)
{
    const HeldGeometry g(w);
    w.setGeometry(luaRect(g.x, g.y, g.width, v));
}

// Enumerations and flag sets as their Qt numbers.
// Unsigned, so that a hint of the top bit reads back as it was set.
double windowFlags(const QWidget &w) { return double(unsigned(w.windowFlags().toInt())); }
// New flags may make a widget a window of its own or put it back into its
// parent's, and remake its native window: not while Qt paints its window,
// and a window stays one while Qt calls into Lua for it.
void setWindowFlags(QWidget &w, double v)
{
    const Qt::WindowFlags flags = luaFlags<Qt::WindowFlags>(v, QLuaFlagBits::windowFlags, "window flags");
    if (flags != w.windowFlags() && luaWindowPainting(&w))
        throw std::runtime_error("a widget cannot join or leave a window while Qt paints it");
    if (!(flags & Qt::Window) && QLuaLoop::waiting(&w))
        throw std::runtime_error("a dialog cannot stop being a window while it waits in exec");
    if (!(flags & Qt::Window) && luaWindowInQtCall(&w))
        throw std::runtime_error(luaWindowInQtCallMessage);
    w.setWindowFlags(flags);
}
int windowState(const QWidget &w) { return int(w.windowState()); }
void setWindowState(QWidget &w, double v)
{
    w.setWindowState(luaFlags<Qt::WindowStates>(v, QLuaFlagBits::windowStates, "window state"));
}
int windowModality(const QWidget &w) { return int(w.windowModality()); }
void setWindowModality(QWidget &w, double v)
{
    w.setWindowModality(luaEnum(v, Qt::NonModal, Qt::ApplicationModal, "window modality"));
}
int backgroundRole(const QWidget &w) { return int(w.backgroundRole()); }
// Qt indexes the palette's colour array with the role.
QPalette::ColorRole colorRoleOf(double v)
{
    return luaEnum(v, QPalette::WindowText, QPalette::ColorRole(QPalette::NColorRoles - 1), "colour role");
}
void setBackgroundRole(QWidget &w, double v) { w.setBackgroundRole(colorRoleOf(v)); }
int foregroundRole(const QWidget &w) { return int(w.foregroundRole()); }
void setForegroundRole(QWidget &w, double v) { w.setForegroundRole(colorRoleOf(v)); }
int focusPolicy(const QWidget &w) { return int(w.focusPolicy()); }
void setFocusPolicy(QWidget &w, double v) { w.setFocusPolicy(luaEnum(v, Qt::NoFocus, Qt::WheelFocus, "focus policy")); }
int layoutDirection(const QWidget &w) { return int(w.layoutDirection()); }
void setLayoutDirection(QWidget &w, double v)
{
    w.setLayoutDirection(luaEnum(v, Qt::LeftToRight, Qt::LayoutDirectionAuto, "layout direction"));
}
double windowOpacity(const QWidget &w) { return w.windowOpacity(); }
void setWindowOpacity(QWidget &w, double v) { w.setWindowOpacity(v); }

// Object-valued properties: a table may give them too, as the bound value.
QSize baseSize(const QWidget &w) { return w.baseSize(); }
void setBaseSize(QWidget &w, const QSize &v) { w.setBaseSize(luaSize(v)); }
QRect geometryOf(const QWidget &w) { return w.geometry(); }
void setGeometryOf(QWidget &w, const QRect &v) { w.setGeometry(luaRect(v)); }
void setBaseSizeFromTable(QWidget &w, const luabind::object &v)
{
    if (auto size = luabind::object_cast_nothrow<QSize>(v))
        w.setBaseSize(luaSize(*size));
}
void setGeometryFromTable(QWidget &w, const luabind::object &v)
{
    if (auto rect = luabind::object_cast_nothrow<QRect>(v))
        w.setGeometry(luaRect(*rect));
}

QFont fontOf(const QWidget &w) { return w.font(); }
void setFontOf(QWidget &w, const QFont &v) { w.setFont(v); }
void setFontFromTable(QWidget &w, const luabind::object &v)
{
    if (auto font = luabind::object_cast_nothrow<QFont>(v))
        w.setFont(*font);
}

QLayout *layoutOf(const QWidget &w) { return w.layout(); }
// Installing a layout lays out and reparents its widgets, which may call
// Lua layouts and filters.
void setLayoutOf(QWidget &w, QLayout *layout, lua_State *L)
{
    if (!layout)
        return;
    luaAdmitChild(&w, layout);
    QLuaCallGuard guard(L);
    w.setLayout(layout);
    guard.finish();
}
void setLayoutFromTable(QWidget &w, const luabind::object &v)
{
    QLayout *layout = nullptr;
    try {
        layout = luabind::object_cast_nothrow<QLayout *>(v).get_value_or(nullptr);
    } catch (const std::exception &) {
        layout = nullptr;
    }
    if (layout)
        setLayoutOf(w, layout, v.interpreter());
}

QPoint posOf(const QWidget &w) { return w.pos(); }
void setPosOf(QWidget &w, const QPoint &p) { w.move(luaPoint(p)); }
bool hasFocus(const QWidget &w) { return w.hasFocus(); }
bool underMouse(const QWidget &w) { return w.underMouse(); }
bool isActiveWindow(const QWidget &w) { return w.isActiveWindow(); }
bool isFullScreen(const QWidget &w) { return w.isFullScreen(); }
bool isMaximized(const QWidget &w) { return w.isMaximized(); }
bool isMinimized(const QWidget &w) { return w.isMinimized(); }
bool isModal(const QWidget &w) { return w.isModal(); }
bool isWindow(const QWidget &w) { return w.isWindow(); }
QWidget *windowOf(const QWidget &w) { return w.window(); }
QWidget *parentWidgetOf(const QWidget &w) { return w.parentWidget(); }
QWidget *focusWidgetOf(const QWidget &w) { return w.focusWidget(); }
QWidget *nativeParentWidgetOf(const QWidget &w) { return w.nativeParentWidget(); }
QWidget *nextInFocusChainOf(const QWidget &w) { return w.nextInFocusChain(); }
QWidget *previousInFocusChainOf(const QWidget &w) { return w.previousInFocusChain(); }
QWidget *focusProxyOf(const QWidget &w) { return w.focusProxy(); }
void setFocusProxyOf(QWidget &w, QWidget *proxy) { w.setFocusProxy(proxy); }
QRect rectOf(const QWidget &w) { return w.rect(); }
QRect frameGeometryOf(const QWidget &w) { return w.frameGeometry(); }
QRect contentsRectOf(const QWidget &w) { return w.contentsRect(); }
QSize sizeOf(const QWidget &w) { return w.size(); }
QSize frameSizeOf(const QWidget &w) { return w.frameSize(); }
QSize sizeHintOf(const QWidget &w) { return w.sizeHint(); }
QSize sizeIncrementOf(const QWidget &w) { return w.sizeIncrement(); }
void setSizeIncrementOf(QWidget &w, const QSize &s) { w.setSizeIncrement(luaSize(s)); }
QMargins contentsMarginsOf(const QWidget &w) { return w.contentsMargins(); }
int windowTypeOf(const QWidget &w) { return int(w.windowType()); }

} // namespace

luabind::scope bindWidget()
{
    using luabind::class_;
    using luabind::def;
    QLuaPropertyMap &map = widgetPropertyMap();
    class_<QWidget, QObject> cls("Widget");
    cls.scope[def("setTabOrder", &setTabOrder)];
    cls.def("__init", &initWidget)
        .def("__init", &initWidgetWithParent)
        .def("__call", &applyWidgetTable)
        .def("__eq", &sameWidget)
        .def("activateWindow", &guarded<doActivate>)
        .def("adjustSize", &guarded<doAdjustSize>)
        .def("childAt", &childAtXY)
        .def("childAt", &childAtPoint)
        .def("clearFocus", &guarded<doClearFocus>)
        .def("close", &closeWidget)
        .def("hide", &guarded<doHide>)
        .def("isAncestorOf", &isAncestorOf)
        .def("isVisible", &isVisibleTo)
        .def("lower", &guarded<doLower>)
        .def("mapFromGlobal", &mapFromGlobalOf)
        .def("mapFromParent", &mapFromParentOf)
        .def("mapToGlobal", &mapToGlobalOf)
        .def("mapToParent", &mapToParentOf)
        .def("move", &moveTo)
        .def("move", &moveToPoint)
        .def("raise", &guarded<doRaise>)
        .def("repaint", &guarded<doRepaint>)
        .def("resize", &resizeTo)
        .def("resize", &resizeToSize)
        .def("setAttribute", &setAttributeOf)
        .def("setBaseSize", &setBaseSize2)
        .def("setFocus", &guarded<doSetFocus>)
        .def("setGeometry", &setGeometry4)
        .def("setSizeIncrement", &setSizeIncrement2)
        .def("setSizePolicy", &setSizePolicy2)
        .def("show", &guarded<doShow>)
        .def("showFullScreen", &guarded<doShowFullScreen>)
        .def("showMaximized", &guarded<doShowMaximized>)
        .def("showMinimized", &guarded<doShowMinimized>)
        .def("showNormal", &guarded<doShowNormal>)
        .def("testAttribute", &testAttributeOf)
        .def("update", &guarded<doUpdate>)
        .def("update", &updateRect)
        .def("updateGeometry", &guarded<doUpdateGeometry>)
        .def("mapTo", &mapToOf)
        .def("mapFrom", &mapFromOf)
        .def("scroll", &scrollBy)
        .def("scroll", &scrollRectBy)
        .def("repaint", &repaintRect)
        .def("repaint", &repaintXYWH)
        .def("update", &updateRectOf)
        .def("saveGeometry", &saveGeometryOf)
        .def("restoreGeometry", &restoreGeometryOf)
        .def("grabShortcut", &grabShortcutOf)
        .def("releaseShortcut", &releaseShortcutOf)
        .def("grabMouse", &grabMouseOf)
        .def("grabKeyboard", &grabKeyboardOf)
        .def("releaseMouse", &releaseMouseOf)
        .def("releaseKeyboard", &releaseKeyboardOf)
        .def("render", &renderOnPainter)
        .def("render", &renderOnPainterAt)
        .def("render", &renderOnImage)
        .def("render", &renderOnImageAt)
        .def("render", &renderOnWidget)
        .def("render", &renderOnWidgetAt)
        .def("unsetCursor", &unsetCursorOf)
        .def("unsetLayoutDirection", &unsetLayoutDirectionOf)
        .def("unsetLocale", &unsetLocaleOf)
        .def("clearMask", &clearMaskOf)
        .def("isEnabledTo", &isEnabledToOf)
        .def("childrenRect", &childrenRectOf)
        .def("setFocus", &setFocusReason);

    luaTableProperty(cls, map, "windowTitle", &windowTitle, &setWindowTitle);
    luaTableProperty(cls, map, "windowIconText", &windowIconText, &setWindowIconText);
    luaTableProperty(cls, map, "windowFilePath", &windowFilePath, &setWindowFilePath);
    luaTableProperty(cls, map, "windowRole", &windowRole, &setWindowRole);
    luaTableProperty(cls, map, "styleSheet", &styleSheet, &setStyleSheet);
    luaTableProperty(cls, map, "toolTip", &toolTip, &setToolTip);
    luaTableProperty(cls, map, "title", &windowTitle, &setWindowTitle);
    luaTableProperty(cls, map, "enabled", &isEnabled, &setEnabled);
    luaTableProperty(cls, map, "windowModified", &isWindowModified, &setWindowModified);
    luaTableProperty(cls, map, "modified", &isWindowModified, &setWindowModified);
    luaTableProperty(cls, map, "hidden", &isHidden, &setHidden);
    luaTableProperty(cls, map, "visible", &isVisible, &setVisible);
    luaTableProperty(cls, map, "mouseTracking", &hasMouseTracking, &setMouseTracking);
    luaTableProperty(cls, map, "updatesEnabled", &updatesEnabled, &setUpdatesEnabled);
    luaTableProperty(cls, map, "acceptDrops", &acceptDrops, &setAcceptDrops);
    luaTableProperty(cls, map, "maximumWidth", &maximumWidth, &setMaximumWidth);
    luaTableProperty(cls, map, "maximumHeight", &maximumHeight, &setMaximumHeight);
    luaTableProperty(cls, map, "minimumWidth", &minimumWidth, &setMinimumWidth);
    luaTableProperty(cls, map, "minimumHeight", &minimumHeight, &setMinimumHeight);
    luaTableProperty(cls, map, "maxWidth", &maximumWidth, &setMaximumWidth);
    luaTableProperty(cls, map, "maxW", &maximumWidth, &setMaximumWidth);
    luaTableProperty(cls, map, "maxHeight", &maximumHeight, &setMaximumHeight);
    luaTableProperty(cls, map, "maxH", &maximumHeight, &setMaximumHeight);
    luaTableProperty(cls, map, "minWidth", &minimumWidth, &setMinimumWidth);
    luaTableProperty(cls, map, "minW", &minimumWidth, &setMinimumWidth);
    luaTableProperty(cls, map, "minHeight", &minimumHeight, &setMinimumHeight);
    luaTableProperty(cls, map, "minH", &minimumHeight, &setMinimumHeight);
    luaTableProperty(cls, map, "x", &xOf, &setX);
    luaTableProperty(cls, map, "y", &yOf, &setY);
    luaTableProperty(cls, map, "width", &widthOf, &setWidthOf);
    luaTableProperty(cls, map, "w", &widthOf, &setWidthOf);
    luaTableProperty(cls, map, "heigth", &heightOf, &setHeightOf);
    luaTableProperty(cls, map, "h", &heightOf, &setHeightOf);
    luaTableProperty(cls, map, "windowFlags", &windowFlags, &setWindowFlags);
    luaTableProperty(cls, map, "windowState", &windowState, &setWindowState);
    luaTableProperty(cls, map, "windowModality", &windowModality, &setWindowModality);
    luaTableProperty(cls, map, "backgroundRole", &backgroundRole, &setBackgroundRole);
    luaTableProperty(cls, map, "foregroundRole", &foregroundRole, &setForegroundRole);
    luaTableProperty(cls, map, "focusPolicy", &focusPolicy, &setFocusPolicy);
    luaTableProperty(cls, map, "layoutDirection", &layoutDirection, &setLayoutDirection);
    luaTableProperty(cls, map, "windowOpacity", &windowOpacity, &setWindowOpacity);
    // Object-valued keys take the bound value a table gives.
    cls.property("baseSize", &baseSize, &setBaseSize);
    map.add("baseSize", &setBaseSizeFromTable);
    cls.property("geometry", &geometryOf, &setGeometryOf);
    map.add("geometry", &setGeometryFromTable);
    cls.property("font", &fontOf, &setFontOf);
    map.add("font", &setFontFromTable);
    cls.property("layout", &layoutOf, &setLayoutOf);
    map.add("layout", &setLayoutFromTable);

    cls.property("sizeIncrement", &sizeIncrementOf, &setSizeIncrementOf)
        .property("focusProxy", &focusProxyOf, &setFocusProxyOf)
        .property("pos", &posOf, &setPosOf)
        .property("focus", &hasFocus)
        .property("underMouse", &underMouse)
        .property("isActiveWindow", &isActiveWindow)
        .property("isFullScreen", &isFullScreen)
        .property("isMaximized", &isMaximized)
        .property("isMinimized", &isMinimized)
        .property("isModal", &isModal)
        .property("isWindow", &isWindow)
        .property("window", &windowOf)
        .property("parentWidget", &parentWidgetOf)
        .property("focusWidget", &focusWidgetOf)
        .property("nativeParentWidget", &nativeParentWidgetOf)
        .property("nextInFocusChain", &nextInFocusChainOf)
        .property("previousInFocusChain", &previousInFocusChainOf)
        .property("rect", &rectOf)
        .property("frameGeometry", &frameGeometryOf)
        .property("contentsRect", &contentsRectOf)
        .property("size", &sizeOf)
        .property("frameSize", &frameSizeOf)
        .property("sizeHint", &sizeHintOf)
        .property("contentsMargins", &contentsMarginsOf)
        .property("windowType", &windowTypeOf);
    return std::move(cls);
}

void releaseScriptGrabs()
{
    if (QWidget *grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // A popup takes the keys and clicks of the whole program while it is
    // open. Each close is bounded: a popup whose close is refused is hidden.
    for (int n = 0; n < 64; ++n) {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        if (!popup->close() || QApplication::activePopupWidget() == popup)
            popup->hide();
    }
}
