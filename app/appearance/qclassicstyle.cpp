/*
 * Draws over a base style and changes toolbar spacing, tabs, the spin box size and the panel
 * frame. For tabs and spin boxes it asks a second style, Windows, whose inner calls come back
 * through OwnerProxy, so that its steps use the sizes and pieces given here. A whole tab thus goes
 * to the Windows style, which asks for shape and label in turn; both requests return to
 * drawControl(), where Windows draws the shape and the base style the label. Without a Windows
 * style these cases fall to the base style, while toolbars and panels keep their changes.
 */
#include "appearance/qclassicstyle.h"

#include "appearance/qscreenscale.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QToolBar>

namespace {

// Hands every question of the style it wraps to `owner`'s proxy: the wrapped
// style's own steps then read the owner's sizes and draw with the owner's
// pieces, as they would were they the owner's.
class OwnerProxy : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the wrapped style and becomes its proxy, which is what brings
    // that style's inner calls here. The owner is only stored, because it is still under
    // construction at this point; it holds this object and so outlives it.
    OwnerProxy(QStyle *wrapped, const QStyle *owner)
        : QProxyStyle(wrapped)
        , m_owner(owner)
    {
    }

    // Asks the owner's proxy() and not the owner itself, so that a style laid over the owner has
    // its say too. The other overrides follow the same pattern.
    void drawPrimitive(PrimitiveElement pe, const QStyleOption *o, QPainter *p, const QWidget *w) const override
    {
        m_owner->proxy()->drawPrimitive(pe, o, p, w);
    }
    void drawControl(ControlElement ce, const QStyleOption *o, QPainter *p, const QWidget *w) const override
    {
        m_owner->proxy()->drawControl(ce, o, p, w);
    }
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex *o, QPainter *p,
                            const QWidget *w) const override
    {
        m_owner->proxy()->drawComplexControl(cc, o, p, w);
    }
    void drawItemText(QPainter *p, const QRect &r, int flags, const QPalette &pal, bool enabled, const QString &text,
                      QPalette::ColorRole role) const override
    {
        m_owner->proxy()->drawItemText(p, r, flags, pal, enabled, text, role);
    }
    void drawItemPixmap(QPainter *p, const QRect &r, int alignment, const QPixmap &pixmap) const override
    {
        m_owner->proxy()->drawItemPixmap(p, r, alignment, pixmap);
    }
    QSize sizeFromContents(ContentsType ct, const QStyleOption *o, const QSize &s, const QWidget *w) const override
    {
        return m_owner->proxy()->sizeFromContents(ct, o, s, w);
    }
    QRect subElementRect(SubElement se, const QStyleOption *o, const QWidget *w) const override
    {
        return m_owner->proxy()->subElementRect(se, o, w);
    }
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex *o, SubControl sc,
                         const QWidget *w) const override
    {
        return m_owner->proxy()->subControlRect(cc, o, sc, w);
    }
    QRect itemTextRect(const QFontMetrics &fm, const QRect &r, int flags, bool enabled,
                       const QString &text) const override
    {
        return m_owner->proxy()->itemTextRect(fm, r, flags, enabled, text);
    }
    QRect itemPixmapRect(const QRect &r, int flags, const QPixmap &pixmap) const override
    {
        return m_owner->proxy()->itemPixmapRect(r, flags, pixmap);
    }
    SubControl hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex *o, const QPoint &pos,
                                     const QWidget *w) const override
    {
        return m_owner->proxy()->hitTestComplexControl(cc, o, pos, w);
    }
    int styleHint(StyleHint hint, const QStyleOption *o, const QWidget *w, QStyleHintReturn *r) const override
    {
        return m_owner->proxy()->styleHint(hint, o, w, r);
    }
    int pixelMetric(PixelMetric m, const QStyleOption *o, const QWidget *w) const override
    {
        return m_owner->proxy()->pixelMetric(m, o, w);
    }
    int layoutSpacing(QSizePolicy::ControlType c1, QSizePolicy::ControlType c2, Qt::Orientation orientation,
                      const QStyleOption *o, const QWidget *w) const override
    {
        return m_owner->proxy()->layoutSpacing(c1, c2, orientation, o, w);
    }
    QIcon standardIcon(StandardPixmap sp, const QStyleOption *o, const QWidget *w) const override
    {
        return m_owner->proxy()->standardIcon(sp, o, w);
    }
    QPixmap standardPixmap(StandardPixmap sp, const QStyleOption *o, const QWidget *w) const override
    {
        return m_owner->proxy()->standardPixmap(sp, o, w);
    }
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap, const QStyleOption *o) const override
    {
        return m_owner->proxy()->generatedIconPixmap(mode, pixmap, o);
    }
    QPalette standardPalette() const override { return m_owner->proxy()->standardPalette(); }

