#ifndef QUIETPROJECT_H
#define QUIETPROJECT_H

#include "qproject.h"
#include "sprites/qsprites.h"

// For tests that build parts of their own beside a project's: an empty
// character archive reports its missing required sprites, an empty stage
// archive nothing. After this the project's own parts hold no message, so
// the combined list shows only the test's rows. The kind is left as given.
inline void silenceOwnParts(QProject &project, QProjectType kind = Character)
{
    project.setType(Stage);
    project.sprites->check();
    project.setType(kind);
}

#endif // QUIETPROJECT_H
