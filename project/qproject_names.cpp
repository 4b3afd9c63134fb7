#include "qproject.h"
#include "qproject_p.h"

#include "core/qmessages.h"
#include "core/qmugenmodel.h"
#include "core/resolvefilecase.h"
#include "core/quserprompt.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "text/qfileparam.h"
#include "text/qgroupparam.h"
#include "text/qparamgroup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

using namespace QProjectFiles;

namespace {

// A stage's sprite line names its file from the engine's folder
// ("stages/x.sff"); the project reads it beside the DEF.
const QRegularExpression &stagesPrefix()
{
    static const QRegularExpression prefix(QStringLiteral("^/?stages/"), QRegularExpression::CaseInsensitiveOption);
    return prefix;
}

bool samePath(const QString &a, const QString &b)
{
    // Engine content comes from Windows, where names ignore case.
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

QString writtenName(const QGroupParam *param)
{
    return QDefinitions::fileNameOf(static_cast<const QFileParam *>(param)->text());
}

// The key of a state line by its id ("st", "cns", "st3").
QString stateKey(quint32 id)
{
    const int index = int(id >> 16);
    if (index == 13)
        return QStringLiteral("st");
    if (index == 14)
        return QStringLiteral("cns");
    if (index == 15)
        return QStringLiteral("stcommon");
    return QStringLiteral("st%1").arg(index);
}

} // namespace

QList<QGroupParamID> QProject::definitionKeys(const QProjectFile *part) const
{
    if (part == sprites)
        return {ParamSprite, ParamSpr, ParamSff, ParamFile};
    // Stages, storyboards and fonts name no sound archive of their own.
    if (part == sounds)
        return type() == Stage || type() == Storyboard || type() == Font ? QList<QGroupParamID>()
                                                                         : QList<QGroupParamID>{ParamSound};
    if (type() != Character)
        return {};
    if (part == airText)
        return {ParamAnim};
    if (part == commands)
        return {ParamCmd};
    for (const QSyntaxTextEditor *state : states) {
        if (part == state)
            return {ParamState};
    }
    return {};
}

QList<QGroupParam *> QProject::definitionLines(const Renamed &renamed, const QString &folder,
                                               const QList<QGroupParam *> &taken) const
{
    QParamGroup *group = definitions->filesGroup();
    if (renamed.palette >= 0) {
        QList<QGroupParam *> lines;
        for (int i = 0; group && i < group->count(); ++i) {
            QGroupParam *param = group->at(i);
            if (param->valueKind == QTextElementSubType::ValueFile && !taken.contains(param)
                && (quint32(param->id) & 0xFFFFu) == ParamPalette && int(quint32(param->id) >> 16) == renamed.palette)
                lines << param;
        }
        return lines;
    }
    const QList<QGroupParamID> keys = definitionKeys(renamed.part);
    if (keys.isEmpty() || !group)
        return {};
    QList<QGroupParam *> lines;
    for (int i = 0; i < group->count(); ++i) {
        QGroupParam *param = group->at(i);
        if (param->valueKind == QTextElementSubType::ValueFile && !taken.contains(param)
            && keys.contains(QGroupParamID(quint32(param->id) & 0xFFFFu)))
            lines << param;
    }
    const QString base = definitions->baseDirectory();
    const auto names = [&base](const QGroupParam *line, const QString &path) {
        if (path.isEmpty())
            return false;
        // A DEF never saved names its parts by the names the lines give.
        if (base.isEmpty())
            return QDir::isRelativePath(path) && samePath(writtenName(line), path);
        QString name = writtenName(line);
        if (samePath(base + QLatin1Char('/') + name, path))
            return true;
        return name.remove(stagesPrefix()) != writtenName(line) && samePath(base + QLatin1Char('/') + name, path);
    };
    // Every line that names the file the part had (a character's "cns" and
    // "st" may both name its constants), else one that names the new one.
    QList<QGroupParam *> found;
    for (QGroupParam *line : std::as_const(lines)) {
        if (names(line, renamed.oldPath))
            found << line;
    }
    if (!found.isEmpty())
        return found;
    for (QGroupParam *line : std::as_const(lines)) {
        QString name = writtenName(line);
        if (samePath(folder + QLatin1Char('/') + name, renamed.newPath)
            || (name.remove(stagesPrefix()) != writtenName(line)
                && samePath(folder + QLatin1Char('/') + name, renamed.newPath)))
            return {line};
    }
    if (lines.isEmpty())
        return {};
    if (definitionKeys(renamed.part).contains(ParamState)) {
        // A state file that had no file of its own takes a line that names
        // none of the project's other state files.
        for (QGroupParam *line : std::as_const(lines)) {
            bool other = false;
            for (const QSyntaxTextEditor *state : states)
                other = other
                    || (state != renamed.part && names(line, base.isEmpty() ? definedName(state) : state->fileName()));
            if (!other)
                return {line};
        }
        return {};
    }
    // The engine takes the last of several lines of one key.
    return {lines.last()};
}

bool QProject::nameInDefinitions(const QList<Renamed> &renamed, const QString &folder)
{
    if (renamed.isEmpty() || folder.isEmpty())
        return false;
    // The lines to change, by block, found before any is changed.
    QList<QGroupParam *> taken;
    QList<std::pair<int, QString>> edits;
    QStringList added;
    QParamGroup *group = definitions->filesGroup();
    for (const Renamed &part : renamed) {
        if (part.newPath.isEmpty())
            continue;
        const QList<QGroupParam *> lines =
            part.newLine ? QList<QGroupParam *>() : definitionLines(part, folder, taken);
        if (lines.isEmpty()) {
            // A DEF without a line for the part gets one, or the saved
            // project would open without it; a state file's line put back
            // takes the key it had where that is free.
            QString key;
            if (part.newLine && group) {
                for (const quint32 id : m_lineIds.value(part.part)) {
                    const QString name = stateKey(id);
                    bool used = false;
                    for (int i = 0; i < group->count(); ++i)
                        used = used || group->at(i)->name().compare(name, Qt::CaseInsensitive) == 0;
                    for (const QString &line : std::as_const(added))
                        used = used || line.section(QLatin1Char(' '), 0, 0) == name;
                    if (!used) {
                        key = name;
                        break;
                    }
                }
            }
            if (key.isEmpty())
                key = newLineKey(part.part, added);
            if (!key.isEmpty()) {
                QString name = QDir(folder).relativeFilePath(QFileInfo(part.newPath).absoluteFilePath());
                if (name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char(';')))
                    name = QLatin1Char('"') + name + QLatin1Char('"');
                added << key + QStringLiteral(" = ") + name;
            }
            continue;
        }
        for (QGroupParam *line : lines) {
            taken << line;
            const QString raw = static_cast<const QFileParam *>(line)->text();
            const QString written = writtenName(line);
            QString now = QDir(folder).relativeFilePath(QFileInfo(part.newPath).absoluteFilePath());
            // The line keeps the form its author gave it: a stage's "stages/"
            // and Windows' backslashes.
            const QRegularExpressionMatch prefix = stagesPrefix().match(written);
            if (type() == Stage && prefix.hasMatch())
                now = prefix.captured(0) + now;
            if (samePath(written, now))
                continue;
            if (raw.contains(QLatin1Char('\\')))
                now.replace(QLatin1Char('/'), QLatin1Char('\\'));
            edits.append({line->firstBlockNumber(), now});
        }
    }
    if (!group)
        added.clear();
    if (edits.isEmpty() && added.isEmpty())
        return false;
    QTextCursor cursor(definitions->document);
    cursor.beginEditBlock();
    if (!added.isEmpty()) {
        // Below the group's last file line, or its header; the lines edited
        // below are all above this one or in it, so their numbers hold.
        int anchor = group->firstBlockNumber();
        for (int i = 0; i < group->count(); ++i)
            anchor = qMax(anchor, group->at(i)->lastBlockNumber());
        const QTextBlock block = definitions->document->findBlockByNumber(anchor);
        cursor.setPosition(block.position() + block.length() - 1);
        cursor.insertText(QLatin1Char('\n') + added.join(QLatin1Char('\n')));
    }
    for (const auto &[blockNumber, now] : std::as_const(edits)) {
        const QTextBlock block = definitions->document->findBlockByNumber(blockNumber);
        const QString line = block.text();
        const int equals = int(line.indexOf(QLatin1Char('=')));
        if (equals < 0)
            continue;
        // The value runs up to a comment, which stays in its column where
        // the spaces before it allow.
        const int comment = int(line.indexOf(QLatin1Char(';'), equals));
        int end = comment < 0 ? int(line.size()) : comment;
        int from = equals + 1;
        while (from < end && line.at(from).isSpace())
            ++from;
        while (end > from && line.at(end - 1).isSpace())
            --end;
        const bool quoted = (end > from && line.at(from) == QLatin1Char('"')) || now.contains(QLatin1Char(' '))
                            || now.contains(QLatin1Char(';'));
        QString value = quoted ? QLatin1Char('"') + now + QLatin1Char('"') : now;
        int replaced = end;
        if (comment > end) {
            const int room = comment - from;
            value += QString(qMax(room - int(value.size()), 1), QLatin1Char(' '));
            replaced = comment;
        }
        cursor.setPosition(block.position() + from);
        cursor.setPosition(block.position() + replaced, QTextCursor::KeepAnchor);
        cursor.insertText(value);
    }
    cursor.endEditBlock();
    // The parts' names are read from the lines at once, not after a pause.
    definitions->updateHierarchy();
    return true;
}

