#ifndef SAVEANIMATIONGIF_H
#define SAVEANIMATIONGIF_H

#include <QString>

class QAnimations;
class QProject;
class QSprites;

// Writes animation `index` as a looping animated GIF: every frame whose
// sprite exists becomes one image at its place on a canvas that holds them
// all, shown for the frame's time (to the hundredth, the rounding carried
// from frame to frame so the whole keeps its time), with the sprites'
// palettes as colour tables (one global table when all frames use the same
// palette). True-colour sprites are reduced to 255 colours of their own plus
// the transparent index 0. False when the animation does not exist, the canvas would exceed
// the 65535 pixels a GIF can hold, or the file cannot be written; an existing
// file is replaced only by a complete one.
bool saveAnimationGif(const QString &path, const QAnimations *animations, const QSprites *sprites, int index);
// The same for one animation of a project, drawn with the project's sprites.
bool saveAnimationGif(const QString &path, const QProject *project, int index);

#endif // SAVEANIMATIONGIF_H
