#include "scriptgenerator.h"

#include <algorithm>
#include <random>

namespace {

// Classes that act on files by name: a pass must not reach outside the
// child's own folder, and the path guard has fuzz targets of its own.
const QSet<QString> &leftOutClasses()
{
    static const QSet<QString> names = {QStringLiteral("File"), QStringLiteral("Directory"), QStringLiteral("FileInfo"),
                                        QStringLiteral("TemporaryFile")};
    return names;
}

// Number of object slots a script shares among its statements.
constexpr int slotCount = 16;
// How deep handlers nest inside handlers.
constexpr int deepestHandler = 2;

// Numbers that break what assumes a sane size, index, colour or fraction.
const char *const hostileNumbers[] = {
    "2^31",  "-2^31", "2^31-1", "2^32",    "-1",       "0/0",        "1/0",   "-1/0",
    "-0.0",  "0.5",   "-2.5",   "1e308",   "-1e308",   "2^53",       "2^63",  "1e-300",
    "65535", "65536", "100000", "-100000", "16777216", "4294967295", "1.5e9",
};
const char *const saneNumbers[] = {"0", "1", "2", "3", "5", "10", "-1", "100", "0", "1"};

const char *const hostileStrings[] = {
    "\"\"",
    "\"x\"",
    "\"Fuzz\"",
    "LONG(30000)",
    "string.rep(\"\\233\", 5000)",
    "\"\\0\\1\\255\\254\"",
    "RICH(4)",
    "RICH(12)",
    "string.rep(\"<div>\", 250)",
    "\"<b><i>text</b>\"",
    "\"%s%n%d\"",
    "\"*\"",
    "\"[(\"",
    "\"a\\nb\\r\\nc\"",
    "\"&#0;&#x110000;&amp\"",
    "\"<table><tr><td colspan=2147483647>x</td></tr></table>\"",
    "\"clicked()\"",
    "\"QPushButton { width: 2147483647px }\"",
    "\"* { font-size: 1e9px }\"",
    "string.rep(\"a\\n\", 20000)",
    "\"objectName\"",
    "\"text\"",
    "\"value\"",
    "\"\\226\\128\\174rtl\"",
};

const char *const tables[] = {
    "{}",
    "{1, 2, 3}",
    "DEEP(10)",
    "DEEP(300)",
    "CYC()",
    "{\"a\", \"b\", LONG(2000)}",
    "{x = 1, y = 2, w = 3, h = 4}",
    "{0/0, 1/0, -0.0}",
    "{[2^31] = 1, [-1] = 2}",
    "fromString(\"abc\\0def\")",
};

// Signals by their Qt signature, for connect(): many classes have none of
// them, which is an error the script gets and goes past.
const char *const signalSignatures[] = {
    "destroyed()",
    "destroyed(QObject*)",
    "objectNameChanged(QString)",
    "clicked()",
    "clicked(bool)",
    "toggled(bool)",
    "pressed()",
    "released()",
    "valueChanged(int)",
    "valueChanged(double)",
    "textChanged(QString)",
    "textChanged()",
    "textEdited(QString)",
    "currentIndexChanged(int)",
    "currentTextChanged(QString)",
    "currentRowChanged(int)",
    "itemSelectionChanged()",
    "itemChanged(QListWidgetItem*)",
    "itemChanged(QTreeWidgetItem*,int)",
    "cellChanged(int,int)",
    "currentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)",
    "timeout()",
    "finished(int)",
    "accepted()",
    "rejected()",
    "cursorPositionChanged()",
    "selectionChanged()",
    "contentsChange(int,int,int)",
    "stateChanged(int)",
    "currentIdChanged(int)",
    "canceled()",
    "activated(int)",
    "rangeChanged(int,int)",
    "sliderMoved(int)",
    "itemExpanded(QTreeWidgetItem*)",
    "itemClicked(QListWidgetItem*)",
};

// What a handler does to the objects around it: delete (drop and collect),
// clear, take, reparent, and call back into what is being delivered.
const char *const hostileActions[] = {
    "%1 = nil; collectgarbage()",
    "collectgarbage()",
    "%1:setParent(nil); %1 = nil; collectgarbage()",
    "%1:setParent(%2)",
    "%1.parent = %2",
    "%1:clear()",
    "%1:takeItem(0)",
    "%1:takeTopLevelItem(0)",
    "%1:takeChild(0)",
    "%1:takeAt(0)",
    "%1:removeRow(0)",
    "%1:removeItem(0)",
    "%1:removeWidget(%2)",
    "%1:setRowCount(0)",
    "%1:close()",
    "%1:hide(); %1:show()",
    "%1:repaint()",
    "%1:render(Image(8, 8, 5))",
    // Rendering runs paint handlers while it draws on a painter or an image
    // the script holds, and other handlers end that painter or let the image
    // go meanwhile.
    "RI = Image(8, 8, 5); RP = Painter(RI); %1:render(RP)",
    "%1:render(RI or Image(8, 8, 5))",
    "RI = nil; collectgarbage()",
    "RP:done()",
    // A child made a window of its own, or a window made a child, while
    // its window may be the one Qt is painting or waiting in.
    "%1.windowFlags = 1; %1:show()",
    "%1.windowFlags = 0",
    "%1:click()",
    "%1.value = %1.value + 1",
    "%1.text = tostring(%1.text) .. 'x'",
    "%1:setCurrentRow(0)",
    "%1:addItem('again')",
    "%1.layout = %2",
    "%1:installEventFilter(%2)",
    "%1.eventFilter = nil",
    "SPIN(0)",
    // The object, with whatever handlers and filters it has, goes as the
    // child of a parent the collector frees.
    "local p = Widget(); %1:setParent(p); p = nil; collectgarbage()",
    "local p = Dialog(); %1:setParent(p); p:show(); p = nil; collectgarbage()",
};

} // namespace

