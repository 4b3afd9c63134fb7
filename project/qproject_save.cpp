#include "qproject.h"
#include "qproject_p.h"

#include "core/fileutils.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "text/qfileparam.h"
#include "text/qfilewatchermanager.h"
#include "text/qfilewatchobject.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "core/qwritefolder.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "enginetext/qsyntaxtexteditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>
#include <memory>

using namespace QProjectFiles;

// Writing a save aside and putting it in place ----------------------------------

void QProject::stage(QProjectFileType fileType, int stateIndex, const QString &target,
                     const std::function<bool(const QString &, QString *)> &write, const std::function<void()> &take,
                     QFileWatchObject *watched, QProjectFile *part)
{
    // Later parts are still written after one failed, so that the user
    // learns of every part that cannot be saved at once.
    const QFileInfo info(target);
    if (!mayWritePath(target)) {
        fail(fileType, target, stateIndex, tr("The file may not be written there."));
        return;
    }
    // Each part is written into a hidden folder of its own beside its file,
    // under the file's own name, which is what a writer's messages show. The
    // folder holding the file is opened once: every later act on the part
    // (the new file put in place, the old one kept or taken back, the hidden
    // folder removed) happens in that folder, whatever its name leads to by
    // then.
    const QString name = info.fileName();
    std::shared_ptr<QWriteFolder> parent(QWriteFolder::open(info.absolutePath(), false));
    std::shared_ptr<QWriteFolder> folder;
    QString folderName;
    const QWriteFolder::Entry there = parent ? parent->entry(name) : QWriteFolder::Entry::None;
    if (parent && there != QWriteFolder::Entry::Other)
        folder = makeStagingFolder(*parent, &folderName);
    QString reason;
    if (!folder || !write(folder->filePath(name), &reason)) {
        if (folder)
            parent->removeFolder(folderName);
        fail(fileType, target, stateIndex, reason);
        return;
    }
    // The new file keeps the access rights of the one it replaces.
    if (there == QWriteFolder::Entry::File)
        folder->copyPermissions(name, *parent, name);
    m_staged.append({fileType, stateIndex, info.absoluteFilePath(), parent, folder, folderName, take, watched, part});
}

bool QProject::commitStaged()
{
    QList<StagedWrite> staged;
    staged.swap(m_staged);
    auto removeFolders = [&staged]() {
        for (const StagedWrite &part : std::as_const(staged))
            part.parent->removeFolder(part.folderName);
    };
    if (!m_failures.isEmpty()) {
        removeFolders();
        return false;
    }

    // A text's own file is not watched while it is replaced: the watcher
    // remembers one save at a time and would take the second file put in
    // place for a change made by another program.
    QFileWatcherManager *watcher = QFileWatcherManager::instance();
    QList<QFileWatchObject *> unwatched;
    for (const StagedWrite &part : std::as_const(staged)) {
        if (watcher && part.watched && !unwatched.contains(part.watched)
            && QFileInfo(part.watched->fileName()).absoluteFilePath() == part.target) {
            watcher->removeObject(part.watched);
            unwatched.append(part.watched);
        }
    }
    auto watchAgain = [watcher, &unwatched]() {
        for (QFileWatchObject *object : std::as_const(unwatched))
            watcher->addObject(object);
    };

    // The files are replaced one by one, each old one kept in its part's
    // folder until all new ones are in place, so that a part that cannot be
    // put in place takes the others back with it.
    const QString kept = QStringLiteral("previous");
    auto nameOf = [](const StagedWrite &part) { return QFileInfo(part.target).fileName(); };
    QList<bool> replaced;
    int placed = 0;
    for (; placed < staged.size(); ++placed) {
        const StagedWrite &part = staged.at(placed);
        const QString name = nameOf(part);
        const bool existed = part.parent->entry(name) != QWriteFolder::Entry::None;
        if (existed && !part.parent->rename(name, *part.folder, kept))
            break;
        if (!part.folder->rename(name, *part.parent, name)) {
            if (existed)
                part.folder->rename(kept, *part.parent, name);
            break;
        }
        replaced.append(existed);
    }
    if (placed < staged.size()) {
        const StagedWrite &failed = staged.at(placed);
        fail(failed.fileType, failed.target, failed.stateIndex);
        for (int i = placed - 1; i >= 0; --i) {
            const StagedWrite &part = staged.at(i);
            part.parent->remove(nameOf(part));
            if (replaced.at(i))
                part.folder->rename(kept, *part.parent, nameOf(part));
        }
        removeFolders();
        watchAgain();
        return false;
    }

    removeFolders();
    for (const StagedWrite &part : std::as_const(staged)) {
        if (part.take)
            part.take();
    }
    watchAgain();
    return true;
}

