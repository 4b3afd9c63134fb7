#include "scriptgenerator.h"

#include "scriptpropertyroutes.h"

#include "scriptwords.h"

#include <algorithm>
#include <random>

using namespace scriptwords;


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
        "KEEP = {}\n"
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
        "end\n")
        + ScriptKinds::prelude() + ScriptPropertyRoutes::prelude();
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
        , m_draw(seed)
        , m_slots(slotCount)
    {
    }

    QString statement(int depth)
    {
        // Weights: making objects, calls and property writes carry most of
        // a script; handlers and the hostile actions make it interesting;
        // the kinds where Qt reads, waits or loops for the script come now
        // and then.
        if (depth == 0 && m_made >= 3 && chance(12))
            return wrap(kind());
        const int roll = below(100);
        if (roll < 14 || m_made < 3)
            return wrap(construct());
        if (roll < 40)
            return wrap(call(depth));
        if (roll < 50)
            return wrap(setProperty(depth));
        if (roll < 56)
            return wrap(getInto());
        if (roll < 70 && depth < deepestHandler)
            return wrap(handler(depth));
        if (roll < 76)
            return wrap(hostile());
        if (roll < 79 && depth == 0)
            return wrap(derivedClass());
        if (roll < 83)
            return wrap(staticCall(depth));
        if (roll < 89)
            return wrap(globalCall(depth));
        if (roll < 93)
            return wrap(qtConnection());
        if (roll < 96)
            return QStringLiteral("P(SPIN, %1)").arg(pick({"0", "1", "20"}));
        if (roll < 98)
            return QStringLiteral("collectgarbage()");
        if (roll < 99 && depth == 0)
            return wrap(sweep(m_g.m_classes.keys().at(below(int(m_g.m_classes.size())))));
        return QStringLiteral("RELEASE()");
    }

    // One of the kinds of scriptkinds.h.
    QString kind()
    {
        if (chance(20))
            return propertyRoute();
        const ScriptKinds &kinds = m_g.m_kinds;
        // Names nested past the text: data: style sheets, SVG pictures,
        // many pictures in one window.
        if (chance(8))
            return kinds.nestedKind(m_draw);
        if (chance(12))
            return limitsKind();
        const int roll = below(100);
        if (roll < 35)
            return kinds.textRoute(m_draw);
        if (roll < 42)
            return kinds.fileMaking(m_draw);
        const QString inner = statement(deepestHandler);
        if (roll < 71)
            return kinds.deletionHandler(m_draw, chance(50) ? QString() : slotName(usedSlot()), inner);
        return kinds.deepChain(m_draw, inner);
    }

    // The kinds of scriptkindslimits.cpp: growths after show, message
    // handlers looping where no event loop may run.
    QString limitsKind()
    {
        const ScriptKinds &kinds = m_g.m_kinds;
        return chance(60) ? kinds.growthAfterShow(m_draw) : kinds.loopingMessageHandler(m_draw);
    }

    // A bound property of an object made here set by another route than its
    // member (scriptpropertyroutes.h): a hostile value, a text naming files
    // now and then, the object grown first by another count of its.
    QString propertyRoute()
    {
        const auto settable = [](const Member &m) {
            return m.kind == QScriptMemberInfo::Property && m.writable && !m.signal
                && m.results.value(0) != QLatin1String("function");
        };
        const auto isCount = [](const Member &m) {
            return m.name.endsWith(QLatin1String("Count")) && m.results.value(0) == QLatin1String("number");
        };
        // Every class made without arguments; now and then one with a count
        // to grow first (the bounds that depend on one are few and far).
        QStringList classes;
        QStringList counted;
        for (const QString &cls : m_g.m_constructible) {
            const ClassInfo &info = classInfo(cls);
            if (!info.constructors.contains(QStringList()) || !info.ancestors.contains(QStringLiteral("Object")))
                continue;
            classes << cls;
            for (const Member &m : info.members)
                if (settable(m) && isCount(m) && !counted.contains(cls))
                    counted << cls;
        }
        if (classes.isEmpty())
            return hostile();
        const QStringList &from = !counted.isEmpty() && chance(30) ? counted : classes;
        const QString cls = from.at(below(int(from.size())));
        const ClassInfo &info = classInfo(cls);
        QList<const Member *> properties;
        QStringList counts;
        for (const Member &m : info.members) {
            if (!settable(m))
                continue;
            properties << &m;
            if (isCount(m))
                counts << m.name;
        }
        if (properties.isEmpty())
            return hostile();
        const Member *m = properties.at(below(int(properties.size())));
        QString v;
        if (m->results.value(0) == QLatin1String("string") && chance(40)) {
            v = m_g.m_kinds.fileText(m_draw, m->name.contains(QLatin1String("tyleSheet")));
        } else {
            m_enumeration = m->enumeration;
            v = value(m->results.value(0), deepestHandler);
            m_enumeration.clear();
        }
        return ScriptPropertyRoutes::route(m_draw, cls, info.ancestors.contains(QStringLiteral("Widget")), m->name, v,
                                           counts);
    }

    // The statement that ends a script with an error naming a file, which the
    // program shows in its box.
    QString failing() { return m_g.m_kinds.failingWithText(m_draw); }
    bool endsFailing() { return chance(15); }

    // Every own member of cls once, each under its own pcall, on an object
    // of the class (made, taken from where the binding gives one, or, for
    // an event, in the filter of a window that gets events).
    QString sweep(const QString &cls)
    {
        const ClassInfo &info = classInfo(cls);
        const bool event = info.ancestors.contains(QStringLiteral("Event"));
        QStringList parts;
        for (const Member &m : info.own) {
            if (m.kind == QScriptMemberInfo::Static) {
                const int form = m.arguments.isEmpty() ? -1 : below(int(m.arguments.size()));
                const QString values = arguments(form >= 0 ? m.arguments.at(form) : QStringList(), deepestHandler);
                parts << wrap(QStringLiteral("KEEP[#KEEP + 1] = %1.%2(%3)").arg(cls, m.name, values));
            } else if (m.kind == QScriptMemberInfo::Property) {
                parts << wrap(QStringLiteral("KEEP[#KEEP + 1] = o.%1").arg(m.name));
                if (m.writable && !event) {
                    const QString v = m.signal || m.results.value(0) == QLatin1String("function")
                        ? handlerFunction(deepestHandler, false)
                        : value(m.results.value(0), deepestHandler);
                    parts << wrap(QStringLiteral("o.%1 = %2").arg(m.name, v));
                }
            } else {
                const int form = m.arguments.isEmpty() ? -1 : below(int(m.arguments.size()));
                m_enumeration = m.enumeration;
                const QString values = arguments(form >= 0 ? m.arguments.at(form) : QStringList(), deepestHandler);
                m_enumeration.clear();
                parts << wrap(QStringLiteral("KEEP[#KEEP + 1] = o:%1(%2)").arg(m.name, values));
            }
        }
        if (parts.isEmpty())
            return hostile();
        const QString body = parts.join(QLatin1Char(' '));
        if (event) {
            // Long enough for the child's keys, clicks and wheel turns.
            const QString window = m_g.m_constructible.contains(QStringLiteral("Dialog")) ? QStringLiteral("Dialog")
                                                                                         : QStringLiteral("Widget");
            // The window waits itself (modal, so it gets the keys and clicks).
            if (window == QLatin1String("Dialog"))
                return QStringLiteral("local w = Dialog() local n = 0 w.eventFilter = function(_, o) n = n + 1 if n < 60 then "
                                      "%1 end return false end w:resize(60, 40) "
                                      "Timer.singleShot(600, function() P(function() w:done(0) end) end) w:exec() "
                                      "w.eventFilter = nil")
                    .arg(body);
            return QStringLiteral("local w = %1() local n = 0 w.eventFilter = function(_, o) n = n + 1 if n < 60 then %2 "
                                  "end return false end w:resize(60, 40) w:show() w:update() SPIN(600) w:hide() "
                                  "w.eventFilter = nil")
                .arg(window, body);
        }
        const QString source = m_g.m_provider.value(cls);
        const QString fallback = slotName(slotOf(cls));
        const int target = below(slotCount);
        if (source.isEmpty())
            return QStringLiteral("local o = %1 %2").arg(fallback, body);
        m_slots[target] = cls;
        // A source that fails (no project open, a getter that gives nil)
        // leaves the object a slot holds.
        QString get = QStringLiteral("local ok, o = false, nil ");
        for (const QString &way : source.split(QLatin1Char('\n')))
            get += QStringLiteral("if not ok or o == nil then ok, o = pcall(function() return %1 end) end ").arg(way);
        return QStringLiteral("%1if not ok or o == nil then o = %2 end %3 = o %4").arg(get, fallback, slotName(target), body);
    }

    // A global function with arguments of its types, or a form of its own.
    QString globalCall(int depth)
    {
        const int total = int(m_g.m_globals.size()) + int(std::size(plainGlobalForms));
        const int chosen = below(total);
        if (chosen >= m_g.m_globals.size()) {
            QString form = QString::fromUtf8(plainGlobalForms[chosen - m_g.m_globals.size()]);
            const QString inner = depth < deepestHandler ? statement(deepestHandler) : wrap(hostile());
            const QString object = slotName(usedSlot());
            form.replace(QLatin1String("%1"), inner).replace(QLatin1String("%2"), object);
            // Each placeholder its own draw, left to right.
            for (int at = int(form.indexOf(QLatin1String("%N"))); at >= 0; at = int(form.indexOf(QLatin1String("%N"))))
                form.replace(at, 2, QStringLiteral("(%1)").arg(number()));
            for (int at = int(form.indexOf(QLatin1String("%S"))); at >= 0; at = int(form.indexOf(QLatin1String("%S")))) {
                const QString text = chance(30) ? QStringLiteral("\"\"") : pickOf(hostileStrings);
                form.replace(at, 2, text);
            }
            return form;
        }
        const Global &g = m_g.m_globals.at(chosen);
        const int form = g.arguments.isEmpty() ? -1 : below(int(g.arguments.size()));
        const QString values = arguments(form >= 0 ? g.arguments.at(form) : QStringList(), depth);
        return keepResult(form >= 0 ? g.results.at(form) : QString(), QStringLiteral("%1(%2)").arg(g.name, values));
    }

    // A Qt signal of one object wired to a Qt slot of another (or of the
    // same, or of what a getter gives), then something that may emit it.
    QString qtConnection()
    {
        const QString signal = pickOf(signalSignatures);
        const QString signalArguments = signal.section(QLatin1Char('('), 1).chopped(1);
        QStringList fitting;
        for (const char *slot : slotSignatures) {
            const QString arguments = QString::fromUtf8(slot).section(QLatin1Char('('), 1).chopped(1);
            if (arguments.isEmpty() || signalArguments.startsWith(arguments))
                fitting << QString::fromUtf8(slot);
        }
        const QString slot = fitting.at(below(int(fitting.size())));
        const int senderSlot = usedSlot();
        const QString sender = slotName(senderSlot);
        const QString receiver = chance(30) ? sender : slotName(usedSlot());
        const int times = chance(10) ? 200 : 1;
        // What may emit it: a member of the sender itself, or anything.
        const Member *m = memberOf(senderSlot, QScriptMemberInfo::Method);
        QString trigger;
        if (m && chance(60)) {
            const int form = m->arguments.isEmpty() ? -1 : below(int(m->arguments.size()));
            const QString values = arguments(form >= 0 ? m->arguments.at(form) : QStringList(), deepestHandler);
            trigger = QStringLiteral("%1:%2(%3)").arg(sender, m->name, values);
        } else {
            trigger = hostile();
        }
        return QStringLiteral("for i = 1, %1 do connect(%2, \"%3\", %4, \"%5\") end P(function() %6 end)")
            .arg(times)
            .arg(sender, signal, receiver, slot, trigger);
    }