QString QProject::newLineKey(const QProjectFile *part, const QStringList &added) const
{
    const QList<QGroupParamID> keys = definitionKeys(part);
    QParamGroup *group = definitions->filesGroup();
    if (keys.isEmpty() || !group)
        return QString();
    const bool files = type() != Stage && type() != Storyboard && type() != Font;
    if (keys.contains(ParamState)) {
        // The engine reads st, then st1 to st9.
        QStringList used;
        for (int i = 0; i < group->count(); ++i)
            used << group->at(i)->name();
        for (const QString &line : added)
            used << line.section(QLatin1Char(' '), 0, 0);
        for (int n = 0; n <= 9; ++n) {
            const QString key = n == 0 ? QStringLiteral("st") : QStringLiteral("st%1").arg(n);
            if (!used.contains(key, Qt::CaseInsensitive))
                return key;
        }
        return QString();
    }
    if (part == sprites) {
        if (type() == Font)
            return QStringLiteral("file");
        return files && type() == Character ? QStringLiteral("sprite") : QStringLiteral("spr");
    }
    if (part == sounds)
        return type() == Character ? QStringLiteral("sound") : QStringLiteral("snd");
    if (keys.contains(ParamAnim))
        return QStringLiteral("anim");
    if (keys.contains(ParamCmd))
        return QStringLiteral("cmd");
    return QString();
}

