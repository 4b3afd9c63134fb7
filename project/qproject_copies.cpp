#include "qproject.h"
#include "qproject_p.h"

#include "core/fileutils.h"
#include "core/qsavedfile.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "core/qtextcodeclist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <memory>

using namespace QProjectFiles;

// Backup -----------------------------------------------------------------------

bool QProject::backup()
{
    m_failures.clear();
    m_cancelled = false;
    DefFileNames names;
    projectFiles(names);
    // Never a backup at the root of the file system for a project that has
    // no folder of its own.
    if (names.folder.isEmpty() || !QFileInfo(names.folder).isDir())
        return false;
    m_backupFolder.clear();
    const QString folder = names.folder + QStringLiteral("/backup/") + backupStamp() + QLatin1Char('/');
    // Palettes of different colours share a file in the copy only when the
    // user says so; asked before anything is made.
    PalettePlan plan;
    if (type() == Character && !planPalettes(folder, 0, true, true, &plan))
        return false;
    if (!QDir().mkpath(folder)) {
        fail(FileDEF, folder);
        return false;
    }
    m_backupFolder = QDir::cleanPath(folder);
    auto cancel = [&folder]() {
        removeFilesRecursively(folder);
        return false;
    };
    // The target of a named part; a name that would leave the backup folder
    // counts as a part that could not be written.
    auto target = [this, &folder](QProjectFileType fileType, const QString &name, int stateIndex = -1) {
        const QString path = pathInside(folder, name);
        if (path.isEmpty())
            fail(fileType, name, stateIndex);
        else
            makeFilePath(path);
        return path;
    };

    const QString def = folder + QFileInfo(definitions->fileName()).fileName();
    makeFilePath(def);
    if (!saveDefinitionsCopy(def, plan, folder))
        fail(FileDEF, def);

    const uint total = uint(names.stateFiles.size()) + fixedLoadSteps;
    if (!report(0, total))
        return cancel();

    for (int i = 0; i < 12; ++i) {
        // Only a palette the project has: one it read or wrote, or one the
        // user made or changed. A DEF line naming a file that could not be
        // read leaves the palette standing in for it (the archive's own, or
        // all black) out of the backup, as its file is out of the folder.
        if (savesPalette(i)) {
            const int k = sprites->findPalette(0, 1, uint(plan.colours[i] + 1));
            const QString p = target(FileSFF, plan.names[i]);
            if (!p.isEmpty() && !sprites->paletteAt(uint(k))->toFile(p))
                fail(FileSFF, p);
        } else if (const QString file = archiveReplacedPaletteFile(i); !file.isEmpty()) {
            // The DEF's file as it is: the project shows the archive's own
            // colours in its place.
            const QString p = target(FileSFF, names.paletteFiles[i]);
            if (!p.isEmpty() && !copyRegularFile(file, p))
                fail(FileSFF, p);
        }
        if (!report(uint(i + 1), 0))
            return cancel();
    }

    if (!names.spriteFile.isEmpty()) {
        const QString p = target(FileSFF, names.spriteFile);
        if (!p.isEmpty() && !sprites->toFile(p, 0, true))
            fail(FileSFF, p);
    }
    if (!report(13, 0))
        return cancel();

    if (type() == Character) {
        if (!names.animationFile.isEmpty()) {
            const QString p = target(FileAIR, names.animationFile);
            if (!p.isEmpty() && !animations->toFile(p, false, true))
                fail(FileAIR, p);
        }
        if (!report(14, 0))
            return cancel();

        if (!names.soundFile.isEmpty()) {
            const QString p = target(FileSND, names.soundFile);
            if (!p.isEmpty() && !writeSoundsCopy(p))
                fail(FileSND, p);
        }
        if (!report(15, 0))
            return cancel();

        if (!names.commandFile.isEmpty()) {
            const QString p = target(FileCMD, names.commandFile);
            if (!p.isEmpty() && !commands->save(p, false, true))
                fail(FileCMD, p);
        }
        if (!report(16, 0))
            return cancel();

        for (int j = 0; j < names.stateFiles.size(); ++j) {
            const QString &entry = names.stateFiles.at(j);
            if (QSyntaxTextEditor *text = findState(entry)) {
                const int index = int(states.indexOf(text));
                const QString p = target(FileST, entry, index);
                if (!p.isEmpty() && !text->save(p, false, true))
                    fail(FileST, p, index);
            }
            if (!report(uint(17 + j), 0))
                return cancel();
        }
    }
    return m_failures.isEmpty();
}

