#include "enginetext/qdefinitions.h"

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

QString fileParamText(const QGroupParam *param)
{
    return static_cast<const QStringParam *>(param)->text();
}
} // namespace

void DefFileNames::clear()
{
    stateFiles.clear();
    for (QString &palette : paletteFiles)
        palette.clear();
    folder.clear();
    spriteFile.clear();
    animationFile.clear();
    soundFile.clear();
    commandFile.clear();
}

QDefinitions::QDefinitions(QProjectFileOwner *project)
    : QSyntaxTextEditor(project, FileDEF, true, 0, true)
    , m_localCoord(defaultLocalCoord)
{
    m_versionTimer.setInterval(versionDelay);
    m_versionTimer.setSingleShot(true);
    connect(&m_versionTimer, &QTimer::timeout, this, &QDefinitions::verTimeOut);

    using K = QTextElementSubType;
    for (K group : {K::Info, K::Files, K::Arcade, K::BGDef, K::TitleBGDef, K::SelectBGDef, K::VersusBGDef,
                    K::VictoryBGDef, K::OptionBGDef, K::StageInfo, K::PlayerInfo, K::Camera, K::SceneDef,
                    K::Def})
        enableElements(true, SingletonGroup, group);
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

bool QDefinitions::save(const QString &path, bool asUtf8, bool asCopy)
{
    const bool saved = QSyntaxTextEditor::save(path, asUtf8, asCopy);
    if (saved && !asCopy)
        m_baseDirectory = QFileInfo(path).absolutePath();
    return saved;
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

    for (const QTextElementChange &change : std::as_const(changes)) {
        if (change.element->type() != Parameter)
            continue;
        auto *param = static_cast<QGroupParam *>(change.element);
        const bool removed = change.kind == QTextElementChangeKind::Removed;
        QParamGroup *group = removed ? removedFrom.value(param) : param->group;
        if (!group || group->subType() != QTextElementSubType::Info)
            continue;

        // When the line that was the group's parameter goes, a lower line of
        // the same name has taken its place in the group.
        const QGroupParam *current = param;
        if (removed)
            current = group->valid ? group->findById(param->id) : nullptr;

        if (param->valueKind == QTextElementSubType::ValueString && param->name() == QLatin1String("name")) {
            const QString name = current ? static_cast<const QStringParam *>(current)->text() : QString();
            if (name != m_name) {
                m_name = name;
                emit nameChanged(owner(), m_name);
            }
        } else if (param->valueKind == QTextElementSubType::ValueVersion
                   && param->name() == QLatin1String("mugenversion")) {
            const quint32 version = current ? static_cast<const QVersionParam *>(current)->version : 0;
            if (version != m_version) {
                m_version = version;
                m_versionTimer.start(versionDelay);
                emit versionChanged(owner());
            }
        } else if (param->valueKind == QTextElementSubType::ValueIntegerList
                   && param->name() == QLatin1String("localcoord")) {
            const auto *numbers = static_cast<const QIntNParam *>(current);
            if (numbers && numbers->count == 2)
                m_localCoord = QPoint(numbers->values[0], numbers->values[1]);
            else
                m_localCoord = defaultLocalCoord;
        }
    }
}

void QDefinitions::updateType()
{
    const QProjectType old = m_kind;
    m_kind = Character;
    static const struct {
        const char *section;
        QProjectType kind;
    } kinds[] = {{"bgdef", Stage},
                 {"scenedef", Storyboard},
                 {"def", Font},
                 {"titlebgdef", SystemScreen},
                 {"lifebar", FightFX}};
    for (const auto &entry : kinds) {
        if (sectionExists(QLatin1String(entry.section))) {
            m_kind = entry.kind;
            break;
        }
    }
    if (m_kind != old)
        emit typeChanged(owner());
}

void QDefinitions::verTimeOut()
{
    if (QSyntaxProcessor *own = processor())
        own->setFlags(m_version);
    emit versionSettled(m_version);
}

void QDefinitions::getFiles(DefFileNames &names) const
{
    names.clear();
    names.folder = m_baseDirectory;

    // Names as the DEF writes them, a backslash read as "/", in the case the files have on disk.
    auto fileName = [this](const QString &written) { return resolveFileCase(m_baseDirectory, written); };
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
            QString name = bg->valueText(ParamSpr);
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
            name.remove(stages);
            names.spriteFile = fileName(name);
        }
        break;
    case Font:
        if (QParamGroup *def = group(QTextElementSubType::Def))
            names.spriteFile = fileName(def->valueText(ParamFile));
        break;
    default: {
        QParamGroup *files = group(QTextElementSubType::Files);
        if (!files)
            break;
        for (int i = 0; i < files->count(); ++i) {
            QGroupParam *param = files->at(i);
            if (param->valueKind != QTextElementSubType::ValueFile)
                continue;
            const QString name = fileName(fileParamText(param));
            const quint32 id = quint32(param->id) & 0xFFFFu;
            const int index = int(quint32(param->id) >> 16);
            switch (id) {
            case ParamSprite:
            case ParamSpr:
            case ParamSff:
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
                if (index >= 0 && index < 12)
                    names.paletteFiles[index] = name;
                break;
            case ParamState:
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
    file(QStringLiteral("cns"), paramIdWithIndex(ParamState, 14));
    file(QStringLiteral("stcommon"), paramIdWithIndex(ParamState, 15));
    file(QStringLiteral("st"), paramIdWithIndex(ParamState, 13));
    for (int i = 0; i <= 12; ++i)
        file(QStringLiteral("st%1").arg(i), paramIdWithIndex(ParamState, i));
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
