#ifndef QCLASSICSTYLE_H
#define QCLASSICSTYLE_H

#include <QProxyStyle>

#include <memory>

// The program's own look over the platform's style: framed editor panels,
// toolbar items [2] pixels apart and tabs padded [3] pixels above and below
// and [10] pixels either side (sizes for a 96-DPI screen, scaled to the
// screen). Tabs and spin boxes are measured and drawn as the toolkit's
// style-sheet style measures and draws them (a padded tab, a spin box round a
// bare field), so the look is the one the application-wide sheet with these
// rules gave. Drawn natively, it costs nothing at each widget's polish, as
// such a sheet does; a user's sheet still goes on top and its own rules win.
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
    // The toolkit's plain "Windows" style, which draws and lays out a padded
    // tab and measures a spin box; whatever it asks of a style comes back to
    // this one. Null when the toolkit has none: tabs and spin boxes are then
    // the base style's own.
    QStyle *plain() const;

    int m_toolBarSpacing;
    int m_tabPaddingX;
    int m_tabPaddingY;
    // Owns the plain style and hands its questions back to this one.
    std::unique_ptr<QProxyStyle> m_plainOwner;
};

#endif // QCLASSICSTYLE_H
