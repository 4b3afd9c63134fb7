#include "qproject.h"

#include "core/fileutils.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "text/qfileparam.h"
#include "text/qfilewatchermanager.h"
#include "text/qfilewatchobject.h"
#include "core/qmessages.h"
#include "core/qmugenmodel.h"
#include "imaging/qrgbpalette.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "text/qsyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "core/qtextcodeclist.h"
#include "core/resolvefilecase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaMethod>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace {

// The AIR text starts at engine version 1.1 until a DEF names another one.
const uint defaultEngineVersion = 0x01010000;
// Reports of a load or backup: twelve palette slots, the SFF, AIR, SND and
// CMD, then one per state file.
const uint fixedLoadSteps = 16;

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The folder name of a backup: the local date and time, with the hour from 1
// to 12 and "am" or "pm" whatever the user's language.
QString backupStamp()
{
    return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("dd-MM-yyyy h-m-s ap"));
}

// Where name lands below folder; empty when it would land outside (an
// absolute name, a drive letter, or ".." climbing out). Names in a DEF are
// the author's: they must not steer a write out of the folder meant for it.
QString pathInside(const QString &folder, const QString &name)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (folder.isEmpty() || name.isEmpty() || QDir::isAbsolutePath(name) || drive.match(name).hasMatch())
        return QString();
    QString root = QDir::cleanPath(folder);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString path = QDir::cleanPath(root + name);
    if (!path.startsWith(root) || path.size() == root.size())
        return QString();
    return path;
}

} // namespace

QString pathSetting(QMap<QString, QString> &paths, const QString &key)
{
    auto it = paths.find(key);
    if (it == paths.end())
        it = paths.insert(key, QString());
    return it.value();
}

// ---------------------------------------------------------------------------

QProject::QProject(uint cacheType, bool cacheCompression)
    : QObject(nullptr)
{
    // Each part registers its messages while it is built, which fixes the
    // order of the combined list.
    definitions = new QDefinitions(this);
    m_fileMessages = new QMessages(FileDEF, &messages);
    sprites = new QSprites(this, cacheType, cacheCompression, -1);
    airText = new QSyntaxTextEditor(this, FileAIR, true, defaultEngineVersion, true);
    animations = new QAnimations(this, airText);
    commands = new QCommands(this);
    sounds = new QSounds(this, cacheType, cacheCompression, -1);

    // Connected before anybody else can be: the receivers of the kind change
    // find the animations already on their new text.
    connect(definitions, &QDefinitions::typeChanged, this, &QProject::updateAnimationSource);
    connect(definitions, &QDefinitions::versionSettled, this, &QProject::applyEngineVersion);
}

void QProject::applyEngineVersion(quint32 version)
{
    auto hand = [version](QSyntaxTextEditor *text) {
        if (QSyntaxProcessor *processor = text ? text->processor() : nullptr)
            processor->setFlags(version);
    };
    // The AIR text carries the animations only in a character; the other
    // kinds build them on the DEF text, and a font has none.
    if (type() == Character)
        hand(airText);
    hand(commands);
    for (QSyntaxTextEditor *state : std::as_const(states))
        hand(state);
}

QProject::~QProject()
{
    // The animations must stop observing the DEF text before it goes.
    animations->setSource(airText);
    delete definitions;
    definitions = nullptr;
    delete sounds;
    sounds = nullptr;
    delete commands;
    commands = nullptr;
    delete animations;
    animations = nullptr;
    delete airText;
    airText = nullptr;
    delete sprites;
    sprites = nullptr;
    while (!states.isEmpty())
        delete states.takeFirst();
    delete m_fileMessages;
    m_fileMessages = nullptr;
}

void QProject::updateAnimationSource()
{
    switch (definitions->kind()) {
    case Font:
        animations->setSource(nullptr);
        break;
    case Character:
        animations->setSource(airText);
        break;
    default:
        animations->setSource(definitions);
        break;
    }
}