private:
    const ClassInfo &classInfo(const QString &cls) const
    {
        static const ClassInfo none;
        const auto it = m_g.m_classes.constFind(cls);
        return it == m_g.m_classes.constEnd() ? none : *it;
    }
    int below(int n) { return m_draw.below(n); }
    bool chance(int percent) { return m_draw.chance(percent); }
    template <typename T, size_t N>
    QString pickOf(const T (&items)[N])
    {
        return m_draw.pickOf(items);
    }
    QString pick(std::initializer_list<const char *> items) { return m_draw.pick(items); }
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

    QString number()
    {
        // A member that takes a Qt enumeration: its values mostly, and one
        // past them.
        if (!m_enumeration.isEmpty() && chance(60)) {
            const int declared = m_enumeration.at(below(int(m_enumeration.size())));
            return QString::number(qint64(declared) + (chance(15) ? 1 : 0));
        }
        const int roll = below(100);
        if (roll < 45)
            return pickOf(saneNumbers);
        if (roll < 65)
            return pickOf(hostileNumbers);
        if (roll < 80 && !m_g.m_constants.isEmpty()) {
            // A declared value, or one just past it.
            const int declared = m_g.m_constants.at(below(int(m_g.m_constants.size())));
            const int shift = below(4) == 0 ? (below(2) ? 1 : -1) : 0;
            return QString::number(qint64(declared) + shift);
        }
        if (roll < 92)
            return pickOf(boundaryNumbers);
        // Small whole numbers: indices, attributes (55 among them), kinds.
        return QString::number(below(140));
    }

    // A value for an argument or a property of that Lua type.
    QString value(const QString &type, int depth)
    {
        // Inside a handler, what Qt handed it (and what earlier handlers
        // kept) goes on to other calls.
        if (m_handlerArguments > 0 && chance(12))
            return pick({"A[1]", "A[2]", "A[3]", "KEEP[#KEEP]", "KEEP[1]"});
        if (type == QLatin1String("number"))
            return number();
        if (type == QLatin1String("string")) {
            if (!m_paths && chance(4))
                return m_g.m_kinds.fileText(m_draw, chance(20));
            if (m_paths || chance(8))
                return chance(70) ? pickOf(pathNames) : pickOf(hostileStrings);
            return chance(40) ? QStringLiteral("\"v%1\"").arg(below(4)) : pickOf(hostileStrings);
        }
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
        m_paths = isFileClass(cls);
        const QString made = madeObject(cls, info, target);
        m_paths = false;
        m_slots[target] = cls;
        ++m_made;
        return QStringLiteral("%1 = %2").arg(slotName(target), made);
    }

    QString madeObject(const QString &cls, const ClassInfo &info, int target)
    {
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
        return made;
    }

    // A member of the slot's class: first a class of its ancestry that
    // has members of that kind, then one of those, so that a class's own
    // members come up as often as each base's.
    const Member *memberOf(int slot, QScriptMemberInfo::Kind kind)
    {
        const QString cls = m_slots.at(slot);
        if (cls.isEmpty())
            return nullptr;
        const ClassInfo &info = classInfo(cls);
        QMap<QString, QList<const Member *>> byOwner;
        for (const Member &m : info.members)
            if (m.kind == kind)
                byOwner[m.owner] << &m;
        if (byOwner.isEmpty())
            return nullptr;
        const QList<const Member *> &members = *std::next(byOwner.cbegin(), below(int(byOwner.size())));
        return members.at(below(int(members.size())));
    }

    static bool isFileClass(const QString &cls)
    {
        return cls == QLatin1String("File") || cls == QLatin1String("Directory") || cls == QLatin1String("FileInfo")
               || cls == QLatin1String("TemporaryFile");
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
        m_paths = isFileClass(m_slots.at(slot));
        m_enumeration = m->enumeration;
        const QString values = arguments(types, depth);
        m_enumeration.clear();
        m_paths = false;
        const QString expression = QStringLiteral("%1:%2(%3)").arg(slotName(slot), m->name, values);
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
        m_enumeration = m->enumeration;
        const QString v = value(m->results.value(0), depth);
        m_enumeration.clear();
        return QStringLiteral("%1.%2 = %3").arg(slotName(slot), m->name, v);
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
        m_paths = isFileClass(chosen.first);
        const QString values = arguments(form >= 0 ? m->arguments.at(form) : QStringList(), depth);
        m_paths = false;
        const QString expression = QStringLiteral("%1.%2(%3)").arg(chosen.first, m->name, values);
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
        ++m_handlerArguments;
        // What Qt hands the handler is read, kept past the call and passed
        // on (an event's members read; the event kept for later statements).
        body << QStringLiteral("local A = {...} KEEP[#KEEP + 1] = A[%1]").arg(1 + below(3));
        if (!m_g.m_eventMembers.isEmpty() && chance(filter ? 70 : 25)) {
            const int reads = 1 + below(4);
            for (int i = 0; i < reads; ++i) {
                const Member &m = m_g.m_eventMembers.at(below(int(m_g.m_eventMembers.size())));
                if (m.kind == QScriptMemberInfo::Property) {
                    body << wrap(QStringLiteral("KEEP[#KEEP + 1] = A[2].%1").arg(m.name));
                } else {
                    const int form = m.arguments.isEmpty() ? -1 : below(int(m.arguments.size()));
                    const QString values = arguments(form >= 0 ? m.arguments.at(form) : QStringList(), deepestHandler);
                    body << wrap(QStringLiteral("KEEP[#KEEP + 1] = A[2]:%1(%2)").arg(m.name, values));
                }
            }
        }
        if (chance(10))
            body << QStringLiteral("P(function() A[1].parent = nil end)");
        // Now and then the handler first fills the memory budget, so that
        // the rest of it, and what Qt calls into Lua after it, run there.
        if (chance(3))
            body << QStringLiteral("P(FILL)");
        const int count = 1 + below(3);
        for (int i = 0; i < count; ++i)
            body << (chance(50) ? wrap(hostile()) : statement(depth + 1));
        if (chance(15))
            body << QStringLiteral("P(collectgarbage)");
        // An error that leaves the handler, large enough to step the collector
        // while Qt's call is still open.
        if (chance(5))
            body << QStringLiteral("error(LONG(400000), 0)");
        else if (chance(3))
            body << m_g.m_kinds.failingWithText(m_draw);
        --m_handlerArguments;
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
    // A Lua class derived from a bound one, whose virtuals the program calls
    // back (a widget's paint, an item's data, setData and order, a layout's
    // count, itemAt and takeAt, a page's next) doing what handlers do and
    // answering what Qt asks with sizes, indices and counts that are huge,
    // negative or no number, and an object of it.
    QString derivedClass()
    {
        // Layouts and items half the time: their virtuals are the most Qt
        // walks.
        QString base;
        if (chance(50)) {
            QStringList bases;
            for (const QString &c : m_g.m_constructible) {
                const QStringList &ancestors = classInfo(c).ancestors;
                if (ancestors.contains(QStringLiteral("Layout")) || c.endsWith(QLatin1String("Item"))
                    || c == QLatin1String("WizardPage"))
                    bases << c;
            }
            if (!bases.isEmpty())
                base = bases.at(below(int(bases.size())));
        }
        if (base.isEmpty())
            base = m_g.m_constructible.at(below(int(m_g.m_constructible.size())));
        const ClassInfo &info = classInfo(base);
        const QString name = QStringLiteral("L%1").arg(++m_derivedClasses);
        const int target = below(slotCount);
        QStringList parts;
        parts << QStringLiteral("class '%1' (%2)").arg(name, base);
        if (chance(50))
            parts << QStringLiteral("function %1:__init(...) super(...) end").arg(name);
        else
            parts << QStringLiteral("function %1:__init(...) %2.__init(self, ...) end").arg(name, base);
        if (chance(30)) {
            const QString getter = handlerFunction(deepestHandler - 1, false);
            parts << QStringLiteral("%1.extra = property(%2, function(self, v) KEEP[#KEEP + 1] = v end)").arg(name, getter);
        }
        const QString paint = handlerFunction(deepestHandler - 1, false);
        parts << QStringLiteral("%1.paintEvent = %2").arg(name, paint);
        QStringList virtuals;
        if (info.ancestors.contains(QStringLiteral("Layout")))
            for (const char *v : layoutVirtuals)
                virtuals << QString::fromUtf8(v);
        if (base.endsWith(QLatin1String("Item")) || chance(20))
            for (const char *v : itemVirtuals)
                virtuals << QString::fromUtf8(v);
        if (base == QLatin1String("WizardPage"))
            for (const char *v : pageVirtuals)
                virtuals << QString::fromUtf8(v);
        for (const QString &v : std::as_const(virtuals)) {
            if (chance(25))
                continue;
            // The answer: a fixed one, or one after a handler's body.
            const QString answer = pickOf(virtualAnswers);
            if (chance(30)) {
                const QString body = handlerFunction(deepestHandler - 1, false);
                parts << QStringLiteral("local %1_%2 = %3").arg(name, v, body);
                parts << QStringLiteral("function %1:%2(...) %1_%2(self, ...) return %3 end").arg(name, v, answer);
            } else {
                parts << QStringLiteral("function %1:%2(...) KEEP[#KEEP + 1] = ... return %3 end").arg(name, v, answer);
            }
        }
        const QStringList form = info.constructors.at(below(int(info.constructors.size())));
        const QString values = arguments(form, deepestHandler);
        parts << QStringLiteral("%1 = %2(%3)").arg(slotName(target), name, values);
        // Where Qt asks the virtuals: a layout on a widget, an item in a view.
        if (info.ancestors.contains(QStringLiteral("Layout")) && chance(70)) {
            const QString holder = chance(50) ? QStringLiteral("Widget()") : QStringLiteral("Dialog()");
            parts << QStringLiteral("P(function() local w = %1 w.layout = %2 w:show() w:resize(80, 80) "
                                    "KEEP[#KEEP + 1] = w end)")
                         .arg(holder, slotName(target));
        }
        m_slots[target] = base;
        ++m_made;
        return parts.join(QStringLiteral("; "));
    }

    const ScriptGenerator &m_g;
    FuzzDraw m_draw;
    QStringList m_slots;
    int m_made = 0;
    int m_derivedClasses = 0;
    // Inside a handler's body (its arguments are A).
    int m_handlerArguments = 0;
    // Arguments of a file class's member: names in and out of the folder.
    bool m_paths = false;
    // The Qt enumeration of the member whose arguments are being drawn.
    QList<int> m_enumeration;

public:
    // The sweep of the seed's classes: each script takes two classes of
    // the sweep's order, so that a range of seeds goes over all of them.
    QStringList sweeps(quint64 seed)
    {
        const QStringList &order = m_g.m_sweepOrder;
        if (order.isEmpty())
            return {};
        const int first = int(seed % quint64(order.size()));
        const int second = int((seed * 37 + 11) % quint64(order.size()));
        const QString a = wrap(sweep(order.at(first)));
        const QString b = wrap(sweep(order.at(second)));
        return {a, b};
    }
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
    // The sweeps come among the statements (other objects made before them,
    // others after), and count in the script's length.
    if (statementCount >= 6) {
        const QStringList sweeps = run.sweeps(seed);
        for (int i = 0; i < sweeps.size(); ++i)
            script.statements[statementCount / 3 + i * statementCount / 3] = sweeps.at(i);
    }
    // Now and then the script ends with an error naming a file: the program
    // shows its message in its own box. Taken out, the script runs on.
    if (statementCount >= 2 && run.endsFailing())
        script.statements.last() = run.failing();
    return script;
}
