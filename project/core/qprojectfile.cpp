/*
 * Gives project parts their shared behaviour towards an optional owner: registering messages,
 * reporting a new file path and wording the discard question. Without an owner each of these still
 * works on its own.
 */
#include "core/qprojectfile.h"

#include "core/quserprompt.h"

#include <QCoreApplication>

// messages is declared before m_owner and so is built first; its initializer has to use the
// parameter.
QProjectFile::QProjectFile(QProjectFileOwner *owner, QProjectFileType fileType)
    : messages(fileType, owner ? owner->projectMessages() : nullptr), m_owner(owner)
{
}

QProjectFile::~QProjectFile() = default;

bool QProjectFile::canSave(uint version)
{
    Q_UNUSED(version);
    return true;
}

void QProjectFile::tookFile(const QString &oldPath, const QString &path)
{
    // An empty or unchanged path is no new name to report.
    if (m_owner && !path.isEmpty() && oldPath != path)
        m_owner->partFileTaken(this, oldPath, path);
}

QString QProjectFile::discardText(const QString &text) const
{
    const QString context = m_owner ? m_owner->discardContext() : QString();
    return context.isEmpty() ? text : context + QStringLiteral("\n\n") + text;
}

bool QProjectFile::askDiscard(const QString &text) const
{
    const QString title = QCoreApplication::translate("QProjectFile", "Discard changes");
    // True only for an explicit Yes.
    return QUserPrompt::instance()->question(title, discardText(text), QUserPrompt::Yes | QUserPrompt::No,
                                             QUserPrompt::No)
        == QUserPrompt::Yes;
}
