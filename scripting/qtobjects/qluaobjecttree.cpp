#include "qtobjects/qluaobjecttree.h"

#include "qtobjects/qluaobjects.h"
#include "sandbox/qluaownership.h"
#include "values/qluastatetoken.h"

#include <QApplication>
#include <QChildEvent>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {
struct Refusal
{
    QPointer<QObject> child;
    QPointer<QObject> parent;
    QString message;
    // Refused for a style sheet's reach, which is not weighed again.
    bool reach;
};

std::vector<Refusal> &refusals()
{
    static std::vector<Refusal> list;
    return list;
}

// Taking an addition back sends events of its own, which may run a script's
// filters and their bound calls: those are not weighed again meanwhile.
bool settling = false;
// Constructors given a parent that run (QLuaChildInTheMaking).
int childrenInTheMaking = 0;

// The objects from the outermost down to object, both counted up to one past
// limit.
int depthOf(const QObject *object, int limit)
{
    int depth = 0;
    for (; object && depth <= limit; object = object->parent())
        ++depth;
    return depth;
}

// The levels of objects below object (0 when it holds none), counted up to
// one past limit.
int heightOf(const QObject *object, int limit)
{
    int height = 0;
    std::vector<std::pair<const QObject *, int>> stack{{object, 0}};
    while (!stack.empty()) {
        const auto [o, level] = stack.back();
        stack.pop_back();
        height = qMax(height, level);
        if (height > limit)
            break;
        for (const QObject *child : o->children())
            stack.emplace_back(child, level + 1);
    }
    return height;
}

// The widgets a style sheet set on object reaches (object itself and the
// widgets below it), counted up to one past limit.
qint64 widgetsUnder(const QObject *object, qint64 limit)
{
    if (!object->isWidgetType())
        return 0;
    qint64 count = 0;
    std::vector<const QObject *> stack{object};
    while (!stack.empty() && count <= limit) {
        const QObject *o = stack.back();
        stack.pop_back();
        ++count;
        for (const QObject *child : o->children()) {
            if (child->isWidgetType())
                stack.push_back(child);
        }
    }
    return count;
}

// The widgets under each widget a style sheet was weighed on during the
// running bound call, kept up as children are added: a call adding thousands
// of widgets under a sheet counts them once. Forgotten when a child leaves
// any object, and when the call returns.
struct Reach
{
    QPointer<const QObject> object;
    qint64 widgets;
    // Counted to the end; else the count stopped past a limit.
    bool whole;
};
QHash<const QObject *, Reach> &reaches()
{
    static QHash<const QObject *, Reach> map;
    return map;
}

// widgetsUnder of a widget a style sheet is set on, through reaches.
qint64 reachedUnder(const QObject *object, qint64 limit)
{
    QHash<const QObject *, Reach> &map = reaches();
    const auto it = map.constFind(object);
    if (it != map.constEnd() && it->object == object && (it->whole || it->widgets > limit))
        return it->widgets;
    const qint64 widgets = widgetsUnder(object, limit);
    map.insert(object, {object, widgets, widgets <= limit});
    return widgets;
}

// A widget subtree of widgets came under parent.
void reachGrew(const QObject *parent, qint64 widgets)
{
    QHash<const QObject *, Reach> &map = reaches();
    for (const QObject *o = parent; o; o = o->parent()) {
        const auto it = map.find(o);
        if (it != map.end())
            it->widgets += widgets;
    }
}

qint64 sheetWeight(qsizetype length)
{
    return qMax(qint64(length), luaStyleSheetLeastWeight);
}

// The most widgets a style sheet of length characters may reach.
qint64 mostReached(qsizetype length)
{
    return luaMostStyleSheetWork / sheetWeight(length);
}

QString childrenMessage()
{
    return QStringLiteral("a widget holds at most %1 children").arg(luaMostChildren);
}

QString nestingMessage()
{
    return QStringLiteral("widgets, layouts and objects nest at most %1 deep").arg(luaMostNesting);
}

QString reachMessage(qsizetype length)
{
    return QStringLiteral("a style sheet of %1 characters reaches at most %2 widgets (characters, %3 at least, times "
                          "widgets reached: %4 at most)")
        .arg(length)
        .arg(mostReached(length))
        .arg(luaStyleSheetLeastWeight)
        .arg(luaMostStyleSheetWork);
}

