/*
 * Walks the script folders and fills two maps in the same pass: names by category for listing, and
 * full names to file paths for opening, so a listed name has a path. The constructor registers the
 * object as the program's index and scans at once. After that the disk is read again only by
 * rescan; the lookups answer from the maps.
 */
#include "engine/qscriptmanager.h"

#include "core/qmugenmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QScriptManager *programIndex = nullptr;

bool isScript(const QString &fileName)
{
    // The size test drops a file named just ".lua", whose script name would be empty.
    return fileName.endsWith(QLatin1String(".lua"), Qt::CaseInsensitive) && fileName.size() > 4;
}

} // namespace

QScriptManager::QScriptManager(QObject *parent, const QString &baseDir, const QString &userDir)
    : m_parent(parent)
    , m_folder(baseDir + QStringLiteral("/scripts"))
    , m_userFolder((userDir.isEmpty() ? QMugenModel::writableFolder() : userDir) + QStringLiteral("/scripts"))
{
    programIndex = this;
    rescan();
}

QScriptManager::~QScriptManager()
{
    // A newer index may have taken the place meanwhile, and an older one going away must not clear
    // it.
    if (programIndex == this)
        programIndex = nullptr;
}

QScriptManager *QScriptManager::instance()
{
    return programIndex;
}

void QScriptManager::rescan()
{
    m_index.clear();
    m_paths.clear();
    scanFolder(m_folder);
    // Compared by canonical path, so one folder reached by two spellings is scanned once. A
    // missing folder gives an empty path; two missing ones compare equal, with nothing to scan.
    if (QFileInfo(m_userFolder).canonicalFilePath() != QFileInfo(m_folder).canonicalFilePath())
        scanFolder(m_userFolder);
    for (auto it = m_index.begin(); it != m_index.end(); ++it) {
        // A script in both folders was appended twice, while m_paths holds only the later file.
        it->removeDuplicates();
        // Names differing only in case fall back to the exact comparison, so their order is fixed:
        // "Check" before "check".
        std::sort(it->begin(), it->end(), [](const QString &a, const QString &b) {
            const int byCase = a.compare(b, Qt::CaseInsensitive);
            return byCase != 0 ? byCase < 0 : a < b;
        });
    }
}

void QScriptManager::scanFolder(const QString &root)
{
    const QDir scripts(root);
    if (!scripts.exists())
        return;
    const QDir::Filters files = QDir::Files | QDir::NoSymLinks | QDir::Readable;
    const auto add = [this](const QString &category, const QString &name, const QString &path) {
        m_index[category].append(name);
        // Later folders (the user's) replace what an earlier one listed.
        m_paths.insert(category + QLatin1Char('/') + name, path);
    };
    for (const QString &category : scripts.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (category.startsWith(QLatin1Char('.')))
            continue;
        const QDir folder(scripts.filePath(category));
        // The link filter applies to sub-folders here too; a category folder that is a link is
        // still followed.
        for (const QFileInfo &entry :
             folder.entryInfoList(QDir::Dirs | files | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString entryName = entry.fileName();
            if (entryName.startsWith(QLatin1Char('.')))
                continue;
            if (entry.isDir()) {
                const QDir sub(entry.filePath());
                for (const QFileInfo &file : sub.entryInfoList(files, QDir::Name)) {
                    if (!file.fileName().startsWith(QLatin1Char('.')) && isScript(file.fileName()))
                        add(category, entryName + QLatin1Char('/') + file.completeBaseName(), file.filePath());
                }
            } else if (isScript(entryName)) {
                // Only the last suffix goes: "Check.v2.lua" in "tool" becomes "tool/Check.v2".
                add(category, entry.completeBaseName(), entry.filePath());
            }
        }
    }
}

QStringList QScriptManager::scripts(const QString &category) const
{
    return m_index.value(category);
}

QString QScriptManager::filePath(const QString &name) const
{
    return m_paths.value(name);
}

QString QScriptManager::translate(const QString &text, const QString &comment) const
{
    const QByteArray source = text.toUtf8();
    const QByteArray disambiguation = comment.toUtf8();
    return QCoreApplication::translate("QScriptManager", source.constData(), disambiguation.constData());
}
