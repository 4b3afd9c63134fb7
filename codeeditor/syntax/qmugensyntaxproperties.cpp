/*
 * Reads the language vocabulary from an XML file into lookup tables: controllers with their
 * parameters, section parameters, triggers, redirection keywords and constant groups. load() makes
 * one pass over the start tags, picks a table by the element's name and turns the attributes into
 * QMugenTypeInfo records through the static read functions. After the last element it calls
 * buildIndex() on the section, trigger and parameter tables, because an index holds iterators into
 * a finished table. Later, findController() gives a position by name and controller() turns that
 * position into a pointer.
 */
#include "syntax/qmugensyntaxproperties.h"

#include "core/qxmlparser.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Indexed by Section, so the order must match the enum in the header: load() uses the position of
// the matching name as the index into m_sections.
const char *const sectionNames[QMugenSyntaxProperties::SectionCount] = {
    "files", "arcade", "data", "size", "velocity", "movement", "camera", "playerinfo", "bound",
    "scaling", "stageinfo", "shadow", "reflection", "music", "bgdef", "bg_control_def", "fnt",
    "scene_def", "scene"};

const char *const controllerElements[QMugenSyntaxProperties::KindCount] = {
    "state_controller", "bg_controller", "bg_control", "fnt_def"};

struct TypeName
{
    const char *name;
    QMugenValueType type;
    bool parameter;
    bool trigger;
};

// The "type" attribute names, compared case-sensitively; a name valid only on
// the other side gives TypeNone.
const TypeName typeNames[] = {
    {"int", TypeInt, true, false},
    {"int2", TypeInt2, true, false},
    {"int3", TypeInt3, true, false},
    {"intn", TypeIntN, true, false},
    {"intfloat3", TypeIntFloat3, true, false},
    {"intfloat3opt", TypeIntFloat3Opt, true, false},
    {"float", TypeFloat, true, false},
    {"float2", TypeFloat2, true, false},
    {"float2opt", TypeFloat2Opt, true, false},
    {"float3", TypeFloat3, true, false},
    {"exp", TypeExp, true, true},
    {"exp2", TypeExp2, true, true},
    {"exp2value", TypeExp2Value, true, false},
    {"exp3", TypeExp3, true, true},
    {"exp4", TypeExp4, true, false},
    {"expn", TypeExpN, true, false},
    {"exp2opt", TypeExp2Opt, true, false},
    {"exp3nil", TypeExp3Nil, true, false},
    {"string", TypeString, true, false},
    {"strexp", TypeStrExp, true, false},
    {"strexp2", TypeStrExp2, true, false},
    {"strexp2nil", TypeStrExp2Nil, true, false},
    {"expstr", TypeExpStr, true, false},
    {"expstrexp2", TypeExpStrExp2, true, false},
    {"value", TypeValue, true, true},
    {"nilexp", TypeNilExp, false, true},
    {"expopt", TypeExpOpt, false, true},
    {"opint", TypeOpInt, false, true},
    {"opint2", TypeOpInt2, false, true},
    {"op2int2", TypeOp2Int2, false, true},
    {"opStr", TypeOpStr, false, true},
    {"valueeq", TypeValueEq, false, true},
    {"const", TypeConst, false, true},
};

// An unknown name and a known name used on the wrong side both give TypeNone, so a caller can't
// tell them apart.
QMugenValueType readType(const QString &text, bool trigger)
{
    for (const TypeName &entry : typeNames) {
        if (text == QLatin1String(entry.name))
            return (trigger ? entry.trigger : entry.parameter) ? entry.type : TypeNone;
    }
    return TypeNone;
}

// The types whose value pattern comes from "reg_exp".
bool takesRegExp(QMugenValueType type)
{
    switch (type) {
    case TypeExp2Value:
    case TypeStrExp:
    case TypeStrExp2:
    case TypeStrExp2Nil:
    case TypeExpStr:
    case TypeExpStrExp2:
    case TypeValue:
    case TypeValueEq:
    case TypeConst:
        return true;
    default:
        return false;
    }
}

