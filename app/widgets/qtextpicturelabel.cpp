#include "widgets/qtextpicturelabel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

namespace {

// Enough for the frames of a playing animation and the texts a status
// field cycles through; a label that keeps showing new texts starts over
// now and then. A wide label on a dense screen keeps fewer.
constexpr int MaxTextPictures = 64;
constexpr qint64 MaxTextPictureBytes = 4 * 1024 * 1024;

} // namespace

bool QTextPictureLabel::Look::operator==(const Look &o) const
{
    return size == o.size && contents == o.contents && ratio == o.ratio && palette == o.palette && colorGroup == o.colorGroup
           && groundRole == o.groundRole && textRole == o.textRole && font == o.font && alignment == o.alignment
           && direction == o.direction && enabled == o.enabled && style == o.style;
}

QTextPictureLabel::QTextPictureLabel(QWidget *parent)
    : QLabel(parent)
{
}

QTextPictureLabel::QTextPictureLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

void QTextPictureLabel::setFillsOwnGround(bool on)
{
    m_fillsOwnGround = on;
    applyGround();
}

bool QTextPictureLabel::styleSheetApplies() const
{
    // An application-wide sheet wraps every widget's style in the sheet
    // style; a sheet may paint any ground, a gradient or an image.
    if (testAttribute(Qt::WA_StyleSheet))
        return true;
    // Asked on every paint: the class test walks the style's class names.
    const QStyle *current = style();
    if (current != m_checkedStyle) {
        m_checkedStyle = current;
        m_sheetStyle = current->inherits("QStyleSheetStyle");
    }
    return m_sheetStyle;
}

void QTextPictureLabel::applyGround()
{
    if (m_fillsOwnGround)
        setAutoFillBackground(!styleSheetApplies());
}

bool QTextPictureLabel::isPictured() const
{
    if (!autoFillBackground() || styleSheetApplies() || graphicsEffect())
        return false;
    const QBrush ground = palette().brush(backgroundRole());
    if (ground.style() != Qt::SolidPattern || !ground.isOpaque())
        return false;
    // What the label draws as plain text, without the text control a rich,
    // selectable or focusable label makes. A pixmap, picture or movie set
    // clears the text: a label with a text shows that text.
    const QString shown = text();
    if (shown.isEmpty())
        return false;
    const bool plain = textFormat() == Qt::PlainText
                       || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
    if (!plain)
        return false;
    if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
        return false;
    return focusPolicy() == Qt::NoFocus && frameWidth() == 0 && margin() == 0 && indent() <= 0 && !wordWrap()
           && !buddy();
}

const QPixmap *QTextPictureLabel::textPicture()
{
    if (!isPictured())
        return nullptr;
    const QPalette &pal = palette();
    Look look;
    look.size = size();
    look.contents = contentsRect();
    look.ratio = devicePixelRatioF();
    look.palette = pal.cacheKey();
    look.colorGroup = int(pal.currentColorGroup());
    look.groundRole = backgroundRole();
    look.textRole = foregroundRole();
    look.font = font();
    look.alignment = int(alignment());
    look.direction = layoutDirection();
    look.enabled = isEnabled();
    look.style = style();
    const QSize pixels = look.size * look.ratio;
    const qint64 bytes = qMax<qint64>(1, qint64(pixels.width()) * pixels.height() * 4);
    const int kept = int(qBound(qint64(1), MaxTextPictureBytes / bytes, qint64(MaxTextPictures)));
    if (!(look == m_look) || m_pictures.size() >= kept) {
        m_pictures.clear();
        m_look = look;
    }
    const QString shown = text();
    if (auto found = m_pictures.constFind(shown); found != m_pictures.cend())
        return &found.value();
    if (look.size.isEmpty())
        return nullptr;
    QPixmap picture(pixels);
    picture.setDevicePixelRatio(look.ratio);
    // The font is sized for the screen the label stands on; a picture on
    // a screen of another resolution would draw it at another size.
    if (picture.logicalDpiX() != logicalDpiX() || picture.logicalDpiY() != logicalDpiY())
        return nullptr;
    picture.fill(pal.brush(backgroundRole()).color());
    QPainter painter(&picture);
    painter.setFont(font());
    painter.setLayoutDirection(layoutDirection());
    painter.setPen(QPen(pal.brush(foregroundRole()), 1));
    // As a plain-text label draws its text: aligned for the text's own
    // direction, within the contents rectangle.
    QStyleOption option;
    option.initFrom(this);
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, alignment()))
                      | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    style()->drawItemText(&painter, look.contents, flags, option.palette, isEnabled(), shown, foregroundRole());
    painter.end();
    return &m_pictures.insert(shown, picture).value();
}

void QTextPictureLabel::paintEvent(QPaintEvent *event)
{
    if (const QPixmap *shown = textPicture()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, *shown);
        return;
    }
    QLabel::paintEvent(event);
}

void QTextPictureLabel::changeEvent(QEvent *event)
{
    // A new style sheet reaches the drawing without touching the palette.
    if (event->type() == QEvent::StyleChange) {
        m_pictures.clear();
        m_look = Look();
        m_checkedStyle = nullptr;
        applyGround();
    }
    QLabel::changeEvent(event);
}
