#include "qtvalues/regexp.h"

#include "engine/qregexpsearch.h"
#include "engine/qscriptstate.h"
#include "values/qluaenums.h"
#include "values/qluamembers.h"
#include "values/qluamemory.h"
#include "values/qluastatetoken.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QRegExp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using luabind::class_;
using luabind::def;

namespace {

struct PatternSize
{
    double expansion = 0; // how many copies of its items a pattern compiles to; an upper bound
    double optional = 0; // how many of those may match nothing; an upper bound
    int nesting = 0; // the deepest nesting of groups
    bool references = false; // back references or lookaheads
    bool backReferences = false;
    int lookaheads = 0; // the deepest nesting of lookaheads
    int quantified = 0; // the deepest nesting of repeated groups ("((a)+b)*": 2)
    bool referenceRepeated = false; // a back reference or a lookahead inside a repeated group
    double classSize = 0; // the characters of the longest set ("[a-z_]": 5), which Qt scans per character
    double captures = 0;
};

// What a script's RegExp is: its pattern and settings; Qt's QRegExp built
// from them in the program when that is cheap, else what the search helper
// (engine/qregexpsearch.h) said of its build there, where the expression is
// then built for each search; and, where Qt's object cannot hold it, the state
// of the last match. A search that may take long runs in the helper, whose
// results come back as plain values; and Qt's object crashes when asked for a
// position or the matched length after its pattern, syntax or case
// sensitivity changed, where the state is the one of no match.
//
// Qt's QRegExp is never copied: a copy keeps a pointer into the match state
// of the object it was copied from, which it reads until its own first
// search, after the other is gone too. A QRegExp is built in place or
// swapped.
struct ScriptRegExp
{
    QString pattern;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    QRegExp::PatternSyntax syntax = QRegExp::RegExp;
    bool minimal = false;
    PatternSize size; // of pattern in syntax
    // True when rx is built from the settings above; false when only the
    // helper builds them, and valid, errorString and captureCount are its.
    bool local = true;
    QRegExp rx;
    bool valid = true;
    QString errorString;
    int captureCount = 0;
    // True while the match state below stands for rx's own.
    bool kept = false;
    int matchedLength = -1;
    QList<int> positions;
    // The captures: each one's length in matchText (the text searched; -1:
    // none), or, when texts is not empty, the texts themselves.
    QList<int> lengths;
    QString matchText;
    QLuaMemoryCharge matchTextCharge;
    QStringList texts;

    ScriptRegExp() = default;
    // A copy has the match state too, as QRegExp's, and a QRegExp of its
    // own.
    ScriptRegExp(const ScriptRegExp &other)
        : pattern(other.pattern)
        , cs(other.cs)
        , syntax(other.syntax)
        , minimal(other.minimal)
        , size(other.size)
        , local(other.local)
        , rx(other.local ? QRegExp(other.pattern, other.cs, other.syntax) : QRegExp())
        , valid(other.valid)
        , errorString(other.errorString)
        , captureCount(other.captureCount)
        , kept(true)
        , matchedLength(other.matchedLength)
        , positions(other.positions)
        , lengths(other.lengths)
        , matchText(other.matchText)
        , matchTextCharge(other.matchTextCharge)
        , texts(other.texts)
    {
        rx.setMinimal(minimal);
        if (!other.kept) {
            // Searched in place: small texts.
            matchedLength = other.rx.matchedLength();
            texts = other.rx.capturedTexts();
            positions.clear();
            for (int i = 0; i < texts.size(); ++i)
                positions.append(other.rx.pos(i));
            lengths.clear();
            matchText.clear();
            matchTextCharge.clear();
        }
    }
    ScriptRegExp &operator=(const ScriptRegExp &) = delete;

    int captures() const { return local ? rx.captureCount() : captureCount; }

