/*
 * Both directions hand the owner a version and a file name through goBy(), so a step only switches
 * which pair is in force and keeps no sprites itself.
 */
#include "sprites/spritearchivefile.h"

#include "sprites/qsprites.h"

SpriteArchiveFile::SpriteArchiveFile(QSprites *owner, uint versionBefore, const QString &fileBefore, uint versionAfter,
                                     const QString &fileAfter)
    : SpriteUndoCommand(owner)
    , m_versionBefore(versionBefore)
    , m_fileBefore(fileBefore)
    , m_versionAfter(versionAfter)
    , m_fileAfter(fileAfter)
{
}

void SpriteArchiveFile::undo()
{
    owner->goBy(m_versionBefore, m_fileBefore);
}

void SpriteArchiveFile::apply()
{
    owner->goBy(m_versionAfter, m_fileAfter);
}
