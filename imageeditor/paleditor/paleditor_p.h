#ifndef PALEDITOR_P_H
#define PALEDITOR_P_H

// What the source files of PalEditor share among themselves.

#include "imaging/qrgbpalette.h"

class QPaletteWidget;

namespace PalEditorParts {

// The colours a palette grid shows.
QRGBPal coloursOf(const QPaletteWidget *grid);

} // namespace PalEditorParts

#endif // PALEDITOR_P_H
