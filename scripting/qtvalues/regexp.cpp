#include "qtvalues/regexp.h"

#include "engine/qregexpsearch.h"
#include "values/qluamembers.h"
#include "values/qluastatetoken.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QRegExp>

#include <algorithm>
#include <memory>
#include <vector>

using luabind::class_;
using luabind::def;

namespace {

// What a script's RegExp is: Qt's QRegExp and, where Qt's object cannot hold
// it, the state of the last match. A search that may take long runs in the
// search helper (engine/qregexpsearch.h), whose results come back as plain
// values; and Qt's object crashes when asked for a position or the matched
// length after its pattern, syntax or case sensitivity changed, where the
// state is the one of no match.
struct ScriptRegExp
{
    QRegExp rx;
    // True while the match state below stands for rx's own.
    bool kept = false;
    int matchedLength = -1;
    QStringList texts;
    QList<int> positions;

    ScriptRegExp() = default;
    explicit ScriptRegExp(const QRegExp &other)
        : rx(other)
    {
    }
    // A copy has the match state too, as QRegExp's.
    ScriptRegExp(const ScriptRegExp &) = default;
    ScriptRegExp &operator=(const ScriptRegExp &) = delete;

    void forgetMatch()
    {
        kept = true;
        matchedLength = -1;
        const int count = rx.captureCount() + 1;
        texts = QStringList();
        for (int i = 0; i < count; ++i)
            texts.append(QString());
        positions = QList<int>(count, -1);
    }
};

// A Lua error at the script line that made the call.
[[noreturn]] void raiseRegExpError(lua_State *L, const QString &message)
{
    luaL_where(L, 1);
    lua_pushstring(L, message.toUtf8().constData());
    lua_concat(L, 2);
    throw luabind::error(L);
}

// Worst-case work units below which a search runs in place (a few tens of
// milliseconds at most); a larger one runs in the search helper.
constexpr double inPlaceWork = 2e7;
// What a compiled pattern may expand to: every repeat count copies what it
// repeats, and Qt takes about a second to compile 100000 items.
constexpr double maxExpansion = 1e5;
// Groups inside groups: Qt's parser takes a stack frame for each, and 20000
// overflow the program's stack.
constexpr int maxNesting = 1000;
// The largest repeat count Qt accepts; a larger one makes the pattern invalid
// (Qt's "bad repetition syntax"), and Qt copies nothing for it.
constexpr int maxRepeatCount = 1024;

// Items that may match nothing ('?', '*'): Qt links each to every item it
// may skip to, and its compile time grows with about the cube of their
// number in a row, a second for some 1500 ("(a?){700}(b?){700}").
constexpr double maxOptional = 1024;

struct PatternSize
{
    double expansion = 0; // how many copies of its items a pattern compiles to; an upper bound
    double optional = 0; // how many of those may match nothing; an upper bound
    int nesting = 0; // the deepest nesting of groups
};

PatternSize patternSize(const QString &p, QRegExp::PatternSyntax syntax)
{
    PatternSize size;
    if (syntax != QRegExp::RegExp && syntax != QRegExp::RegExp2 && syntax != QRegExp::W3CXmlSchema11) {
        size.expansion = double(p.size());
        return size;
    }
    // Per open group: the size of its finished alternatives, of the current one,
    // and of the last item (what a repeat count multiplies).
    struct Group
    {
        double alternatives = 0;
        double current = 0;
        double last = 0;
        double optional = 0; // in the whole group
        double lastOptional = 0; // in the last item
    };
    std::vector<Group> groups(1);
    const int n = p.size();
    for (int i = 0; i < n; ++i) {
        Group &g = groups.back();
        const QChar c = p.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
            g.last = 1;
            g.lastOptional = 0;
            g.current += 1;
        } else if (c == QLatin1Char('[')) {
            ++i;
            if (i < n && p.at(i) == QLatin1Char('^'))
                ++i;
            if (i < n && p.at(i) == QLatin1Char(']'))
                ++i;
            while (i < n && p.at(i) != QLatin1Char(']')) {
                if (p.at(i) == QLatin1Char('\\'))
                    ++i;
                ++i;
            }
            g.last = 1;
            g.lastOptional = 0;
            g.current += 1;
        } else if (c == QLatin1Char('(')) {
            groups.emplace_back();
            size.nesting = std::max(size.nesting, int(groups.size()) - 1);
            // Past the bound nothing more is needed: the pattern is refused.
            if (size.nesting > maxNesting)
                return size;
        } else if (c == QLatin1Char(')') && groups.size() > 1) {
            const double inner = std::max(groups.back().alternatives, groups.back().current) + 1;
            const double innerOptional = groups.back().optional;
            groups.pop_back();
            groups.back().last = inner;
            groups.back().current += inner;
            groups.back().lastOptional = innerOptional;
            groups.back().optional += innerOptional;
        } else if (c == QLatin1Char('|')) {
            g.alternatives += g.current;
            g.current = 0;
            g.last = 0;
        } else if (c == QLatin1Char('{')) {
            // {n}, {n,}, {,m}, {n,m}: the larger count, one more when open.
            double count = 0;
            double larger = 0;
            bool open = false;
            bool rejected = false;
            for (++i; i < n && p.at(i) != QLatin1Char('}'); ++i) {
                if (p.at(i).isDigit()) {
                    count = std::min(count * 10 + p.at(i).digitValue(), 1e6);
                    rejected = rejected || count > maxRepeatCount;
                } else if (p.at(i) == QLatin1Char(',')) {
                    larger = count;
                    count = 0;
                    open = true;
                }
            }
            if (open && count != 0 && count < larger)
                rejected = true; // Qt's "invalid interval"
            if (rejected)
                continue;
            if (open && count == 0)
                count = larger + 1;
            count = std::max(count, larger);
            g.current += g.last * (std::max(count, 1.0) - 1);
            g.last *= std::max(count, 1.0);
            g.optional += g.lastOptional * (std::max(count, 1.0) - 1);
            g.lastOptional *= std::max(count, 1.0);
        } else {
            if (c == QLatin1Char('?') || c == QLatin1Char('*'))
                g.optional += g.last;
            g.last = 1;
            g.lastOptional = 0;
            g.current += 1;
        }
    }
    for (const Group &g : groups) {
        size.expansion += g.alternatives + g.current;
        size.optional += g.optional;
    }
    return size;
}