bool QProject::namesPaletteFile(int number) const
{
    if (number < 1 || number > 12)
        return false;
    DefFileNames names;
    definitions->getFiles(names);
    return !names.paletteFiles[number - 1].isEmpty();
}

void QProject::partFileTaken(QProjectFile *part, const QString &oldPath, const QString &path)
{
    // The project's own saves name the parts in the DEF before they write it.
    if (m_placing || part == definitions || definitionKeys(part).isEmpty())
        return;
    const QString folder = definitions->baseDirectory();
    if (folder.isEmpty()) {
        if (isNew())
            nameInNewDefinitions(part, path);
        return;
    }
    nameInDefinitions({{part, oldPath, path}}, folder);
    noteLineIds({part});
    checkFiles();
}

bool QProject::nameInNewDefinitions(QProjectFile *part, const QString &path)
{
    // The project's save puts every part beside the DEF under the name the
    // DEF gives it, so the line that gave the part its name now names the
    // new file, by its name alone; the DEF saved beside it then names it.
    const QString defined = definedName(part);
    const QString folder = QFileInfo(path).absolutePath();
    if (!nameInDefinitions({{part, defined, path}}, folder))
        return false;
    noteLineIds({part});
    return true;
}

QString QProject::definedName(const QProjectFile *part) const
{
    DefFileNames names;
    projectFiles(names);
    if (part == sprites)
        return names.spriteFile;
    if (part == sounds)
        return names.soundFile;
    if (part == commands)
        return names.commandFile;
    if (part == airText)
        return names.animationFile;
    for (int i = 0; i < states.size(); ++i) {
        if (part == states.at(i))
            return names.stateFiles.value(i);
    }
    return QString();
}

void QProject::checkFiles()
{
    checkFileLines();
    m_fileMessages->clear();
    DefFileNames names;
    projectFiles(names);
    // A project never saved names files that are to be written yet.
    if (names.folder.isEmpty())
        return;
    const QString base = names.folder + QLatin1Char('/');
    const auto look = [this, &base](const QString &name) {
        if (name.isEmpty() || name.endsWith(QLatin1Char('/')))
            return;
        if (!QFileInfo::exists(base + name))
            fileProblem(name, true);
        else if (m_unreadable.contains(name))
            fileProblem(name, false);
    };
    for (const QString &palette : names.paletteFiles)
        look(palette);
    look(names.spriteFile);
    if (type() == Character)
        look(names.animationFile);
    look(names.soundFile);
    look(names.commandFile);
    for (const QString &entry : std::as_const(names.stateFiles)) {
        // The engine's own common states stand in for a common file the
        // character does not carry.
        if (entry != names.commonStateFile || QFileInfo::exists(base + entry))
            look(entry);
    }
}

