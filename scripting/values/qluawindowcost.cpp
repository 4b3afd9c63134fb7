#include "values/qluawindowcost.h"

#include "values/qluamemory.h"
#include "values/qluastatetoken.h"
#include "values/qluatextresources.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QSize>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// What a watched widget's store is charged, to the account of the run that
// made it.
struct WindowCharge
{
    std::shared_ptr<QLuaMemoryAccount> account;
    // The run's state, to say a refusal no call of the run caused.
    std::shared_ptr<QLuaStateToken> token;
    qint64 bytes = 0;
    // A refused size stopped the window's painting until it is hidden;
    // resume: whether its updates were on before.
    bool paused = false;
    bool resume = false;
};

// GUI thread only, as every script run.
QHash<const QObject *, WindowCharge> &windowCharges()
{
    static QHash<const QObject *, WindowCharge> charges;
    return charges;
}

void giveBack(WindowCharge &charge)
{
    if (charge.account)
        charge.account->give(charge.bytes);
    charge.bytes = 0;
}

// Whether more bytes fit the account, by its charges and by the heap's
// growth since its run started; takes them when they do. Lua's garbage is
// not collected here (an event may come while Lua is in any state): a run
// near its budget with garbage unfinalised is refused sooner than a call
// would refuse it.
bool takeForWindow(QLuaMemoryAccount &account, qint64 more)
{
    if (more <= 0)
        return true;
    if (more > account.budget())
        return false;
    // A user dragging a window's edge grows it by a few pixels an event:
    // the heap is measured afresh for a megabyte or more, as a charge is.
    const qint64 growth = more >= (qint64(1) << 20) ? account.measureHeapGrowth() : account.lastHeapGrowth();
    if (account.judgesHeap() && growth > account.budget() - more)
        return false;
    return account.take(more);
}

bool (*refusalCallCaused)() = nullptr;
void (*refusalReport)(lua_State *, const QString &) = nullptr;

// The error a size past bound raises.
QString tooLargeText(const QSize &size, qint64 bound)
{
    return QStringLiteral("too large to show: %1 x %2 pixels (at most %3 pixels for this widget)")
        .arg(size.width())
        .arg(size.height())
        .arg(bound);
}

QByteArray tooLargeMessage(const QWidget *widget, const QSize &size)
{
    return tooLargeText(size, luaWindowPixelBound(widget)).toUtf8();
}

// The class a script knows the widget by ("Dialog" for a QDialog).
QString scriptClassName(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    for (const QMetaObject *meta = widget->metaObject(); meta; meta = meta->superClass()) {
        const QString qtName = QString::fromLatin1(meta->className());
        if (qtName.startsWith(QLatin1Char('Q')) && qtName.size() > 1 && qtName.at(1).isUpper()) {
            name = qtName.mid(1);
            break;
        }
    }
    return name;
}

// Recharges widget's store for its size now; on a size that does not fit
// (the run's memory, or luaWindowPixelBound), keeps the old charge, stops
// the window's painting, hides it once the event loop runs and has its run
// raise the error.
void chargeWindow(QObject *watcher, QWidget *widget, WindowCharge &charge, const QSize &size)
{
    const qint64 bytes = luaWindowBytes(widget, size);
    const bool tooLarge = luaWindowPixels(widget, size) > luaWindowPixelBound(widget);
    if (!tooLarge && bytes <= charge.bytes) {
        if (charge.account)
            charge.account->give(charge.bytes - bytes);
        charge.bytes = bytes;
        return;
    }
    // The memory is judged first: a size past both is "not enough memory".
    const bool fits = !charge.account || bytes <= charge.bytes
                      || takeForWindow(*charge.account, bytes - charge.bytes);
    if (fits && !tooLarge) {
        charge.bytes = charge.account ? bytes : 0;
        return;
    }
    if (fits && charge.account && bytes > charge.bytes)
        charge.account->give(bytes - charge.bytes);
    // A widget is hidden in its show event too late for Qt, which shows
    // its window after the event: it is hidden from the event loop, and
    // until then its updates are off, which keeps Qt from sizing the store.
    // The call goes through the watcher, whose events no script filters.
    // The call that showed or sized it gets the error; a growth no call of
    // the run caused now (a layout Qt posted) is said in the run's messages.
    const bool callCaused = !refusalCallCaused || refusalCallCaused();
    if (charge.account && callCaused) {
        charge.account->refuseLater(fits ? tooLargeMessage(widget, size) : QByteArray());
    } else if (charge.token && refusalReport) {
        const QString why = fits ? tooLargeText(size, luaWindowPixelBound(widget))
                                 : QStringLiteral("not enough memory to show it at %1 x %2 pixels")
                                       .arg(size.width())
                                       .arg(size.height());
        const QString message = QStringLiteral("%1 hidden: %2").arg(scriptClassName(widget), why);
        std::weak_ptr<QLuaStateToken> token = charge.token;
        QMetaObject::invokeMethod(
            watcher,
            [token, message] {
                const std::shared_ptr<QLuaStateToken> held = token.lock();
                if (held && held->state && refusalReport)
                    refusalReport(held->state, message);
            },
            Qt::QueuedConnection);
    }
    if (charge.paused)
        return;
    charge.paused = true;
    charge.resume = widget->updatesEnabled();
    widget->setUpdatesEnabled(false);
    QPointer<QWidget> guarded(widget);
    QMetaObject::invokeMethod(
        watcher,
        [watcher, guarded] {
            if (!guarded)
                return;
            guarded->hide();
            if (!guarded)
                return;
            auto it = windowCharges().find(guarded.data());
            if (it == windowCharges().end() || !it->paused)
                return;
            it->paused = false;
            const bool resume = it->resume;
            // Shown again while it was being hidden (a handler of its hide
            // or of a window losing it showed it): its show was not judged
            // while paused, so it is judged now, before it paints.
            if (guarded->isVisible()) {
                chargeWindow(watcher, guarded.data(), *it, guarded->size());
                it = windowCharges().find(guarded.data());
                if (it != windowCharges().end() && it->paused) {
                    it->resume = resume;
                    return;
                }
            }
            if (resume)
                guarded->setUpdatesEnabled(true);
        },
        Qt::QueuedConnection);
}

