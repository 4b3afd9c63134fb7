#ifndef MOUSEEVENTS_H
#define MOUSEEVENTS_H

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Sends one mouse event straight to a widget, so that the buttons held during
// a move are exactly the ones given (the toolkit's test helpers guess them).
inline void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, held, mods);
    QApplication::sendEvent(widget, &event);
}

inline void clickAt(QWidget *widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, button, button, mods);
    sendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, mods);
}

#endif // MOUSEEVENTS_H