QList<QProject::Renamed> QProject::stagedRenames() const
{
    QList<Renamed> renamed;
    for (const StagedWrite &write : m_staged) {
        if (!write.part || write.part == definitions)
            continue;
        QString old;
        if (write.part == sprites)
            old = sprites->fileName();
        else if (write.part == sounds)
            old = sounds->fileName();
        else
            old = static_cast<QSyntaxTextEditor *>(write.part)->fileName();
        if (old.isEmpty() || QFileInfo(old).absoluteFilePath() != write.target)
            renamed.append({write.part, old, write.target});
    }
    return renamed;
}

bool QProject::placeStaged(const QString &defPath, bool asUtf8, const QString &folder)
{
    // The DEF's edits to take back when nothing is saved.
    int edited = 0;
    if (folder.isEmpty() && defPath.isEmpty() && isNew()) {
        for (const Renamed &renamed : stagedRenames())
            edited += nameInNewDefinitions(renamed.part, renamed.newPath) ? 1 : 0;
    } else {
        edited = nameInDefinitions(stagedRenames(), folder) ? 1 : 0;
    }
    QList<const QProjectFile *> written;
    for (const StagedWrite &write : std::as_const(m_staged))
        written << write.part;
    if (!defPath.isEmpty())
        stageText(definitions, FileDEF, -1, defPath, asUtf8);
    m_placing = true;
    const bool placed = commitStaged();
    m_placing = false;
    // Nothing was saved: the DEF names what it named.
    for (; !placed && edited > 0; --edited)
        definitions->document->undo();
    if (placed) {
        // A save of the whole project settled every state line first.
        if (defPath.isEmpty()) {
            if (!written.isEmpty())
                noteLineIds(written);
        } else {
            noteLineIds();
        }
        checkFiles();
    }
    return placed;
}

// DEF lines that name another file than their part's ---------------------------

QList<QProject::FileLine> QProject::fileLines(bool palettes) const
{
    DefFileNames names;
    projectFiles(names);
    if (names.folder.isEmpty())
        return {};
    const QString base = names.folder + QLatin1Char('/');
    const auto defined = [&base](const QString &name) {
        return name.isEmpty() || name.endsWith(QLatin1Char('/')) ? QString() : QDir::cleanPath(base + name);
    };
    // A part the user chose to save under the line's new name, or into its
    // own file that no line names, is settled for this save.
    const auto settled = [this](const QProjectFile *part) {
        return m_savedAs.contains(part) || m_unnamedKept.contains(part);
    };
    // The file a part was read from or last saved to; empty for a part that
    // has none yet, which is saved where its line says.
    const auto held = [](const QString &own) {
        return own.isEmpty() || own.endsWith(QLatin1Char('/')) || QFileInfo(own).isDir()
                   ? QString()
                   : QFileInfo(own).absoluteFilePath();
    };
    QList<FileLine> lines;
    // A line changed, or removed while the part has a file.
    const auto compare = [&](QProjectFile *part, const QString &named, const QString &own) {
        const QString current = held(own);
        if (settled(part) || current.isEmpty())
            return;
        if (named.isEmpty() || !samePath(named, current))
            lines.append({part, -1, named, current});
    };
    if (!definitionKeys(sprites).isEmpty())
        compare(sprites, defined(names.spriteFile), sprites->fileName());
    if (type() == Character) {
        compare(airText, defined(names.animationFile), airText->fileName());
        compare(commands, defined(names.commandFile), commands->fileName());
        // A state line is paired with the file it named (a character's
        // constants may be named by "cns" and "st" both): a line of a state
        // file's that now names a file no state file holds is that file's
        // line changed; a state file no line names any more lost its line.
        const QList<std::pair<quint32, QString>> stateLines = stateLinePaths();
        const auto heldByState = [this, &held](const QString &path) {
            for (const QSyntaxTextEditor *state : states) {
                const QString own = held(state->fileName());
                if (!own.isEmpty() && samePath(path, own))
                    return true;
            }
            return false;
        };
        QStringList claimed;
        const auto isClaimed = [&claimed](const QString &path) {
            for (const QString &other : std::as_const(claimed)) {
                if (samePath(other, path))
                    return true;
            }
            return false;
        };
        QList<std::pair<QSyntaxTextEditor *, QString>> unknown;
        for (QSyntaxTextEditor *state : states) {
            const QString current = held(state->fileName());
            if (current.isEmpty() || settled(state))
                continue;
            const QList<quint32> ids = m_lineIds.value(state);
            bool named = false;
            bool moved = false;
            for (const auto &[id, path] : stateLines) {
                named = named || samePath(path, current);
                if (ids.contains(id) && !heldByState(path) && !isClaimed(path)) {
                    claimed << path;
                    lines.append({state, -1, path, current});
                    moved = true;
                }
            }
            if (moved || named)
                continue;
            if (ids.isEmpty())
                unknown.append({state, current});
            else
                lines.append({state, -1, QString(), current});
        }
        // A state file whose lines are not known takes, in order, a line
        // that names a file no state file holds and was no other one's.
        QList<quint32> known;
        for (const QList<quint32> &ids : m_lineIds)
            known += ids;
        for (const auto &[state, current] : std::as_const(unknown)) {
            QString pair;
            for (const auto &[id, path] : stateLines) {
                if (!known.contains(id) && !heldByState(path) && !isClaimed(path)) {
                    pair = path;
                    break;
                }
            }
            if (!pair.isEmpty())
                claimed << pair;
            lines.append({state, -1, pair, current});
        }
    }
    if (!definitionKeys(sounds).isEmpty())
        compare(sounds, defined(names.soundFile), sounds->fileName());
    if (palettes) {
        for (int i = 0; i < 12; ++i) {
            const QString named = defined(names.paletteFiles[i]);
            if (!named.isEmpty() && !m_paletteFiles[i].isEmpty() && !samePath(named, m_paletteFiles[i])
                && sprites->findPalette(0, 1, uint(i + 1)) >= 0)
                lines.append({nullptr, i, named, m_paletteFiles[i]});
        }
    }
    return lines;
}

