#ifndef QPROJECTFILEOWNER_H
#define QPROJECTFILEOWNER_H

#include "core/qprojecttypes.h"

class QMessageList;
class QProject;
class QProjectFile;
class QString;

// What a part needs of the project it belongs to, so that the parts need not
// know the project itself: the combined list their messages join and the
// project's kind. QProject implements it.
class QProjectFileOwner
{
public:
    // The combined message list of the project; never null.
    virtual QMessageList *projectMessages() = 0;
    virtual QProjectType projectKind() const = 0;
    // The project as the shell and the editors know it.
    virtual QProject *project() = 0;
    // part was written under path and goes by that name from now on, where it
    // went by oldPath (empty when it had none) before: a save under a new
    // name, never a copy. The project's DEF follows it.
    virtual void partFileTaken(QProjectFile *part, const QString &oldPath, const QString &path) = 0;
    // Whether the DEF names a palette file for the character palette 1,number
    // (1 to 12), which the project's save can write it to; false for any
    // other number.
    virtual bool namesPaletteFile(int number) const = 0;
    // What a part's question whether its changes may go says first, so that
    // the user knows which project asks (the project being closed and its
    // DEF); empty when the question needs no such word.
    virtual QString discardContext() const { return QString(); }

protected:
    ~QProjectFileOwner() = default;
};

#endif // QPROJECTFILEOWNER_H
