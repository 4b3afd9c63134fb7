#ifndef QPROJECTFILE_H
#define QPROJECTFILE_H

#include "core/qmessages.h"
#include "core/qprojectfileowner.h"
#include "core/qprojecttypes.h"

class QProject;

// What every part of a project answers, so that the project and the shell can
// treat the parts alike. Part classes take it as their second base, after
// their model or text base.
class QProjectFile
{
public:
    // Builds the part's message list with its file type and registers it in
    // the owner's combined list; a part without owner (a text edited in a
    // dialog) keeps its messages to itself.
    QProjectFile(QProjectFileOwner *owner, QProjectFileType fileType);
    virtual ~QProjectFile();

    QProjectFile(const QProjectFile &) = delete;
    QProjectFile &operator=(const QProjectFile &) = delete;

    // May the part be written now for that target version (0: any)? A
    // refusal may be explained to the user.
    virtual bool canSave(uint version);
    // May the part's unsaved changes be dropped? May ask the user.
    virtual bool confirmDiscard() = 0;
    virtual bool isModified() const = 0;
    virtual bool isEmpty() const = 0;
    // Refills the part's message list with one message per problem found.
    virtual void check() = 0;

    // The project the part belongs to; null for a part without owner.
    QProject *owner() const { return m_owner ? m_owner->project() : nullptr; }
    // The owner's kind; a part without owner counts as a character's.
    QProjectType ownerKind() const { return m_owner ? m_owner->projectKind() : Character; }
    QProjectFileType fileType() const { return messages.fileType(); }

    QMessages messages;

protected:
    // The question "Discard changes" with Yes and No, No being the default,
    // its text preceded by the owner's discardContext(); true when the user
    // chose Yes.
    bool askDiscard(const QString &text) const;
    // text preceded by the owner's discardContext() when there is one.
    QString discardText(const QString &text) const;
    // Tells the owner that the part now goes by the file path (a save that
    // was not a copy); nothing without owner or when oldPath is path.
    void tookFile(const QString &oldPath, const QString &path);
    // The project the part belongs to, as a part sees it; null without owner.
    const QProjectFileOwner *fileOwner() const { return m_owner; }

private:
    QProjectFileOwner *const m_owner;
};

#endif // QPROJECTFILE_H