// The message of the bound that parent breaks holding child levels below it,
// child bringing added children to parent and widgets more to the style
// sheets over parent; empty when none. child may stand under parent already
// (added 0, widgets 0); null: an object yet to be made, holding nothing, a
// widget when widgets is not 0. sheets: whether the style sheets are weighed;
// reach tells whether they broke the bound.
QString refusalFor(const QObject *parent, const QObject *child, int levels, int added, qint64 widgets,
                   bool sheets = true, bool *reach = nullptr)
{
    if (parent->isWidgetType() && parent->children().size() + added > luaMostChildren)
        return childrenMessage();
    const int height = child ? heightOf(child, luaMostNesting) : 0;
    if (depthOf(parent, luaMostNesting) + levels + height > luaMostNesting)
        return nestingMessage();
    if (!sheets || !(child ? child->isWidgetType() : widgets > 0))
        return QString();
    for (const QObject *o = parent; o; o = o->parent()) {
        if (!o->isWidgetType())
            continue;
        const qsizetype length = static_cast<const QWidget *>(o)->styleSheet().size();
        if (length == 0)
            continue;
        const qint64 most = mostReached(length);
        if (reachedUnder(o, most) + widgets > most) {
            if (reach)
                *reach = true;
            return reachMessage(length);
        }
    }
    return QString();
}

// The child leaves parent again. A widget leaves its layout with its parent;
// a layout leaves the layout holding it. A layout installed on a widget
// cannot be taken off it: it goes (its widgets stay with the widget).
void takeBack(QObject *child, QObject *parent)
{
    if (child->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(child);
        widget->setParent(nullptr);
        // A widget joining a shown parent through a layout is shown later by
        // a queued call, which would now show it as a window of its own: an
        // explicit hide keeps it hidden.
        widget->hide();
        return;
    }
    if (auto *layout = qobject_cast<QLayout *>(child)) {
        if (auto *outer = qobject_cast<QLayout *>(parent)) {
            outer->removeItem(layout);
        } else if (parent->isWidgetType() && static_cast<QWidget *>(parent)->layout() == layout) {
            luaDeleteObjectLater(layout);
            return;
        }
    }
    child->setParent(nullptr);
}

// The windows Qt paints while it calls into Lua, innermost last. Only
// compared: each outlives its paint (deletes wait for Qt's calls).
std::vector<const QWidget *> &paintingWindows()
{
    static std::vector<const QWidget *> windows;
    return windows;
}

// The window object stands in: its own for a widget, its widget's for a
// layout; null for any other object or a layout on no widget.
const QWidget *windowOf(const QObject *object)
{
    if (!object)
        return nullptr;
    if (object->isWidgetType())
        return static_cast<const QWidget *>(object)->window();
    if (const auto *layout = qobject_cast<const QLayout *>(object))
        return layout->parentWidget() ? layout->parentWidget()->window() : nullptr;
    return nullptr;
}

bool paintingNow(const QWidget *window)
{
    const std::vector<const QWidget *> &windows = paintingWindows();
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

// Throws when child (a widget or a layout; null when the object is yet to
// be made) joining parent would change a window Qt is painting.
void refuseWhilePainting(const QObject *parent, const QObject *child)
{
    if (paintingWindows().empty())
        return;
    if (child && !child->isWidgetType() && !qobject_cast<const QLayout *>(child))
        return;
    if (paintingNow(windowOf(child)) || paintingNow(windowOf(parent)))
        throw std::runtime_error("a widget cannot join or leave a window while Qt paints it");
}

// The moves the checks let through whose bound call still runs: Qt may be
// carrying them out, and Lua runs inside (a filter of an event the move
// sends, a Lua layout answering Qt's walk through its items). Compared only.
struct Move
{
    QPointer<const QObject> parent;
    quint64 call;
};

std::vector<Move> &moves()
{
    static std::vector<Move> list;
    return list;
}

// A move into parent was let through: it stands until the running bound
// call returns.
void movingInto(const QObject *parent)
{
    const quint64 call = QLuaBoundCall::current();
    if (call == 0)
        return;
    std::vector<Move> &list = moves();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Move &move) { return !move.parent || !QLuaBoundCall::stillRunning(move.call); }),
               list.end());
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const Move &move) { return move.parent == parent && move.call == call; });
    if (!known)
        list.push_back({parent, call});
}

