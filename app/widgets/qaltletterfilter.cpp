/*
 * Swallows key presses that would type a character into a text widget while Alt is held; other
 * events go on to the base filter.
 */
#include "widgets/qaltletterfilter.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Widgets that insert the text of a key they are given.
bool takesTypedText(const QObject *o)
{
    if (qobject_cast<const QLineEdit *>(o) || qobject_cast<const QPlainTextEdit *>(o)
        || qobject_cast<const QTextEdit *>(o) || qobject_cast<const QAbstractSpinBox *>(o))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(o);
    return combo && combo->isEditable();
}

} // namespace

QAltLetterFilter::QAltLetterFilter(QObject *parent)
    : QObject(parent)
{
}

bool QAltLetterFilter::typesWithAlt(const QKeyEvent *event)
{
#ifdef Q_OS_MACOS
    Q_UNUSED(event)
    return false;
#else
    const Qt::KeyboardModifiers m = event->modifiers();
    if (!(m & Qt::AltModifier) || (m & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    const QString text = event->text();
    // Keys without text, such as the arrows, and control characters fail this test, so Alt with
    // them still reaches the widget.
    return !text.isEmpty() && text.at(0).isPrint();
#endif
}

bool QAltLetterFilter::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first because the cast to QKeyEvent is valid only for key events;
    // returning true ends the delivery.
    if (event->type() == QEvent::KeyPress && takesTypedText(watched)
        && typesWithAlt(static_cast<QKeyEvent *>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}
