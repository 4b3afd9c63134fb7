#include "qtvalues/regexp.h"

#include "values/qluamembers.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QRegExp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

using luabind::class_;
using luabind::def;

namespace {

// Bounding a search. Qt's engine cannot be interrupted and takes, for some
// patterns, time that grows with the square of the text or more ("(é+)+x"
// against a long run of é), or compiles large repeat counts for minutes. A
// search whose worst case is small runs here as it is; a larger one runs on a
// thread of its own while the script waits, and gives up with a Lua error once
// that thread has worked for a few seconds. Results are Qt's own either way.

// A Lua error at the script line that made the call.
[[noreturn]] void raiseRegExpError(lua_State *L, const QString &message)
{
    luaL_where(L, 1);
    lua_pushstring(L, message.toUtf8().constData());
    lua_concat(L, 2);
    throw luabind::error(L);
}

// Worst-case work units below which a search runs in place (a few tens of
// milliseconds at most).
constexpr double inPlaceWork = 2e7;
// What a compiled pattern may expand to: every repeat count copies what it
// repeats.
constexpr double maxExpansion = 1e5;
// The processor time a search may take before it is given up.
constexpr std::chrono::milliseconds searchLimit(2000);
// And the time the script waits in all, should the machine be too busy to give
// the search its processor time.
constexpr std::chrono::seconds waitLimit(30);

// How many copies of its items a pattern compiles to; an upper bound.
double expansionOf(const QString &p, QRegExp::PatternSyntax syntax)
{
    if (syntax != QRegExp::RegExp && syntax != QRegExp::RegExp2 && syntax != QRegExp::W3CXmlSchema11)
        return double(p.size());
    if (!p.contains(QLatin1Char('{')))
        return double(p.size());
    // Per open group: the size of its finished alternatives, of the current one,
    // and of the last item (what a repeat count multiplies).
    struct Group
    {
        double alternatives = 0;
        double current = 0;
        double last = 0;
    };
    std::vector<Group> groups(1);
    const int n = p.size();
    for (int i = 0; i < n; ++i) {
        Group &g = groups.back();
        const QChar c = p.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
            g.last = 1;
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
            g.current += 1;
        } else if (c == QLatin1Char('(')) {
            groups.emplace_back();
        } else if (c == QLatin1Char(')') && groups.size() > 1) {
            const double size = std::max(groups.back().alternatives, groups.back().current) + 1;
            groups.pop_back();
            groups.back().last = size;
            groups.back().current += size;
        } else if (c == QLatin1Char('|')) {
            g.alternatives += g.current;
            g.current = 0;
            g.last = 0;
        } else if (c == QLatin1Char('{')) {
            // {n}, {n,}, {,m}, {n,m}: the larger count, one more when open.
            double count = 0;
            double larger = 0;
            bool open = false;
            for (++i; i < n && p.at(i) != QLatin1Char('}'); ++i) {
                if (p.at(i).isDigit()) {
                    count = std::min(count * 10 + p.at(i).digitValue(), 1e6);
                } else if (p.at(i) == QLatin1Char(',')) {
                    larger = count;
                    count = 0;
                    open = true;
                }
            }
            if (open && count == 0)
                count = larger + 1;
            count = std::max(count, larger);
            g.current += g.last * (std::max(count, 1.0) - 1);
            g.last *= std::max(count, 1.0);
        } else {
            g.last = 1;
            g.current += 1;
        }
    }
    double total = 0;
    for (const Group &g : groups)
        total += g.alternatives + g.current;
    return total;
}

// Qt compiles a pattern as soon as it is given one: checked before.
void checkExpansion(lua_State *L, const QString &pattern, QRegExp::PatternSyntax syntax)
{
    if (expansionOf(pattern, syntax) > maxExpansion) {
        raiseRegExpError(L, QStringLiteral("regular expression too complex: it compiles to more than %1 items "
                                           "(use smaller repeat counts {n,m}, or '*' and '+')")
                          .arg(qint64(maxExpansion)));
    }
}