// Qt compiles a pattern as soon as it is given one: checked before.
void checkPattern(lua_State *L, const QString &pattern, QRegExp::PatternSyntax syntax)
{
    const PatternSize size = patternSize(pattern, syntax);
    if (size.nesting > maxNesting) {
        raiseRegExpError(L, QStringLiteral("regular expression too complex: it nests more than %1 groups "
                                           "inside each other")
                                .arg(maxNesting));
    }
    if (size.optional > maxOptional) {
        raiseRegExpError(L, QStringLiteral("regular expression too complex: more than %1 of the items it compiles "
                                           "to may match nothing (use smaller repeat counts of items with '?' or "
                                           "'*')")
                                .arg(qint64(maxOptional)));
    }
    if (size.expansion > maxExpansion) {
        raiseRegExpError(L, QStringLiteral("regular expression too complex: it compiles to more than %1 items "
                                           "(use smaller repeat counts {n,m}, or '*' and '+')")
                                .arg(qint64(maxExpansion)));
    }
}

// An upper bound of the work of a search of text: Qt's engine may try every
// start position and carry every state of the pattern to the end of the text
// from each; where items may match nothing ("(a?){1000}") each state may
// reach every other. A back reference compares up to the whole text again.
double worstCase(const QRegExp &rx, const QString &text)
{
    if (rx.patternSyntax() == QRegExp::FixedString)
        return double(text.size()) * double(rx.pattern().size() + 1);
    const double length = double(text.size()) + 1;
    const auto size = patternSize(rx.pattern(), rx.patternSyntax());
    const double states = double(size.expansion) + 1;
    double work = length * length * states;
    if (size.optional > 0)
        work *= states;
    if (rx.patternSyntax() == QRegExp::Wildcard || rx.patternSyntax() == QRegExp::WildcardUnix)
        return work;
    const QString p = rx.pattern();
    for (int i = 0; i + 1 < p.size(); ++i) {
        if (p.at(i) == QLatin1Char('\\')) {
            ++i;
            if (p.at(i) >= QLatin1Char('1') && p.at(i) <= QLatin1Char('9'))
                return work * length;
        }
    }
    return work;
}

