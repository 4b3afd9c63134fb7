#include "qproject.h"
#include "qproject_p.h"

#include "core/fileutils.h"
#include "core/qwritefolder.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "imaging/qrgbpalette.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "enginetext/qsyntaxtexteditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

using namespace QProjectFiles;

// Load -------------------------------------------------------------------------

bool QProject::fromFile(const QString &path, uint codePage, bool backupFirst, bool keepNames)
{
    m_fileMessages->clear();
    m_lineMessages->clear();
    m_unreadable.clear();
    for (QString &file : m_paletteFiles)
        file.clear();
    for (QString &file : m_archiveReplacedPalettes)
        file.clear();
    for (bool &standIn : m_standIn)
        standIn = false;
    // The parts follow the DEF's lines as they are read: no line names
    // another file than its part's until the load is done.
    m_loading = true;
    m_lineIds.clear();
    const auto readDone = qScopeGuard([this]() {
        m_loading = false;
        // The state files were read from the lines that name them now.
        noteLineIds();
        checkFileLines();
    });

    // Without a DEF there is no folder to back up into (and nothing to load).
    // The backup's folder is opened once; every copy lands in it, whatever
    // its name leads to by then.
    std::unique_ptr<QWriteFolder> backupFolder;
    if (backupFirst) {
        const QString folder = QFileInfo(path).canonicalPath();
        if (!folder.isEmpty()) {
            backupFolder = QWriteFolder::open(folder + QStringLiteral("/backup/") + backupStamp(), true);
            if (backupFolder)
                backupFolder->copyFile(path, QFileInfo(path).fileName());
        }
    }
    auto backupCopy = [&backupFolder](const QString &source, const QString &name) {
        if (!backupFolder || !isFile(source))
            return;
        const QString target = pathInside(backupFolder->path(), name);
        if (target.isEmpty())
            return;
        backupFolder->copyFile(source, target.mid(backupFolder->path().size() + 1));
    };

    if (!definitions->load(path, codePage, keepNames))
        return false;
    // The texts read below are highlighted as they are read: they get the
    // version they are checked at first, so that the DEF's own hand-over,
    // once its timer runs out, finds nothing left to highlight again. Every
    // text of the project is checked at that one version, also when the DEF
    // names none.
    definitions->verTimeOut();

    DefFileNames names;
    projectFiles(names);
    const QString base = names.folder + QLatin1Char('/');
    const uint total = uint(names.stateFiles.size()) + fixedLoadSteps;
    uint step = 0;
    report(0, total);

    // A missing file is no reason to stop; the project says which ones.
    auto read = [this](const QString &name, const QString &file, bool ok) {
        if (name.isEmpty())
            return;
        if (!QFileInfo::exists(file))
            fileProblem(name, true);
        else if (!ok)
            fileProblem(name, false);
    };

    {
        // Palettes read with the project are its state as opened, nothing to undo.
        QSprites::SuspendUndo suspend(sprites);
        const bool modified = sprites->isModified();
        for (int i = 0; i < 12; ++i) {
            const QString &name = names.paletteFiles[i];
            const QString p = base + name;
            if (!name.isEmpty()) {
                if (!QFileInfo::exists(p)) {
                    fileProblem(name, true);
                    continue;
                }
                backupCopy(p, name);
                QRGBPal colours;
                QRGBPalette palette(&colours);
                const bool ok = palette.load(p);
                if (ok) {
                    sprites->addPalette(colours, NewPalette, 1, i + 1);
                    m_paletteFiles[i] = QFileInfo(p).absoluteFilePath();
                }
                read(name, p, ok);
            }
            // An unnamed slot names the DEF folder itself, which exists: it
            // takes its step and adds nothing.
            if (!report(++step, total)) {
                sprites->setModified(modified);
                return false;
            }
        }
        sprites->setModified(modified);
    }

    const QString sff = base + names.spriteFile;
    backupCopy(sff, names.spriteFile);
    const bool sffRead = sprites->fromFile(sff, keepNames);
    read(names.spriteFile, sff, sffRead);
    if (sffRead)
        noteArchiveReplacedPalettes();
    // A palette 1,x no file was read for is the archive's own or the
    // reader's stand-in: a save writes it only once the user changes it.
    noteStandInPalettes();
    if (!report(++step, total))
        return false;

    if (type() == Character) {
        const QString air = base + names.animationFile;
        backupCopy(air, names.animationFile);
        read(names.animationFile, air, animations->fromFile(air, codePage, keepNames));
    }
    if (!report(++step, total))
        return false;

    const QString snd = base + names.soundFile;
    backupCopy(snd, names.soundFile);
    read(names.soundFile, snd, sounds->fromFile(snd, keepNames));
    if (!report(++step, total))
        return false;

    const QString cmd = base + names.commandFile;
    backupCopy(cmd, names.commandFile);
    read(names.commandFile, cmd, commands->load(cmd, codePage, keepNames));
    if (!report(++step, total))
        return false;

    // A project loaded again (a script reloading the open one) reads its state
    // files into the ones it has, in order, as it does its other parts; the
    // ones left over go once all are read.
    int loaded = 0;
    for (const QString &entry : std::as_const(names.stateFiles)) {
        const QString p = base + entry;
        if (entry.isEmpty() || p.endsWith(QLatin1Char('/')))
            continue;
        if (!QFileInfo::exists(p)) {
            // The engine's own common states stand in for a common file the
            // character does not carry.
            if (entry != names.commonStateFile)
                fileProblem(entry, true);
            continue;
        }
        backupCopy(p, entry);
        QSyntaxTextEditor *text = state(loaded);
        const bool made = !text;
        if (made) {
            text = new QSyntaxTextEditor(this, FileST, false, definitions->checkVersion(), true);
            text->messages.setFileIndex(uint(states.size()));
        } else {
            text->countProjectReload();
        }
        if (text->load(p, codePage, keepNames)) {
            if (made)
                states.append(text);
            ++loaded;
        } else {
            // A state file nothing could be read into would be a nameless
            // empty tab (one it had goes with the ones left over).
            if (made)
                delete text;
            fileProblem(entry, false);
        }
        if (!report(++step, total))
            return false;
    }
    while (stateCount() > loaded)
        removeState(stateCount() - 1);
    return true;
}