QList<std::pair<quint32, QString>> QProject::stateLinePaths() const
{
    QParamGroup *group = type() == Character ? definitions->filesGroup() : nullptr;
    const QString base = definitions->baseDirectory();
    if (!group || base.isEmpty())
        return {};
    QList<std::pair<quint32, QString>> lines;
    for (int i = 0; i < group->count(); ++i) {
        const QGroupParam *param = group->at(i);
        const quint32 id = quint32(param->id);
        if (param->valueKind != QTextElementSubType::ValueFile || (id & 0xFFFFu) != ParamState)
            continue;
        const QString name = resolveFileCase(base, writtenName(param));
        if (name.isEmpty() || name.endsWith(QLatin1Char('/')))
            continue;
        const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
        // The engine's own common states stand in for a common file the
        // character does not carry.
        if ((id >> 16) == 15 && !QFileInfo::exists(path))
            continue;
        lines.append({id, path});
    }
    return lines;
}

void QProject::noteLineIds(const QList<const QProjectFile *> &parts)
{
    const QList<std::pair<quint32, QString>> lines = stateLinePaths();
    for (const QSyntaxTextEditor *state : std::as_const(states)) {
        if ((!parts.isEmpty() && !parts.contains(state)) || state->fileName().isEmpty())
            continue;
        const QString own = QFileInfo(state->fileName()).absoluteFilePath();
        QList<quint32> ids;
        for (const auto &[id, path] : lines) {
            if (samePath(path, own))
                ids << id;
        }
        if (!ids.isEmpty())
            m_lineIds.insert(state, ids);
    }
}

bool QProject::namedElsewhere(const FileLine &line) const
{
    if (line.palette >= 0 || line.defined.isEmpty() || !definitionKeys(line.part).contains(ParamState))
        return false;
    for (const auto &[id, path] : stateLinePaths()) {
        if (samePath(path, line.current))
            return true;
    }
    return false;
}

