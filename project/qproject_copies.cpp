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

#include <algorithm>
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

namespace {

// Two names of one file: engine content comes from Windows, where names
// ignore case and may use "\".
bool sameName(QString a, QString b)
{
    a.replace(QLatin1Char('\\'), QLatin1Char('/'));
    b.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

// A name directly in the copy's folder for a part whose DEF name leads out
// of the project's folder: the part's own file name, or with "-2", "-3"...
// before its suffix when another part of the copy has that name already.
QString freeName(const QString &entry, QStringList &taken)
{
    const QFileInfo info(QString(entry).replace(QLatin1Char('\\'), QLatin1Char('/')));
    QString stem = info.completeBaseName();
    if (stem.isEmpty())
        stem = QStringLiteral("part");
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString name = stem + suffix;
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n)
        name = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
    taken << name;
    return name;
}

// A DEF line with its value replaced by name; a comment after the value
// stays. The line as it was when it has no "=".
QString withValue(const QString &line, const QString &name)
{
    const int equals = int(line.indexOf(QLatin1Char('=')));
    if (equals < 0)
        return line;
    const int comment = int(line.indexOf(QLatin1Char(';'), equals));
    const int end = comment < 0 ? int(line.size()) : comment;
    const bool quoted = name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char(';'));
    const QString value = quoted ? QLatin1Char('"') + name + QLatin1Char('"') : name;
    return line.left(equals + 1) + QLatin1Char(' ') + value + (comment < 0 ? QString() : QLatin1Char(' ') + line.mid(end));
}

} // namespace