QProjectType QProject::type() const
{
    // Parts that go after the DEF may still ask while the project is destroyed.
    return definitions ? definitions->kind() : Character;
}

void QProject::setType(QProjectType kind)
{
    if (definitions->kind() != kind)
        definitions->setKind(kind);
}

bool QProject::isEmpty() const
{
    return definitions->isEmpty() && sprites->isEmpty() && animations->isEmpty() && commands->isEmpty()
        && states.isEmpty() && sounds->isEmpty();
}

bool QProject::canClose()
{
    for (QSyntaxTextEditor *state : std::as_const(states)) {
        if (!state->confirmDiscard())
            return false;
    }
    if (!definitions->confirmDiscard() || !sprites->confirmDiscard())
        return false;
    // Animations written in the DEF are the DEF's, which has agreed already.
    if (animations->source() == airText && !animations->confirmDiscard())
        return false;
    return commands->confirmDiscard() && sounds->confirmDiscard();
}

QString QProject::pathSetting(const QString &key)
{
    return ::pathSetting(paths, key);
}

// State files ----------------------------------------------------------------

QSyntaxTextEditor *QProject::state(int index) const
{
    return index >= 0 && index < states.size() ? states.at(index) : nullptr;
}

QSyntaxTextEditor *QProject::addState(const QString &title)
{
    auto *text = new QSyntaxTextEditor(this, FileST, false, definitions->checkVersion(), true);
    text->messages.setFileIndex(uint(states.size()));
    if (QSyntaxProcessor *processor = text->processor()) {
        if (QSyntaxHierarchy *outline = processor->hierarchy())
            outline->rebuild(QString());
    }
    text->setTitle(title);
    states.append(text);
    return text;
}

void QProject::moveState(int from, int to)
{
    const int n = int(states.size());
    if (from < 0 || from >= n || to < 0 || to >= n)
        return;
    states.move(from, to);
    renumberStates(qMin(from, to));
    messages.refresh();
}

void QProject::removeState(int index)
{
    if (index < 0 || index >= states.size())
        return;
    delete states.takeAt(index);
    renumberStates(index);
    messages.refresh();
}

void QProject::renumberStates(int from)
{
    for (int i = from; i < states.size(); ++i)
        states.at(i)->messages.setFileIndex(uint(i));
}

QSyntaxTextEditor *QProject::findState(const QString &entry) const
{
    const QString tail = QLatin1Char('/') + entry;
    for (QSyntaxTextEditor *state : states) {
        if (state->fileName().endsWith(tail))
            return state;
    }
    return nullptr;
}

// Helpers of load and save ----------------------------------------------------

bool QProject::report(uint step, uint total)
{
    bool goOn = true;
    emit progress(step, total, goOn);
    return goOn;
}

void QProject::fail(QProjectFileType fileType, const QString &path, int stateIndex, const QString &reason)
{
    m_failures.append({fileType, stateIndex, path, reason});
}

void QProject::projectFiles(DefFileNames &names) const
{
    definitions->getFiles(names);
    // Engine content comes from Windows: names ignore case and may use "\".
    auto resolve = [&names](QString &name) {
        if (!name.isEmpty())
            name = resolveFileCase(names.folder, name);
    };
    resolve(names.spriteFile);
    resolve(names.animationFile);
    resolve(names.soundFile);
    resolve(names.commandFile);
    for (QString &palette : names.paletteFiles)
        resolve(palette);
    for (QString &state : names.stateFiles)
        resolve(state);
}

void QProject::fileProblem(const QString &name, bool missing)
{
    // The row leads to the DEF line that names the file.
    int line = 0;
    const QString tail = QLatin1Char('/') + name;
    for (QTextElement *e = definitions->firstElement; e; e = e->next) {
        if (!e->valid || e->type() != Parameter)
            continue;
        auto *param = static_cast<QGroupParam *>(e);
        if (param->valueKind != QTextElementSubType::ValueFile)
            continue;
        const QString written = QDefinitions::fileNameOf(static_cast<QFileParam *>(param)->text());
        if (written.compare(name, Qt::CaseInsensitive) == 0 || written.endsWith(tail, Qt::CaseInsensitive)) {
            line = e->firstBlockNumber();
            break;
        }
    }
    if (missing)
        m_fileMessages->add(QMessage::Warning, tr("The file \"%1\" does not exist.").arg(name), 0, line);
    else
        m_fileMessages->add(QMessage::Error, tr("The file \"%1\" can't be read.").arg(name), 0, line);
}