QString GeneratedScript::text(const QList<int> *keep) const
{
    QString out = prelude;
    if (!keep) {
        for (const QString &s : statements)
            out += s + QLatin1Char('\n');
        return out;
    }
    for (int i : *keep)
        if (i >= 0 && i < statements.size())
            out += statements.at(i) + QLatin1Char('\n');
    return out;
}

QString ScriptGenerator::prelude()
{
    // Everything a statement uses is a global, so that any statement can be
    // taken out without the others failing to compile.
    return QStringLiteral(
        "O = {}\n"
        "function P(f, ...) return pcall(f, ...) end\n"
        "function DEEP(n) local t = {} local c = t for i = 1, n do c[1] = {} c = c[1] end return t end\n"
        "function CYC() local t = {1, 2} t[3] = t t.self = t return t end\n"
        "function RICH(n)\n"
        "  local s = ''\n"
        "  for i = 1, n do s = s .. '<table border=1><tr><td colspan=' .. (i * 7) .. ' rowspan=3>' .. i end\n"
        "  for i = 1, n do s = s .. '</td></tr></table>' end\n"
        "  return s\n"
        "end\n"
        "function LONG(n) return string.rep('Wx\\233', n) end\n"
        "function PK(v, i) if type(v) == 'table' then return v[i] or v[1] end return v end\n"
        "-- Lets Qt deliver what waits: events, single shots, deferred deletes.\n"
        "-- Holds the script at its memory budget until RELEASE: what runs meanwhile,\n"
        "-- Qt's calls into Lua included, meets allocations that fail.\n"
        "function FILL()\n"
        "  HOG = HOG or {}\n"
        "  for _, size in ipairs({65536, 4096, 256, 16}) do\n"
        "    local t = {}\n"
        "    HOG[#HOG + 1] = t\n"
        "    pcall(function() local n = 0 while true do n = n + 1 t[n] = string.rep('h', size) .. n end end)\n"
        "  end\n"
        "end\n"
        "function RELEASE() HOG = nil collectgarbage() end\n"
        "function SPIN(ms)\n"
        "  local d = Dialog()\n"
        "  Timer.singleShot(ms, function() P(function() d:close() end) end)\n"
        "  d:exec()\n"
        "end\n");
}