    void forgetMatch()
    {
        kept = true;
        matchedLength = -1;
        const int count = captures() + 1;
        positions = QList<int>(count, -1);
        lengths = QList<int>(count, -1);
        texts = QStringList();
        matchText.clear();
        matchTextCharge.clear();
    }
};

// A Lua error at the script line that made the call. A constructor or a
// property set reaches the binding through luabind's own C functions: the
// position is the first Lua function's up the stack.
[[noreturn]] void raiseRegExpError(lua_State *L, const QString &message)
{
    const std::string text = luaScriptPosition(L) + message.toStdString();
    lua_pushlstring(L, text.data(), text.size());
    throw luabind::error(L);
}

// Worst-case work units below which a search runs in place (a few tens of
// milliseconds at most); a larger one runs in the search helper.
constexpr double inPlaceWork = 2e7;
// The largest repeat count Qt accepts; a larger one makes the pattern invalid
// (Qt's "bad repetition syntax"), and Qt copies nothing for it.
constexpr int maxRepeatCount = 1024;

// What the program builds itself: a pattern Qt builds in a few milliseconds
// and little memory, whatever it holds. Qt's build grows with the items the
// pattern compiles to, with about the cube of the items that may match
// nothing, and much faster with back references and lookaheads repeated
// ("(?=\\1{512}x)": gigabytes); some patterns well inside these sizes for the
// helper crash Qt (some 23000 captures), or overflow its parser's stack (some
// 20000 nested groups). Anything beyond these bounds is built in the helper.
constexpr int cheapLength = 2000;
constexpr double cheapExpansion = 2000;
constexpr double cheapOptional = 64;
constexpr int cheapNesting = 64;
constexpr double cheapWithReferences = 32;
constexpr int cheapWildcards = 64;

// The characters of the set opening at p[i] ('['), with i moved to its ']'.
double setSize(const QString &p, int &i)
{
    const int n = p.size();
    const int start = i;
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
    return double(std::min(i, n) - start);
}

PatternSize patternSize(const QString &p, QRegExp::PatternSyntax syntax)
{
    PatternSize size;
    if (syntax != QRegExp::RegExp && syntax != QRegExp::RegExp2 && syntax != QRegExp::W3CXmlSchema11) {
        size.expansion = double(p.size());
        if (syntax == QRegExp::FixedString)
            return size;
        for (int i = 0; i < p.size(); ++i) {
            const QChar c = p.at(i);
            if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
                size.optional += 1;
            if (c == QLatin1Char('['))
                size.classSize = std::max(size.classSize, setSize(p, i));
        }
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
        bool lookahead = false;
        int lookaheads = 0; // nested inside
        int quantified = 0; // nested inside
        bool referenced = false; // a back reference or a lookahead inside
    };
    std::vector<Group> groups(1);
    const int n = p.size();
    const auto repeated = [&](int at) {
        return at < n
            && (p.at(at) == QLatin1Char('*') || p.at(at) == QLatin1Char('+') || p.at(at) == QLatin1Char('?')
                || p.at(at) == QLatin1Char('{'));
    };
    for (int i = 0; i < n; ++i) {
        Group &g = groups.back();
        const QChar c = p.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
            if (i < n && p.at(i) >= QLatin1Char('1') && p.at(i) <= QLatin1Char('9')) {
                size.references = true;
                size.backReferences = true;
                g.referenced = true;
            }
            g.last = 1;
            g.lastOptional = 0;
            g.current += 1;
        } else if (c == QLatin1Char('[')) {
            size.classSize = std::max(size.classSize, setSize(p, i));
            g.last = 1;
            g.lastOptional = 0;
            g.current += 1;
        } else if (c == QLatin1Char('(')) {
            const bool special = i + 1 < n && p.at(i + 1) == QLatin1Char('?');
            const bool lookahead = special && i + 2 < n && p.at(i + 2) != QLatin1Char(':');
            if (lookahead) {
                size.references = true;
                g.referenced = true;
            }
            if (!special)
                size.captures += 1;
            groups.emplace_back();
            groups.back().lookahead = lookahead;
            size.nesting = std::max(size.nesting, int(groups.size()) - 1);
        } else if (c == QLatin1Char(')') && groups.size() > 1) {
            const Group closed = groups.back();
            const double inner = std::max(closed.alternatives, closed.current) + 1;
            groups.pop_back();
            Group &outer = groups.back();
            const bool repeat = repeated(i + 1);
            outer.last = inner;
            outer.current += inner;
            outer.lastOptional = closed.optional;
            outer.optional += closed.optional;
            outer.lookaheads = std::max(outer.lookaheads, closed.lookaheads + (closed.lookahead ? 1 : 0));
            outer.quantified = std::max(outer.quantified, closed.quantified + (repeat ? 1 : 0));
            outer.referenced = outer.referenced || closed.referenced;
            if (repeat && closed.referenced)
                size.referenceRepeated = true;
        } else if (c == QLatin1Char('|')) {
            // An alternative may be empty ("(|a)"): counted as one that may
            // match nothing.
            g.alternatives += g.current;
            g.current = 0;
            g.last = 0;
            g.optional += 1;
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
            // A range's copies past its lower count may match nothing.
            if (open)
                g.optional += g.last * std::max(count, 1.0);
            g.optional += g.lastOptional * (std::max(count, 1.0) - 1);
            g.last *= std::max(count, 1.0);
            g.lastOptional *= std::max(count, 1.0);
        } else {
            if (c == QLatin1Char('?') || c == QLatin1Char('*'))
                g.optional += g.last;
            g.last = 1;
            g.lastOptional = 0;
            g.current += 1;
        }
    }
    // Groups left open count as closed where the pattern ends.
    while (groups.size() > 1) {
        const Group closed = groups.back();
        groups.pop_back();
        groups.back().lookaheads = std::max(groups.back().lookaheads, closed.lookaheads + (closed.lookahead ? 1 : 0));
        groups.back().quantified = std::max(groups.back().quantified, closed.quantified);
        groups.back().alternatives += closed.alternatives;
        groups.back().current += closed.current;
        groups.back().optional += closed.optional;
    }
    size.expansion = groups.front().alternatives + groups.front().current;
    size.optional = groups.front().optional;
    size.lookaheads = groups.front().lookaheads;
    size.quantified = groups.front().quantified;
    return size;
}

