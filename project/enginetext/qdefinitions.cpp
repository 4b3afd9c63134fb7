/*
 * Reads a DEF text for what it says about its project and keeps the answers current while the text
 * is edited. Element changes lead to readInfo, which refreshes name, version and local coordinates
 * from [Info], while a rebuilt outline leads to updateType, which derives the kind from the
 * sections present. Kind and version together decide what checkVersion returns, and a timer delays
 * handing that on until the version rests. getFiles and filesGroup depend on the kind too, as it
 * selects the group that holds the file lines. The vocabulary behind all this comes from
 * registerDefinitionElements, whose parameter ids getFiles takes apart again.
 */
#include "enginetext/qdefinitions.h"

#include "core/qengineversion.h"

#include "text/qintnparam.h"
#include "text/qparamgroup.h"
#include "text/qstringparam.h"
#include "text/qfileparam.h"
#include "text/qsingletonparamgroup.h"
#include "text/qversionparam.h"
#include "text/qsyntaxprocessor.h"
#include "core/resolvefilecase.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {
const QPoint defaultLocalCoord(320, 240);
const int versionDelay = 250; // ms after the last change of the version

// The cast is unchecked, so a caller must first make sure that the parameter's valueKind is
// ValueFile.
QString fileParamText(const QGroupParam *param)
{
    return static_cast<const QStringParam *>(param)->text();
}
} // namespace

void DefFileNames::clear()
{
    stateFiles.clear();
    // The palettes are a fixed array in which the position is the palette's index, so the entries
    // are emptied one by one and the array keeps its size.
    for (QString &palette : paletteFiles)
        palette.clear();
    folder.clear();
    spriteFile.clear();
    animationFile.clear();
    soundFile.clear();
    commandFile.clear();
    commonStateFile.clear();
}

QDefinitions::QDefinitions(QProjectFileOwner *project)
    : QSyntaxTextEditor(project, FileDEF, true, 0, true)
    , m_localCoord(defaultLocalCoord)
{
    // Starting a running timer begins the wait anew, so a burst of edits to the version ends in a
    // single verTimeOut, 250 ms after the last one.
    m_versionTimer.setInterval(versionDelay);
    m_versionTimer.setSingleShot(true);
    connect(&m_versionTimer, &QTimer::timeout, this, &QDefinitions::verTimeOut);

    using K = QTextElementSubType;
    for (K group : {K::Info, K::Files, K::Arcade, K::BGDef, K::TitleBGDef, K::SelectBGDef, K::VersusBGDef,
                    K::VictoryBGDef, K::OptionBGDef, K::StageInfo, K::PlayerInfo, K::Camera, K::SceneDef,
                    K::Def})
        enableElements(true, SingletonGroup, group);
    // readInfo looks for strings, versions and integer lists, and getFiles for files; these are
    // the value kinds both depend on.
    for (K valueKind : {K::ValueString, K::ValueVersion, K::ValueIntegerList, K::ValueFile})
        enableElements(true, Parameter, valueKind);
}

QDefinitions::~QDefinitions() = default;

bool QDefinitions::load(const QString &path, uint codePage, bool keepNames)
{
    const bool loaded = QSyntaxTextEditor::load(path, codePage, keepNames);
    m_baseDirectory = loaded ? QFileInfo(path).absolutePath() : QString();
    return loaded;
}

void QDefinitions::setFilePath(const QString &path)
{
    QSyntaxTextEditor::setFilePath(path);
    // The folder has to be in place before filesChanged goes out, because a listener that answers
    // with getFiles gets its names resolved against it.
    m_baseDirectory = QFileInfo(path).absolutePath();
    emit filesChanged();
}

void QDefinitions::loadBytes(QByteArray &bytes, const QString &path, uint codePage, bool keepNames)
{
    QSyntaxTextEditor::loadBytes(bytes, path, codePage, keepNames);
    m_baseDirectory = QFileInfo(path).absolutePath();
}

void QDefinitions::takeFile(const QString &path, bool switchedToUtf8)
{
    QSyntaxTextEditor::takeFile(path, switchedToUtf8);
    m_baseDirectory = QFileInfo(path).absolutePath();
    // A new project goes by a stand-in name ("Project 1") until it is saved;
    // from then on it is called what its text calls it.
    readInfo();
}

void QDefinitions::setKind(QProjectType kind)
{
    m_kind = kind;
}

void QDefinitions::clear()
{
    QSyntaxTextEditor::clear();
    m_baseDirectory.clear();
}

