#ifndef RELEASETOOL_H
#define RELEASETOOL_H

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// The toolkit's release tool, which compiles a translation source into a
// catalogue: the one beside the toolkit's programs, else one on the PATH;
// empty when neither is installed.
inline QString lreleasePath()
{
    const QString beside = QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/lrelease");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("lrelease"));
}

// Compiles the translation source ts into the catalogue qm; false when the
// tool is missing, fails or writes nothing.
inline bool releaseCatalogue(const QString &ts, const QString &qm)
{
    const QString tool = lreleasePath();
    if (tool.isEmpty())
        return false;
    QProcess process;
    process.start(tool, {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qm});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        && QFile::exists(qm);
}

#endif // RELEASETOOL_H