// Builds the record for parameters and triggers alike; only the accepted type names differ.
// Without a "type" attribute info.type keeps its default, and the other attributes are still read.
QMugenTypeInfo readTypeInfo(const QXmlStreamAttributes &attributes, bool trigger)
{
    QMugenTypeInfo info;
    if (attributes.hasAttribute(QLatin1String("type"))) {
        info.type = readType(attributes.value(QLatin1String("type")).toString(), trigger);
        if (info.type == TypeIntN)
            info.pattern = attributes.value(QLatin1String("max")).toString();
        else if (takesRegExp(info.type))
            info.pattern = attributes.value(QLatin1String("reg_exp")).toString();
    }
    info.minVersion = QMugenSyntaxProperties::readVersion(attributes.value(QLatin1String("minver")).toString());
    info.deprecated = attributes.value(QLatin1String("deprecated")).toString();
    info.deprecatedVersion = QMugenSyntaxProperties::readVersion(info.deprecated);
    info.format = QMugenSyntaxProperties::readValueFormat(attributes.value(QLatin1String("format")).toString());
    // Must follow the type branch: when present, this attribute replaces a pattern taken from
    // "max" or "reg_exp".
    if (attributes.hasAttribute(QLatin1String("fmt_reg_exp")))
        info.pattern = attributes.value(QLatin1String("fmt_reg_exp")).toString();
    // Only the exact text "no" turns this off; a missing attribute reads as empty and leaves it
    // on.
    info.redirectable = attributes.value(QLatin1String("redirectable")) != QLatin1String("no");
    return info;
}

} // namespace

QMugenSyntaxProperties::QMugenSyntaxProperties() = default;

QMugenSyntaxProperties::~QMugenSyntaxProperties() = default;

QString QMugenSyntaxProperties::sectionName(int section)
{
    if (section < 0 || section >= SectionCount)
        return QString();
    return QLatin1String(sectionNames[section]);
}

qint32 QMugenSyntaxProperties::readVersion(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A(\\d+)\\.(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    // Components are not limited to 255: a larger one runs into the next
    // field, as the packing has always done.
    quint32 version = 0;
    for (int i = 1; i <= 4; ++i)
        version |= match.captured(i).toUInt() << (8 * (4 - i));
    return qint32(version);
}

QMugenValueFormat QMugenSyntaxProperties::readValueFormat(const QString &text)
{
    if (text == QLatin1String("idexp"))
        return FormatIdExp;
    if (text == QLatin1String("regexp"))
        return FormatRegExp;
    return FormatNone;
}

QMugenTypeInfo QMugenSyntaxProperties::readParamTypeInfo(const QXmlStreamAttributes &attributes)
{
    return readTypeInfo(attributes, false);
}

QMugenTypeInfo QMugenSyntaxProperties::readTriggerTypeInfo(const QXmlStreamAttributes &attributes)
{
    return readTypeInfo(attributes, true);
}

int QMugenSyntaxProperties::findController(ControllerKind kind, const QString &name) const
{
    return m_controllerNames[kind].value(name.toLower(), -1);
}

// Files the index under the table's address and stores iterators into the table. The table must
// therefore stay where it is and gain or lose no entries afterwards.
void QMugenSyntaxProperties::buildIndex(const Table &table)
{
    TableIndex &index = m_indexes[&table];
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        // QMap iterates in ascending key order, so positions ascend too and each list filled below
        // is sorted. find() relies on that when it merges two lists by comparing positions.
        const int position = int(index.entries.size());
        index.entries.append(it);
        // A pattern key may accept names that differ from it, so it can't be filed under its own
        // text. Plain keys that differ only in case share one list: "Time" and "time" both go
        // under "time".
        if (it.value().format == FormatRegExp)
            index.patterns.append(position);
        else
            index.byName[it.key().toLower()].append(position);
    }
}

const QMugenController *QMugenSyntaxProperties::controller(ControllerKind kind, int index) const
{
    const auto &list = m_controllers[kind];
    if (index < 0 || size_t(index) >= list.size())
        return nullptr;
    return list[size_t(index)].get();
}