QString QProject::askName(QProjectFileType fileType)
{
    return emit saveFileName(fileType, pathSetting(QStringLiteral("proj_path")));
}

void QProject::saveText(QSyntaxTextEditor *text, QProjectFileType fileType, int stateIndex, bool asUtf8,
                        bool inPlace, bool onlyModified)
{
    const QString own = text->fileName();
    if (inPlace && isFile(own)) {
        if ((!onlyModified || text->isModified()) && text->canSave(0))
            stageText(text, fileType, stateIndex, own, asUtf8);
        return;
    }
    if (text->isEmpty() || !text->canSave(0))
        return;
    const QString path = askName(fileType);
    if (!path.isEmpty())
        stageText(text, fileType, stateIndex, path, asUtf8);
}

void QProject::stageText(QSyntaxTextEditor *text, QProjectFileType fileType, int stateIndex, const QString &path,
                         bool asUtf8)
{
    // The answer to "Save as UTF-8" given while the copy is written decides
    // the code page the text keeps once its file is in place.
    auto switchedToUtf8 = std::make_shared<bool>(false);
    stage(fileType, stateIndex, path,
          [text, asUtf8, switchedToUtf8](const QString &aside, QString *reason) {
              return text->writeFile(aside, asUtf8, *switchedToUtf8, reason);
          },
          [text, path, switchedToUtf8]() { text->takeFile(path, *switchedToUtf8); }, text);
}

void QProject::saveSounds(bool inPlace, bool onlyModified)
{
    const QString own = sounds->fileName();
    if (inPlace && isFile(own)) {
        if ((!onlyModified || sounds->isModified()) && sounds->canSave(0))
            stageSounds(own);
        return;
    }
    if (sounds->count() == 0 || !sounds->canSave(0))
        return;
    const QString path = askName(FileSND);
    if (!path.isEmpty())
        stageSounds(path);
}

void QProject::stageSounds(const QString &path)
{
    stage(FileSND, -1, path,
          [this](const QString &aside, QString *reason) {
              const bool written = writeSoundsCopy(aside);
              *reason = sounds->writeError();
              return written;
          },
          [this, path]() { sounds->takeFile(path); });
}

void QProject::stageSprites(const QString &path, quint32 version)
{
    // The sprite writer says itself why it failed.
    stage(FileSFF, -1, path,
          [this, version](const QString &aside, QString *) { return sprites->toFile(aside, version, true); },
          [this, path]() {
              sprites->setFileName(path);
              sprites->setModified(false);
              if (!sprites->isMacroOpen())
                  emit sprites->changed();
          });
}

bool QProject::writeSoundsCopy(const QString &path)
{
    // The writer counts every write as a save; a copy must leave the
    // archive's unsaved changes to be asked about on closing.
    const bool modified = sounds->isModified();
    const bool ok = sounds->toFile(path, true);
    sounds->setModified(modified);
    return ok;
}

void QProject::writePart(QProjectFileType fileType, bool asUtf8, int stateIndex)
{
    switch (fileType) {
    case FileSFF: {
        if (sprites->count() == 0)
            return;
        const quint32 version = emit spritesVersionToSave(sprites->version());
        if (!sprites->canSave(version))
            return;
        const QString path = askName(FileSFF);
        if (!path.isEmpty())
            stageSprites(path, version);
        return;
    }
    case FileAIR: {
        QSyntaxTextEditor *source = animations->source();
        if (!source || animations->count() == 0 || !animations->canSave(0))
            return;
        const QString path = askName(FileAIR);
        if (!path.isEmpty())
            stageText(source, FileAIR, -1, path, asUtf8);
        return;
    }
    case FileCMD:
        saveText(commands, FileCMD, -1, asUtf8, false, false);
        return;
    case FileST:
        if (QSyntaxTextEditor *text = state(stateIndex))
            saveText(text, FileST, stateIndex, asUtf8, false, false);
        return;
    case FileSND:
        saveSounds(false, false);
        return;
    default:
        return;
    }
}