int runSearch(lua_State *L, ScriptRegExp &r, const QString &text, QRegExpSearchRequest::Kind kind, int offset,
                  QRegExp::CaretMode caret)
{
    QRegExp &rx = r.rx;
    if (worstCase(rx, text) <= inPlaceWork) {
        r.kept = false;
        switch (kind) {
        case QRegExpSearchRequest::Index: return rx.indexIn(text, offset, caret);
        case QRegExpSearchRequest::LastIndex: return rx.lastIndexIn(text, offset, caret);
        case QRegExpSearchRequest::Exact: return rx.exactMatch(text) ? 1 : 0;
        }
    }
    QRegExpSearchRequest request;
    request.pattern = rx.pattern();
    request.caseSensitivity = int(rx.caseSensitivity());
    request.syntax = int(rx.patternSyntax());
    request.minimal = rx.isMinimal();
    request.kind = kind;
    request.offset = offset;
    request.caretMode = int(caret);
    request.text = text;
    QRegExpSearchResult result;
    QString error;
    switch (QRegExpSearchWorker::search(L, request, result, error)) {
    case QRegExpSearchWorker::Done: break;
    case QRegExpSearchWorker::Stopped: raiseRegExpError(L, QString::fromLatin1(luaStoppedMessage));
    case QRegExpSearchWorker::Failed: raiseRegExpError(L, QStringLiteral("regular expression: ") + error);
    }
    r.kept = true;
    r.matchedLength = result.matchedLength;
    r.texts = result.texts;
    r.positions = result.positions;
    return result.result;
}