std::unique_ptr<QWriteFolder> QProject::makeStagingFolder(QWriteFolder &parent, QString *name)
{
    // Hidden, and of no meaning to the engine, should one ever be left behind.
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = QStringLiteral(".saving-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (std::unique_ptr<QWriteFolder> folder = parent.makeFolder(*name))
            return folder;
    }
    return nullptr;
}

// Save -------------------------------------------------------------------------

bool QProject::isNew() const
{
    return !isFile(definitions->fileName()) && !definitions->isEmpty();
}

bool QProject::save()
{
    m_failures.clear();
    m_staged.clear();
    m_cancelled = false;
    if (isNew())
        return saveNew();
    // No part goes into a file its DEF line no longer names without the
    // user's word (the program asks before its own progress box shows).
    if (!settleFileLines(false)) {
        m_savedAs.clear();
        m_unnamedKept.clear();
        return false;
    }
    // A line naming a file in a folder that is not there yet gets its
    // folder; a save that places nothing takes it away again.
    m_madeFolders.clear();
    for (const QString &target : std::as_const(m_savedAs))
        makeFolders(target);
    bool placed = false;
    const auto settled = qScopeGuard([this, &placed]() {
        m_savedAs.clear();
        // A part saved into a file no line names is listed again.
        if (!m_unnamedKept.isEmpty()) {
            m_unnamedKept.clear();
            checkFileLines();
        }
        if (!placed)
            removeMadeFolders();
        m_madeFolders.clear();
    });
    // Every part is written beside its file first; the files are replaced
    // only once all of them were written, so a save that fails on one part
    // leaves every file as it was. The DEF goes last, naming the files the
    // parts were given.
    const QString def = isFile(definitions->fileName()) ? definitions->fileName() : QString();
    const QString folder = definitions->baseDirectory();

    // A save cannot be cancelled: the answers are not looked at.
    const uint total = uint(states.size()) + 4;
    report(0, total);
    const bool onlyModified = setting(QStringLiteral("save_only_modified")).toBool();

    // A part whose line names a file that is not there yet is written there
    // whatever its state, and takes that name.
    const QString sff = saveTarget(sprites, sprites->fileName());
    const bool sffMoves = m_savedAs.contains(sprites);
    if (isFile(sff) || sffMoves) {
        if (sffMoves || !onlyModified || sprites->isModified()) {
            // A part refused by its own question is no reason to write the
            // others alone: the user is told, and nothing is written.
            if (!sprites->canSave(sprites->version()))
                return refuseSave(FileSFF);
            stageSprites(sff, 0);
        }
    } else {
        writePart(FileSFF, false, 0);
    }
    report(1, total);
    if (type() != Character) {
        // System screens and fight HUDs may name a sound archive of their own.
        if (isFile(sounds->fileName()))
            saveSounds(true, onlyModified);
        placed = placeStaged(def, false, folder);
        return placed;
    }

    QSyntaxTextEditor *source = animations->source();
    const bool airMoves = source && m_savedAs.contains(source);
    const QString air = source ? saveTarget(source, source->fileName()) : QString();
    if (isFile(air) || airMoves) {
        if ((airMoves || !onlyModified || animations->isModified()) && animations->canSave(0))
            stageText(source, FileAIR, -1, air, false);
    } else {
        writePart(FileAIR, false, 0);
    }
    report(2, total);

    saveText(commands, FileCMD, -1, false, true, onlyModified);
    report(3, total);

    for (int i = 0; i < states.size(); ++i) {
        saveText(states.at(i), FileST, i, false, true, onlyModified);
        report(uint(4 + i), total);
    }

    saveSounds(true, onlyModified);
    report(uint(4 + states.size()), total);
    placed = placeStaged(def, false, folder);
    return placed;
}