QSyntaxTextEditor *QProject::testCopyState(const DefFileNames &names, int entry,
                                           const QList<QSyntaxTextEditor *> &taken) const
{
    const QString &name = names.stateFiles.at(entry);
    // The state file read from (or saved as) the file the DEF names.
    if (!names.folder.isEmpty()) {
        const QString path = names.folder + QLatin1Char('/') + name;
        for (QSyntaxTextEditor *state : states) {
            if (!taken.contains(state) && !state->fileName().isEmpty() && sameName(state->fileName(), path))
                return state;
        }
    }
    if (QSyntaxTextEditor *state = findState(name); state && !taken.contains(state))
        return state;
    // A state file that has no file yet stands for the entry of its title,
    // and in a project never saved for the entry at its place, as the first
    // save names it.
    for (QSyntaxTextEditor *state : states) {
        if (!taken.contains(state) && state->fileName().isEmpty() && sameName(state->title(), name))
            return state;
    }
    if (isNew() && entry < states.size()) {
        QSyntaxTextEditor *state = states.at(entry);
        if (!taken.contains(state) && state->fileName().isEmpty())
            return state;
    }
    return nullptr;
}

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
    const bool character = type() == Character;

    // Which state file each state entry of the DEF stands for, saved or not.
    QList<QSyntaxTextEditor *> stateTexts;
    if (character) {
        for (int j = 0; j < names.stateFiles.size(); ++j)
            stateTexts << testCopyState(names, j, stateTexts);
    }

    // The parts the copy holds. A part whose DEF name leads out of the
    // project's folder ("../shared/common.snd") would lead out of the copy's
    // too: it goes into the copy's folder under a free name, and the copy's
    // DEF names it there, so that the engine finds every part in the copy.
    // A name that stays in the folder is kept, folders and all.
    const auto hasFile = [&names](const QString &entry) {
        return !entry.isEmpty() && !names.folder.isEmpty() && isFile(names.folder + QLatin1Char('/') + entry);
    };
    struct Part
    {
        QString *entry;
        bool hasData;
    };
    QList<Part> parts;
    parts << Part{&names.spriteFile, sprites->count() > 0};
    if (character) {
        for (int i = 0; i < 12; ++i)
            parts << Part{&names.paletteFiles[i], savesPalette(i)};
        parts << Part{&names.animationFile, animations->count() > 0} << Part{&names.soundFile, sounds->count() > 0}
              << Part{&names.commandFile, !commands->isEmpty()};
        for (int j = 0; j < names.stateFiles.size(); ++j)
            parts << Part{&names.stateFiles[j], stateTexts.at(j) != nullptr};
    }
    QStringList taken{name + QStringLiteral(".def")};
    for (const Part &part : std::as_const(parts)) {
        if (!pathInside(folder, *part.entry).isEmpty())
            taken << QDir::cleanPath(*part.entry);
    }
    QList<std::pair<QString, QString>> moved; // the DEF's name, the copy's
    if (type() != Stage) {
        for (const Part &part : std::as_const(parts)) {
            const QString entry = *part.entry;
            if (entry.isEmpty() || !pathInside(folder, entry).isEmpty() || (!part.hasData && !hasFile(entry)))
                continue;
            auto done = std::find_if(moved.cbegin(), moved.cend(),
                                     [&entry](const auto &m) { return sameName(m.first, entry); });
            moved << std::pair<QString, QString>(entry, done != moved.cend() ? done->second : freeName(entry, taken));
        }
    }
    // The name in the copy of a part's entry.
    const auto copyName = [&moved](const QString &entry) {
        for (const auto &[from, to] : moved) {
            if (from == entry)
                return to;
        }
        return entry;
    };

    // A named part is written by the model when it holds something, else
    // copied from the project's own file when there is one; a copy never
    // replaces an existing file.
    auto put = [&](QProjectFileType fileType, const QString &entry, bool hasData,
                   const std::function<bool(const QString &)> &write, int stateIndex = -1) {
        if (entry.isEmpty() || (!hasData && !hasFile(entry)))
            return;
        const QString path = pathInside(folder, copyName(entry));
        if (path.isEmpty()) {
            fail(fileType, entry, stateIndex);
            return;
        }
        makeFilePath(path);
        if (hasData) {
            if (!write(path))
                fail(fileType, path, stateIndex);
        } else if (!QFileInfo::exists(path) && !QFile::copy(names.folder + QLatin1Char('/') + entry, path)) {
            fail(fileType, path, stateIndex);
        }
    };

    const QString def = pathInside(folder, name + QStringLiteral(".def"));
    if (def.isEmpty()) {
        fail(FileDEF, name + QStringLiteral(".def"));
        return false;
    }
    makeFilePath(def);
    // The DEF's text as the copy names its parts.
    const auto writeDefinitions = [this, &def](const QString &text) {
        const QByteArray bytes = QTextCodecList::encode(text, definitions->codePage());
        QSavedFile file(def);
        if (!file.open(QIODevice::WriteOnly) || !writeWhole(file, bytes) || !commitSaveFile(file))
            fail(FileDEF, def);
    };
    if (type() == Stage) {
        // The engine finds a stage's sprites through its DEF, so the copy
        // names the copied archive.
        static const QRegularExpression spr(QStringLiteral("spr\\s*=\\s*[^\\r\\n]*"),
                                            QRegularExpression::CaseInsensitiveOption);
        QString text = definitions->text();
        text.replace(spr, QStringLiteral("spr = ") + name + QStringLiteral(".sff"));
        writeDefinitions(text);
        names.spriteFile = name + QStringLiteral(".sff");
        created.append(def);
        created.append(pathInside(folder, names.spriteFile));
    } else if (moved.isEmpty()) {
        if (!saveDefinitionsCopy(def, plan, folder))
            fail(FileDEF, def);
    } else {
        // The copy's DEF names its own palette files and the parts copied in
        // from outside; the project's text is given back as it was.
        const bool edited = nameInDefinitions(plan.own, folder);
        QStringList lines = definitions->text().split(QLatin1Char('\n'));
        const auto files = definedFiles(definitions);
        for (const auto &[element, written] : files) {
            const int block = element->firstBlockNumber();
            if (block < 0 || block >= lines.size())
                continue;
            for (const auto &[from, to] : std::as_const(moved)) {
                if (sameName(written, from)) {
                    lines[block] = withValue(lines.at(block), to);
                    break;
                }
            }
        }
        writeDefinitions(lines.join(QStringLiteral("\r\n")));
        if (edited)
            giveBackDefinitions();
    }

    // The test copy cannot be cancelled; no report after the first carries
    // step 0, which would reset the receiver's range.
    report(0, uint(names.stateFiles.size()) + fixedLoadSteps);
    uint step = 0;

    put(FileSFF, names.spriteFile, sprites->count() > 0,
        [this](const QString &path) { return sprites->toFile(path, 0, true); });
    report(++step, 0);
    if (!character)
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

    for (int j = 0; j < names.stateFiles.size(); ++j) {
        QSyntaxTextEditor *text = stateTexts.at(j);
        put(FileST, names.stateFiles.at(j), text != nullptr,
            [text](const QString &path) { return text->save(path, false, true); },
            text ? int(states.indexOf(text)) : -1);
    }
    report(++step, 0);
    return m_failures.isEmpty();
}
