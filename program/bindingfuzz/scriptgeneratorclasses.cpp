#include "scriptgenerator.h"

// What the generator reads from the binding's reflection: each class's
// members (own and inherited), constructors and constants, the global
// functions, where a script gets an object of each class, the order of the
// sweeps, and what the kinds of scriptkinds.h draw from.

#include <algorithm>
#include <random>

namespace {

// Members no script of a pass may call: each takes the child from its own
// folders to the machine's (the root folder, the drives, the current folder
// moved, a folder object walked up). The child's folders are deep enough for
// the names below to stay inside them; those members are not.
const QSet<QString> &leftOutMembers()
{
    static const QSet<QString> names = {QStringLiteral("Directory.root"), QStringLiteral("Directory.drives"),
                                        QStringLiteral("Directory.setCurrent"), QStringLiteral("Directory.cdUp"),
                                        QStringLiteral("Directory.rootPath")};
    return names;
}

} // namespace

ScriptGenerator::ScriptGenerator(const QScriptReflection &reflection, const QSet<QString> &signalProperties,
                                 const QMap<QString, QString> &declaredTypes,
                                 const QMap<QString, QList<int>> &enumerations)
{
    auto parse = [](const QString &signature, QStringList *arguments, QString *result) {
        const int open = signature.indexOf(QLatin1Char('('));
        const int close = signature.indexOf(QLatin1Char(')'));
        if (open >= 0 && close > open) {
            const QString inside = signature.mid(open + 1, close - open - 1).trimmed();
            if (!inside.isEmpty())
                *arguments = inside.split(QStringLiteral(", "));
        }
        const int arrow = signature.indexOf(QLatin1String("-> "));
        if (arrow >= 0)
            *result = signature.mid(arrow + 3).trimmed();
    };
    auto memberOf = [&](const QString &cls, const QScriptMemberInfo &info) {
        Member m;
        m.name = info.name;
        m.kind = info.kind;
        m.writable = info.writable;
        m.signal = signalProperties.contains(cls + QLatin1Char('.') + info.name);
        m.enumeration = enumerations.value(cls + QLatin1Char('.') + info.name);
        // The reference's own word on a value luabind cannot type ("any").
        const QString declared = declaredTypes.value(cls + QLatin1Char('.') + info.name).section(QLatin1Char(' '), 0, 0);
        for (const QString &s : info.signatures) {
            QStringList arguments;
            QString result;
            parse(s, &arguments, &result);
            if (!declared.isEmpty() && (result == QLatin1String("any") || result.isEmpty() || result == QLatin1String("table")))
                result = declared;
            m.arguments << arguments;
            m.results << result;
        }
        return m;
    };

    for (const QScriptClassInfo &c : reflection.classes) {
        ClassInfo info;
        info.name = c.name;
        // Own members first, then each base's that the class does not
        // override, nearest base first.
        QStringList queue{c.name};
        QSet<QString> seenMembers;
        while (!queue.isEmpty()) {
            const QString name = queue.takeFirst();
            const auto it = reflection.classes.constFind(name);
            if (it == reflection.classes.constEnd() || info.ancestors.contains(name))
                continue;
            info.ancestors << name;
            queue << it->bases;
            for (const QScriptMemberInfo &m : it->members) {
                if (m.kind == QScriptMemberInfo::Operator || seenMembers.contains(m.name))
                    continue;
                if (m.kind == QScriptMemberInfo::Constructor) {
                    if (name == c.name)
                        for (const QString &s : m.signatures) {
                            QStringList arguments;
                            QString result;
                            parse(s, &arguments, &result);
                            info.constructors << arguments;
                        }
                    continue;
                }
                seenMembers.insert(m.name);
                if (leftOutMembers().contains(name + QLatin1Char('.') + m.name))
                    continue;
                Member member = memberOf(name, m);
                member.owner = name;
                if (name == c.name)
                    info.own << member;
                if (m.kind == QScriptMemberInfo::Static)
                    info.statics << member;
                else
                    info.members << member;
                // A method a class also offers as a function of its own.
                if (!m.staticSignatures.isEmpty()) {
                    QScriptMemberInfo s = m;
                    s.kind = QScriptMemberInfo::Static;
                    s.signatures = m.staticSignatures;
                    Member function = memberOf(name, s);
                    function.owner = name;
                    info.statics << function;
                    if (name == c.name)
                        info.own << function;
                }
            }
        }
        if (!info.constructors.isEmpty())
            m_constructible << c.name;
        for (const QString &ancestor : std::as_const(info.ancestors))
            m_derived[ancestor] << c.name;
        m_classes.insert(c.name, info);
        for (const int value : c.constants)
            if (!m_constants.contains(value))
                m_constants << value;
    }
    m_constructible.sort();
    std::sort(m_constants.begin(), m_constants.end());

    for (const QScriptGlobalInfo &g : reflection.globals) {
        if (g.type != QLatin1String("function") || g.signatures.isEmpty())
            continue;
        Global global;
        global.name = g.name;
        for (const QString &signature : g.signatures) {
            QStringList arguments;
            QString result;
            parse(signature, &arguments, &result);
            global.arguments << arguments;
            global.results << result;
        }
        m_globals << global;
    }

    // Where a script gets an object of a class it cannot make: from a getter
    // of one it can (or of the project), breadth first, shortest first.
    // A class a script makes: its longest form of plain arguments, with
    // values most forms take (a name in the child's folder, 5, true), else
    // the same with 0, else its shortest plain form (tried in that order).
    for (const QString &cls : std::as_const(m_constructible)) {
        QStringList longest;
        QStringList shortest;
        bool found = false;
        for (const QStringList &form : std::as_const(m_classes[cls].constructors)) {
            bool plain = true;
            for (const QString &a : form)
                plain = plain && (a == QLatin1String("number") || a == QLatin1String("string") || a == QLatin1String("boolean"));
            if (!plain)
                continue;
            if (!found || form.size() > longest.size())
                longest = form;
            if (!found || form.size() < shortest.size())
                shortest = form;
            found = true;
        }
        auto made = [&](const QStringList &form, const char *number) {
            QStringList values;
            for (const QString &a : form)
                values << (a == QLatin1String("number") ? QString::fromLatin1(number)
                           : a == QLatin1String("string") ? QStringLiteral("\"f.txt\"")
                                                          : QStringLiteral("true"));
            return QStringLiteral("%1(%2)").arg(cls, values.join(QStringLiteral(", ")));
        };
        QStringList ways{made(longest, "5")};
        for (const QString &way : {made(longest, "0"), made(shortest, "1")})
            if (!ways.contains(way))
                ways << way;
        m_provider.insert(cls, ways.join(QLatin1Char('\n')));
    }
    if (m_classes.contains(QStringLiteral("Project")) && !m_provider.contains(QStringLiteral("Project")))
        m_provider.insert(QStringLiteral("Project"), QStringLiteral("project()"));
    for (bool grew = true; grew;) {
        grew = false;
        const QMap<QString, QString> known = m_provider;
        for (auto it = known.cbegin(); it != known.cend(); ++it) {
            for (const Member &m : m_classes.value(it.key()).members) {
                for (int form = 0; form < m.results.size(); ++form) {
                    const QString result = m.results.at(form);
                    if (!m_classes.contains(result) || m_provider.contains(result))
                        continue;
                    const QStringList arguments = m.arguments.value(form);
                    bool plain = true;
                    for (const QString &a : arguments)
                        plain = plain && (a == QLatin1String("number") || a == QLatin1String("string"));
                    if (!plain || m.kind == QScriptMemberInfo::Static)
                        continue;
                    QString expression;
                    if (m.kind == QScriptMemberInfo::Property) {
                        expression = QStringLiteral("%1.%2").arg(it.value().section(QLatin1Char('\n'), 0, 0), m.name);
                    } else {
                        QStringList values;
                        for (const QString &a : arguments)
                            values << (a == QLatin1String("number") ? QStringLiteral("0") : QStringLiteral("\"f.txt\""));
                        expression = QStringLiteral("%1:%2(%3)").arg(it.value().section(QLatin1Char('\n'), 0, 0), m.name,
                                                                     values.join(QStringLiteral(", ")));
                    }
                    m_provider.insert(result, expression);
                    grew = true;
                }
            }
        }
    }

    // Every class in a fixed shuffled order: consecutive seeds sweep classes
    // far apart.
    m_sweepOrder = m_classes.keys();
    std::mt19937_64 order(0x5eed);
    std::shuffle(m_sweepOrder.begin(), m_sweepOrder.end(), order);
    for (const ClassInfo &info : std::as_const(m_classes))
        if (info.ancestors.contains(QStringLiteral("Event")))
            for (const Member &m : info.own)
                if (m.kind != QScriptMemberInfo::Static)
                    m_eventMembers << m;

    // For the kinds: the members of classes made without arguments that take
    // a text Qt may read as rich text or a style sheet, the widget classes,
    // and the classes with an int value, its slot and its signal.
    static const char *const textWords[] = {"text", "html", "tooltip", "whatsthis", "stylesheet", "title", "label",
                                            "append", "insert", "additem", "placeholder", "statustip"};
    QList<ScriptTextRoute> routes;
    QStringList widgets;
    QStringList chains;
    for (const QString &cls : std::as_const(m_constructible)) {
        const ClassInfo &info = m_classes[cls];
        if (!info.constructors.contains(QStringList()))
            continue;
        const bool widget = info.ancestors.contains(QStringLiteral("Widget"));
        if (widget)
            widgets << cls;
        if (!widget && !cls.endsWith(QLatin1String("Item")))
            continue;
        bool value = false;
        bool setValue = false;
        bool decimals = false;
        for (const Member &m : info.members) {
            value = value || (m.name == QLatin1String("value") && m.kind == QScriptMemberInfo::Property);
            setValue = setValue || m.name == QLatin1String("setValue");
            decimals = decimals || m.name == QLatin1String("decimals");
            bool named = false;
            for (const char *word : textWords)
                named = named || m.name.toLower().contains(QLatin1String(word));
            if (!named || m.signal)
                continue;
            if (m.kind == QScriptMemberInfo::Property && m.writable && m.results.value(0) == QLatin1String("string")) {
                routes << ScriptTextRoute{cls, m.name, true, {}, widget};
                continue;
            }
            if (m.kind != QScriptMemberInfo::Method)
                continue;
            for (const QStringList &form : m.arguments)
                if (form.contains(QStringLiteral("string")) && form.size() <= 3) {
                    routes << ScriptTextRoute{cls, m.name, false, form, widget};
                    break;
                }
        }
        if (widget && value && setValue && !decimals)
            chains << cls;
    }
    m_kinds = ScriptKinds(routes, chains, widgets);
}

