#include "core/qprojectfile.h"

#include "core/quserprompt.h"

#include <QCoreApplication>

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
    if (m_owner && !path.isEmpty() && oldPath != path)
        m_owner->partFileTaken(this, oldPath, path);
}

bool QProjectFile::askDiscard(const QString &text)
{
    const QString title = QCoreApplication::translate("QProjectFile", "Discard changes");
    return QUserPrompt::instance()->question(title, text, QUserPrompt::Yes | QUserPrompt::No,
                                             QUserPrompt::No)
        == QUserPrompt::Yes;
}