bool QMugenSyntaxProperties::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (auto &list : m_controllers)
        list.clear();
    for (auto &names : m_controllerNames)
        names.clear();
    // The index keys include addresses of params tables inside the controllers just destroyed, so
    // the indexes have to go with them.
    m_indexes.clear();

    QXmlParser parser(&file);
    if (!parser.readNextElement("syntax"))
        return false;
    QXmlStreamReader &reader = parser.reader;
    const auto name = [&reader]() {
        return reader.attributes().value(QLatin1String("name")).toString();
    };
    while (!reader.atEnd()) {
        parser.readNext();
        if (parser.token != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = reader.name();
        if (element == QLatin1String("consts")) {
            // Creates the group on first sight, so a group without constants still exists, and a
            // second "consts" of the same name adds to the first.
            QStringList &group = m_consts[name()];
            while (!reader.atEnd()) {
                parser.readNext();
                if (parser.token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("consts"))
                    break;
                if (parser.token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("const"))
                    group.append(name());
            }
            continue;
        }
        int kind = -1;
        for (int k = 0; k < KindCount; ++k) {
            if (element == QLatin1String(controllerElements[k]))
                kind = k;
        }
        if (kind >= 0) {
            auto controller = std::make_unique<QMugenController>();
            const QXmlStreamAttributes attributes = reader.attributes();
            controller->name = attributes.value(QLatin1String("name")).toString();
            controller->minVersion = readVersion(attributes.value(QLatin1String("minver")).toString());
            controller->deprecated = attributes.value(QLatin1String("deprecated")).toString();
            controller->deprecatedVersion = readVersion(controller->deprecated);
            const QString required = attributes.value(QLatin1String("required")).toString().toLower();
            // Groups are split at ';', alternatives at '|', and the part after '?' is a condition.
            // For "a|b;c?d" the first group appends [a, b] with Always. The second appends its
            // condition [d] with Never, at index 1, and then [c] with 1. The result is required =
            // [a, b], [d], [c] and requiredWhen = Always, Never, 1.
            for (const QString &group : required.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // One bit per group in the processor's line state: more
                // groups than bits are not checked.
                const QString names = group.section(QLatin1Char('?'), 0, 0);
                const QString when = group.section(QLatin1Char('?'), 1);
                // A conditional group takes two places, so its limit is one lower; both limits
                // keep the list at 31 entries or fewer. With 30 taken, a conditional group is
                // dropped while a later plain one still fits.
                if (controller->required.size() >= (when.isEmpty() ? 31 : 30))
                    continue;
                int condition = QMugenController::Always;
                if (!when.isEmpty()) {
                    condition = int(controller->required.size());
                    controller->required.append(when.split(QLatin1Char('|'), Qt::SkipEmptyParts));
                    controller->requiredWhen.append(QMugenController::Never);
                }
                controller->required.append(names.split(QLatin1Char('|'), Qt::SkipEmptyParts));
                controller->requiredWhen.append(condition);
            }
            // A copy, because element is a view into the reader's own storage and doesn't outlast
            // the next read.
            const QString own = element.toString();
            while (!reader.atEnd()) {
                parser.readNext();
                if (parser.token == QXmlStreamReader::EndElement && reader.name() == own)
                    break;
                if (parser.token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("param"))
                    controller->params.insert(name(), readParamTypeInfo(reader.attributes()));
            }
            // Lookups find the first controller of a name.
            const QString lower = controller->name.toLower();
            // Has to run before push_back(): the current size is the position the controller is
            // about to take.
            if (!m_controllerNames[kind].contains(lower))
                m_controllerNames[kind].insert(lower, int(m_controllers[kind].size()));
            m_controllers[kind].push_back(std::move(controller));
            continue;
        }
        if (element == QLatin1String("redirection")) {
            const QStringView argument = reader.attributes().value(QLatin1String("argument"));
            m_redirections.insert(name().toLower(), argument == QLatin1String("required") ? 2
                                      : argument == QLatin1String("optional")             ? 1
                                                                                          : 0);
            continue;
        }
        if (element == QLatin1String("trigger")) {
            m_triggers.insert(name(), readTriggerTypeInfo(reader.attributes()));
            continue;
        }
        for (int s = 0; s < SectionCount; ++s) {
            if (element == QLatin1String(sectionNames[s])) {
                m_sections[s].insert(name(), readParamTypeInfo(reader.attributes()));
                break;
            }
        }
    }
    parser.showError();
    // The tables are complete from here on, also after an XML error, so whatever was read can be
    // looked up.
    for (const Table &table : m_sections)
        buildIndex(table);
    buildIndex(m_triggers);
    for (const auto &list : m_controllers) {
        for (const auto &controller : list)
            buildIndex(controller->params);
    }
    return true;
}
