#include "widgets/qselectorscrollbar.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace {

// Enough for the positions of a playing animation; stepping through a long
// list starts over now and then.
constexpr int MaxPictures = 64;

// A picture can stand for the style's own drawing only where the style
// covers every pixel: what lies beneath then shows nowhere.
bool opaque(const QPixmap &picture)
{
    const QImage image = picture.toImage();
    if (!image.hasAlphaChannel())
        return true;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

bool QSelectorScrollBar::Look::operator==(const Look &o) const
{
    return rect == o.rect && state == o.state && direction == o.direction && palette == o.palette
           && minimum == o.minimum && maximum == o.maximum && pageStep == o.pageStep && singleStep == o.singleStep
           && orientation == o.orientation && upsideDown == o.upsideDown && ratio == o.ratio && style == o.style;
}

QSelectorScrollBar::QSelectorScrollBar(QWidget *parent)
    : QScrollBar(parent)
{
}

QRect QSelectorScrollBar::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

int QSelectorScrollBar::ends() const
{
    return (value() == minimum() ? 1 : 0) | (value() == maximum() ? 2 : 0);
}

void QSelectorScrollBar::sliderChange(SliderChange change)
{
    if (change != SliderValueChange || m_paintedHandle.isNull() || !isVisible() || ends() != m_paintedEnds) {
        m_paintedHandle = QRect();
        QScrollBar::sliderChange(change);
        return;
    }
    const QRect handle = handleRect();
    if (handle == m_paintedHandle)
        return;
    // A style may draw an edge or a shadow just outside the handle.
    const QMargins edge(3, 3, 3, 3);
    update(QRegion(m_paintedHandle + edge) | QRegion(handle + edge));
}

bool QSelectorScrollBar::restingOption(QStyleOptionSlider &option) const
{
    // A hovered or pressed part is drawn apart, and a transient bar fades
    // by itself: neither is a matter of the value alone.
    if (underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return false;
    initStyleOption(&option);
    if (style()->styleHint(QStyle::SH_ScrollBar_Transient, &option, this))
        return false;
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    return true;
}

void QSelectorScrollBar::paintEvent(QPaintEvent *event)
{
    const QPixmap *picture = restingPicture();
    if (picture) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, *picture);
    } else {
        QScrollBar::paintEvent(event);
    }
    m_paintedHandle = handleRect();
    m_paintedEnds = ends();
}

const QPixmap *QSelectorScrollBar::restingPicture()
{
    QStyleOptionSlider option;
    if (!restingOption(option) || option.sliderPosition != option.sliderValue)
        return nullptr;
    Look look;
    look.rect = option.rect;
    look.state = option.state;
    look.direction = option.direction;
    look.palette = option.palette.cacheKey();
    look.minimum = option.minimum;
    look.maximum = option.maximum;
    look.pageStep = option.pageStep;
    look.singleStep = option.singleStep;
    look.orientation = option.orientation;
    look.upsideDown = option.upsideDown;
    look.ratio = devicePixelRatioF();
    look.style = style();
    if (!(look == m_look) || m_pictures.size() >= MaxPictures) {
        m_pictures.clear();
        m_look = look;
        m_seeThrough = false;
    }
    if (m_seeThrough)
        return nullptr;
    const int key = option.sliderValue;
    if (auto found = m_pictures.constFind(key); found != m_pictures.cend())
        return &found.value();
    QPixmap picture(option.rect.size() * look.ratio);
    picture.setDevicePixelRatio(look.ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    painter.end();
    // A picture that lets the panel through is not kept: drawn over the
    // panel it could differ from the style's own drawing by the rounding of
    // the blend.
    if (!opaque(picture)) {
        m_seeThrough = true;
        return nullptr;
    }
    return &m_pictures.insert(key, picture).value();
}

void QSelectorScrollBar::changeEvent(QEvent *event)
{
    // A new style sheet reaches the drawing without touching the option.
    if (event->type() == QEvent::StyleChange) {
        m_pictures.clear();
        m_look = Look();
    }
    QScrollBar::changeEvent(event);
}
