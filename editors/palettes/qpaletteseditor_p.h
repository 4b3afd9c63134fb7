#ifndef QPALETTESEDITOR_P_H
#define QPALETTESEDITOR_P_H

// What the source files of QPalettesEditor share among themselves.

class QInterface;
class QSprRender;

namespace QPalettesEditorParts {

// The program's controller; null without a shell.
QInterface *controller();

// The sprite canvas of the graphic workspace; null when the program has none.
QSprRender *spriteCanvas();

} // namespace QPalettesEditorParts

#endif // QPALETTESEDITOR_P_H