// The worst-case work of a search of text: Qt's engine may try every start
// position and carry every state of the pattern to the end of the text from
// each; a back reference compares up to the whole text again.
double worstCase(const QRegExp &rx, const QString &text)
{
    if (rx.patternSyntax() == QRegExp::FixedString)
        return double(text.size()) * double(rx.pattern().size() + 1);
    const double length = double(text.size()) + 1;
    double work = length * length * (expansionOf(rx.pattern(), rx.patternSyntax()) + 1);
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

// A search run on a thread of its own. The thread touches nothing but this:
// a copy of the expression whose engine was made ready on the script's
// thread, and a copy of the text. It never destroys it either: a search
// finished is destroyed on the script's thread, and one given up is kept
// until a later search finds it finished. One still running when the program
// exits is never destroyed, so the exit neither waits for it nor frees
// anything under it, and the thread never reaches Qt's pattern cache (which
// the exit destroys) nor anything else the exit tears down.
struct RegExpSearch
{
    enum Kind { Index, LastIndex, Exact };
    QRegExp rx;
    QString text;
    Kind kind = Index;
    int offset = 0;
    QRegExp::CaretMode caret = QRegExp::CaretAtZero;
    int result = -1;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    pid_t thread = 0;
};

// The searches given up, for as long as the program runs: made once and never
// destroyed (see RegExpSearch).
struct GivenUpSearches
{
    std::mutex mutex;
    std::vector<std::unique_ptr<RegExpSearch>> searches;
};

GivenUpSearches &givenUp()
{
    static auto *searches = new GivenUpSearches;
    return *searches;
}

// Destroys the searches given up that have finished since; how many still
// run. They take a processor each (at the lowest priority), so a script cannot
// pile them up.
int reapGivenUp()
{
    GivenUpSearches &all = givenUp();
    std::lock_guard<std::mutex> lock(all.mutex);
    auto finished = [](const std::unique_ptr<RegExpSearch> &search) {
        std::lock_guard<std::mutex> searchLock(search->mutex);
        return search->done;
    };
    all.searches.erase(std::remove_if(all.searches.begin(), all.searches.end(), finished), all.searches.end());
    return int(all.searches.size());
}
constexpr int maxGivenUp = 2;

int runSearch(RegExpSearch &s)
{
    switch (s.kind) {
    case RegExpSearch::Index: return s.rx.indexIn(s.text, s.offset, s.caret);
    case RegExpSearch::LastIndex: return s.rx.lastIndexIn(s.text, s.offset, s.caret);
    case RegExpSearch::Exact: return s.rx.exactMatch(s.text) ? 1 : 0;
    }
    return -1;
}

// The processor time thread has used; zero when it cannot be read.
std::chrono::nanoseconds processorTime(std::thread &thread)
{
    clockid_t clock;
    timespec used{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &used) != 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

int boundedSearch(lua_State *L, QRegExp &rx, const QString &text, RegExpSearch::Kind kind, int offset,
                  QRegExp::CaretMode caret)
{
    if (worstCase(rx, text) <= inPlaceWork) {
        switch (kind) {
        case RegExpSearch::Index: return rx.indexIn(text, offset, caret);
        case RegExpSearch::LastIndex: return rx.lastIndexIn(text, offset, caret);
        case RegExpSearch::Exact: return rx.exactMatch(text) ? 1 : 0;
        }
    }
    const QString tooComplex = QStringLiteral("regular expression too complex: the search was given up after %1 "
                                              "seconds (simplify the pattern, for instance nested repetitions such "
                                              "as (a+)+, or search a shorter text)")
                                   .arg(std::chrono::duration<double>(searchLimit).count());
    if (reapGivenUp() >= maxGivenUp)
        raiseRegExpError(L, tooComplex + QStringLiteral("; earlier searches given up are still running"));
    auto search = std::make_unique<RegExpSearch>();
    search->rx = rx;
    // The engine is made (or found in Qt's cache) here, not on the thread.
    search->rx.isValid();
    search->text = QString(text.constData(), text.size());
    search->kind = kind;
    search->offset = offset;
    search->caret = caret;
    RegExpSearch *const s = search.get();
    std::thread worker;
    try {
        worker = std::thread([s] {
            {
                std::lock_guard<std::mutex> lock(s->mutex);
                s->thread = pid_t(::syscall(SYS_gettid));
            }
            // Nothing may leave a thread's function: a search that cannot
            // get its memory finds nothing.
            int result = -1;
            try {
                result = runSearch(*s);
            } catch (...) {
                result = -1;
            }
            std::lock_guard<std::mutex> lock(s->mutex);
            s->result = result;
            s->done = true;
            s->finished.notify_all();
        });
    } catch (const std::system_error &) {
        raiseRegExpError(L, QStringLiteral("regular expression: no thread to search with"));
    }
    const auto started = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(s->mutex);
    while (!s->done) {
        s->finished.wait_for(lock, std::chrono::milliseconds(20));
        if (s->done)
            break;
        if (processorTime(worker) > searchLimit || std::chrono::steady_clock::now() - started > waitLimit) {
            if (s->thread != 0)
                ::setpriority(PRIO_PROCESS, id_t(s->thread), 19);
            lock.unlock();
            worker.detach();
            {
                GivenUpSearches &all = givenUp();
                std::lock_guard<std::mutex> listLock(all.mutex);
                try {
                    all.searches.push_back(std::move(search));
                } catch (const std::bad_alloc &) {
                    (void)search.release(); // the thread still works on it
                }
            }
            raiseRegExpError(L, tooComplex);
        }
    }
    lock.unlock();
    worker.join();
    // The match state (positions, captures, the text) comes back with it.
    rx = s->rx;
    return s->result;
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
    adoptLuaInstance(self, std::make_unique<QRegExp>());
}

void initWithSyntax(const luabind::argument &self, const QString &pattern, int cs, int syntax)
{
    checkExpansion(self.interpreter(), pattern, syntaxOf(syntax));
    adoptLuaInstance(self, std::make_unique<QRegExp>(pattern, caseOf(cs), syntaxOf(syntax)));
}

void initWithCase(const luabind::argument &self, const QString &pattern, int cs)
{
    checkExpansion(self.interpreter(), pattern, QRegExp::RegExp);
    adoptLuaInstance(self, std::make_unique<QRegExp>(pattern, caseOf(cs)));
}

void initPattern(const luabind::argument &self, const QString &pattern)
{
    checkExpansion(self.interpreter(), pattern, QRegExp::RegExp);
    adoptLuaInstance(self, std::make_unique<QRegExp>(pattern));
}

void initCopy(const luabind::argument &self, const QRegExp &other)
{
    adoptLuaInstance(self, std::make_unique<QRegExp>(other));
}

QString escape(const QString &text) { return QRegExp::escape(text); }

QString capWhole(const QRegExp &rx) { return rx.cap(0); }
QString cap(const QRegExp &rx, int n) { return rx.cap(n); }

int indexIn(lua_State *L, QRegExp &rx, const QString &text, int offset, int caretMode)
{
    return boundedSearch(L, rx, text, RegExpSearch::Index, offset, caretOf(caretMode));
}
int indexInText(lua_State *L, QRegExp &rx, const QString &text)
{
    return boundedSearch(L, rx, text, RegExpSearch::Index, 0, QRegExp::CaretAtZero);
}
int indexInFrom(lua_State *L, QRegExp &rx, const QString &text, int offset)
{
    return boundedSearch(L, rx, text, RegExpSearch::Index, offset, QRegExp::CaretAtZero);
}

int lastIndexIn(lua_State *L, QRegExp &rx, const QString &text, int offset, int caretMode)
{
    return boundedSearch(L, rx, text, RegExpSearch::LastIndex, offset, caretOf(caretMode));
}
int lastIndexInText(lua_State *L, QRegExp &rx, const QString &text)
{
    return boundedSearch(L, rx, text, RegExpSearch::LastIndex, -1, QRegExp::CaretAtZero);
}
int lastIndexInFrom(lua_State *L, QRegExp &rx, const QString &text, int offset)
{
    return boundedSearch(L, rx, text, RegExpSearch::LastIndex, offset, QRegExp::CaretAtZero);
}

int posWhole(const QRegExp &rx) { return rx.pos(0); }
int pos(const QRegExp &rx, int n) { return rx.pos(n); }
bool exactMatch(lua_State *L, QRegExp &rx, const QString &text)
{
    return boundedSearch(L, rx, text, RegExpSearch::Exact, 0, QRegExp::CaretAtZero) == 1;
}

int captureCount(const QRegExp &rx) { return rx.captureCount(); }
QStringList capturedTexts(const QRegExp &rx) { return rx.capturedTexts(); }
int caseSensitivity(const QRegExp &rx) { return int(rx.caseSensitivity()); }
void setCaseSensitivity(QRegExp &rx, int cs) { rx.setCaseSensitivity(caseOf(cs)); }
QString errorString(const QRegExp &rx) { return rx.errorString(); }
bool isEmpty(const QRegExp &rx) { return rx.isEmpty(); }
bool isMinimal(const QRegExp &rx) { return rx.isMinimal(); }
void setMinimal(QRegExp &rx, bool minimal) { rx.setMinimal(minimal); }
bool isValid(const QRegExp &rx) { return rx.isValid(); }
int matchedLength(const QRegExp &rx) { return rx.matchedLength(); }
QString pattern(const QRegExp &rx) { return rx.pattern(); }
void setPattern(lua_State *L, QRegExp &rx, const QString &pattern)
{
    checkExpansion(L, pattern, rx.patternSyntax());
    rx.setPattern(pattern);
}
int patternSyntax(const QRegExp &rx) { return int(rx.patternSyntax()); }
void setPatternSyntax(lua_State *L, QRegExp &rx, int syntax)
{
    checkExpansion(L, rx.pattern(), syntaxOf(syntax));
    rx.setPatternSyntax(syntaxOf(syntax));
}

} // namespace

luabind::scope bindRegExp()
{
    return class_<QRegExp>("RegExp")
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