// Writing a save aside and putting it in place ----------------------------------

void QProject::stage(QProjectFileType fileType, int stateIndex, const QString &target,
                     const std::function<bool(const QString &, QString *)> &write, const std::function<void()> &take,
                     QFileWatchObject *watched)
{
    // Later parts are still written after one failed, so that the user
    // learns of every part that cannot be saved at once.
    const QFileInfo info(target);
    // Each part is written into a hidden folder of its own beside its file,
    // under the file's own name, which is what a writer's messages show.
    const QString folder = info.exists() && !info.isFile() ? QString() : makeStagingFolder(info.absolutePath());
    const QString written = folder + QLatin1Char('/') + info.fileName();
    QString reason;
    if (folder.isEmpty() || !write(written, &reason)) {
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
        fail(fileType, target, stateIndex, reason);
        return;
    }
    // The new file keeps the access rights of the one it replaces.
    if (info.exists())
        QFile::setPermissions(written, QFile::permissions(target));
    m_staged.append({fileType, stateIndex, info.absoluteFilePath(), folder, take, watched});
}

bool QProject::commitStaged()
{
    QList<StagedWrite> staged;
    staged.swap(m_staged);
    auto removeFolders = [&staged]() {
        for (const StagedWrite &part : std::as_const(staged))
            QDir(part.folder).removeRecursively();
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
    auto written = [](const StagedWrite &part) {
        return part.folder + QLatin1Char('/') + QFileInfo(part.target).fileName();
    };
    auto kept = [](const StagedWrite &part) { return part.folder + QStringLiteral("/previous"); };
    QList<bool> replaced;
    int placed = 0;
    for (; placed < staged.size(); ++placed) {
        const StagedWrite &part = staged.at(placed);
        const bool existed = QFileInfo::exists(part.target);
        if (existed && !QFile::rename(part.target, kept(part)))
            break;
        if (!QFile::rename(written(part), part.target)) {
            if (existed)
                QFile::rename(kept(part), part.target);
            break;
        }
        replaced.append(existed);
    }
    if (placed < staged.size()) {
        const StagedWrite &failed = staged.at(placed);
        fail(failed.fileType, failed.target, failed.stateIndex);
        for (int i = placed - 1; i >= 0; --i) {
            const StagedWrite &part = staged.at(i);
            QFile::remove(part.target);
            if (replaced.at(i))
                QFile::rename(kept(part), part.target);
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

QString QProject::makeStagingFolder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return QString();
    // Hidden, and of no meaning to the engine, should one ever be left behind.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            QStringLiteral(".saving-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (!dir.exists(name) && dir.mkdir(name))
            return dir.filePath(name);
    }
    return QString();
}

// Load -------------------------------------------------------------------------

bool QProject::fromFile(const QString &path, uint codePage, bool backupFirst, bool keepNames)
{
    m_fileMessages->clear();

    // Without a DEF there is no folder to back up into (and nothing to load).
    QString backupFolder;
    if (backupFirst) {
        const QString folder = QFileInfo(path).canonicalPath();
        if (!folder.isEmpty()) {
            backupFolder = folder + QStringLiteral("/backup/") + backupStamp() + QLatin1Char('/');
            QDir().mkpath(backupFolder);
            QFile::copy(path, backupFolder + QFileInfo(path).fileName());
        }
    }
    auto backupCopy = [&backupFolder](const QString &source, const QString &name) {
        if (backupFolder.isEmpty() || !isFile(source))
            return;
        const QString target = pathInside(backupFolder, name);
        if (target.isEmpty())
            return;
        makeFilePath(target);
        QFile::copy(source, target);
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
                if (ok)
                    sprites->addPalette(colours, NewPalette, 1, i + 1);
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
    read(names.spriteFile, sff, sprites->fromFile(sff, keepNames));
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

    for (const QString &entry : std::as_const(names.stateFiles)) {
        const QString p = base + entry;
        if (entry.isEmpty() || p.endsWith(QLatin1Char('/')))
            continue;
        if (!QFileInfo::exists(p)) {
            fileProblem(entry, true);
            continue;
        }
        backupCopy(p, entry);
        auto *text = new QSyntaxTextEditor(this, FileST, false, definitions->checkVersion(), true);
        text->messages.setFileIndex(uint(states.size()));
        if (text->load(p, codePage, keepNames)) {
            states.append(text);
        } else {
            // A state file nothing could be read into would be a nameless
            // empty tab.
            delete text;
            fileProblem(entry, false);
        }
        if (!report(++step, total))
            return false;
    }
    return true;
}

// Save -------------------------------------------------------------------------

bool QProject::save()
{
    m_failures.clear();
    m_staged.clear();
    // Every part is written beside its file first; the files are replaced
    // only once all of them were written, so a save that fails on one part
    // leaves every file as it was.
    const QString def = definitions->fileName();
    if (isFile(def))
        stageText(definitions, FileDEF, -1, def, false);

    // A save cannot be cancelled: the answers are not looked at.
    const uint total = uint(states.size()) + 4;
    report(0, total);
    const bool onlyModified = setting(QStringLiteral("save_only_modified")).toBool();

    const QString sff = sprites->fileName();
    if (isFile(sff)) {
        if ((!onlyModified || sprites->isModified()) && sprites->canSave(sprites->version()))
            stageSprites(sff, 0);
    } else {
        writePart(FileSFF, false, 0);
    }
    report(1, total);
    if (type() != Character) {
        // System screens and fight HUDs may name a sound archive of their own.
        if (isFile(sounds->fileName()))
            saveSounds(true, onlyModified);
        return commitStaged();
    }

    QSyntaxTextEditor *source = animations->source();
    const QString air = source ? source->fileName() : QString();
    if (isFile(air)) {
        if ((!onlyModified || animations->isModified()) && animations->canSave(0))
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
    return commitStaged();
}

bool QProject::saveFile(QProjectFileType fileType, bool asUtf8, int stateIndex)
{
    m_failures.clear();
    m_staged.clear();
    writePart(fileType, asUtf8, stateIndex);
    return commitStaged();
}

bool QProject::toFile(const QString &path, bool asUtf8)
{
    m_failures.clear();
    m_staged.clear();
    m_cancelled = false;
    const QString folder = QFileInfo(path).absolutePath();

    // Every name is asked before anything is written or changed: a question
    // cancelled (a file name, the archive's version) cancels the whole Save as.
    quint32 sffVersion = 0;
    QString sff;
    if (sprites->count() > 0) {
        sffVersion = emit spritesVersionToSave(sprites->version());
        if (sffVersion == 0 && isSignalConnected(QMetaMethod::fromSignal(&QProject::spritesVersionToSave)))
            return cancelSaveAs();
        if (sprites->canSave(sffVersion)) {
            sff = askNewName(FileSFF, folder, sprites->fileName());
            if (m_cancelled)
                return cancelSaveAs();
        }
    }
    QSyntaxTextEditor *source = animations->source();
    QString air, cmd, snd;
    QStringList stateNames;
    const bool character = type() == Character;
    if (character) {
        if (source && animations->count() > 0 && animations->canSave(0)) {
            air = askNewName(FileAIR, folder, source->fileName());
            if (m_cancelled)
                return cancelSaveAs();
        }
        if (!commands->isEmpty() && commands->canSave(0)) {
            cmd = askNewName(FileCMD, folder, commands->fileName());
            if (m_cancelled)
                return cancelSaveAs();
        }
        for (QSyntaxTextEditor *state : std::as_const(states)) {
            QString name;
            if (!state->isEmpty() && state->canSave(0)) {
                name = askNewName(FileST, folder, state->fileName());
                if (m_cancelled)
                    return cancelSaveAs();
            }
            stateNames << name;
        }
    }
    if (sounds->count() > 0 && sounds->canSave(0)) {
        snd = askNewName(FileSND, folder, sounds->fileName());
        if (m_cancelled)
            return cancelSaveAs();
    }

    // The new DEF names every part under the name it is saved as; the text
    // takes the new names only with the files.
    QList<std::pair<QString, QString>> renamed;
    const auto rename = [&renamed, &folder](const QString &old, const QString &now) {
        if (!old.isEmpty() && !now.isEmpty())
            renamed.append({old, QDir(folder).relativeFilePath(now)});
    };
    rename(sprites->fileName(), sff);
    if (source)
        rename(source->fileName(), air);
    rename(commands->fileName(), cmd);
    for (int i = 0; i < stateNames.size(); ++i)
        rename(states.at(i)->fileName(), stateNames.at(i));
    rename(sounds->fileName(), snd);
    const bool defEdited = renameInDefinitions(renamed);

    // As in save: all parts under their new names, or none.
    stageText(definitions, FileDEF, -1, path, asUtf8);
    const uint total = uint(states.size()) + 4;
    report(0, total);
    if (!sff.isEmpty())
        stageSprites(sff, sffVersion);
    saveCharacterPalettes(folder);
    report(1, total);
    if (character) {
        if (!air.isEmpty())
            stageText(source, FileAIR, -1, air, asUtf8);
        report(2, total);
        if (!cmd.isEmpty())
            stageText(commands, FileCMD, -1, cmd, asUtf8);
        report(3, total);
        for (int i = 0; i < stateNames.size(); ++i) {
            if (!stateNames.at(i).isEmpty())
                stageText(states.at(i), FileST, i, stateNames.at(i), asUtf8);
            report(uint(4 + i), total);
        }
    }
    if (!snd.isEmpty())
        stageSounds(snd);
    if (character)
        report(uint(4 + states.size()), total);
    const bool saved = commitStaged();
    if (!saved && defEdited)
        definitions->document->undo();
    return saved;
}

bool QProject::cancelSaveAs()
{
    m_cancelled = true;
    m_staged.clear();
    return false;
}

QString QProject::askNewName(QProjectFileType fileType, const QString &folder, const QString &current)
{
    const QString file = QFileInfo(current).fileName();
    // The dialog opens in the new folder with the part's own name chosen.
    const QString answer = emit saveFileName(fileType, file.isEmpty() ? folder : folder + QLatin1Char('/') + file, file);
    if (answer.isEmpty() && isSignalConnected(QMetaMethod::fromSignal(&QProject::saveFileName)))
        m_cancelled = true;
    return answer;
}

bool QProject::renameInDefinitions(const QList<std::pair<QString, QString>> &renamed)
{
    const QString base = definitions->baseDirectory();
    if (renamed.isEmpty() || base.isEmpty())
        return false;
    static const QRegularExpression stagesPrefix(QStringLiteral("^/?stages/"), QRegularExpression::CaseInsensitiveOption);
    const auto samePath = [](const QString &a, const QString &b) {
        return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
    };
    // The lines to change, by block, found before any is changed.
    QList<std::pair<int, QString>> edits;
    for (QTextElement *e = definitions->firstElement; e; e = e->next) {
        if (!e->valid || e->type() != Parameter)
            continue;
        auto *param = static_cast<QGroupParam *>(e);
        if (param->valueKind != QTextElementSubType::ValueFile)
            continue;
        const QString written = QDefinitions::fileNameOf(static_cast<QFileParam *>(param)->text());
        QString stripped = written;
        stripped.remove(stagesPrefix);
        for (const auto &[old, now] : renamed) {
            if (samePath(base + QLatin1Char('/') + written, old) || samePath(base + QLatin1Char('/') + stripped, old)) {
                if (written.compare(now, Qt::CaseInsensitive) != 0)
                    edits.append({e->firstBlockNumber(), now});
                break;
            }
        }
    }
    if (edits.isEmpty())
        return false;
    QTextCursor cursor(definitions->document);
    cursor.beginEditBlock();
    for (const auto &[blockNumber, now] : edits) {
        const QTextBlock block = definitions->document->findBlockByNumber(blockNumber);
        const QString line = block.text();
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        int end = line.indexOf(QLatin1Char(';'), equals);
        if (end < 0)
            end = int(line.size());
        int from = equals + 1;
        while (from < end && line.at(from).isSpace())
            ++from;
        while (end > from && line.at(end - 1).isSpace())
            --end;
        const bool quoted = (end > from && line.at(from) == QLatin1Char('"')) || now.contains(QLatin1Char(' '))
                            || now.contains(QLatin1Char(';'));
        cursor.setPosition(block.position() + from);
        cursor.setPosition(block.position() + end, QTextCursor::KeepAnchor);
        cursor.insertText(quoted ? QLatin1Char('"') + now + QLatin1Char('"') : now);
    }
    cursor.endEditBlock();
    return true;
}

// The copy keeps the DEF's own palette names, so the palettes it names go
// beside it too; otherwise the new copy would open without them.
void QProject::saveCharacterPalettes(const QString &folder)
{
    DefFileNames names;
    projectFiles(names);
    for (int i = 0; i < 12; ++i) {
        const QString &name = names.paletteFiles[i];
        const int k = name.isEmpty() ? -1 : sprites->findPalette(0, 1, uint(i + 1));
        if (k < 0)
            continue;
        const QString target = pathInside(folder, name);
        if (target.isEmpty()) {
            fail(FileSFF, name);
            continue;
        }
        makeFilePath(target);
        const QSpritePalette *palette = sprites->paletteAt(uint(k));
        stage(FileSFF, -1, target, [palette](const QString &aside, QString *) { return palette->toFile(aside); },
              nullptr);
    }
}

// Backup -----------------------------------------------------------------------

bool QProject::backup()
{
    m_failures.clear();
    DefFileNames names;
    projectFiles(names);
    // Never a backup at the root of the file system for a project that has
    // no folder of its own.
    if (names.folder.isEmpty() || !QFileInfo(names.folder).isDir())
        return false;
    m_backupFolder.clear();
    const QString folder = names.folder + QStringLiteral("/backup/") + backupStamp() + QLatin1Char('/');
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
    if (!definitions->save(def, false, true))
        fail(FileDEF, def);

    const uint total = uint(names.stateFiles.size()) + fixedLoadSteps;
    if (!report(0, total))
        return cancel();

    for (int i = 0; i < 12; ++i) {
        if (!names.paletteFiles[i].isEmpty()) {
            const int k = sprites->findPalette(0, 1, uint(i + 1));
            if (k >= 0) {
                const QString p = target(FileSFF, names.paletteFiles[i]);
                if (!p.isEmpty() && !sprites->paletteAt(uint(k))->toFile(p))
                    fail(FileSFF, p);
            }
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
    DefFileNames names;
    projectFiles(names);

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
        QSaveFile file(def);
        if (!file.open(QIODevice::WriteOnly) || !writeWhole(file, bytes) || !commitSaveFile(file))
            fail(FileDEF, def);
        names.spriteFile = name + QStringLiteral(".sff");
        created.append(def);
        created.append(pathInside(folder, names.spriteFile));
    } else if (!definitions->save(def, false, true)) {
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

    for (int i = 0; i < 12; ++i) {
        const int k = sprites->findPalette(0, 1, uint(i + 1));
        put(FileSFF, names.paletteFiles[i], k >= 0,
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