QString QProject::proposedSavePath(QProjectFileType fileType, int stateIndex)
{
    static const char *const extensions[] = {".def", ".sff", ".air", ".cmd", ".cns", ".snd"};
    if (uint(fileType) > 5)
        return QString();
    QString own;
    QString defined;
    DefFileNames names;
    if (fileType != FileDEF)
        projectFiles(names);
    switch (fileType) {
    case FileDEF:
        own = definitions->fileName();
        break;
    case FileSFF:
        own = sprites->fileName();
        defined = names.spriteFile;
        break;
    case FileAIR:
        // The kinds other than characters keep their animations in the DEF,
        // which is no AIR file of their own.
        if (animations->source() && animations->source() != definitions)
            own = animations->source()->fileName();
        defined = names.animationFile;
        break;
    case FileCMD:
        own = commands->fileName();
        defined = names.commandFile;
        break;
    case FileST:
        if (const QSyntaxTextEditor *text = state(stateIndex))
            own = text->fileName();
        defined = names.stateFiles.value(stateIndex);
        break;
    case FileSND:
        own = sounds->fileName();
        defined = names.soundFile;
        break;
    }
    if (!own.isEmpty() && QFileInfo(own).isAbsolute())
        return own;

    const QString def = definitions->fileName();
    const bool defSaved = !def.isEmpty() && QFileInfo(def).isAbsolute();
    const QString folder = defSaved ? QFileInfo(def).absolutePath() : pathSetting(QStringLiteral("proj_path"));
    QString name;
    if (!own.isEmpty())
        name = QFileInfo(own).fileName();
    else if (!defined.isEmpty())
        name = folder.isEmpty() ? QFileInfo(defined).fileName() : pathInside(folder, defined);
    if (!name.isEmpty() && QFileInfo(name).isAbsolute())
        return name;
    if (name.isEmpty() && !defined.isEmpty())
        name = QFileInfo(defined).fileName(); // a line naming a place outside the folder
    if (name.isEmpty()) {
        // The project's name may hold what no file name may.
        static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
        QString stem = defSaved ? QFileInfo(def).completeBaseName() : definitions->name();
        stem = stem.remove(unfit).trimmed();
        if (!stem.isEmpty() && !stem.startsWith(QLatin1Char('.')))
            name = stem + QLatin1String(extensions[fileType]);
    }
    if (folder.isEmpty())
        return name;
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

QString QProject::shownName(const QString &path) const
{
    const QString base = definitions->baseDirectory();
    return base.isEmpty() ? QFileInfo(path).fileName() : QDir(base).relativeFilePath(path);
}

QString QProject::lineKind(const FileLine &line) const
{
    if (line.palette >= 0)
        return tr("the palette 1,%1").arg(line.palette + 1);
    if (line.part == sprites)
        return tr("the sprites");
    if (line.part == airText)
        return tr("the animations");
    if (line.part == commands)
        return tr("the commands");
    if (line.part == sounds)
        return tr("the sounds");
    return tr("the states");
}

void QProject::checkFileLines()
{
    m_lineMessages->clear();
    const QList<FileLine> lines = fileLines(true);
    if (lines.isEmpty())
        return;
    for (const FileLine &line : lines) {
        // The row leads to the DEF line that names the file, or to the
        // files section that no longer has one.
        int row = 0;
        if (line.defined.isEmpty()) {
            if (const QParamGroup *group = definitions->filesGroup())
                row = group->firstBlockNumber();
            m_lineMessages->add(QMessage::Warning,
                                tr("The DEF names no file for %1, but the project holds %1 of \"%2\": saving asks "
                                   "whether the DEF names it again.")
                                    .arg(lineKind(line), shownName(line.current)),
                                0, row);
            continue;
        }
        for (const auto &[e, written] : QProjectFiles::definedFiles(definitions)) {
            if (samePath(definitions->baseDirectory() + QLatin1Char('/') + written, line.defined)) {
                row = e->firstBlockNumber();
                break;
            }
        }
        const QString text =
            line.palette >= 0
                ? tr("The DEF names \"%1\" for %2, but the project holds %2 of \"%3\": saving the palettes asks "
                     "which file to keep.")
                : tr(
                    "The DEF names \"%1\" for %2, but the project holds %2 of \"%3\": saving asks which file to keep.");
        m_lineMessages->add(QMessage::Warning,
                            text.arg(shownName(line.defined), lineKind(line), shownName(line.current)), 0, row);
    }
}

bool QProject::reopenPart(const FileLine &line)
{
    const uint codePage = setting(QStringLiteral("default_codepage")).toUInt();
    bool read = false;
    if (line.palette >= 0) {
        const int k = sprites->findPalette(0, 1, uint(line.palette + 1));
        read = k >= 0 && sprites->paletteAt(uint(k))->fromFile(line.defined);
        if (read) {
            m_paletteFiles[line.palette] = line.defined;
            m_archiveReplacedPalettes[line.palette].clear();
        }
    } else if (line.part == sprites) {
        read = sprites->fromFile(line.defined, false);
        // The archive read again is what the project opens with now.
        if (read) {
            noteArchiveReplacedPalettes();
            noteStandInPalettes();
        }
    } else if (line.part == airText) {
        read = animations->fromFile(line.defined, codePage, false);
    } else if (line.part == sounds) {
        const QString name = sounds->fileName();
        read = sounds->fromFile(line.defined, false);
        if (!read)
            sounds->setFileName(name);
    } else if (line.part) {
        read = static_cast<QSyntaxTextEditor *>(line.part)->load(line.defined, codePage, false);
    }
    // The sprite reader tells what is wrong with an archive itself.
    if (!read && line.part != sprites)
        QUserPrompt::instance()->warning(
            tr("Save project"),
            tr("The file \"%1\" could not be read. Nothing was saved.").arg(shownName(line.defined)));
    return read;
}

bool QProject::settleFileLines(bool palettes, bool *reloaded)
{
    m_cancelled = false;
    if (reloaded)
        *reloaded = false;
    if (isNew())
        return true;
    return settleLines(fileLines(palettes), reloaded);
}

bool QProject::settlePartLine(QProjectFile *part, QString *path, bool *reloaded)
{
    m_cancelled = false;
    *reloaded = false;
    if (isNew())
        return true;
    QList<FileLine> lines;
    for (const FileLine &line : fileLines(false)) {
        if (line.part == part)
            lines << line;
    }
    const bool settled = settleLines(lines, reloaded);
    // Kept for this save only: the list goes on naming the part.
    if (m_unnamedKept.remove(part))
        checkFileLines();
    const QString target = m_savedAs.take(part);
    if (settled && !target.isEmpty()) {
        // The editor writes there at once.
        makeFolders(target);
        *path = target;
    }
    return settled;
}

bool QProject::settleLines(const QList<FileLine> &lines, bool *reloaded)
{
    const QString folder = definitions->baseDirectory();
    const auto stop = [this]() {
        m_savedAs.clear();
        m_unnamedKept.clear();
        m_cancelled = true;
    };
    for (const FileLine &line : lines) {
        const QString own = shownName(line.current);
        if (line.defined.isEmpty()) {
            // The line was removed: the part is saved into its own file only
            // when the user says so, or the line is put back.
            const QUserPrompt::Button answer = QUserPrompt::instance()->question(
                tr("Save project"),
                tr("The DEF names no file for %1, but the project holds %1 of \"%2\".\n\nYes: save %2 all the "
                   "same; the DEF then names no file for %1.\nNo: keep %2 and put a line naming it back into the "
                   "DEF.\nCancel: save nothing.")
                    .arg(lineKind(line), own),
                QUserPrompt::Yes | QUserPrompt::No | QUserPrompt::Cancel, QUserPrompt::Cancel);
            if (answer == QUserPrompt::No) {
                Renamed back{line.part, QString(), line.current};
                back.newLine = true;
                nameInDefinitions({back}, folder);
                noteLineIds({line.part});
            } else if (answer == QUserPrompt::Yes) {
                m_unnamedKept.insert(line.part);
            } else {
                stop();
                return false;
            }
            continue;
        }
        const QString named = shownName(line.defined);
        const bool there = QFileInfo::exists(line.defined);
        // The other lines that name the part's file follow it, as they
        // follow a Save as.
        const bool shared = namedElsewhere(line);
        QString yes = there ? tr("Yes: open %1 (the project reads %2 from it; changes not saved are lost).")
                                  .arg(named, lineKind(line))
                            : tr("Yes: save %1 as %2, the name the DEF gives.").arg(lineKind(line), named);
        if (shared)
            yes += QLatin1Char(' ') + tr("The DEF's other lines naming %1 then name %2 too.").arg(own, named);
        if (!there && !folder.isEmpty() && !QFileInfo::exists(QFileInfo(line.defined).absolutePath())
            && !pathInside(folder, QDir(folder).relativeFilePath(line.defined)).isEmpty())
            yes += QLatin1Char(' ') + tr("Its folder is made.");
        const QUserPrompt::Button answer = QUserPrompt::instance()->question(
            tr("Save project"),
            tr("The DEF names \"%1\" for %2, but the project holds %2 of \"%3\".\n\n%4\nNo: keep %3 and set "
               "the DEF's line back to it.\nCancel: save nothing.")
                .arg(named, lineKind(line), own, yes),
            QUserPrompt::Yes | QUserPrompt::No | QUserPrompt::Cancel, QUserPrompt::Cancel);
        if (answer == QUserPrompt::No) {
            nameInDefinitions({{line.part, line.defined, line.current, line.palette}}, folder);
            noteLineIds({line.part});
        } else if (answer == QUserPrompt::Yes) {
            if (!there) {
                if (line.part)
                    m_savedAs.insert(line.part, line.defined);
                // A palette goes where the DEF names it whenever palettes are saved.
            } else if (!reopenPart(line)) {
                stop();
                checkFileLines();
                return false;
            } else {
                if (shared)
                    nameInDefinitions({{line.part, line.current, line.defined}}, folder);
                noteLineIds({line.part});
                if (reloaded)
                    *reloaded = true;
            }
        } else {
            stop();
            return false;
        }
    }
    if (!lines.isEmpty())
        checkFileLines();
    return true;
}

void QProject::makeFolders(const QString &target)
{
    // Only below the DEF's folder: a DEF's names are its author's.
    const QString folder = definitions->baseDirectory();
    if (folder.isEmpty() || pathInside(folder, QDir(folder).relativeFilePath(target)).isEmpty())
        return;
    QStringList missing;
    for (QString dir = QFileInfo(target).absolutePath(); !QFileInfo::exists(dir) && dir.size() > folder.size();
         dir = QFileInfo(dir).absolutePath())
        missing.prepend(dir);
    if (missing.isEmpty() || !QDir().mkpath(missing.last()))
        return;
    m_madeFolders += missing;
}

void QProject::removeMadeFolders()
{
    // The deepest first; one that holds anything by now stays.
    for (int i = int(m_madeFolders.size()) - 1; i >= 0; --i)
        QDir().rmdir(m_madeFolders.at(i));
    m_madeFolders.clear();
}

QString QProject::saveTarget(const QProjectFile *part, const QString &own) const
{
    return m_savedAs.value(part, own);
}

void QProject::notePaletteFiles()
{
    DefFileNames names;
    projectFiles(names);
    if (names.folder.isEmpty())
        return;
    for (int i = 0; i < 12; ++i) {
        const QString file = QDir::cleanPath(names.folder + QLatin1Char('/') + names.paletteFiles[i]);
        if (savesPalette(i)) {
            m_paletteFiles[i] = file;
            m_standIn[i] = false;
            m_archiveReplacedPalettes[i].clear();
        } else if (!m_archiveReplacedPalettes[i].isEmpty() && !names.paletteFiles[i].isEmpty()
                   && QFileInfo(file).isFile()) {
            // Copied beside the new DEF: that copy is the one a later copy
            // takes.
            m_archiveReplacedPalettes[i] = file;
        }
    }
    // A palette file written after the save of the other parts is there now.
    checkFiles();
}

void QProject::noteArchiveReplacedPalettes()
{
    for (int i = 0; i < 12; ++i) {
        if (sprites->version() == QSprites::Version101 || m_paletteFiles[i].isEmpty())
            continue;
        m_archiveReplacedPalettes[i] = m_paletteFiles[i];
        m_paletteFiles[i].clear();
    }
}

QString QProject::archiveReplacedPaletteFile(int slot) const
{
    if (slot < 0 || slot >= 12 || savesPalette(slot))
        return QString();
    return m_archiveReplacedPalettes[slot];
}

QByteArray QProject::paletteState(int slot) const
{
    const int k = sprites->findPalette(0, 1, uint(slot + 1));
    if (k < 0)
        return QByteArray();
    const QSpritePalette *palette = sprites->paletteAt(uint(k));
    const quint16 count = palette->colorCount();
    QByteArray state(reinterpret_cast<const char *>(&count), sizeof(count));
    if (const QRGBPal *colours = palette->colorData())
        state.append(reinterpret_cast<const char *>(colours->data()), sizeof(QRGBPal));
    return state;
}

void QProject::noteStandInPalettes()
{
    for (int i = 0; i < 12; ++i) {
        m_standIn[i] = m_paletteFiles[i].isEmpty();
        m_openedPalettes[i] = m_standIn[i] ? paletteState(i) : QByteArray();
    }
    m_openedSffVersion = sprites->version();
}

bool QProject::savesPalette(int slot, uint sffVersion) const
{
    if (slot < 0 || slot >= 12)
        return false;
    DefFileNames names;
    projectFiles(names);
    if (names.paletteFiles[slot].isEmpty() || sprites->findPalette(0, 1, uint(slot + 1)) < 0)
        return false;
    if (!m_paletteFiles[slot].isEmpty() || !m_standIn[slot])
        return true;
    // An SFF 1.01 archive saved from an SFF 2 one keeps the palettes 1,x
    // only in the files the DEF names (its layout counts on that).
    const uint version = sffVersion != 0 ? sffVersion : sprites->version();
    const bool leftTheArchive = version == QSprites::Version101 && m_openedSffVersion != QSprites::Version101;
    return leftTheArchive || paletteState(slot) != m_openedPalettes[slot];
}