void QDefinitions::elementsChanged(QList<QTextElementChange> &changes)
{
    // The structural pass takes removed parameters out of their groups; the
    // group a removed parameter belonged to is what tells whether it was an
    // '[Info]' parameter.
    QHash<QTextElement *, QParamGroup *> removedFrom;
    for (const QTextElementChange &change : std::as_const(changes)) {
        if (change.kind == QTextElementChangeKind::Removed && change.element->type() == Parameter)
            removedFrom.insert(change.element, static_cast<QGroupParam *>(change.element)->group);
    }

    QSyntaxTextEditor::elementsChanged(changes);

    // One signal covers the whole batch, however many file lines changed in it. A header counts as
    // well, since it can move file lines into or out of the group that getFiles reads.
    for (const QTextElementChange &change : std::as_const(changes)) {
        if ((change.element->flags() & GroupHeader)
            || (change.element->type() == Parameter
                && static_cast<QGroupParam *>(change.element)->valueKind == QTextElementSubType::ValueFile)) {
            emit filesChanged();
            break;
        }
    }

    // A change of a header line (deleting, retyping or inserting '[Info]'
    // itself) moves every parameter below it in or out of the group at once,
    // so the group is read as it now stands rather than parameter by
    // parameter.
    auto isInfo = [](const QParamGroup *group) {
        return group && group->subType() == QTextElementSubType::Info;
    };
    for (const QTextElementChange &change : std::as_const(changes)) {
        // A removed parameter is judged by the group noted before the structural pass, any other
        // by the group it is in now. One hit is enough, as readInfo reads the entire group.
        const bool touchesInfo = (change.element->flags() & GroupHeader)
            || (change.element->type() == Parameter
                && isInfo(change.kind == QTextElementChangeKind::Removed
                          ? removedFrom.value(change.element)
                          : static_cast<QGroupParam *>(change.element)->group));
        if (touchesInfo) {
            readInfo();
            return;
        }
    }
}

void QDefinitions::readInfo()
{
    // Without an [Info] group every lookup below gives null, so the name becomes empty, the
    // version 0 and the local coordinates the default. Deleting the group therefore resets all
    // three.
    const auto *info = static_cast<const QParamGroup *>(singletonGroup(QTextElementSubType::Info));
    auto find = [info](QGroupParamID id, QTextElementSubType valueKind) -> const QGroupParam * {
        const QGroupParam *param = info ? info->findById(id) : nullptr;
        // A parameter with the right id but another value kind counts as absent. The static casts
        // below rely on this test.
        return param && param->valueKind == valueKind ? param : nullptr;
    };

    const auto *nameParam = static_cast<const QStringParam *>(find(ParamName, QTextElementSubType::ValueString));
    const QString name = nameParam ? nameParam->text() : QString();
    if (name != m_name) {
        m_name = name;
        emit nameChanged(owner(), m_name);
    }

    const auto *versionParam =
        static_cast<const QVersionParam *>(find(ParamMugenVersion, QTextElementSubType::ValueVersion));
    const quint32 version = versionParam ? versionParam->version : 0;
    // versionChanged tells of the new number at once, while the texts are checked at it only after
    // the timer has run out and verTimeOut has sent versionSettled.
    if (version != m_version) {
        m_version = version;
        m_versionTimer.start(versionDelay);
        emit versionChanged(owner());
    }

    const auto *numbers = static_cast<const QIntNParam *>(find(ParamLocalCoord, QTextElementSubType::ValueIntegerList));
    // Exactly two numbers are needed: "640,480" gives (640, 480), while "640" alone gives (320,
    // 240). No signal tells of a change here.
    m_localCoord = numbers && numbers->count == 2 ? QPoint(numbers->values[0], numbers->values[1]) : defaultLocalCoord;
}