bool cheapToBuild(const QString &pattern, QRegExp::PatternSyntax syntax, const PatternSize &size)
{
    if (pattern.size() > cheapLength)
        return false;
    if (syntax == QRegExp::FixedString)
        return true;
    if (syntax == QRegExp::Wildcard || syntax == QRegExp::WildcardUnix)
        return size.optional <= cheapWildcards;
    return size.expansion <= cheapExpansion && size.optional <= cheapOptional && size.nesting <= cheapNesting
        && (!size.references || size.expansion <= cheapWithReferences);
}

// Raises the error of a helper's outcome other than Done.
[[noreturn]] void raiseOutcome(lua_State *L, QRegExpSearchWorker::Outcome outcome, const QString &error)
{
    switch (outcome) {
    case QRegExpSearchWorker::Stopped: raiseRegExpError(L, QString::fromLatin1(luaStoppedMessage));
    case QRegExpSearchWorker::NoMemory: raiseRegExpError(L, QStringLiteral("not enough memory"));
    case QRegExpSearchWorker::Crashed:
        raiseRegExpError(L, QStringLiteral("regular expression too complex: Qt's engine fails on it (it "
                                           "crashed the search helper; use fewer groups, or groups nested less "
                                           "deeply)"));
    default: raiseRegExpError(L, QStringLiteral("regular expression: ") + error);
    }
}

QRegExpSearchRequest requestOf(const ScriptRegExp &r)
{
    QRegExpSearchRequest request;
    request.pattern = r.pattern;
    request.caseSensitivity = int(r.cs);
    request.syntax = int(r.syntax);
    request.minimal = r.minimal;
    return request;
}

// Gives r the pattern and settings, built in place when cheap, else in the
// helper, where the clock is watched and the memory bounded; r keeps what it
// had when that raises. The match is forgotten.
void build(lua_State *L, ScriptRegExp &r, const QString &pattern, Qt::CaseSensitivity cs,
           QRegExp::PatternSyntax syntax)
{
    const PatternSize size = patternSize(pattern, syntax);
    if (cheapToBuild(pattern, syntax, size)) {
        QRegExp rx(pattern, cs, syntax);
        rx.setMinimal(r.minimal);
        r.rx.swap(rx);
        r.local = true;
    } else {
        ScriptRegExp wanted;
        wanted.pattern = pattern;
        wanted.cs = cs;
        wanted.syntax = syntax;
        QRegExpSearchRequest request = requestOf(wanted);
        request.kind = QRegExpSearchRequest::Build;
        QRegExpSearchResult result;
        QString error;
        const QRegExpSearchWorker::Outcome outcome = QRegExpSearchWorker::search(L, request, result, error);
        if (outcome != QRegExpSearchWorker::Done)
            raiseOutcome(L, outcome, error);
        QRegExp none;
        r.rx.swap(none);
        r.local = false;
        r.valid = result.valid;
        r.errorString = result.errorString;
        r.captureCount = result.captureCount;
    }
    r.pattern = pattern;
    r.cs = cs;
    r.syntax = syntax;
    r.size = size;
    r.forgetMatch();
}

