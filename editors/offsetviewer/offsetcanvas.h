#ifndef OFFSETCANVAS_H
#define OFFSETCANVAS_H

#include <QSize>

class QSprOffRender;

// Gives an offset canvas the look the user chose in the options: the
// background (colour roles, kind, picture) and the crosshair. Does nothing
// for a null renderer.
void applyOffsetCanvasLook(QSprOffRender *renderer);

// The screen sizes of the offset viewers' resolution list, in its order:
// 320x240 (also for any index outside the list), 640x480, 800x600,
// 1024x768, 1280x720, 1920x1080.
QSize offsetResolution(int index);

#endif // OFFSETCANVAS_H
