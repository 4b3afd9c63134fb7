#include "offsetviewer/offsetcanvas.h"

#include "appearance/qcolorsetmanager.h"
#include "canvas/qsproffrender.h"
#include "core/qmugenmodel.h"

void applyOffsetCanvasLook(QSprOffRender *renderer)
{
    if (!renderer)
        return;
    const auto setting = [](const char *key) { return ::setting(QString::fromLatin1(key)); };
    renderer->setBackground(QColorsetManager::roleColor("back_start"), QColorsetManager::roleColor("back_end"),
                            setting("background_type").toInt(), setting("background_file").toString());
    renderer->setCrosshair(setting("crosshair_type").toInt(), setting("crosshair_animation").toString(),
                           setting("crosshair_extra").toString());
}

QSize offsetResolution(int index)
{
    switch (index) {
    case 1: return QSize(640, 480);
    case 2: return QSize(800, 600);
    case 3: return QSize(1024, 768);
    case 4: return QSize(1280, 720);
    case 5: return QSize(1920, 1080);
    default: return QSize(320, 240);
    }
}
