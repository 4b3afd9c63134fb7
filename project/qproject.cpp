#include "qproject.h"
#include "qproject_p.h"

#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "text/qfileparam.h"
#include "core/qmessages.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "text/qsyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "core/resolvefilecase.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopedValueRollback>

using namespace QProjectFiles;

namespace {

// The AIR text starts at engine version 1.1 until a DEF names another one.
const uint defaultEngineVersion = 0x01010000;

} // namespace

bool QProjectFiles::isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString QProjectFiles::backupStamp()
{
    return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("dd-MM-yyyy h-m-s ap"));
}

QList<std::pair<QTextElement *, QString>> QProjectFiles::definedFiles(const QDefinitions *definitions)
{
    QList<std::pair<QTextElement *, QString>> files;
    for (QTextElement *e = definitions ? definitions->firstElement : nullptr; e; e = e->next) {
        if (!e->valid || e->type() != Parameter)
            continue;
        auto *param = static_cast<QGroupParam *>(e);
        if (param->valueKind != QTextElementSubType::ValueFile)
            continue;
        files.append({e, QDefinitions::fileNameOf(static_cast<QFileParam *>(param)->text())});
    }
    return files;
}

QString QProjectFiles::pathInside(const QString &folder, const QString &name)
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
    m_lineMessages = new QMessages(FileDEF, &messages);
    sprites = new QSprites(this, cacheType, cacheCompression, -1);
    airText = new QSyntaxTextEditor(this, FileAIR, true, defaultEngineVersion, true);
    animations = new QAnimations(this, airText);
    commands = new QCommands(this);
    sounds = new QSounds(this, cacheType, cacheCompression, -1);

    // Connected before anybody else can be: the receivers of the kind change
    // find the animations already on their new text.
    connect(definitions, &QDefinitions::typeChanged, this, &QProject::updateAnimationSource);
    // The archive's check depends on the kind (only a character must have the
    // engine's get-hit sprites): it is checked again whenever the DEF turns
    // out to be of another kind, also when no archive is read after it (one
    // missing or unreadable, or a TrueType font, which has none).
    connect(definitions, &QDefinitions::typeChanged, this, [this]() { sprites->check(); });
    connect(definitions, &QDefinitions::versionSettled, this, &QProject::applyEngineVersion);
    // A file line typed while the project is read is what the load reads.
    connect(definitions, &QDefinitions::filesChanged, this, [this]() {
        if (!m_loading)
            checkFileLines();
    });
}

void QProject::applyEngineVersion(quint32 version)
{
    auto hand = [version](QSyntaxTextEditor *text) {
        if (QSyntaxProcessor *processor = text ? text->processor() : nullptr) {
            processor->setFlags(version);
            // The project's list follows what the lines now say.
            text->check();
        }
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
    disconnect(definitions, nullptr, this, nullptr);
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
    delete m_lineMessages;
    m_lineMessages = nullptr;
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

QString QProject::discardContext() const
{
    if (!m_closing)
        return QString();
    const QString name = definitions ? definitions->name().trimmed() : QString();
    const QString def = definitions ? definitions->fileName() : QString();
    if (def.isEmpty() && name.isEmpty())
        return tr("Closing a project that was never saved.");
    if (def.isEmpty())
        return tr("Closing the project '%1', which was never saved.").arg(name);
    if (name.isEmpty())
        return tr("Closing the project %1.").arg(QDir::toNativeSeparators(def));
    return tr("Closing the project '%1' (%2).").arg(name, QDir::toNativeSeparators(def));
}

bool QProject::canClose()
{
    // Every question of the parts names the project while it closes.
    const QScopedValueRollback<bool> closing(m_closing, true);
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
    QSyntaxTextEditor *gone = states.takeAt(index);
    m_lineIds.remove(gone);
    delete gone;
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
    for (const auto &[e, written] : QProjectFiles::definedFiles(definitions)) {
        if (written.compare(name, Qt::CaseInsensitive) == 0 || written.endsWith(tail, Qt::CaseInsensitive)) {
            line = e->firstBlockNumber();
            break;
        }
    }
    if (!missing && !m_unreadable.contains(name))
        m_unreadable << name;
    if (missing)
        m_fileMessages->add(QMessage::Warning, tr("The file \"%1\" does not exist.").arg(name), 0, line);
    else
        m_fileMessages->add(QMessage::Error, tr("The file \"%1\" can't be read.").arg(name), 0, line);
}

QString QProject::askName(QProjectFileType fileType, int stateIndex)
{
    // The dialog opens on the name the part would go by.
    return emit saveFileName(fileType, proposedSavePath(fileType, stateIndex));
}

void QProject::saveText(QSyntaxTextEditor *text, QProjectFileType fileType, int stateIndex, bool asUtf8,
                        bool inPlace, bool onlyModified)
{
    const bool moves = inPlace && m_savedAs.contains(text);
    const QString own = inPlace ? saveTarget(text, text->fileName()) : text->fileName();
    if (inPlace && (isFile(own) || moves)) {
        if ((moves || !onlyModified || text->isModified()) && text->canSave(0))
            stageText(text, fileType, stateIndex, own, asUtf8);
        return;
    }
    if (text->isEmpty() || !text->canSave(0))
        return;
    const QString path = askName(fileType, stateIndex);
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
          [text, path, switchedToUtf8]() { text->takeFile(path, *switchedToUtf8); }, text, text);
}

void QProject::saveSounds(bool inPlace, bool onlyModified)
{
    const bool moves = inPlace && m_savedAs.contains(sounds);
    const QString own = inPlace ? saveTarget(sounds, sounds->fileName()) : sounds->fileName();
    if (inPlace && (isFile(own) || moves)) {
        if ((moves || !onlyModified || sounds->isModified()) && sounds->canSave(0))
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
          [this, path]() { sounds->takeFile(path); }, nullptr, sounds);
}

void QProject::stageSprites(const QString &path, quint32 version)
{
    // The sprite writer says itself why it failed.
    stage(FileSFF, -1, path,
          [this, version](const QString &aside, QString *) { return sprites->toFile(aside, version, true); },
          [this, path, version]() {
              // Written aside as a copy, which keeps the archive's version:
              // the file in place is the archive's own, in its version.
              const uint previous = sprites->version();
              if (version != 0)
                  sprites->setVersion(version);
              // The archive shows what the new file holds, as a save that
              // is no copy does; undo gives back its palettes and version,
              // not its file: the DEF saved with it names this one.
              sprites->takeSavedFile(path, previous, false);
              sprites->setFileName(path);
              sprites->setModified(false);
              if (!sprites->isMacroOpen())
                  emit sprites->changed();
          },
          nullptr, sprites);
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
