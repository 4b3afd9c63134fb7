#ifndef IMGEDIT_P_H
#define IMGEDIT_P_H

// What the source files of ImgEdit share among themselves.

#include <QString>

class QSprite;

namespace ImgEditParts {

// A sprite's name as the window shows it ("Sprite 9000, 0").
QString spriteName(const QSprite *s);

} // namespace ImgEditParts

#endif // IMGEDIT_P_H
