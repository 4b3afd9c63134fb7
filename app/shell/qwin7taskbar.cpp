/*
 * Gives the taskbar operations empty bodies, so callers need no platform checks. nativeEvent()
 * reports each message as not handled, which leaves it to the caller, and no signal is emitted
 * here.
 */
#include "shell/qwin7taskbar.h"

#include <QWidget>

QWin7Taskbar::QWin7Taskbar(QWidget *mainWindow)
    : QObject(mainWindow)
    , m_mainWindow(mainWindow)
{
}

void QWin7Taskbar::init()
{
}

bool QWin7Taskbar::nativeEvent(const QByteArray &, void *)
{
    return false;
}

void QWin7Taskbar::setProgress(int, int)
{
}

void QWin7Taskbar::setProgressState(int)
{
}

void QWin7Taskbar::addTab(const QString &, const QIcon &, const QPixmap &)
{
}

void QWin7Taskbar::updateTab(int, const QString &, const QIcon &, const QPixmap &)
{
}

void QWin7Taskbar::setActiveTab(int)
{
}

void QWin7Taskbar::moveTab(int, int)
{
}

void QWin7Taskbar::removeTab(int)
{
}