ScriptGenerator::ScriptGenerator(const QScriptReflection &reflection, const QSet<QString> &signalProperties)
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
        for (const QString &s : info.signatures) {
            QStringList arguments;
            QString result;
            parse(s, &arguments, &result);
            m.arguments << arguments;
            m.results << result;
        }
        return m;
    };

    for (const QScriptClassInfo &c : reflection.classes) {
        if (leftOutClasses().contains(c.name))
            continue;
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
                const Member member = memberOf(name, m);
                if (m.kind == QScriptMemberInfo::Static)
                    info.statics << member;
                else
                    info.members << member;
                // A method a class also offers as a function of its own.
                if (!m.staticSignatures.isEmpty()) {
                    QScriptMemberInfo s = m;
                    s.kind = QScriptMemberInfo::Static;
                    s.signatures = m.staticSignatures;
                    info.statics << memberOf(name, s);
                }
            }
        }
        if (!info.constructors.isEmpty())
            m_constructible << c.name;
        for (const QString &ancestor : std::as_const(info.ancestors))
            m_derived[ancestor] << c.name;
        m_classes.insert(c.name, info);
    }
    m_constructible.sort();
}

QStringList ScriptGenerator::constructibleClasses() const
{
    return m_constructible;
}

// One script's generation: the random source and what the generator believes
// each slot holds at this point (the class last put there).
class ScriptGenerator::Run
{
public:
    Run(const ScriptGenerator &g, quint64 seed)
        : m_g(g)
        , m_random(seed)
        , m_slots(slotCount)
    {
    }

