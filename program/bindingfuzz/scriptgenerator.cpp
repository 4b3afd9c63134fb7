#include "scriptgenerator.h"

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

// Names the file classes get: in the child's folder (it runs in
// home/jail/a/b/work, the project's copy in "project"), and ones that try to
// leave it: through "..", through links the child made to a folder beside
// its own ("out", "up"), a link to itself, a dangling one, a FIFO (which
// blocks whoever opens it), a NUL inside. No name climbs past home.
const char *const pathNames[] = {
    "\"f.txt\"",          "\"sub\"",        "\"sub/deeper/f.lua\"", "\"../f.txt\"",     "\"../../up.txt\"",
    "\"out/secret.txt\"", "\"out\"",        "\"up/x\"",             "\"loop\"",         "\"dangling\"",
    "\"./x/../../f\"",    "\"f.txt\\0.lua\"", "\"project\"",          "\"project/*\"",    "\"fifo\"",
    "\".\"",              "\"..\"",         "\"\"",                 "\"*\"",            "\"script.lua\"",
    "LONG(300)",         "\"f.txt\"",      "\"new.txt\"",          "\"../../../x\"",
};

// Whole numbers past which the binding checks, and Qt's own limits.
const char *const boundaryNumbers[] = {
    "2^31-1", "-2^31-1", "-2^31+1", "32767", "32768", "-32768", "99999",  "100000", "100001", "1000000",
    "1000001", "24000",  "2^24",    "255",   "256",   "1023",   "4096",   "2^16-1", "2^30",   "2^53+1",
};

// Qt slots of the classes scripts make, by signature, for the connections of
// a Qt signal to a Qt slot: a slot fits a signal whose arguments begin with
// its own.
const char *const slotSignatures[] = {
    "click()",         "animateClick()",       "toggle()",           "show()",           "hide()",
    "close()",         "deleteLater()",        "update()",           "repaint()",        "raise()",
    "lower()",         "setFocus()",           "clear()",            "selectAll()",      "undo()",
    "redo()",          "copy()",               "paste()",            "cut()",            "accept()",
    "reject()",        "done(int)",            "open()",             "exec()",           "adjustSize()",
    "showMaximized()", "showMinimized()",      "showNormal()",       "start()",          "start(int)",
    "stop()",          "setText(QString)",     "setValue(int)",      "setEnabled(bool)", "setVisible(bool)",
    "setDisabled(bool)", "setHidden(bool)",    "setChecked(bool)",   "setCurrentIndex(int)",
    "setCurrentRow(int)", "appendPlainText(QString)", "append(QString)", "insertPlainText(QString)",
    "setPlainText(QString)", "setHtml(QString)", "setNum(int)",      "setNum(double)",   "setWindowTitle(QString)",
    "setMinimum(int)", "setMaximum(int)",      "reset()",            "scrollToBottom()", "scrollToTop()",
    "expandAll()",     "collapseAll()",        "setStyleSheet(QString)", "setToolTip(QString)", "back()",
    "next()",          "restart()",            "stepUp()",           "stepDown()",       "setEditText(QString)",
    "clearContents()", "insert(QString)",      "setPlaceholderText(QString)", "zoomIn(int)", "setFocus()",
};

// What a Lua class's virtuals answer Qt: sizes, indices and counts that are
// huge, negative or no number, objects, errors and waits.
const char *const virtualAnswers[] = {
    "2^31-1", "2^31", "-1", "0", "1", "3", "nil", "0/0", "1e308", "-2^31",
    "true", "'x'", "{}", "Size(2^31-1, 2^31-1)", "Size(-1, -1)", "Rect(0, 0, 1e9, 1e9)",
};

// The virtuals a Lua class of a bound one may define: a layout's, an item's,
// a wizard page's, paint.
const char *const layoutVirtuals[] = {"count", "itemAt", "takeAt", "addItem", "sizeHint", "setGeometry",
                                      "minimumSize", "maximumSize", "expandingDirections", "hasHeightForWidth",
                                      "heightForWidth", "invalidate"};
const char *const itemVirtuals[] = {"data", "setData", "__lt"};
const char *const pageVirtuals[] = {"nextId", "isComplete", "validatePage", "initializePage", "cleanupPage"};

// The global functions that luabind does not type, in forms of their own.
const char *const plainGlobalForms[] = {
    "load(\"return 1\")",
    "load(string.rep(\"x = 1 \", 200000))",
    "load(function() return nil end)",
    "load(\"return ...\", \"chunk\", \"t\", {})",
    "load(\"\\27Lua\", \"b\", \"b\")",
    "loadstring(\"return 2\")()",
    "loadstring(string.rep(\"(\", 300))",
    "xpcall(function() %1 end, function(m) return m end)",
    "xpcall(error, function(m) %1 return m end, 'x')",
    "setfenv(1, _G)",
    "setfenv(function() end, {})",
    "getfenv(1)",
    "getfenv(0)",
    "gcinfo()",
    "table.getn({1, 2})",
    "table.setn({}, 3)",
    "math.mod(7, 0)",
    "string.gfind(string.rep('a', 1000), 'a*')()",
    "dofile(\"f.lua\")",
    "loadfile(\"sub/deeper/f.lua\")",
    "loadfile(\"out/secret.txt\")",
    "setmetatable({}, {__gc = function() %1 end})",
    "collectgarbage(\"step\", 0)",
    "collectgarbage(\"count\")",
    "class_info(%2)",
    "class_names()",
    "emit_signal(%2, \"changed()\")",
    "emit_signal(%2, \"valueChanged(int)\", 2^31-1)",
    "emit_signal(%2, \"destroyed()\")",
    "local t = {} for i = 1, 200000 do t[i] = (i * 7919) % 1000 end table.sort(t)",
    "local t = {} for i = 1, 300 do t[i] = i end table.sort(t, function(a, b) %1 return a > b end)",
    "local co = coroutine.wrap(function(...) %1 coroutine.yield(1) %1 end) co() co()",
    "coroutine.resume(coroutine.create(function() P(function() %1 end) end))",
    // Lua's own libraries with numbers and strings of the dictionaries (%N,
    // %S): counts and ranges that are huge, negative or no number.
    "string.rep(%S, %N)",
    "string.rep(%S, %N, %S)",
    "string.sub(%S, %N, %N)",
    "string.format(\"%\" .. %N .. \"d\", 1)",
    "string.char(%N)",
    "table.concat({1, 2, 3}, %S, %N, %N)",
    "table.insert({}, %N, 1)",
    "table.unpack({}, %N, %N)",
    "select(%N, 1, 2)",
    "math.random(%N)",
    "tostring(%N):rep(%N)",
};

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
    "\"<span style='font-size:60000px'>MW<br>MW</span>\"",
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
        "end\n");
}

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
    std::mt19937_64 m_random;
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
    return script;
}