// Whether bytes more would fit the account now, by its charges and by the
// heap's growth (measured afresh for a megabyte or more, as a charge is);
// nothing is taken.
bool roomFor(QLuaMemoryAccount &account, qint64 bytes)
{
    if (bytes > account.budget())
        return false;
    const qint64 room = account.budget() - bytes;
    if (account.used() > room)
        return false;
    const qint64 growth = bytes >= (qint64(1) << 20) ? account.measureHeapGrowth() : account.lastHeapGrowth();
    return !account.judgesHeap() || growth <= room;
}

// A widget's tip asked for while the run's memory is short: the tip's window
// is not made at all (the help event goes no further).
bool refuseTip(QObject *object, QEvent::Type type)
{
    const auto it = windowCharges().find(object);
    if (it == windowCharges().end() || !it->account)
        return false;
    const auto *widget = static_cast<const QWidget *>(object);
    const QString text = type == QEvent::ToolTip ? widget->toolTip() : widget->whatsThis();
    if (text.isEmpty())
        return false;
    return !roomFor(*it->account, luaTipWindowBytes(text, type == QEvent::ToolTip ? QLuaTipWindow::ToolTip
                                                                                  : QLuaTipWindow::WhatsThis));
}

// Sees every event of the application before the objects' own filters (a
// script's filter that swallows a show event does not hide it from the
// charge); only the show, resize and help events of watched widgets cost
// more than a switch.
class WindowWatcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // The tip of a widget the script made is weighed again when Qt
        // would show it: memory may have run short since it was given.
        if ((type == QEvent::ToolTip || type == QEvent::WhatsThis) && object->isWidgetType())
            return refuseTip(object, type);
        if (type != QEvent::Show && type != QEvent::Resize)
            return false;
        if (!object->isWidgetType())
            return false;
        const auto it = windowCharges().find(object);
        if (it == windowCharges().end())
            return false;
        auto *widget = static_cast<QWidget *>(object);
        // A child paints into its window's store, but the style paints some
        // controls (a button's panel, a spin box) into an image of the
        // control's whole size first: a child is charged for its size too.
        if (type == QEvent::Show)
            chargeWindow(this, widget, *it, widget->size());
        else if (type == QEvent::Resize && widget->isVisible() && widget->window()->isVisible())
            chargeWindow(this, widget, *it, static_cast<QResizeEvent *>(event)->size());
        // A hidden widget keeps its charge at its last shown size; its next
        // show charges the size it then has. A child of a window not shown
        // is only made to look shown while Qt lays it out to render it
        // (which judges what it paints, luaRenderWithinBounds).
        return false;
    }
};

void installWatcher()
{
    static QPointer<WindowWatcher> watcher;
    if (watcher || !qApp)
        return;
    watcher = new WindowWatcher(qApp);
    qApp->installEventFilter(watcher);
}

} // namespace