void QDefinitions::updateType()
{
    const QProjectType old = m_kind;
    // Character is the answer when none of the sections below is found, which includes an empty
    // text.
    m_kind = Character;
    static const struct {
        const char *section;
        QProjectType kind;
    } kinds[] = {{"bgdef", Stage},
                 {"scenedef", Storyboard},
                 {"def", Font},
                 {"titlebgdef", SystemScreen},
                 {"lifebar", FightFX}};
    // The first section found in table order decides, not the first in the text: with both
    // [SceneDef] and [BGdef] present, the project is a Stage.
    for (const auto &entry : kinds) {
        if (sectionExists(QLatin1String(entry.section))) {
            m_kind = entry.kind;
            break;
        }
    }
    // The checks of a character's text are those of any text: the processor
    // hears of the kind once it is another one (a screen's sections differ).
    QSyntaxProcessor *own = processor();
    if (own && (own->contentKind() != 0 || m_kind != Character))
        own->setContentKind(m_kind);
    // The comparison is with the kind held before this call, so a rebuild that finds the same kind
    // again stays silent.
    if (m_kind != old) {
        // A DEF without a version is checked at what its kind implies.
        if (m_version == 0)
            m_versionTimer.start(versionDelay);
        emit typeChanged(owner());
    }
}

quint32 QDefinitions::checkVersion() const
{
    if (m_version != 0)
        return m_version;
    switch (m_kind) {
    case Storyboard:
    case Font:
    case SystemScreen:
    case FightFX:
        return engineVersion(1, 1);
    default:
        return 0;
    }
}

void QDefinitions::verTimeOut()
{
    const quint32 version = checkVersion();
    if (QSyntaxProcessor *own = processor())
        own->setFlags(version);
    // The lines were checked again at the new version: the project's list
    // (F7, the Issues window) takes their messages now, not at the next edit.
    check();
    emit versionSettled(version);
}

void QDefinitions::getFiles(DefFileNames &names) const
{
    // The caller may pass a used struct. Where the group for the kind is missing, everything but
    // the folder stays empty.
    names.clear();
    names.folder = m_baseDirectory;

    // Names as the DEF writes them, without quotes, a backslash read as "/",
    // in the case the files have on disk.
    auto fileName = [this](const QString &written) { return resolveFileCase(m_baseDirectory, fileNameOf(written)); };
    auto group = [this](QTextElementSubType kind) { return static_cast<QParamGroup *>(singletonGroup(kind)); };

    switch (m_kind) {
    case Storyboard:
        if (QParamGroup *scene = group(QTextElementSubType::SceneDef))
            names.spriteFile = fileName(scene->valueText(ParamSpr));
        break;
    case Stage:
        if (QParamGroup *bg = group(QTextElementSubType::BGDef)) {
            static const QRegularExpression stages(QStringLiteral("^/?stages/"),
                                                   QRegularExpression::CaseInsensitiveOption);
            // Quotes and backslashes must go before the prefix is tested: "stages\bg.sff" in
            // quotes first becomes stages/bg.sff, then bg.sff. The prefix is dropped because the
            // name is resolved against the folder of the DEF itself. The second pass through
            // fileNameOf, inside fileName, finds nothing more to change in such a name.
            QString name = fileNameOf(bg->valueText(ParamSpr));
            name.remove(stages);
            names.spriteFile = fileName(name);
        }
        break;
    case Font:
        if (QParamGroup *def = group(QTextElementSubType::Def))
            names.spriteFile = fileName(def->valueText(ParamFile));
        break;
    // Characters, system screens and fight screens all list their files in [Files], so each line
    // is sorted by its id instead of being looked up by one key.
    default: {
        QParamGroup *files = group(QTextElementSubType::Files);
        if (!files)
            break;
        for (int i = 0; i < files->count(); ++i) {
            QGroupParam *param = files->at(i);
            // This keeps other values out of fileParamText, whose cast needs a file parameter.
            if (param->valueKind != QTextElementSubType::ValueFile)
                continue;
            const QString name = fileName(fileParamText(param));
            // The low 16 bits say what sort of file it is, the high 16 bits which one of that
            // sort. For "pal3", registered with index 2, the id is ParamPalette and the name goes
            // to paletteFiles[2].
            const quint32 id = quint32(param->id) & 0xFFFFu;
            const int index = int(quint32(param->id) >> 16);
            switch (id) {
            case ParamSprite:
            case ParamSpr:
            case ParamSff:
                // Three spellings share this one field, so the last such entry in the group wins.
                names.spriteFile = name;
                break;
            case ParamAnim:
                names.animationFile = name;
                break;
            case ParamSound:
                names.soundFile = name;
                break;
            case ParamCmd:
                names.commandFile = name;
                break;
            case ParamPalette:
                // The array has 12 places, for pal1 to pal12 at 0 to 11.
                if (index >= 0 && index < 12)
                    names.paletteFiles[index] = name;
                break;
            case ParamState:
                // Index 15 is what "stcommon" is registered with. The name goes on into stateFiles
                // below like any other state file.
                if (index == 15)
                    names.commonStateFile = name;
                // A file named by several entries, such as "cns" and "st", is listed once, at the
                // place of its first mention.
                if (!names.stateFiles.contains(name))
                    names.stateFiles.append(name);
                break;
            default:
                break;
            }
        }
        break;
    }
    }
}