// Throws when object is the parent of a move Qt may be carrying out, or
// holds it: a move of object now could put that parent below what Qt is
// moving into it, a cycle Qt would walk for good.
void refuseWhileMovedInto(const QObject *object)
{
    for (const Move &move : moves()) {
        if (!move.parent || !QLuaBoundCall::stillRunning(move.call))
            continue;
        int walked = 0;
        for (const QObject *o = move.parent; o && walked <= luaMostNesting; o = o->parent(), ++walked) {
            if (o == object)
                throw std::runtime_error("an object cannot move while Qt moves another into it or into what it "
                                         "holds");
        }
    }
}

// Throws the rule child, given the parent parent (null: none), would break
// by the move alone, whoever asks it: the owner's (unless owner is false), a
// widget's parent, no cycle, no window Qt paints changed, no dialog waiting
// in exec moved, no window Qt calls into Lua for made a child, nothing Qt is
// moving another into given a parent.
void refuseMove(const QObject *parent, const QObject *child, bool owner = true)
{
    QString message = owner ? luaOwnershipRefusal(child, "move") : QString();
    if (message.isEmpty())
        message = luaParentRefusal(child, parent);
    if (!message.isEmpty())
        throw std::runtime_error(message.toStdString());
    refuseWhilePainting(parent, child);
    // Given a parent, a dialog becomes a widget inside it; its loop would
    // wait on a window that no longer is one.
    if (QLuaLoop::waiting(child))
        throw std::runtime_error("a dialog cannot be moved while it waits in exec");
    if (parent && luaWindowInQtCall(child))
        throw std::runtime_error(luaWindowInQtCallMessage);
    // Taken out from under its parent, it closes no cycle.
    if (parent)
        refuseWhileMovedInto(child);
}

// Visits the items of layout, in its nested layouts too (no deeper than the
// nesting allows), until visit answers false. A layout written in Lua is read
// through what it holds (QLuaHeldLayoutItems), never asked: its answers
// could differ when Qt asks. Returns false when visit stopped the walk.
template <class Visit>
bool visitLayoutItems(const QLayout *layout, int depth, Visit &visit)
{
    if (depth > luaMostNesting)
        return true;
    auto step = [&](QLayoutItem *item) {
        if (!item)
            return true;
        if (!visit(item))
            return false;
        const QLayout *inner = item->layout();
        // A layout holding itself is refused on the way in.
        return !inner || inner == layout || visitLayoutItems(inner, depth + 1, visit);
    };
    if (const auto *held = dynamic_cast<const QLuaHeldLayoutItems *>(layout)) {
        const QList<QLayoutItem *> items = held->heldItems();
        for (QLayoutItem *item : items) {
            if (!step(item))
                return false;
        }
        return true;
    }
    const int count = layout->count();
    for (int i = 0; i < count; ++i) {
        if (!step(layout->itemAt(i)))
            return false;
    }
    return true;
}

// The widgets layout holds (in its nested layouts too) that installing it on
// target moves there: those that are not target's children yet. At most
// limit + 1 of them: more break the bound of children anyway.
std::vector<const QWidget *> widgetsMovedBy(const QLayout *layout, const QWidget *target, int limit)
{
    std::vector<const QWidget *> moved;
    auto visit = [&](QLayoutItem *item) {
        const QWidget *widget = item->widget();
        if (widget && widget->parentWidget() != target)
            moved.push_back(widget);
        return moved.size() <= size_t(limit);
    };
    visitLayoutItems(layout, 1, visit);
    return moved;
}