qint64 luaWindowBytes(const QWidget *window, const QSize &size)
{
    if (size.isEmpty())
        return 0;
    const qreal ratio = qMax<qreal>(1, window ? window->devicePixelRatioF() : 1);
    return qint64(double(size.width()) * size.height() * ratio * ratio * 4);
}

qint64 luaWindowPixels(const QWidget *widget, const QSize &size)
{
    if (size.isEmpty())
        return 0;
    const qreal ratio = qMax<qreal>(1, widget ? widget->devicePixelRatioF() : 1);
    return qint64(double(size.width()) * size.height() * ratio * ratio);
}

qint64 luaWindowPixelBound(const QWidget *widget)
{
    // Qt paints a window's background, its frames and views, and its
    // children clipped to it: the cost grows with the area Qt fills (a 4K
    // screen's 8.3 million pixels take well under a second). The controls
    // the style paints whole, into an image of their size (a combo box's or
    // a button's panel, a spin box's frame, a dial), cost some ten times as
    // much a pixel, whatever part of them shows.
    const bool paintedWhole = widget
                              && (widget->inherits("QComboBox") || widget->inherits("QAbstractSpinBox")
                                  || widget->inherits("QPushButton") || widget->inherits("QToolButton")
                                  || widget->inherits("QDial"));
    if (paintedWhole)
        return qint64(1) << 20;
    // A child is painted only where its window shows it.
    return !widget || widget->isWindow() ? qint64(1) << 23 : std::numeric_limits<qint64>::max();
}

void luaWatchWindow(lua_State *L, QObject *object)
{
    if (!object || !object->isWidgetType() || windowCharges().contains(object))
        return;
    installWatcher();
    WindowCharge charge;
    charge.account = luaMemoryAccount(L);
    charge.token = luaStateToken(L);
    windowCharges().insert(object, charge);
    QObject::connect(object, &QObject::destroyed, [object] {
        const auto it = windowCharges().find(object);
        if (it != windowCharges().end()) {
            giveBack(*it);
            windowCharges().erase(it);
        }
    });
}

void luaSetWindowRefusalRoute(bool (*callCaused)(), void (*report)(lua_State *L, const QString &message))
{
    refusalCallCaused = callCaused;
    refusalReport = report;
}

qint64 luaRenderPixelBound(const QWidget *widget)
{
    const qint64 bound = luaWindowPixelBound(widget);
    return qMin(bound, qint64(1) << 23);
}

void luaCheckRenderSize(const QWidget *widget, const char *member)
{
    if (!widget)
        return;
    const auto refuse = [member](const QSize &size, qint64 bound) {
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(QLatin1String(member), tooLargeText(size, bound)).toStdString());
    };
    if (luaWindowPixels(widget, widget->size()) > luaRenderPixelBound(widget))
        refuse(widget->size(), luaRenderPixelBound(widget));
    // The children drawn with it: a control the style paints whole costs
    // its whole size, however little of it shows.
    const QList<QWidget *> children = widget->findChildren<QWidget *>();
    for (const QWidget *child : children) {
        if (child->isWindow() || !child->isVisibleTo(widget))
            continue;
        const qint64 bound = luaWindowPixelBound(child);
        if (luaWindowPixels(child, child->size()) > bound)
            refuse(child->size(), bound);
    }
}

namespace {

// Sees the paint events Qt sends while it renders one widget: one for the
// widget or a child drawn with it, past its bound at the size it has now,
// goes no further (nothing of it is painted) and is remembered.
class RenderPaintJudge : public QObject
{
public:
    explicit RenderPaintJudge(QWidget *rendered)
        : m_rendered(rendered)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~RenderPaintJudge() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeEventFilter(this);
    }
    // What was refused first; empty when nothing was.
    QString refusal() const { return m_refusal; }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !object->isWidgetType() || !m_rendered)
            return false;
        auto *widget = static_cast<QWidget *>(object);
        if (widget != m_rendered && !m_rendered->isAncestorOf(widget))
            return false;
        const qint64 bound = widget == m_rendered ? luaRenderPixelBound(widget) : luaWindowPixelBound(widget);
        if (luaWindowPixels(widget, widget->size()) <= bound)
            return false;
        if (m_refusal.isEmpty())
            m_refusal = tooLargeText(widget->size(), bound);
        return true;
    }

private:
    QPointer<QWidget> m_rendered;
    QString m_refusal;
};

} // namespace

bool luaRenderWithinBounds(QWidget *widget, const std::function<void()> &render, QString *why)
{
    if (!widget || !QCoreApplication::instance()) {
        render();
        return true;
    }
    QString refusal;
    {
        RenderPaintJudge judge(widget);
        render();
        refusal = judge.refusal();
    }
    if (refusal.isEmpty())
        return true;
    if (why)
        *why = refusal;
    return false;
}

