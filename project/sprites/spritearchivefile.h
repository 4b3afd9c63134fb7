#ifndef SPRITEARCHIVEFILE_H
#define SPRITEARCHIVEFILE_H

#include "sprites/spriteundocommand.h"

#include <QString>

// Records the version and the file an archive went by before and after a
// save that changed what it holds (an SFF 1.01 save): undo gives both back
// with the palettes, so that the next save writes the archive as it was into
// the file it came from, and the DEF names that file again.
class SpriteArchiveFile : public SpriteUndoCommand
{
public:
    SpriteArchiveFile(QSprites *owner, uint versionBefore, const QString &fileBefore, uint versionAfter,
                      const QString &fileAfter);

    void undo() override;

protected:
    void apply() override;

private:
    const uint m_versionBefore;
    const QString m_fileBefore;
    const uint m_versionAfter;
    const QString m_fileAfter;
};

#endif // SPRITEARCHIVEFILE_H
