#ifndef QCLASSICSTYLE_H
#define QCLASSICSTYLE_H

#include <QProxyStyle>

#include <memory>

// The program's own look over the platform's style: framed editor panels,
// toolbar items [2] pixels apart and tabs padded [3] pixels above and below
// and [10] pixels either side (sizes for a 96-DPI screen, scaled to the
// screen). The tabs are measured and drawn as the toolkit's style sheets
// measure and draw a tab with a padding of its own, so the look is the one a
// sheet with these rules gives. Drawn natively, it costs nothing at each
// widget's polish, as an application-wide sheet does; a user's sheet still
// goes on top and its own rules win.
class QClassicStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // base: the style drawn over, taken over; null for the platform's
    // default. dpi: the screen's logical DPI the sizes are scaled for; 0 for
    // the primary screen's.
    explicit QClassicStyle(QStyle *base = nullptr, int dpi = 0);
    ~QClassicStyle() override;

    // The scaled sizes: toolbar item spacing, a tab's padding across and
    // down.
    int toolBarSpacing() const { return m_toolBarSpacing; }
    int tabPaddingX() const { return m_tabPaddingX; }
    int tabPaddingY() const { return m_tabPaddingY; }

    // Makes a QClassicStyle over the application's current style the
    // application's style, unless it is one already.
    static void install();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    QRect tabContents(const QRect &rect) const;

    int m_toolBarSpacing;
    int m_tabPaddingX;
    int m_tabPaddingY;
    // The toolkit's plain "Windows" style, which draws and lays out a padded
    // tab; whatever it asks of a style comes back to this one.
    std::unique_ptr<QStyle> m_tabStyle;
};

#endif // QCLASSICSTYLE_H
