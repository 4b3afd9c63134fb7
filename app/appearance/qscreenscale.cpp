#include "appearance/qscreenscale.h"

#include <QGuiApplication>
#include <QScreen>

int screenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    return dpi > 0 ? dpi : 96;
}

int scaledTo(int v, int dpi)
{
    return int(qint64(v) * dpi / 96);
}