QParamGroup *QDefinitions::filesGroup() const
{
    // The choice of group must stay in step with the switch in getFiles, or callers would be shown
    // other lines than the ones the names are read from.
    QTextElementSubType kind = QTextElementSubType::Files;
    switch (m_kind) {
    case Storyboard:
        kind = QTextElementSubType::SceneDef;
        break;
    case Stage:
        kind = QTextElementSubType::BGDef;
        break;
    case Font:
        kind = QTextElementSubType::Def;
        break;
    default:
        break;
    }
    return static_cast<QParamGroup *>(singletonGroup(kind));
}

QString QDefinitions::fileNameOf(const QString &written)
{
    // The engine takes a name in double quotes without them; blanks inside
    // the quotes belong to the name.
    QString name = written.trimmed();
    // Whatever follows the closing quote is dropped. With no closing quote, all the text after the
    // opening one is the name.
    if (name.startsWith(QLatin1Char('"'))) {
        const qsizetype close = name.indexOf(QLatin1Char('"'), 1);
        name = close < 0 ? name.mid(1) : name.mid(1, close - 1);
    }
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

// Parameters are registered by name without a group, so the single "spr" serves [Files], [BGdef]
// and [SceneDef] alike.
void registerDefinitionElements()
{
    using K = QTextElementSubType;
    registerTextElement(new SingletonGroupReg("info", nullptr, K::Info));
    registerTextElement(new ParamReg<QStringParam>(QStringLiteral("name"), ParamName, K::ValueString));
    registerTextElement(new ParamReg<QIntNParam>(QStringLiteral("localcoord"), ParamLocalCoord, K::ValueIntegerList));
    registerTextElement(new ParamReg<QVersionParam>(QStringLiteral("mugenversion"), ParamMugenVersion, K::ValueVersion));
    registerTextElement(new SingletonGroupReg("files", nullptr, K::Files));
    auto file = [](const QString &name, QGroupParamID id) {
        registerTextElement(new ParamReg<QFileParam>(name, id, K::ValueFile));
    };
    file(QStringLiteral("sprite"), ParamSprite);
    file(QStringLiteral("spr"), ParamSpr);
    file(QStringLiteral("sff"), ParamSff);
    file(QStringLiteral("anim"), ParamAnim);
    file(QStringLiteral("sound"), ParamSound);
    // System screens and the fight HUD name their sound archive "snd".
    file(QStringLiteral("snd"), ParamSound);
    file(QStringLiteral("cmd"), ParamCmd);
    // Indexes 13 to 15 lie above those of st0 to st12, so each of these state entries keeps an id
    // of its own.
    file(QStringLiteral("cns"), paramIdWithIndex(ParamState, 14));
    file(QStringLiteral("stcommon"), paramIdWithIndex(ParamState, 15));
    file(QStringLiteral("st"), paramIdWithIndex(ParamState, 13));
    for (int i = 0; i <= 12; ++i)
        file(QStringLiteral("st%1").arg(i), paramIdWithIndex(ParamState, i));
    // The name counts from 1 and the index from 0: "pal1" gets 0 and "pal12" gets 11, which fits
    // paletteFiles.
    for (int i = 0; i < 12; ++i)
        file(QStringLiteral("pal%1").arg(i + 1), paramIdWithIndex(ParamPalette, i));
    registerTextElement(new SingletonGroupReg("bgdef", nullptr, K::BGDef));
    registerTextElement(new SingletonGroupReg("titlebgdef", nullptr, K::TitleBGDef));
    registerTextElement(new SingletonGroupReg("selectbgdef", nullptr, K::SelectBGDef));
    registerTextElement(new SingletonGroupReg("versusbgdef", nullptr, K::VersusBGDef));
    registerTextElement(new SingletonGroupReg("victorybgdef", nullptr, K::VictoryBGDef));
    registerTextElement(new SingletonGroupReg("optionbgdef", nullptr, K::OptionBGDef));
    registerTextElement(new SingletonGroupReg("scenedef", nullptr, K::SceneDef));
    registerTextElement(new SingletonGroupReg("def", nullptr, K::Def));
    file(QStringLiteral("file"), ParamFile);
}