// Throws the bound child, given to parent levels below it, would break. A
// layout brings its widgets to the widget it lays out: they are weighed here,
// since taking them back after Qt placed them would pull them out from under
// Qt's own walk through the layout.
void weighChild(const QObject *parent, const QObject *child, int levels)
{
    // A widget given a parent as a plain object tells its new parent nothing.
    reaches().clear();
    const bool present = child->parent() == parent;
    const int added = present ? 0 : 1;
    qint64 widgets = present ? 0 : widgetsUnder(child, luaMostStyleSheetWork);
    if (const auto *layout = qobject_cast<const QLayout *>(child)) {
        const QWidget *target = nullptr;
        if (parent->isWidgetType())
            target = static_cast<const QWidget *>(parent);
        else if (const auto *outer = qobject_cast<const QLayout *>(parent))
            target = outer->parentWidget();
        if (target) {
            const std::vector<const QWidget *> moved = widgetsMovedBy(layout, target, luaMostChildren);
            if (target->children().size() + (target == parent ? added : 0) + qsizetype(moved.size()) > luaMostChildren)
                throw std::runtime_error(childrenMessage().toStdString());
            // Qt moves each into target as setParent would: each meets the
            // rules of a move there.
            const int landing = depthOf(target, luaMostNesting) + 1;
            for (const QWidget *widget : moved) {
                // What Qt made for the layout itself (a form's labels) goes
                // with it; what the script handed over to Qt to keep since
                // (a cell's widget) stays where Qt keeps it.
                refuseMove(target, widget, luaScriptMade(widget));
                if (landing + heightOf(widget, luaMostNesting) > luaMostNesting)
                    throw std::runtime_error(nestingMessage().toStdString());
                widgets += widgetsUnder(widget, luaMostStyleSheetWork);
            }
        }
    }
    const QString message = refusalFor(parent, child, qMax(1, levels), added, widgets);
    if (!message.isEmpty())
        throw std::runtime_error(message.toStdString());
}

// Weighs each child added while a bound call runs.
class ObjectTreeWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildRemoved && !reaches().isEmpty())
            reaches().clear();
        // Additions made while an earlier one is taken back (by Lua a layout
        // runs) are weighed too: the next round of settling takes them back.
        if (event->type() != QEvent::ChildAdded || !QLuaBoundCall::running())
            return false;
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (!child || child->parent() != watched)
            return false;
        if (child->isWidgetType() && !reaches().isEmpty())
            reachGrew(watched, widgetsUnder(child, luaMostStyleSheetWork));
        bool reach = false;
        QString message = refusalFor(watched, child, 1, 0, 0, true, &reach);
        if (!message.isEmpty())
            refusals().push_back({child, watched, std::move(message), reach});
        return false;
    }
};

} // namespace

void luaWatchObjectTrees()
{
    static QPointer<QObject> watch;
    QCoreApplication *app = QCoreApplication::instance();
    if (watch || !app)
        return;
    watch = new ObjectTreeWatch(app);
    app->installEventFilter(watch);
}

void luaAdmitChild(const QObject *parent, const QObject *child, int levels)
{
    if (!child)
        return;
    if (!parent || child->parent() != parent)
        refuseMove(parent, child);
    if (parent) {
        weighChild(parent, child, levels);
        movingInto(parent);
    }
}

void luaAdmitHandOver(const QObject *parent, QObject *child, int levels)
{
    // Closed, it would delete itself behind the pointer Qt keeps.
    if (child && child->isWidgetType() && static_cast<const QWidget *>(child)->testAttribute(Qt::WA_DeleteOnClose))
        throw std::runtime_error("a widget that deletes itself when closed (attribute 55) is not handed to Qt to keep");
    luaAdmitChild(parent, child, levels);
    luaMarkKeptByQt(child);
}

QLuaChildInTheMaking::QLuaChildInTheMaking()
{
    ++childrenInTheMaking;
}

QLuaChildInTheMaking::~QLuaChildInTheMaking()
{
    --childrenInTheMaking;
}

bool luaWindowInQtCall(const QObject *object)
{
    return object && object->isWidgetType() && static_cast<const QWidget *>(object)->isWindow()
        && QLuaBoundCall::inQtCall(object);
}

bool luaWindowPainting(const QWidget *widget)
{
    return !paintingWindows().empty() && paintingNow(windowOf(widget));
}

QLuaPaintingWindow::QLuaPaintingWindow(const QObject *painted)
    : m_noLoop(painted && painted->isWidgetType() ? "paints a window" : nullptr)
{
    if (const QWidget *window = painted && painted->isWidgetType() ? windowOf(painted) : nullptr) {
        paintingWindows().push_back(window);
        m_pushed = true;
    }
}