    QString statement(int depth)
    {
        // Weights: making objects, calls and property writes carry most of
        // a script; handlers and the hostile actions make it interesting.
        const int roll = below(100);
        if (roll < 16 || m_made < 3)
            return wrap(construct());
        if (roll < 46)
            return wrap(call(depth));
        if (roll < 58)
            return wrap(setProperty(depth));
        if (roll < 66)
            return wrap(getInto());
        if (roll < 80 && depth < deepestHandler)
            return wrap(handler(depth));
        if (roll < 87)
            return wrap(hostile());
        if (roll < 90 && depth == 0)
            return wrap(derivedClass());
        if (roll < 94)
            return wrap(staticCall(depth));
        if (roll < 97)
            return QStringLiteral("P(SPIN, %1)").arg(pick({"0", "1", "20"}));
        if (roll < 99)
            return QStringLiteral("collectgarbage()");
        return QStringLiteral("RELEASE()");
    }

private:
    const ClassInfo &classInfo(const QString &cls) const
    {
        static const ClassInfo none;
        const auto it = m_g.m_classes.constFind(cls);
        return it == m_g.m_classes.constEnd() ? none : *it;
    }
    int below(int n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, size_t N>
    QString pickOf(const T (&items)[N])
    {
        return QString::fromUtf8(items[below(int(N))]);
    }
    QString pick(std::initializer_list<const char *> items)
    {
        return QString::fromUtf8(*(items.begin() + below(int(items.size()))));
    }
    static QString wrap(const QString &code) { return QStringLiteral("P(function() %1 end)").arg(code); }
    static QString slotName(int slot) { return QStringLiteral("O[%1]").arg(slot + 1); }

    // A slot believed to hold an object of cls or of a class derived from
    // it; any slot when none is.
    int slotOf(const QString &cls)
    {
        const QStringList derived = m_g.m_derived.value(cls);
        QList<int> matching;
        for (int i = 0; i < slotCount; ++i)
            if (!m_slots.at(i).isEmpty() && (cls.isEmpty() || derived.contains(m_slots.at(i))))
                matching << i;
        if (matching.isEmpty())
            return below(slotCount);
        return matching.at(below(int(matching.size())));
    }
    int usedSlot()
    {
        QList<int> used;
        for (int i = 0; i < slotCount; ++i)
            if (!m_slots.at(i).isEmpty())
                used << i;
        return used.isEmpty() ? below(slotCount) : used.at(below(int(used.size())));
    }

    QString number() { return chance(55) ? pickOf(saneNumbers) : pickOf(hostileNumbers); }

    // A value for an argument or a property of that Lua type.
    QString value(const QString &type, int depth)
    {
        if (type == QLatin1String("number"))
            return number();
        if (type == QLatin1String("string"))
            return chance(40) ? QStringLiteral("\"v%1\"").arg(below(4)) : pickOf(hostileStrings);
        if (type == QLatin1String("boolean"))
            return chance(50) ? QStringLiteral("true") : QStringLiteral("false");
        if (type == QLatin1String("table") || type == QLatin1String("byte table"))
            return pickOf(tables);
        if (type == QLatin1String("table of strings"))
            return pick({"{}", "{\"a\", \"b\"}", "{LONG(1000), RICH(3), \"\"}", "{1, 2}"});
        if (type == QLatin1String("function"))
            return handlerFunction(depth, false);
        if (type == QLatin1String("any") || type.isEmpty()) {
            const int roll = below(6);
            if (roll == 0)
                return number();
            if (roll == 1)
                return pickOf(hostileStrings);
            if (roll == 2)
                return pickOf(tables);
            if (roll == 3)
                return QStringLiteral("nil");
            if (roll == 4 && depth < deepestHandler)
                return handlerFunction(depth, false);
            return slotName(usedSlot());
        }
        // A class of the binding, or a type it does not register.
        if (chance(8))
            return QStringLiteral("nil");
        if (m_g.m_classes.contains(type)) {
            if (chance(12) && m_g.m_constructible.contains(type))
                return simpleConstruction(type);
            return slotName(slotOf(type));
        }
        return slotName(usedSlot());
    }

    QString arguments(const QStringList &types, int depth)
    {
        QStringList values;
        for (const QString &t : types)
            values << value(t, depth);
        // Now and then one more or one fewer than the form takes.
        if (chance(5))
            values << value(QString(), depth);
        else if (chance(5) && !values.isEmpty())
            values.removeLast();
        return values.join(QStringLiteral(", "));
    }

    // cls(args) for a form without arguments or with plain ones.
    QString simpleConstruction(const QString &cls)
    {
        const ClassInfo &info = classInfo(cls);
        const QStringList form = info.constructors.isEmpty() ? QStringList() : info.constructors.first();
        QStringList values;
        for (const QString &t : form)
            values << (m_g.m_classes.contains(t) ? QStringLiteral("nil") : value(t, deepestHandler));
        return QStringLiteral("%1(%2)").arg(cls, values.join(QStringLiteral(", ")));
    }

    QString construct()
    {
        const QString cls = m_g.m_constructible.at(below(int(m_g.m_constructible.size())));
        const ClassInfo &info = classInfo(cls);
        const int target = below(slotCount);
        QString made;
        if (chance(20) && !info.members.isEmpty()) {
            // A constructor table of its writable properties.
            QStringList keys;
            const int count = 1 + below(4);
            for (int i = 0; i < count; ++i) {
                const Member &m = info.members.at(below(int(info.members.size())));
                if (m.kind != QScriptMemberInfo::Property || !m.writable || m.signal)
                    continue;
                keys << QStringLiteral("%1 = %2").arg(m.name, value(m.results.value(0), deepestHandler));
            }
            made = QStringLiteral("%1{%2}").arg(cls, keys.join(QStringLiteral(", ")));
        } else {
            const QStringList form = info.constructors.at(below(int(info.constructors.size())));
            QStringList values;
            for (const QString &t : form) {
                // A parent is the slot being replaced (the object made under
                // the one it replaces), another object, nil or a fresh one.
                if (m_g.m_classes.contains(t) && chance(25))
                    values << slotName(target);
                else
                    values << value(t, deepestHandler);
            }
            made = QStringLiteral("%1(%2)").arg(cls, values.join(QStringLiteral(", ")));
        }
        m_slots[target] = cls;
        ++m_made;
        return QStringLiteral("%1 = %2").arg(slotName(target), made);
    }

    const Member *memberOf(int slot, QScriptMemberInfo::Kind kind)
    {
        const QString cls = m_slots.at(slot);
        if (cls.isEmpty())
            return nullptr;
        const ClassInfo &info = classInfo(cls);
        QList<const Member *> members;
        for (const Member &m : info.members)
            if (m.kind == kind)
                members << &m;
        return members.isEmpty() ? nullptr : members.at(below(int(members.size())));
    }

    // After a call whose result is an object: the slot it is kept in.
    QString keepResult(const QString &resultType, const QString &expression)
    {
        const int target = below(slotCount);
        if (m_g.m_classes.contains(resultType)) {
            m_slots[target] = resultType;
            return QStringLiteral("%1 = %2").arg(slotName(target), expression);
        }
        if (resultType == QLatin1String("table") || resultType == QLatin1String("any")) {
            m_slots[target] = QString();
            return QStringLiteral("%1 = PK(%2, %3)").arg(slotName(target), expression).arg(1 + below(3));
        }
        return expression;
    }

    QString call(int depth)
    {
        const int slot = usedSlot();
        const Member *m = memberOf(slot, QScriptMemberInfo::Method);
        if (!m)
            return hostile();
        const int form = m->arguments.isEmpty() ? -1 : below(int(m->arguments.size()));
        const QStringList types = form >= 0 ? m->arguments.at(form) : QStringList();
        const QString result = form >= 0 ? m->results.at(form) : QString();
        const QString expression = QStringLiteral("%1:%2(%3)").arg(slotName(slot), m->name, arguments(types, depth));
        return keepResult(result, expression);
    }

    QString setProperty(int depth)
    {
        const int slot = usedSlot();
        const Member *m = memberOf(slot, QScriptMemberInfo::Property);
        if (!m)
            return hostile();
        if (m->signal || m->results.value(0) == QLatin1String("function"))
            return QStringLiteral("%1.%2 = %3").arg(slotName(slot), m->name, handlerFunction(depth, false));
        // Read-only ones too: the error is part of what is tried.
        return QStringLiteral("%1.%2 = %3").arg(slotName(slot), m->name, value(m->results.value(0), depth));
    }

    // A getter's result (Qt's own children: viewport, scroll bars, line
    // edits, parents, children) kept for later statements to use.
    QString getInto()
    {
        const int slot = usedSlot();
        const QString cls = m_slots.at(slot);
        if (cls.isEmpty())
            return hostile();
        QList<const Member *> getters;
        for (const Member &m : classInfo(cls).members) {
            const QString result = m.results.value(0);
            const bool object =
                m_g.m_classes.contains(result) || result == QLatin1String("table") || result == QLatin1String("any");
            if (!object || m.signal)
                continue;
            if (m.kind == QScriptMemberInfo::Property
                || (m.kind == QScriptMemberInfo::Method && !m.arguments.isEmpty()))
                getters << &m;
        }
        if (getters.isEmpty())
            return hostile();
        const Member *m = getters.at(below(int(getters.size())));
        if (m->kind == QScriptMemberInfo::Property)
            return keepResult(m->results.value(0), QStringLiteral("%1.%2").arg(slotName(slot), m->name));
        const int form = below(int(m->arguments.size()));
        return keepResult(
            m->results.at(form),
            QStringLiteral("%1:%2(%3)").arg(slotName(slot), m->name, arguments(m->arguments.at(form), 1)));
    }

    QString staticCall(int depth)
    {
        QList<QPair<QString, const Member *>> statics;
        for (const ClassInfo &info : m_g.m_classes)
            for (const Member &m : info.statics)
                statics << qMakePair(info.name, &m);
        if (statics.isEmpty())
            return hostile();
        const auto &chosen = statics.at(below(int(statics.size())));
        const Member *m = chosen.second;
        const int form = m->arguments.isEmpty() ? -1 : below(int(m->arguments.size()));
        const QString expression =
            QStringLiteral("%1.%2(%3)")
                .arg(chosen.first, m->name, arguments(form >= 0 ? m->arguments.at(form) : QStringList(), depth));
        return keepResult(form >= 0 ? m->results.at(form) : QString(), expression);
    }

    QString hostile()
    {
        QString action = pickOf(hostileActions);
        return action.replace(QLatin1String("%1"), slotName(usedSlot()))
            .replace(QLatin1String("%2"), chance(15) ? QStringLiteral("nil") : slotName(usedSlot()));
    }

    // function(...) with a body of statements and hostile actions; an event
    // filter's gives a random answer.
    QString handlerFunction(int depth, bool filter)
    {
        QStringList body;
        const int count = 1 + below(3);
        // Now and then the handler first fills the memory budget, so that
        // the rest of it, and what Qt calls into Lua after it, run there.
        if (chance(3))
            body << QStringLiteral("P(FILL)");
        for (int i = 0; i < count; ++i)
            body << (chance(50) ? wrap(hostile()) : statement(depth + 1));
        if (chance(15))
            body << QStringLiteral("P(collectgarbage)");
        // An error that leaves the handler, large enough to step the collector
        // while Qt's call is still open.
        if (chance(5))
            body << QStringLiteral("error(LONG(400000), 0)");
        QString text = QStringLiteral("function(...) %1").arg(body.join(QLatin1Char(' ')));
        if (filter)
            text += chance(30) ? QStringLiteral(" return true") : QStringLiteral(" return false");
        return text + QStringLiteral(" end");
    }

    QString handler(int depth)
    {
        const int slot = usedSlot();
        const int roll = below(10);
        if (roll < 3)
            return QStringLiteral("%1.eventFilter = %2").arg(slotName(slot), handlerFunction(depth, true));
        // Each draw in its own statement: the order of a call's arguments is
        // the compiler's, and a seed must give the same script everywhere.
        if (roll < 5) {
            const QString signature = pickOf(signalSignatures);
            const QString function = handlerFunction(depth, false);
            return QStringLiteral("connect(%1, \"%2\", %3)").arg(slotName(slot), signature, function);
        }
        if (roll < 6) {
            const QString delay = pick({"0", "1", "5"});
            return QStringLiteral("Timer.singleShot(%1, %2)").arg(delay, handlerFunction(depth, false));
        }
        // A signal property of the object's class.
        const QString cls = m_slots.at(slot);
        QList<const Member *> signalMembers;
        if (!cls.isEmpty())
            for (const Member &m : classInfo(cls).members)
                if (m.signal)
                    signalMembers << &m;
        if (signalMembers.isEmpty())
            return QStringLiteral("%1.eventFilter = %2").arg(slotName(slot), handlerFunction(depth, true));
        return QStringLiteral("%1.%2 = %3")
            .arg(slotName(slot), signalMembers.at(below(int(signalMembers.size())))->name,
                 handlerFunction(depth, false));
    }

    // A Lua class derived from a bound one, whose virtuals the program calls
    // back (a widget's paint, an item's data, setData and order) doing what
    // handlers do, and an object of it.
    QString derivedClass()
    {
        const QString base = m_g.m_constructible.at(below(int(m_g.m_constructible.size())));
        const QString name = QStringLiteral("L%1").arg(++m_derivedClasses);
        const int target = below(slotCount);
        QStringList parts;
        parts << QStringLiteral("class '%1' (%2)").arg(name, base);
        parts << QStringLiteral("function %1:__init(...) %2.__init(self, ...) end").arg(name, base);
        const QString paint = handlerFunction(deepestHandler - 1, false);
        parts << QStringLiteral("%1.paintEvent = %2").arg(name, paint);
        if (chance(50)) {
            const QString data = handlerFunction(deepestHandler - 1, false);
            parts << QStringLiteral("%1.data = %2").arg(name, data);
            const QString setData = handlerFunction(deepestHandler - 1, false);
            parts << QStringLiteral("%1.setData = %2").arg(name, setData);
            const QString lessThan = handlerFunction(deepestHandler - 1, true);
            parts << QStringLiteral("%1.__lt = %2").arg(name, lessThan);
        }
        const ClassInfo &info = classInfo(base);
        const QStringList form = info.constructors.at(below(int(info.constructors.size())));
        parts << QStringLiteral("%1 = %2(%3)").arg(slotName(target), name, arguments(form, deepestHandler));
        m_slots[target] = base;
        ++m_made;
        return parts.join(QStringLiteral("; "));
    }

    const ScriptGenerator &m_g;
    std::mt19937_64 m_random;
    QStringList m_slots;
    int m_made = 0;
    int m_derivedClasses = 0;
};

GeneratedScript ScriptGenerator::generate(quint64 seed, int statementCount) const
{
    GeneratedScript script;
    script.seed = seed;
    script.prelude = prelude();
    if (m_constructible.isEmpty())
        return script;
    Run run(*this, seed);
    for (int i = 0; i < statementCount; ++i)
        script.statements << run.statement(0);
    return script;
}