// Enumerations arrive as plain numbers: anything outside Qt's range is the
// default, never an enumerator Qt does not have.
Qt::CaseSensitivity caseOf(int cs)
{
    return cs == 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

QRegExp::PatternSyntax syntaxOf(int syntax)
{
    return syntax >= QRegExp::RegExp && syntax <= QRegExp::W3CXmlSchema11 ? QRegExp::PatternSyntax(syntax)
                                                                          : QRegExp::RegExp;
}

QRegExp::CaretMode caretOf(int mode)
{
    return mode >= QRegExp::CaretAtZero && mode <= QRegExp::CaretWontMatch ? QRegExp::CaretMode(mode)
                                                                           : QRegExp::CaretAtZero;
}

void initEmpty(const luabind::argument &self)
{
    adoptLuaInstance(self, std::make_unique<ScriptRegExp>());
}

void initWithSyntax(const luabind::argument &self, const QString &pattern, int cs, int syntax)
{
    checkPattern(self.interpreter(), pattern, syntaxOf(syntax));
    adoptLuaInstance(self, std::make_unique<ScriptRegExp>(QRegExp(pattern, caseOf(cs), syntaxOf(syntax))));
}

void initWithCase(const luabind::argument &self, const QString &pattern, int cs)
{
    checkPattern(self.interpreter(), pattern, QRegExp::RegExp);
    adoptLuaInstance(self, std::make_unique<ScriptRegExp>(QRegExp(pattern, caseOf(cs))));
}

void initPattern(const luabind::argument &self, const QString &pattern)
{
    checkPattern(self.interpreter(), pattern, QRegExp::RegExp);
    adoptLuaInstance(self, std::make_unique<ScriptRegExp>(QRegExp(pattern)));
}

void initCopy(const luabind::argument &self, const ScriptRegExp &other)
{
    adoptLuaInstance(self, std::make_unique<ScriptRegExp>(other));
}

QString escape(const QString &text) { return QRegExp::escape(text); }

QString cap(const ScriptRegExp &r, int n) { return r.kept ? r.texts.value(n) : r.rx.cap(n); }
QString capWhole(const ScriptRegExp &r) { return cap(r, 0); }

int indexIn(lua_State *L, ScriptRegExp &r, const QString &text, int offset, int caretMode)
{
    return runSearch(L, r, text, QRegExpSearchRequest::Index, offset, caretOf(caretMode));
}
int indexInText(lua_State *L, ScriptRegExp &r, const QString &text)
{
    return runSearch(L, r, text, QRegExpSearchRequest::Index, 0, QRegExp::CaretAtZero);
}
int indexInFrom(lua_State *L, ScriptRegExp &r, const QString &text, int offset)
{
    return runSearch(L, r, text, QRegExpSearchRequest::Index, offset, QRegExp::CaretAtZero);
}

int lastIndexIn(lua_State *L, ScriptRegExp &r, const QString &text, int offset, int caretMode)
{
    return runSearch(L, r, text, QRegExpSearchRequest::LastIndex, offset, caretOf(caretMode));
}
int lastIndexInText(lua_State *L, ScriptRegExp &r, const QString &text)
{
    return runSearch(L, r, text, QRegExpSearchRequest::LastIndex, -1, QRegExp::CaretAtZero);
}
int lastIndexInFrom(lua_State *L, ScriptRegExp &r, const QString &text, int offset)
{
    return runSearch(L, r, text, QRegExpSearchRequest::LastIndex, offset, QRegExp::CaretAtZero);
}

int pos(const ScriptRegExp &r, int n) { return r.kept ? r.positions.value(n, -1) : r.rx.pos(n); }
int posWhole(const ScriptRegExp &r) { return pos(r, 0); }
bool exactMatch(lua_State *L, ScriptRegExp &r, const QString &text)
{
    return runSearch(L, r, text, QRegExpSearchRequest::Exact, 0, QRegExp::CaretAtZero) == 1;
}

int captureCount(const ScriptRegExp &r) { return r.rx.captureCount(); }
QStringList capturedTexts(const ScriptRegExp &r) { return r.kept ? r.texts : r.rx.capturedTexts(); }
int caseSensitivity(const ScriptRegExp &r) { return int(r.rx.caseSensitivity()); }
void setCaseSensitivity(ScriptRegExp &r, int cs)
{
    r.rx.setCaseSensitivity(caseOf(cs));
    r.forgetMatch();
}
QString errorString(const ScriptRegExp &r) { return r.rx.errorString(); }
bool isEmpty(const ScriptRegExp &r) { return r.rx.isEmpty(); }
bool isMinimal(const ScriptRegExp &r) { return r.rx.isMinimal(); }
void setMinimal(ScriptRegExp &r, bool minimal) { r.rx.setMinimal(minimal); }
bool isValid(const ScriptRegExp &r) { return r.rx.isValid(); }
int matchedLength(const ScriptRegExp &r) { return r.kept ? r.matchedLength : r.rx.matchedLength(); }
QString pattern(const ScriptRegExp &r) { return r.rx.pattern(); }
void setPattern(lua_State *L, ScriptRegExp &r, const QString &pattern)
{
    checkPattern(L, pattern, r.rx.patternSyntax());
    r.rx.setPattern(pattern);
    r.forgetMatch();
}
int patternSyntax(const ScriptRegExp &r) { return int(r.rx.patternSyntax()); }
void setPatternSyntax(lua_State *L, ScriptRegExp &r, int syntax)
{
    checkPattern(L, r.rx.pattern(), syntaxOf(syntax));
    r.rx.setPatternSyntax(syntaxOf(syntax));
    r.forgetMatch();
}

} // namespace

luabind::scope bindRegExp()
{
    return class_<ScriptRegExp>("RegExp")
        .def("__init", &initEmpty)
        .def("__init", &initWithSyntax)
        .def("__init", &initWithCase)
        .def("__init", &initPattern)
        .def("__init", &initCopy)
        .def("cap", &capWhole)
        .def("cap", &cap)
        .def("indexIn", &indexIn)
        .def("indexIn", &indexInText)
        .def("indexIn", &indexInFrom)
        .def("lastIndexIn", &lastIndexIn)
        .def("lastIndexIn", &lastIndexInText)
        .def("lastIndexIn", &lastIndexInFrom)
        .def("pos", &posWhole)
        .def("pos", &pos)
        .property("captureCount", &captureCount)
        .property("capturedTexts", &capturedTexts)
        .property("caseSensitivity", &caseSensitivity, &setCaseSensitivity)
        .property("errorString", &errorString)
        .def("exactMatch", &exactMatch)
        .property("isEmpty", &isEmpty)
        .property("minimal", &isMinimal, &setMinimal)
        .property("isValid", &isValid)
        .property("matchedLength", &matchedLength)
        .property("pattern", &pattern, &setPattern)
        .property("patternSyntax", &patternSyntax, &setPatternSyntax)
        .scope[def("escape", &escape)];
}