// An upper bound of the work of a search of text, in steps of Qt's engine:
// it may try every start position and carry every state of the pattern to
// the end of the text from each; where items may match nothing ("(a?){1000}")
// or a lookahead stands, each state may reach every other. Each step scans
// the longest set's characters and copies the captures. A lookahead runs a
// search of its own at every step of the search around it, and a nested one
// at every step of that one; a back reference compares up to the whole text
// again.
double worstCase(const ScriptRegExp &r, const QString &text)
{
    if (r.syntax == QRegExp::FixedString)
        return double(text.size()) * double(r.pattern.size() + 1);
    const PatternSize &size = r.size;
    const double length = double(text.size()) + 1;
    const double states = size.expansion + 1;
    const double transitions = size.optional > 0 || size.lookaheads > 0 ? states * states : states;
    const double step = 1 + size.classSize + size.captures;
    double work = length * length * transitions * step * std::pow(length * transitions, size.lookaheads);
    if (size.backReferences)
        work *= length;
    return work;
}

// Whether a search may run in place: a pattern the program built, whose
// work on text is bounded small. Where the bound grows too fast to be
// trusted (lookaheads inside lookaheads, a back reference or a lookahead
// inside a repeated group, repeated groups inside repeated groups: Qt's
// engine walks the text again at each level), the search always runs in the
// helper.
bool searchInPlace(const ScriptRegExp &r, const QString &text)
{
    if (!r.local)
        return false;
    if (r.syntax != QRegExp::FixedString
        && (r.size.lookaheads > 1 || r.size.referenceRepeated || r.size.quantified > 1))
        return false;
    return worstCase(r, text) <= inPlaceWork;
}

int runSearch(lua_State *L, ScriptRegExp &r, const QString &text, QRegExpSearchRequest::Kind kind, int offset,
              QRegExp::CaretMode caret)
{
    if (searchInPlace(r, text)) {
        QRegExp &rx = r.rx;
        r.kept = false;
        r.matchText.clear();
        r.matchTextCharge.clear();
        switch (kind) {
        case QRegExpSearchRequest::Index: return rx.indexIn(text, offset, caret);
        case QRegExpSearchRequest::LastIndex: return rx.lastIndexIn(text, offset, caret);
        case QRegExpSearchRequest::Exact: return rx.exactMatch(text) ? 1 : 0;
        case QRegExpSearchRequest::Build: break;
        }
    }
    QRegExpSearchRequest request = requestOf(r);
    request.kind = kind;
    request.offset = offset;
    request.caretMode = int(caret);
    request.text = text;
    QRegExpSearchResult result;
    QString error;
    const QRegExpSearchWorker::Outcome outcome = QRegExpSearchWorker::search(L, request, result, error);
    if (outcome != QRegExpSearchWorker::Done)
        raiseOutcome(L, outcome, error);
    r.kept = true;
    r.matchedLength = result.matchedLength;
    r.positions = result.positions;
    r.lengths = result.lengths;
    r.texts.clear();
    // The captures are read from the text when asked for.
    r.matchText = text;
    r.matchTextCharge.set(L, luaTextBytes(text));
    return result.result;
}

// Enumerations arrive as plain numbers: one Qt does not have is an argument
// error, never a default in its place.
Qt::CaseSensitivity caseOf(double cs)
{
    return luaEnum(cs, Qt::CaseInsensitive, Qt::CaseSensitive, "case sensitivity");
}

QRegExp::PatternSyntax syntaxOf(double syntax)
{
    return luaEnum(syntax, QRegExp::RegExp, QRegExp::W3CXmlSchema11, "pattern syntax");
}

QRegExp::CaretMode caretOf(double mode)
{
    return luaEnum(mode, QRegExp::CaretAtZero, QRegExp::CaretWontMatch, "caret mode");
}

void initEmpty(const luabind::argument &self)
{
    auto r = std::make_unique<ScriptRegExp>();
    r->forgetMatch();
    r->kept = false;
    adoptLuaInstance(self, std::move(r));
}

void initWithSyntax(const luabind::argument &self, const QString &pattern, double cs, double syntax)
{
    auto r = std::make_unique<ScriptRegExp>();
    build(self.interpreter(), *r, pattern, caseOf(cs), syntaxOf(syntax));
    r->kept = !r->local;
    adoptLuaInstance(self, std::move(r));
}

void initWithCase(const luabind::argument &self, const QString &pattern, double cs)
{
    initWithSyntax(self, pattern, cs, double(QRegExp::RegExp));
}

void initPattern(const luabind::argument &self, const QString &pattern)
{
    initWithSyntax(self, pattern, 1, double(QRegExp::RegExp));
}