QLuaPaintingWindow::~QLuaPaintingWindow()
{
    if (m_pushed)
        paintingWindows().pop_back();
}

QLuaChildInTheMaking luaAdmitNewChild(const QObject *parent, bool widget)
{
    if (widget)
        refuseWhilePainting(parent, nullptr);
    if (parent) {
        reaches().clear();
        const QString message = refusalFor(parent, nullptr, 1, 1, widget ? 1 : 0);
        if (!message.isEmpty())
            throw std::runtime_error(message.toStdString());
    }
    return QLuaChildInTheMaking();
}

void luaMoveObject(lua_State *L, QObject *object, QObject *parent)
{
    if (!object || object->parent() == parent)
        return;
    // A layout's parent is the widget it lays out or the layout holding it,
    // both of which keep their own pointer to it.
    if (qobject_cast<QLayout *>(object))
        throw std::runtime_error("a layout gets its parent from setLayout, addLayout or its constructor, never "
                                 "from setParent");
    if (object->isWidgetType() && parent && !parent->isWidgetType())
        throw std::runtime_error(luaParentRefusal(object, parent).toStdString());
    luaAdmitChild(parent, object);
    QLuaCallGuard guard(L);
    // Only QWidget's own setParent tells the windows involved (their focus,
    // their lists of what to paint) that a widget came or went.
    if (object->isWidgetType())
        static_cast<QWidget *>(object)->setParent(static_cast<QWidget *>(parent));
    else
        object->setParent(parent);
    guard.finish();
}

QString luaTakeRefusal(const QObject *child)
{
    std::vector<Refusal> &list = refusals();
    QString message;
    for (auto it = list.begin(); it != list.end();) {
        if (it->child == child) {
            if (message.isEmpty())
                message = it->message;
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    return message;
}

bool luaObjectTreesUnsettled()
{
    // While Qt is in the middle of its own call (a layout placing its
    // widgets, a paint, an event's delivery), taking children back would
    // pull them out from under Qt's walk: the bound call that led there
    // settles once Qt's call has returned.
    return (!refusals().empty() || !reaches().isEmpty()) && !settling && !QLuaQtCall::running();
}

bool luaScriptFiltersQuiet()
{
    return settling || childrenInTheMaking > 0;
}

QString luaSettleObjectTrees()
{
    if (settling)
        return QString();
    // Script filters are quiet while additions are taken back, but Lua
    // layouts still run and may add again: their additions wait for the next
    // round, and the few rounds end what a script could keep going for ever.
    constexpr int mostRounds = 3;
    settling = true;
    QString first;
    for (int round = 0; round < mostRounds && !refusals().empty(); ++round) {
        reaches().clear();
        std::vector<Refusal> pending;
        pending.swap(refusals());
        for (const Refusal &refusal : pending) {
            QObject *child = refusal.child.data();
            QObject *parent = refusal.parent.data();
            // Qt keeps its own pointer to what it adds (a dialog's size grip):
            // that stays where Qt put it.
            if (!child || !parent || child->parent() != parent || !luaScriptOwns(child))
                continue;
            // What the call did after the addition (children it deleted or
            // moved away) may have brought the tree back within its bounds.
            // Weighing a style sheet's reach again would count its widgets
            // once per child taken back.
            const QString message = refusal.reach ? refusal.message : refusalFor(parent, child, 1, 0, 0, false);
            if (message.isEmpty())
                continue;
            takeBack(child, parent);
            if (first.isEmpty())
                first = message;
        }
    }
    refusals().clear();
    reaches().clear();
    settling = false;
    return first;
}

void luaCheckStyleSheetReach(const QWidget *widget, qsizetype length, const char *className, const char *member)
{
    if (!widget || length == 0)
        return;
    const qint64 most = mostReached(length);
    if (reachedUnder(widget, most) <= most)
        return;
    const QString message = QStringLiteral("%1: %2: %3")
                                .arg(QLatin1String(className), QLatin1String(member), reachMessage(length));
    throw std::runtime_error(message.toStdString());
}