// Test copy --------------------------------------------------------------------

bool QProject::saveForTest(const QString &folder, const QString &name, QStringList &created)
{
    m_failures.clear();
    m_cancelled = false;
    DefFileNames names;
    projectFiles(names);
    // Palettes of different colours share a file in the copy only when the
    // user says so; asked before anything is written.
    PalettePlan plan;
    if (type() == Character && !planPalettes(folder, 0, true, true, &plan))
        return false;

    // A named part is written by the model when it holds something, else
    // copied from the project's own file when there is one; a copy never
    // replaces an existing file. A name that would leave the folder counts
    // as a part that could not be written.
    auto put = [&](QProjectFileType fileType, const QString &entry, bool hasData,
                   const std::function<bool(const QString &)> &write, int stateIndex = -1) {
        if (entry.isEmpty())
            return;
        const QString source = names.folder + QLatin1Char('/') + entry;
        const bool hasFile = !names.folder.isEmpty() && isFile(source);
        if (!hasData && !hasFile)
            return;
        const QString path = pathInside(folder, entry);
        if (path.isEmpty()) {
            fail(fileType, entry, stateIndex);
            return;
        }
        makeFilePath(path);
        if (hasData) {
            if (!write(path))
                fail(fileType, path, stateIndex);
        } else if (!QFileInfo::exists(path) && !QFile::copy(source, path)) {
            fail(fileType, path, stateIndex);
        }
    };

    const QString def = pathInside(folder, name + QStringLiteral(".def"));
    if (def.isEmpty()) {
        fail(FileDEF, name + QStringLiteral(".def"));
        return false;
    }
    makeFilePath(def);
    if (type() == Stage) {
        // The engine finds a stage's sprites through its DEF, so the copy
        // names the copied archive.
        static const QRegularExpression spr(QStringLiteral("spr\\s*=\\s*[^\\r\\n]*"),
                                            QRegularExpression::CaseInsensitiveOption);
        QString text = definitions->text();
        text.replace(spr, QStringLiteral("spr = ") + name + QStringLiteral(".sff"));
        const QByteArray bytes = QTextCodecList::encode(text, definitions->codePage());
        QSavedFile file(def);
        if (!file.open(QIODevice::WriteOnly) || !writeWhole(file, bytes) || !commitSaveFile(file))
            fail(FileDEF, def);
        names.spriteFile = name + QStringLiteral(".sff");
        created.append(def);
        created.append(pathInside(folder, names.spriteFile));
    } else if (!saveDefinitionsCopy(def, plan, folder)) {
        fail(FileDEF, def);
    }

    // The test copy cannot be cancelled; no report after the first carries
    // step 0, which would reset the receiver's range.
    report(0, uint(names.stateFiles.size()) + fixedLoadSteps);
    uint step = 0;

    put(FileSFF, names.spriteFile, sprites->count() > 0,
        [this](const QString &path) { return sprites->toFile(path, 0, true); });
    report(++step, 0);
    if (type() != Character)
        return m_failures.isEmpty();

    // A palette standing in for a file that could not be read is not
    // written: the copy holds that file as the folder does, or not at all.
    for (int i = 0; i < 12; ++i) {
        const int k = sprites->findPalette(0, 1, uint(plan.colours[i] + 1));
        const bool saves = savesPalette(i);
        put(FileSFF, saves ? plan.names[i] : names.paletteFiles[i], saves,
            [this, k](const QString &path) { return sprites->paletteAt(uint(k))->toFile(path); });
        report(++step, 0);
    }

    put(FileAIR, names.animationFile, animations->count() > 0,
        [this](const QString &path) { return animations->toFile(path, false, true); });
    report(++step, 0);
    put(FileSND, names.soundFile, sounds->count() > 0,
        [this](const QString &path) { return writeSoundsCopy(path); });
    report(++step, 0);
    put(FileCMD, names.commandFile, !commands->isEmpty(),
        [this](const QString &path) { return commands->save(path, false, true); });
    report(++step, 0);

    for (const QString &entry : std::as_const(names.stateFiles)) {
        QSyntaxTextEditor *text = findState(entry);
        put(FileST, entry, text != nullptr, [text](const QString &path) { return text->save(path, false, true); },
            text ? int(states.indexOf(text)) : -1);
    }
    report(++step, 0);
    return m_failures.isEmpty();
}