bool QProject::saveFile(QProjectFileType fileType, bool asUtf8, int stateIndex)
{
    m_failures.clear();
    m_staged.clear();
    writePart(fileType, asUtf8, stateIndex);
    return placeStaged(QString(), asUtf8, definitions->baseDirectory());
}

bool QProject::toFile(const QString &path, bool asUtf8, bool askNames)
{
    m_failures.clear();
    m_staged.clear();
    m_cancelled = false;
    const QString folder = QFileInfo(path).absolutePath();
    DefFileNames names;
    projectFiles(names);
    QStringList kept;
    bool refused = false; // a name kept without questions that may not be written
    // Without questions each part keeps its name, and its place below the
    // DEF, in the new folder.
    const auto nameFor = [&](QProjectFileType fileType, const QString &current, const QString &defined,
                             const QString &fallback) {
        if (askNames)
            return askNewName(fileType, folder, current, defined.isEmpty() ? fallback : defined);
        QString target = keptName(folder, current, defined, fallback);
        for (int n = 2; kept.contains(target, Qt::CaseInsensitive); ++n) {
            const QFileInfo info(target);
            target = info.path() + QStringLiteral("/%1-%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
        }
        kept << target;
        if (!mayWritePath(target)) {
            refused = true;
            return QString();
        }
        makeFilePath(target);
        return target;
    };
    const QString stem = QFileInfo(path).completeBaseName();

    // Every name is asked before anything is written or changed: a question
    // cancelled (a file name, the archive's version) cancels the whole Save
    // as, and so does a part that would not be written.
    quint32 sffVersion = 0;
    QString sff;
    if (sprites->count() > 0) {
        if (askNames) {
            sffVersion = emit spritesVersionToSave(sprites->version());
            if (sffVersion == 0 && isSignalConnected(QMetaMethod::fromSignal(&QProject::spritesVersionToSave)))
                return cancelSaveAs();
        }
        if (!sprites->canSave(sffVersion != 0 ? sffVersion : sprites->version()))
            return refuseSaveAs(FileSFF);
        sff = nameFor(FileSFF, sprites->fileName(), names.spriteFile, stem + QStringLiteral(".sff"));
        if (m_cancelled)
            return cancelSaveAs();
    }
    QSyntaxTextEditor *source = animations->source();
    QString air, cmd, snd;
    QStringList stateNames;
    const bool character = type() == Character;
    if (character) {
        if (source && animations->count() > 0) {
            if (!animations->canSave(0))
                return refuseSaveAs(FileAIR);
            air = nameFor(FileAIR, source->fileName(), names.animationFile, stem + QStringLiteral(".air"));
            if (m_cancelled)
                return cancelSaveAs();
        }
        if (!commands->isEmpty()) {
            if (!commands->canSave(0))
                return refuseSaveAs(FileCMD);
            cmd = nameFor(FileCMD, commands->fileName(), names.commandFile, stem + QStringLiteral(".cmd"));
            if (m_cancelled)
                return cancelSaveAs();
        }
        for (int i = 0; i < states.size(); ++i) {
            QSyntaxTextEditor *state = states.at(i);
            QString name;
            if (!state->isEmpty()) {
                if (!state->canSave(0))
                    return refuseSaveAs(FileST);
                QString fallback = state->title();
                if (fallback.isEmpty())
                    fallback = stem + (i > 0 ? QString::number(i) : QString());
                if (QFileInfo(fallback).suffix().isEmpty())
                    fallback += QStringLiteral(".cns");
                name = nameFor(FileST, state->fileName(), names.stateFiles.value(i), fallback);
                if (m_cancelled)
                    return cancelSaveAs();
            }
            stateNames << name;
        }
    }
    if (sounds->count() > 0) {
        if (!sounds->canSave(0))
            return refuseSaveAs(FileSND);
        snd = nameFor(FileSND, sounds->fileName(), names.soundFile, stem + QStringLiteral(".snd"));
        if (m_cancelled)
            return cancelSaveAs();
    }

    // As in save: all parts under their new names, or none; the new DEF
    // names every part under the name it is saved as.
    const bool written = writeParts({path, sff, sffVersion, air, cmd, stateNames, snd, askNames}, asUtf8);
    return written && (askNames || !refused);
}

QString QProject::keptName(const QString &folder, const QString &current, const QString &defined,
                           const QString &fallback) const
{
    if (!current.isEmpty()) {
        const QString base = definitions->baseDirectory();
        if (!base.isEmpty()) {
            const QString inside =
                pathInside(folder, QDir(base).relativeFilePath(QFileInfo(current).absoluteFilePath()));
            if (!inside.isEmpty())
                return inside;
        }
        return folder + QLatin1Char('/') + QFileInfo(current).fileName();
    }
    const QString inside = pathInside(folder, defined);
    return inside.isEmpty() ? folder + QLatin1Char('/') + fallback : inside;
}

bool QProject::saveNew()
{
    // The one question: where the project goes.
    const QString path = emit saveFileName(FileDEF, proposedSavePath(FileDEF), QString());
    if (path.isEmpty())
        return cancelSaveAs();
    const QString folder = QFileInfo(path).absolutePath();
    const QString stem = QFileInfo(path).completeBaseName();
    DefFileNames names;
    projectFiles(names);
    // A part goes beside the DEF under the DEF's name for it; one the DEF
    // does not name, or names outside its folder, is asked where it goes.
    const auto beside = [this, &folder, &stem](QProjectFileType fileType, const QString &name,
                                               const QString &current) {
        static const char *const extensions[] = {".def", ".sff", ".air", ".cmd", ".cns", ".snd"};
        const QString target = name.isEmpty() ? QString() : pathInside(folder, name);
        if (!target.isEmpty())
            return target;
        return askNewName(fileType, folder, current,
                          name.isEmpty() ? stem + QLatin1String(extensions[fileType]) : name);
    };

    // Every name is settled before anything is written.
    const bool character = type() == Character;
    QSyntaxTextEditor *source = animations->source();
    QString sff, air, cmd, snd;
    QStringList stateNames;
    if (sprites->count() > 0) {
        if (!sprites->canSave(sprites->version()))
            return refuseSaveAs(FileSFF);
        sff = beside(FileSFF, names.spriteFile, sprites->fileName());
        if (m_cancelled)
            return cancelSaveAs();
    }
    if (character) {
        if (source && animations->count() > 0) {
            if (!animations->canSave(0))
                return refuseSaveAs(FileAIR);
            air = beside(FileAIR, names.animationFile, source->fileName());
            if (m_cancelled)
                return cancelSaveAs();
        }
        if (!commands->isEmpty()) {
            if (!commands->canSave(0))
                return refuseSaveAs(FileCMD);
            cmd = beside(FileCMD, names.commandFile, commands->fileName());
            if (m_cancelled)
                return cancelSaveAs();
        }
        // The state files in the order the DEF names them.
        for (int i = 0; i < states.size(); ++i) {
            QSyntaxTextEditor *state = states.at(i);
            QString name;
            if (!state->isEmpty()) {
                if (!state->canSave(0))
                    return refuseSaveAs(FileST);
                name = beside(FileST, names.stateFiles.value(i), state->fileName());
                if (m_cancelled)
                    return cancelSaveAs();
            }
            stateNames << name;
        }
    }
    if (sounds->count() > 0) {
        if (!sounds->canSave(0))
            return refuseSaveAs(FileSND);
        snd = beside(FileSND, names.soundFile, sounds->fileName());
        if (m_cancelled)
            return cancelSaveAs();
    }

    // The DEF's own file the user chose in the dialog, and a part's own file
    // (one saved on its own under that name); any other file of those names
    // there is not replaced without a word.
    QList<std::pair<QString, QString>> targets = {{sff, sprites->fileName()},
                                                  {air, source ? source->fileName() : QString()},
                                                  {cmd, commands->fileName()},
                                                  {snd, sounds->fileName()}};
    for (int i = 0; i < stateNames.size(); ++i)
        targets.append({stateNames.at(i), states.at(i)->fileName()});
    for (int i = 0; i < 12; ++i) {
        if (savesPalette(i) || !archiveReplacedPaletteFile(i).isEmpty())
            targets.append({pathInside(folder, names.paletteFiles[i]), QString()});
    }
    QStringList existing;
    for (const auto &[target, own] : std::as_const(targets)) {
        const QString shown = QDir(folder).relativeFilePath(target);
        if (!target.isEmpty() && QFileInfo::exists(target) && !existing.contains(shown)
            && (own.isEmpty() || QFileInfo(own).absoluteFilePath() != QFileInfo(target).absoluteFilePath()))
            existing << shown;
    }
    if (!existing.isEmpty()
        && QUserPrompt::instance()->question(
               tr("Save project"),
               tr("The folder of %1 already holds files of the names its project gives:\n%2\n"
                  "Do you want to replace them?")
                   .arg(QFileInfo(path).fileName(), existing.join(QLatin1Char('\n'))),
               QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No)
               != QUserPrompt::Yes)
        return cancelSaveAs();

    // As in save: all parts, or none.
    return writeParts({path, sff, 0, air, cmd, stateNames, snd}, false);
}

bool QProject::writeParts(const PartPaths &paths, bool asUtf8)
{
    const QString folder = QFileInfo(paths.def).absolutePath();
    const bool character = type() == Character;
    QSyntaxTextEditor *source = animations->source();
    // Palettes of different colours go into one file only when the user
    // says so; a palette given a file of its own is named by its new DEF
    // line. Asked before anything is written.
    PalettePlan plan;
    if (!planPalettes(folder, paths.sffVersion, false, paths.askPalettes, &plan))
        return cancelSaveAs();
    const bool ownFiles = nameInDefinitions(plan.own, folder);
    const uint total = uint(states.size()) + 4;
    report(0, total);
    if (!paths.sff.isEmpty())
        stageSprites(paths.sff, paths.sffVersion);
    saveCharacterPalettes(folder, paths.sffVersion, plan);
    report(1, total);
    if (character) {
        if (!paths.air.isEmpty())
            stageText(source, FileAIR, -1, paths.air, asUtf8);
        report(2, total);
        if (!paths.cmd.isEmpty())
            stageText(commands, FileCMD, -1, paths.cmd, asUtf8);
        report(3, total);
        for (int i = 0; i < paths.states.size(); ++i) {
            if (!paths.states.at(i).isEmpty())
                stageText(states.at(i), FileST, i, paths.states.at(i), asUtf8);
            report(uint(4 + i), total);
        }
    }
    if (!paths.snd.isEmpty())
        stageSounds(paths.snd);
    if (character)
        report(uint(4 + states.size()), total);
    if (!placeStaged(paths.def, asUtf8, folder)) {
        if (ownFiles)
            definitions->document->undo();
        return false;
    }
    // The palettes that share a file show what it holds now.
    takePlannedColours(plan);
    // The palettes went beside the new DEF with the parts.
    notePaletteFiles();
    return true;
}

namespace {

// The kind of file a save names to the user ("SFF").
QString partKind(QProjectFileType fileType)
{
    static const char *const kinds[] = {"DEF", "SFF", "AIR", "CMD", "ST", "SND"};
    return uint(fileType) <= 5 ? QLatin1String(kinds[fileType]) : QString::number(int(fileType));
}

} // namespace

bool QProject::refuseSave(QProjectFileType fileType)
{
    const QString kind = partKind(fileType);
    QUserPrompt::instance()->warning(tr("Save project"),
                                     tr("The project was not saved: its %1 file would not be written with the "
                                        "others. Nothing was written.")
                                         .arg(kind));
    return cancelSaveAs();
}

bool QProject::cancelSaveAs()
{
    m_cancelled = true;
    m_staged.clear();
    return false;
}

bool QProject::refuseSaveAs(QProjectFileType fileType)
{
    const QString kind = partKind(fileType);
    QUserPrompt::instance()->warning(tr("Save project"),
                                     tr("The project was not saved: without its %1 file the new DEF would name a "
                                        "file that does not exist. Nothing was written.")
                                         .arg(kind));
    return cancelSaveAs();
}

QString QProject::askNewName(QProjectFileType fileType, const QString &folder, const QString &current,
                             const QString &proposal)
{
    const QString own = QFileInfo(current).fileName();
    const QString file = own.isEmpty() ? QFileInfo(proposal).fileName() : own;
    // The dialog opens in the new folder with the part's own name chosen.
    const QString answer = emit saveFileName(fileType, file.isEmpty() ? folder : folder + QLatin1Char('/') + file, own);
    if (answer.isEmpty() && isSignalConnected(QMetaMethod::fromSignal(&QProject::saveFileName)))
        m_cancelled = true;
    return answer;
}

// The copy keeps the DEF's own palette names, so the palettes it names go
// beside it too; otherwise the new copy would open without them. A palette
// standing in for a file that could not be read stays out, as that file
// was out of the folder.
void QProject::saveCharacterPalettes(const QString &folder, uint sffVersion, const PalettePlan &plan)
{
    QStringList written;
    for (int i = 0; i < 12; ++i) {
        if (!savesPalette(i, sffVersion)) {
            copyArchiveReplacedPalette(folder, i);
            continue;
        }
        const QString &name = plan.names[i];
        const int k = sprites->findPalette(0, 1, uint(plan.colours[i] + 1));
        const QString target = pathInside(folder, name);
        if (target.isEmpty()) {
            fail(FileSFF, name);
            continue;
        }
        // Slots sharing a file write the same colours into it, once.
        if (written.contains(target, Qt::CaseInsensitive))
            continue;
        written << target;
        makeFilePath(target);
        const QSpritePalette *palette = sprites->paletteAt(uint(k));
        stage(FileSFF, -1, target, [palette](const QString &aside, QString *) { return palette->toFile(aside); },
              nullptr);
    }
}

// A DEF file whose colours the archive replaced goes into a new folder as it
// is; in its own folder it stays untouched.
void QProject::copyArchiveReplacedPalette(const QString &folder, int slot)
{
    const QString file = archiveReplacedPaletteFile(slot);
    if (file.isEmpty())
        return;
    DefFileNames names;
    projectFiles(names);
    const QString &name = names.paletteFiles[slot];
    const QString target = pathInside(folder, name);
    if (target.isEmpty()) {
        fail(FileSFF, name);
        return;
    }
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
        return;
    makeFilePath(target);
    stage(FileSFF, -1, target, [file](const QString &aside, QString *) { return copyRegularFile(file, aside); },
          nullptr);
}