void initCopy(const luabind::argument &self, const ScriptRegExp &other)
{
    adoptLuaInstance(self, std::make_unique<ScriptRegExp>(other));
}

// Escaped in steps, with a look at the run's clock between them: a text of
// hundreds of megabytes gets the watchdog's question on time.
QString escape(lua_State *L, const QString &text)
{
    constexpr qsizetype step = qsizetype(1) << 16;
    // The result takes at most two characters for each of the text's.
    luaRequireMemory(L, 2 * luaTextBytes(text));
    if (text.size() <= step)
        return QRegExp::escape(text);
    QString result;
    for (qsizetype at = 0; at < text.size(); at += step) {
        if (!QScriptState::checkpoint(L))
            raiseRegExpError(L, QString::fromLatin1(luaStoppedMessage));
        result += QRegExp::escape(text.mid(at, step));
    }
    return result;
}

// The bytes capture n's text takes once built from the text searched (0
// when texts holds it, or it is none).
qint64 captureBytes(const ScriptRegExp &r, int n)
{
    const int length = r.lengths.value(n, -1);
    return r.texts.isEmpty() && length > 0 && r.positions.value(n, -1) >= 0 ? luaTextBytes(QString()) + 2 * qint64(length)
                                                                             : 0;
}

// Capture n's text of a kept match, as Qt gives it: empty when it matched
// nothing, null when it took no part.
QString keptCapture(const ScriptRegExp &r, int n)
{
    if (!r.texts.isEmpty())
        return r.texts.value(n);
    const int length = r.lengths.value(n, -1);
    const int at = r.positions.value(n, -1);
    if (length == 0)
        return QLatin1String("");
    if (length < 0 || at < 0)
        return QString();
    return r.matchText.mid(at, length);
}

// A capture of a search in the helper is built from the text here, once its
// memory is known to fit the budget.
QString cap(lua_State *L, const ScriptRegExp &r, int n)
{
    if (!r.kept)
        return r.rx.cap(n);
    luaRequireMemory(L, captureBytes(r, n));
    return keptCapture(r, n);
}
QString capWhole(lua_State *L, const ScriptRegExp &r) { return cap(L, r, 0); }

int indexIn(lua_State *L, ScriptRegExp &r, const QString &text, int offset, double caretMode)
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

int lastIndexIn(lua_State *L, ScriptRegExp &r, const QString &text, int offset, double caretMode)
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

int captureCount(const ScriptRegExp &r) { return r.captures(); }
QStringList capturedTexts(lua_State *L, const ScriptRegExp &r)
{
    if (!r.kept)
        return r.rx.capturedTexts();
    if (!r.texts.isEmpty())
        return r.texts;
    qint64 bytes = 0;
    for (int i = 0; i < r.lengths.size(); ++i)
        bytes += captureBytes(r, i);
    luaRequireMemory(L, bytes);
    QStringList texts;
    for (int i = 0; i < r.lengths.size(); ++i)
        texts.append(keptCapture(r, i));
    return texts;
}
int caseSensitivity(const ScriptRegExp &r) { return int(r.cs); }
// A setting given the value it has changes nothing, and keeps the match, as
// in Qt.
void setCaseSensitivity(lua_State *L, ScriptRegExp &r, double cs)
{
    if (caseOf(cs) != r.cs)
        build(L, r, r.pattern, caseOf(cs), r.syntax);
}
QString errorString(const ScriptRegExp &r) { return r.local ? r.rx.errorString() : r.errorString; }
bool isEmpty(const ScriptRegExp &r) { return r.pattern.isEmpty(); }
bool isMinimal(const ScriptRegExp &r) { return r.minimal; }
void setMinimal(ScriptRegExp &r, bool minimal)
{
    r.minimal = minimal;
    r.rx.setMinimal(minimal);
}
bool isValid(const ScriptRegExp &r) { return r.local ? r.rx.isValid() : r.valid; }
int matchedLength(const ScriptRegExp &r) { return r.kept ? r.matchedLength : r.rx.matchedLength(); }
QString pattern(const ScriptRegExp &r) { return r.pattern; }
void setPattern(lua_State *L, ScriptRegExp &r, const QString &pattern)
{
    if (pattern != r.pattern)
        build(L, r, pattern, r.cs, r.syntax);
}
int patternSyntax(const ScriptRegExp &r) { return int(r.syntax); }
void setPatternSyntax(lua_State *L, ScriptRegExp &r, double syntax)
{
    if (syntaxOf(syntax) != r.syntax)
        build(L, r, r.pattern, r.cs, syntaxOf(syntax));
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