private:
    const QStyle *m_owner;
};

// A null widget gives false here and in the two tests below, so the toolbar, tab and panel rules
// apply only when the caller passes the widget.
bool isTabBar(const QWidget *widget)
{
    return qobject_cast<const QTabBar *>(widget) != nullptr;
}

bool isToolBar(const QWidget *widget)
{
    return qobject_cast<const QToolBar *>(widget) != nullptr;
}

// By the class's name: this layer does not see the panel's class, and a
// subclass is framed as its base is.
bool isPanel(const QWidget *widget)
{
    return widget && widget->inherits("QPanelWidget");
}

} // namespace

QClassicStyle::QClassicStyle(QStyle *base, int dpi)
    : QProxyStyle(base)
{
    // Zero or less means the screen's own value. The sizes are worked out once, so a later change
    // of resolution does not reach them.
    if (dpi <= 0)
        dpi = screenDpi();
    m_toolBarSpacing = scaledTo(2, dpi);
    m_tabPaddingX = scaledTo(10, dpi);
    m_tabPaddingY = scaledTo(3, dpi);
    // The factory returns null for a style it does not have. plain() is then null as well, which
    // is why the tab and spin box rules test it first.
    if (QStyle *windows = QStyleFactory::create(QStringLiteral("Windows")))
        m_plainOwner = std::make_unique<OwnerProxy>(windows, this);
}

QClassicStyle::~QClassicStyle() = default;

void QClassicStyle::install()
{
    // A second call changes nothing, so the style is not stacked on itself. The base is a fresh
    // instance made by name, because the application and a QProxyStyle each take ownership of the
    // style they are given; with a null base QProxyStyle picks the default style itself.
    const QStyle *current = QApplication::style();
    if (qobject_cast<const QClassicStyle *>(current))
        return;
    // A style chosen on the command line or by the environment stays the
    // one drawn over.
    QApplication::setStyle(new QClassicStyle(current ? QStyleFactory::create(current->name()) : nullptr));
}

QStyle *QClassicStyle::plain() const
{
    // Hands out the wrapped style and not the OwnerProxy around it. A call on the OwnerProxy would
    // be forwarded straight back to this class, which would ask again without end.
    return m_plainOwner ? m_plainOwner->baseStyle() : nullptr;
}

// Undoes the padding that sizeFromContents() adds, so the two must change together. With paddings
// of 10 and 3, a tab of 80 x 26 at (0, 0) leaves 60 x 20 at (10, 3).
QRect QClassicStyle::tabContents(const QRect &rect) const
{
    return rect.adjusted(m_tabPaddingX, m_tabPaddingY, -m_tabPaddingX, -m_tabPaddingY);
}

int QClassicStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ToolBarItemSpacing:
        // Only a QToolBar gets this spacing; for other widgets the base style's value stands.
        if (isToolBar(widget))
            return m_toolBarSpacing;
        break;
    // A toolbar given a spacing of its own has neither frame nor item margin.
    case PM_ToolBarFrameWidth:
    case PM_ToolBarItemMargin:
        if (isToolBar(widget))
            return 0;
        break;
    // The padding takes the place of the tab's own space and shift.
    case PM_TabBarTabHSpace:
    case PM_TabBarTabVSpace:
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
        // Tied to plain() like the padding itself: without a Windows style no padding is added,
        // and the base style's own spaces have to stay. The zeros also reach the Windows style
        // when it asks for these metrics through its proxy.
        if (isTabBar(widget) && plain())
            return 0;
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize QClassicStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                      const QWidget *widget) const
{
    if (type == CT_TabBarTab && isTabBar(widget) && plain()) {
        QSize s = size;
        if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option)) {
            // The room the common style's tab layout keeps beside an icon.
            if (!tab->icon.isNull()) {
                const int iconRoom = 6 + 4 + 2;
                // The icon room is added along the tab's length, which is the height for tabs on
                // the west or east side.
                const bool vertical = tab->shape == QTabBar::RoundedWest || tab->shape == QTabBar::RoundedEast
                                      || tab->shape == QTabBar::TriangularWest
                                      || tab->shape == QTabBar::TriangularEast;
                (vertical ? s.rheight() : s.rwidth()) += iconRoom;
            }
        }
        // With paddings of 10 and 3, a horizontal tab with contents of 50 x 20 becomes 70 x 26;
        // with an icon it is first widened to 62 x 20 and ends as 82 x 26.
        return s + QSize(2 * m_tabPaddingX, 2 * m_tabPaddingY);
    }
    // A spin box is measured as the common style measures it, round a bare
    // field: the box frames the field itself. So it stands as tall as the
    // program has always laid it out.
    if (type == CT_LineEdit && plain() && widget && qobject_cast<const QAbstractSpinBox *>(widget->parentWidget()))
        return size;
    // Asked of the Windows style directly, past the base style; metrics it looks up through its
    // proxy are still answered by pixelMetric() here.
    if (type == CT_SpinBox && plain())
        return plain()->sizeFromContents(type, option, size, widget);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect QClassicStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    QStyle *windows = plain();
    // Passing this test also makes the static_cast to QTabBar below valid.
    if (!isTabBar(widget) || !windows)
        return QProxyStyle::subElementRect(element, option, widget);
    switch (element) {
    case SE_TabBarTabText:
        if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option)) {
            // Laid out in the whole tab less its padding.
            const auto *bar = static_cast<const QTabBar *>(widget);
            QStyleOptionTab padded(*tab);
            // The option may be the label's copy from drawControl(), already less its padding.
            // Where the tab has an index, the full rectangle is therefore fetched from the bar: an
            // 80 wide tab gives 60, while shrinking the copy again would give 40. Without an index
            // the option's own rectangle is all there is.
            padded.rect = tabContents(tab->tabIndex != -1 ? bar->tabRect(tab->tabIndex) : option->rect);
            return windows->subElementRect(element, &padded, widget);
        }
        return windows->subElementRect(element, option, widget);
    // The buttons are placed within the rectangle as given, without padding taken off.
    case SE_TabBarTabLeftButton:
    case SE_TabBarTabRightButton:
        return windows->subElementRect(element, option, widget);
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}

void QClassicStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    QStyle *windows = plain();
    if (isTabBar(widget) && windows) {
        // Null for an option of another type; shape and label then go to the base style.
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        switch (element) {
        case CE_TabBarTab:
            // The Windows style splits the tab into shape and label and asks its proxy for each,
            // so this method is entered again with the two elements below. Drawing them here as
            // well would paint them twice.
            windows->drawControl(element, option, painter, widget);
            return;
        case CE_TabBarTabShape:
            if (tab) {
                windows->drawControl(element, option, painter, widget);
                return;
            }
            break;
        case CE_TabBarTabLabel:
            if (tab) {
                // Works on a copy, since the caller's option is const. The shape above fills the
                // whole tab; only the label is moved in by the padding, and it is drawn by the
                // base style, not by Windows.
                QStyleOptionTab padded(*tab);
                padded.rect = tabContents(option->rect);
                QProxyStyle::drawControl(element, &padded, painter, widget);
                return;
            }
            break;
        default:
            break;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void QClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    if (element == PE_Widget && isPanel(widget)) {
        // The application's palette, not the panel's: a panel keeps the
        // frame of the program's colours whatever palette its page sets.
        const QPalette palette = QGuiApplication::palette();
        const QRect r = option->rect;
        painter->fillRect(r, palette.brush(QPalette::Window));
        // An empty rectangle has no edges to draw; without this test the one pixel lines would
        // still be painted.
        if (r.width() > 0 && r.height() > 0) {
            const QBrush mid = palette.brush(QPalette::Mid);
            painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), mid);
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), mid);
            // The side lines start one pixel down and are two shorter, because the top and bottom
            // lines already cover the corners. For a panel 40 high at y = 0 those lie at 0 and 39
            // and the sides run from 1 to 38, so a translucent colour is not laid on twice.
            painter->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), mid);
            painter->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), mid);
        }
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