qint64 luaWindowCharge(const QObject *widget)
{
    const auto it = windowCharges().constFind(widget);
    return it == windowCharges().constEnd() ? 0 : it->bytes;
}

namespace {

// A document that reads no file: measuring a tip takes the pictures it holds
// as data: URLs from the text and never loads a name (one that is no data:
// URL takes the size of Qt's placeholder, as one that cannot be read does
// when shown). It never answers with nothing: Qt would then read the name as
// a file itself.
class MeasuredDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override { return luaInlineResource(type, name); }
};

QSizeF richTextSize(const QString &text, const QFont &font, bool adjust)
{
    MeasuredDocument document;
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(font);
    document.setHtml(text);
    if (adjust)
        document.adjustSize();
    return document.documentLayout()->documentSize();
}

int screenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

// The area a tool tip's label asks for: a rich text word-wrapped (Qt's
// document sizes itself), a plain one on its lines, wrapped only when wider
// than the screen.
QSizeF toolTipSize(const QString &text)
{
    const QFont font = QToolTip::font();
    const int margin = qApp ? qApp->style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth) : 1;
    const QSizeF extra(2 * margin + 2, 2 * margin + 1);
    if (Qt::mightBeRichText(text))
        return richTextSize(text, font, true) + extra;
    const QFontMetrics metrics(font);
    QRect box = metrics.boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, text);
    if (box.width() > screenWidth())
        box = metrics.boundingRect(0, 0, qMin(metrics.averageCharWidth() * 80, screenWidth()), 2000,
                                   Qt::AlignLeft | Qt::TextWordWrap, text);
    return QSizeF(box.size()) + extra;
}

// The "what's this" window: a rich text in a document that sizes itself, a
// plain one wrapped to a third of the screen (200 to 300 pixels).
QSizeF whatsThisSize(const QString &text)
{
    const QFont font = QApplication::font();
    const QSizeF extra(20, 16);
    if (Qt::mightBeRichText(text))
        return richTextSize(text, font, true) + extra;
    const int width = qBound(200, screenWidth() / 3, 300);
    const QRect box = QFontMetrics(font).boundingRect(
        0, 0, width, 1000, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs, text);
    return QSizeF(box.size()) + extra;
}

// A plain text's tip takes at most a line's height and the widest glyph's
// width for each character: a tip that cannot pass this is not measured.
qint64 plainTipBound(const QString &text)
{
    const QFontMetrics metrics(QToolTip::font());
    const double side = double(qMax(metrics.maxWidth(), metrics.lineSpacing())) + 4;
    const double pixels = (double(text.size()) + 2) * side * (double(metrics.lineSpacing()) + 4) + 400 * side;
    return qint64(pixels * 4);
}

} // namespace

qint64 luaTipWindowBytes(const QString &text, QLuaTipWindow kind)
{
    if (text.isEmpty())
        return 0;
    const QSizeF size = kind == QLuaTipWindow::ToolTip ? toolTipSize(text) : whatsThisSize(text);
    const qreal ratio = qMax<qreal>(1, qApp ? qApp->devicePixelRatio() : 1);
    const double bytes =
        std::ceil(qMax<qreal>(0, size.width())) * std::ceil(qMax<qreal>(0, size.height())) * ratio * ratio * 4;
    return bytes >= double(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(bytes);
}

void luaRequireTipWindow(lua_State *L, const QString &text, QLuaTipWindow kind, bool collect)
{
    if (text.isEmpty() || !qApp)
        return;
    // Plain text that could not make a large window is not laid out: a
    // script may give thousands of items a short tip.
    const qreal ratio = qMax<qreal>(1, qApp->devicePixelRatio());
    if (!Qt::mightBeRichText(text) && plainTipBound(text) * ratio * ratio < (qint64(1) << 20))
        return;
    const qint64 bytes = luaTipWindowBytes(text, kind);
    if (collect) {
        luaRequireMemory(L, bytes);
        return;
    }
    const qint64 left = luaMemoryLeft(L);
    if (left >= 0 && bytes > left)
        luaRaiseError(L, "not enough memory");
}

void luaRequireRoleTipWindow(lua_State *L, int role, const QVariant &value, bool collect)
{
    if (value.typeId() != QMetaType::QString)
        return;
    if (role == Qt::ToolTipRole)
        luaRequireTipWindow(L, value.toString(), QLuaTipWindow::ToolTip, collect);
    else if (role == Qt::WhatsThisRole)
        luaRequireTipWindow(L, value.toString(), QLuaTipWindow::WhatsThis, collect);
}
