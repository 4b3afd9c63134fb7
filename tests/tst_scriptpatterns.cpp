// Script pattern matching: the string library's matcher gives what Lua's own
// gives, RegExp gives what Qt's QRegExp gives, and Directory name filters and
// findItems give what Qt gives, however long they take; a long search gets the
// watchdog's question as a long Lua loop does, and a stop ends it at once.

#include "luasnippet.h"
#include "engine/qregexpsearch.h"
#include "engine/qscriptstate.h"
#include "scriptedprompt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QRegExp>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <lua.hpp>

#include <cerrno>
#include <exception>
#include <memory>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// In a sanitized build, freed memory is scribbled over: Qt's own code, which
// the sanitizer does not watch, then reads garbage where it reads memory
// freed under it, instead of stale values that still look right.
extern "C" const char *__asan_default_options()
{
    // AddressSanitizer's runtime looks this function up by name before main, so its name and C
    // linkage must stay as they are. The flag is 0 by default, which leaves freed bytes untouched;
    // here up to the first 1048576 bytes of a freed block are overwritten. In a build without the
    // sanitizer nothing calls it.
    return "max_free_fill_size=1048576";
}

namespace {

// What a chunk returns (or raises) in L, as text: each value with its type.
QString resultsOf(lua_State *L, const QByteArray &code)
{
    // The results are later counted with lua_gettop, so the stack has to be empty before the chunk
    // runs. Whatever a caller left on it is dropped.
    lua_settop(L, 0);
    QString out;
    // Mode "t" accepts source text but no precompiled chunk. The name "=case" makes messages start
    // with "case:1:" in whichever state runs the chunk, so errors from two states can be compared
    // as whole strings. A chunk that does not load skips lua_pcall, and both failures leave one
    // error value on top.
    if (luaL_loadbufferx(L, code.constData(), size_t(code.size()), "=case", "t") != LUA_OK
        || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
        out = QStringLiteral("error: ") + QString::fromUtf8(lua_tostring(L, -1));
        lua_settop(L, 0);
        return out;
    }
    // Each turn pushes one string and pops it again, so lua_gettop, read anew on each turn, keeps
    // giving the number of results. A chunk that returns nothing gives an empty text.
    for (int i = 1; i <= lua_gettop(L); ++i) {
        size_t length = 0;
        // luaL_tolstring works on a copy and accepts nil, booleans and tables too, where
        // lua_tostring would turn a number in its stack slot into a string and spoil the type name
        // read next. The matches 5 and 7 become "number:5 number:7 ", with the trailing space that
        // the expected texts below also carry.
        const char *text = luaL_tolstring(L, i, &length);
        // Latin-1 gives one character for one byte, so bytes that are not valid UTF-8, such as
        // \233 in the high bytes case, stay distinct instead of all turning into the same
        // replacement character.
        out += QString::fromLatin1(luaL_typename(L, i)) + QLatin1Char(':')
            + QString::fromLatin1(QByteArray(text, int(length))) + QLatin1Char(' ');
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    return out;
}

// The watchdog's interval, restored however a test ends.
struct SearchWatchdogInterval
{
    // The setting is static, shared by the states of the process. The tests declare this guard
    // before their QScriptState, so the interval is in place when the state is made and is put
    // back after the state has gone.
    explicit SearchWatchdogInterval(int milliseconds) { QScriptState::setWatchdogInterval(milliseconds); }
    // This puts back 0, not the value that stood before, so two of these guards should not be
    // alive at once: the inner one would clear the outer one's interval.
    ~SearchWatchdogInterval() { QScriptState::setWatchdogInterval(0); }
};

// The peak of the process's resident memory, in bytes, since the last
// resetPeakMemory; -1 when it cannot be read.
qint64 peakMemory()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:    1234 kB" loses its six-character label, is trimmed to "1234 kB"
    // and split at the space; 1234 times 1024 then gives 1263616 bytes.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Makes the peak of resident memory the resident memory now; false when the
// system does not let it.
bool resetPeakMemory()
{
    // Writing 5 to clear_refs is the kernel's way to set VmHWM, the value peakMemory reads, back
    // to the present size. Without it the peak of an earlier, bigger test in this process would
    // hide any growth.
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// True also for a zombie, unlike processRuns: a process that has ended but has not been waited for
// still has its pid.
bool processExists(qint64 pid)
{
    // Signal 0 delivers nothing and just checks the target. Failing with anything but ESRCH, such
    // as EPERM for another user's process, still means that the process is there. The test for a
    // positive pid matters because kill takes 0 as the caller's own process group, and 0 is what
    // the tests get when a state has no helper.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

// The memory budget of the states made, restored however a test ends; 0: the
// default.
struct SearchMemoryBudget
{
    // The tests make this guard before the QScriptState that is to have the budget, as the setting
    // is for states made later. They give the value in bytes, so 96 megabytes is written as 96
    // shifted left by 20, which is 100663296.
    explicit SearchMemoryBudget(qint64 bytes) { QScriptState::setMemoryBudget(bytes); }
    ~SearchMemoryBudget() { QScriptState::setMemoryBudget(0); }
};

// The fields of /proc/<pid>/stat after the command's name; empty when the
// process is gone.
QList<QByteArray> processStat(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    // The command's name stands in parentheses and may itself hold spaces or a closing
    // parenthesis, so the last one is searched for. From "42 (a) b) S 7 ..." the cut starts two
    // characters after it and leaves "S 7 ...": field 0 is the state and field 1 the parent's pid.
    const int end = stat.lastIndexOf(')');
    return end < 0 ? QList<QByteArray>() : stat.mid(end + 2).split(' ');
}

// Whether the process still runs: a zombie (gone, not yet collected by a
// parent that may never collect it) does not.
bool processRuns(qint64 pid)
{
    const QList<QByteArray> fields = processStat(pid);
    // An empty list means that the stat file could not be read, which is what a process that has
    // gone and been collected looks like. "Z" is a zombie and "X" a dead process.
    return !fields.isEmpty() && fields.first() != "Z" && fields.first() != "X";
}

// A process the parent started (the search helper of its run); 0 while none.
qint64 childProcessOf(qint64 parent)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    // The folders of /proc with a number for a name are the processes; "sys", "." and the like
    // fail the conversion and are passed over.
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        // A process may end between the listing and this read. The list is then empty, and the
        // size check before at(1) keeps the access in range.
        const QList<QByteArray> fields = processStat(pid);
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            return pid;
    }
    return 0;
}

} // namespace

// Lua's own string library, in a state of its own.
struct PlainLua
{
    PlainLua()
        : L(luaL_newstate())
    {
        // With 1 as its last argument luaL_requiref also sets the global of that name, and it
        // leaves the module on the stack, hence the lua_settop after the three calls. Opening the
        // string library also gives strings their metatable, which the method form of the cases
        // needs. The cases may use nothing outside these three libraries.
        luaL_requiref(L, "_G", luaopen_base, 1);
        luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
        luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
        lua_settop(L, 0);
    }
    ~PlainLua() { lua_close(L); }
    // The destructor closes L, so a copy would close the same state a second time.
    PlainLua(const PlainLua &) = delete;
    PlainLua &operator=(const PlainLua &) = delete;
    lua_State *L;
};

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once for each row, and initTestCase and
// cleanupTestCase come before the first test and after the last. A new test therefore needs its
// slot declared here, or it is not run. Tests that change the watchdog interval or the memory
// budget make a QScriptState of their own and do not use m_state.
class TestScriptPatterns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameAsLua_data();
    void sameAsLua();
    void stringMethodsAreOurs();
    void errorsNameTheCalledFunction_data();
    void errorsNameTheCalledFunction();
    void longSearchesAreAskedAbout_data();
    void longSearchesAreAskedAbout();
    void regExpSameAsQt_data();
    void regExpSameAsQt();
    void regExpMatchStateAfterChanges_data();
    void regExpMatchStateAfterChanges();
    void regExpRepeatCountsQtRejects_data();
    void regExpRepeatCountsQtRejects();
    void regExpBuildsAsQt_data();
    void regExpBuildsAsQt();
    void regExpLongBuildsAreAskedAbout_data();
    void regExpLongBuildsAreAskedAbout();
    void regExpTooComplex_data();
    void regExpTooComplex();
    void regExpSearchTextsCountAgainstTheBudget();
    void regExpSameValueKeepsTheMatch_data();
    void regExpSameValueKeepsTheMatch();
    void regExpEscapeInSteps();
    void regExpHelperDiesWithTheProgram();
    void regExpSearchesEndWithTheRun();
    void regExpNestedLookaheadsSearchInTheHelper_data();
    void regExpNestedLookaheadsSearchInTheHelper();
    void regExpCapturesChargedBeforeTheyAreMade();
    void regExpHelperOutOfMemory_data();
    void regExpHelperOutOfMemory();
    void regExpNoMatchBeforeTheFirstSearch_data();
    void regExpNoMatchBeforeTheFirstSearch();
    void nameFiltersSameAsQt_data();
    void nameFiltersSameAsQt();
    void findItemsSameAsQt_data();
    void findItemsSameAsQt();
    void longFiltersAnswerAsQt_data();
    void longFiltersAnswerAsQt();
    void runawayFilters_data();
    void runawayFilters();

private:
    QTemporaryDir m_folder; // name filter cases
    QTemporaryDir m_longNames; // one long file name
    // One of each for the table of cases: opening a script state costs more
    // than a case.
    std::unique_ptr<PlainLua> m_plain;
    std::unique_ptr<QScriptState> m_state;
};

// A QVERIFY that fails here ends the whole run without starting the tests, so later slots may rely
// on the two states and on the files in both folders.
void TestScriptPatterns::initTestCase()
{
    m_plain = std::make_unique<PlainLua>();
    m_state = std::make_unique<QScriptState>();
    QVERIFY(m_folder.isValid() && m_longNames.isValid());
    const QDir folder(m_folder.path());
    // The names give the filters something to disagree on: two that differ in case alone, a hidden
    // one, one with brackets that a wildcard would read as a set, and one with an accent. Opening
    // a file for writing is enough to create it empty.
    for (const char *name : {"kfm.def", "KFM.DEF", "kfm.sff", "readme.txt", ".hidden.def", "sprite[1].sff",
                             "évian.air"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder called stages.def fits the filter *.def without being a file. Listing files must
    // leave it out, and QDir::AllDirs must list both folders whatever the name filter says.
    QVERIFY(folder.mkdir(QStringLiteral("chars")) && folder.mkdir(QStringLiteral("stages.def")));
    // The name has 240 + 1 + 9 = 250 characters, within the 255 bytes that common Linux file
    // systems allow. Its c is not at the end, so a filter like *a*a*a*a*c cannot match, but a
    // matcher that backtracks finds that out after trying very many ways to place the stars.
    QFile longName(QDir(m_longNames.path()).filePath(QString(240, QLatin1Char('a')) + QLatin1Char('c')
                                                     + QString(9, QLatin1Char('a'))));
    QVERIFY(longName.open(QIODevice::WriteOnly));
}

void TestScriptPatterns::cleanupTestCase()
{
    m_state.reset();
    m_plain.reset();
}

void TestScriptPatterns::sameAsLua_data()
{
    // A row is one chunk, and its expected result is not written down: it is whatever Lua's own
    // library gives for the same chunk.
    QTest::addColumn<QByteArray>("code");
    // A gmatch loop: every iteration's captures, joined.
    const QByteArray loop = "local out = {} for a, b in string.gmatch(%1) do out[#out + 1] = tostring(a) .. '/' .. "
                            "tostring(b) end return table.concat(out, ',')";
    // QByteArray::replace puts the arguments in place in one pass, so the percent signs of the
    // patterns are left alone. For the pairs case the chunk returns "a/1,b/22,c/"; with a pattern
    // that has fewer than two captures, b is nil and an entry reads "one/nil".
    auto gmatch = [&](const char *name, const char *arguments) {
        QTest::newRow(name) << QByteArray(loop).replace("%1", arguments);
    };
    QTest::newRow("find plain text") << QByteArray("return string.find('hello world', 'o w')");
    QTest::newRow("find plain flag") << QByteArray("return string.find('a.b(c', '.b(', 1, true)");
    QTest::newRow("find empty") << QByteArray("return string.find('abc', '')");
    // One past the last character is the furthest start Lua accepts: with three characters,
    // position 4 still finds the empty match and gives 4 and 3, while position 10 gives nil.
    QTest::newRow("find empty past end") << QByteArray("return string.find('abc', '', 10)");
    QTest::newRow("find init at end") << QByteArray("return string.find('abc', '', 4)");
    // A negative start counts from the end: -2 in six characters is position 5, where the second b
    // stands. Starts that fall before the text, -100 and 0 in the next rows, count as position 1.
    QTest::newRow("find negative init") << QByteArray("return string.find('abcabc', 'b', -2)");
    QTest::newRow("find very negative init") << QByteArray("return string.find('abcabc', 'b', -100)");
    QTest::newRow("find init 0") << QByteArray("return string.find('abc', 'a', 0)");
    QTest::newRow("find captures") << QByteArray("return string.find('key = 12', '(%w+)%s*=%s*(%d+)')");
    // Empty parentheses capture a position, not a text. The values are 3, 4, 3 and 5, all numbers,
    // and the type names in resultsOf show if one came back as a string.
    QTest::newRow("find position captures") << QByteArray("return string.find('hello', '()ll()')");
    // The doubled backslash leaves the escape to Lua, so the zero byte comes into being when the
    // chunk is compiled. A real one in the C++ literal would end the literal at that point when it
    // is converted to a QByteArray.
    QTest::newRow("find zero byte") << QByteArray("return string.find('a\\0b', '\\0', 1, true)");
    QTest::newRow("find zero byte pattern") << QByteArray("return string.find('a\\0b', '%z')");
    QTest::newRow("match classes") << QByteArray(
        "return string.match(' \\t42abc_XYZ!?\\1', '(%s+)(%d+)(%l+)(%p)(%u+)(%p+)(%c)')");
    QTest::newRow("match complements") << QByteArray("return string.match('ab12 cd', '(%D+)(%A+)(%S+)')");
    QTest::newRow("match hex and graph") << QByteArray("return string.match('0x1fG z', '(%x+)(%g+)')");
    // Lua's own matcher asks the C library about a byte's class, so the answer for byte 233
    // depends on the locale. Both states run in the same process, so the comparison holds in any
    // locale.
    QTest::newRow("match high bytes") << QByteArray("return string.match('\\233t\\233', '(%a*)(%W*)')");
    QTest::newRow("match set ranges") << QByteArray("return string.match('x-yA9]', '([a-z%-]+)([^%l]+)')");
    // A closing bracket right after the opening one, or right after the caret, is a member of the
    // set and does not end it.
    QTest::newRow("match set closing bracket first") << QByteArray("return string.match('a]b', '[]]'), "
                                                                   "string.match('a]b', '[^]]+$')");
    QTest::newRow("match dot") << QByteArray("return string.match('abc', 'a.c'), string.match('\\n', '.')");
    QTest::newRow("match anchors") << QByteArray(
        "return string.match('abc', '^ab'), string.match('abc', '^bc'), string.match('abc', 'bc$'), "
        "string.match('a$c', 'a$c'), string.match('abc', '^abc$')");
    QTest::newRow("match init") << QByteArray("return string.match('abcabc', '^abc', 4), "
                                              "string.match('abcabc', 'c', -1)");
    // In order: the greedy form captures "a><b", the lazy one "a", and the optional u may be
    // absent. The last pattern gives just "b", as nothing after its lazy item forces it to take an
    // a.
    QTest::newRow("match greedy lazy optional") << QByteArray(
        "return string.match('<a><b>', '<(.*)>'), string.match('<a><b>', '<(.-)>'), "
        "string.match('color colour', 'colou?r'), string.match('aaa', 'a+'), string.match('baaa', 'ba-')");
    // The first call gives "(a(b)c)". In "x[[y]" the first bracket is never closed, so the match
    // starts at the second and gives "[y]". Two opening parentheses alone give nil.
    QTest::newRow("match balance") << QByteArray("return string.match('f(a(b)c) d', '%b()'), "
                                                 "string.match('x[[y]', '%b[]'), string.match('((', '%b()')");
    // A frontier treats the places before the first character and after the last as zero bytes.
    // That lets the first call match at position 1 and the last one find the end of "abc", at 4.
    QTest::newRow("match frontier") << QByteArray("return string.find('THE (quick) fox', '%f[%a]%a+'), "
                                                  "string.match('hello', '%f[%l]'), string.find('abc', '%f[%z]')");
    QTest::newRow("match back reference") << QByteArray(
        "return string.match('say \"hi\" or \\'no\\'', '([\"\\'])(.-)%1'), string.match('abab', '(ab)%1')");
    QTest::newRow("match position back reference") << QByteArray("return string.match('aa', '()a%1')");
    QTest::newRow("match nested captures") << QByteArray("return string.match('2024-05-06', '((%d+)-(%d+))-(%d+)')");
    QTest::newRow("match empty capture") << QByteArray("return string.match('abc', '()')");
    QTest::newRow("match caret inside") << QByteArray("return string.match('a^b', 'a^b')");
    QTest::newRow("match number argument") << QByteArray("return string.match(12345, 3)");
    gmatch("gmatch words", "'one two  three', '%a+'");
    gmatch("gmatch pairs", "'a=1, b=22, c=', '(%w+)=(%w*)'");
    // An empty match has to move the search on by one character, or the loop would never end. The
    // pattern matches nothing at each of the four positions of "abc", the end included, so there
    // are four entries.
    gmatch("gmatch empty matches", "'abc', 'x*'");
    gmatch("gmatch position captures", "'abc', '()'");
    // In gmatch a caret at the start is an ordinary character, not an anchor, so this finds "^a"
    // and then "^b".
    gmatch("gmatch caret literal", "'^a^b', '^%a'");
    gmatch("gmatch frontier words", "'THE (quick) fox', '%f[%a]%a+'");
    QTest::newRow("gsub string") << QByteArray("return string.gsub('hello world', 'o', '0')");
    QTest::newRow("gsub captures") << QByteArray("return string.gsub('hello world', '(%w+)', '<%1>')");
    QTest::newRow("gsub whole and percent") << QByteArray("return string.gsub('abc', '%w', '%0%0%%')");
    QTest::newRow("gsub position capture") << QByteArray("return string.gsub('abc', '()b', '%1')");
    QTest::newRow("gsub max count") << QByteArray("return string.gsub('aaaa', 'a', 'b', 2)");
    // A count of zero or below replaces nothing and reports 0 replacements.
    QTest::newRow("gsub zero count") << QByteArray("return string.gsub('aaaa', 'a', 'b', 0)");
    QTest::newRow("gsub negative count") << QByteArray("return string.gsub('aaaa', 'a', 'b', -1)");
    QTest::newRow("gsub anchored") << QByteArray("return string.gsub('aaa', '^a', 'b')");
    // The first gsub is not the last value in the list, so Lua keeps its text, "-a-b-c-", and
    // drops its count.
    QTest::newRow("gsub empty matches") << QByteArray("return string.gsub('abc', '', '-'), string.gsub('abc', "
                                                      "'b*', '-')");
    QTest::newRow("gsub number replacement") << QByteArray("return string.gsub('a1b', '%a', 7)");
    // The capture is the key. A key the table lacks leaves the matched text as it was, so
    // "$unknown" stays, but it still counts as one of the 3 matches.
    QTest::newRow("gsub table") << QByteArray(
        "return string.gsub('$name is $age, $unknown', '%$(%w+)', {name = 'Kung Fu Man', age = 25})");
    // With no capture in the pattern the whole match is the key. A false value, like a missing
    // one, keeps the original, so the result is "a B" with a count of 2.
    QTest::newRow("gsub table whole match") << QByteArray("return string.gsub('a b', '%a', {a = false, b = 'B'})");
    QTest::newRow("gsub function") << QByteArray(
        "return string.gsub('1 2 3', '%d', function(d) if d ~= '2' then return d * 10 end end)");
    QTest::newRow("gsub function captures") << QByteArray(
        "return string.gsub('a=1 b=2', '(%w)=(%w)', function(k, v) return v .. k end)");
    QTest::newRow("gsub function position") << QByteArray(
        "return string.gsub('abc', '()', function(p) return p end)");
    QTest::newRow("gsub zero bytes") << QByteArray("return string.gsub('a\\0b\\0', '%z', '.')");
    // Searches that take time growing with the square of the subject: no
    // length and no number of steps is refused.
    QTest::newRow("quadratic star") << QByteArray("return (('x'):rep(3672)):find('x*y')");
    // From each start the lazy capture grows to the end of the subject looking for the equals
    // sign. Over 3671 starts that adds up to about 6.7 million steps.
    QTest::newRow("quadratic lazy capture") << QByteArray("return (('a'):rep(3671)):find('(.-)=%s')");
    // Each start inside the spaces runs up to the x, fails at the end anchor and then gives the
    // spaces back one at a time, again work that grows with the square of the length.
    QTest::newRow("quadratic trailing spaces") << QByteArray("return ((' '):rep(3673) .. 'x'):find('%s+$')");
    QTest::newRow("quadratic set") << QByteArray("return (('a'):rep(5000)):find('[^;]*;')");
    // A block is 180 characters of words and spaces, 150 of x, and two line ends. The two spaces
    // before the first line end go, while the line of x has none to lose, so 500 replacements
    // shorten 166000 characters to 165000. The lines of x are the slow part, as each of their
    // characters is tried as a start.
    QTest::newRow("strip trailing spaces") << QByteArray(
        "local t = (('word  '):rep(30) .. '\\n' .. ('x'):rep(150) .. '\\n'):rep(500) "
        "local r, n = t:gsub('([^\\n]-)%s+\\n', '%1\\n') return #r, n, r:sub(1, 40)");
    // Errors, with Lua's own messages.
    QTest::newRow("error ends with percent") << QByteArray("return string.find('a', 'a%')");
    QTest::newRow("error missing bracket") << QByteArray("return string.find('a', '[a')");
    QTest::newRow("error missing bracket after escape") << QByteArray("return string.find('a', '[a%]')");
    QTest::newRow("error bad capture index") << QByteArray("return string.find('aa', '(a)%2')");
    QTest::newRow("error capture index zero") << QByteArray("return string.find('aa', '%0')");
    QTest::newRow("error unfinished reference") << QByteArray("return string.find('aa', '(a%1)')");
    QTest::newRow("error invalid pattern capture") << QByteArray("return string.find('a)', 'a)')");
    QTest::newRow("error unfinished capture") << QByteArray("return string.find('a', '(a')");
    // Lua's matcher allows 32 captures by default. The 40 characters of the subject are enough for
    // the match to reach the 33rd group, which is where the error is raised.
    QTest::newRow("error too many captures") << QByteArray("return string.find(('a'):rep(40), ('(a)'):rep(33))");
    // Each optional item that takes its character nests one more call in Lua's matcher. The 300
    // items go past its depth limit, 200 by default, before the pattern is used up.
    QTest::newRow("error depth") << QByteArray("return string.find(('a'):rep(300), ('a?'):rep(300))");
    QTest::newRow("error balance arguments") << QByteArray("return string.find('a', '%b(')");
    QTest::newRow("error frontier without set") << QByteArray("return string.find('a', '%fa')");
    QTest::newRow("error replacement percent") << QByteArray("return string.gsub('a', 'a', '%x')");
    QTest::newRow("error replacement ends with percent") << QByteArray("return string.gsub('a', 'a', 'b%')");
    QTest::newRow("error replacement capture index") << QByteArray("return string.gsub('a', 'a', '%2')");
    QTest::newRow("error replacement value") << QByteArray("return string.gsub('a', 'a', {a = {}})");
    QTest::newRow("error replacement function value") << QByteArray(
        "return string.gsub('a', 'a', function() return true end)");
    QTest::newRow("error replacement kind") << QByteArray("return string.gsub('a', 'a', true)");
    QTest::newRow("error raised by function") << QByteArray(
        "return string.gsub('a', 'a', function() error('from the callback') end)");
    QTest::newRow("error subject") << QByteArray("return string.find(nil, 'a')");
    QTest::newRow("error gmatch pattern") << QByteArray("return string.gmatch('a', {})");
    // gmatch itself does not read the pattern; the malformed percent sign is met when the loop
    // asks for the first match. The row above is different, as a table in place of the pattern is
    // refused by the call.
    QTest::newRow("error gmatch malformed") << QByteArray("for a in string.gmatch('a', '%') do end");
}

// Each case gives the same values, or the same error, through the script
// state's string library, through string methods, and through Lua's own.
void TestScriptPatterns::sameAsLua()
{
    QFETCH(QByteArray, code);
    lua_State *lua = m_plain->L;
    lua_State *ours = m_state->state();
    QCOMPARE(resultsOf(ours, code), resultsOf(lua, code));
    // The same through methods of the subject: ("x"):find(...).
    QByteArray methods = code;
    for (const char *name : {"find", "match", "gmatch", "gsub"}) {
        // The call "string.find('a', 'b')" becomes "(function(s, ...) return (s):find(...)
        // end)('a', 'b')". Wrapping the call this way leaves the argument list as it stands, so
        // subjects with commas or nested calls need no parsing.
        methods.replace(QByteArray("string.") + name + "(", QByteArray("(function(s, ...) return (s):") + name
                                                               + "(...) end)(");
    }
    // Where the subject is nil the method form fails with a different error from the library form,
    // which does no harm: the comparison is between the two states, both running the same
    // rewritten chunk.
    if (!code.contains("gmatch(")) // a number subject has no methods
        QCOMPARE(resultsOf(ours, methods), resultsOf(lua, methods));
}

// Strings find their methods through the __index of their metatable, not through the global named
// string. If just one of the two led to the state's own matcher, s:find and string.find could
// behave differently, so the functions themselves are compared.
void TestScriptPatterns::stringMethodsAreOurs()
{
    lua_State *ours = m_state->state();
    QCOMPARE(resultsOf(ours, "return ('x').find == string.find, ('x').gsub == string.gsub"),
             QStringLiteral("boolean:true boolean:true "));
    // A long subject scanned once.
    QCOMPARE(resultsOf(ours, "local s = ('ab '):rep(400000) local r, n = s:gsub('%w+', 'x') "
                             "return n, #r, select(2, s:gsub('%s*$', ''))"),
             QStringLiteral("number:400000 number:800000 number:2 "));
}

void TestScriptPatterns::errorsNameTheCalledFunction_data()
{
    // The names end with a closing quote but have no opening one, so both 'gmatch' and
    // 'string.gmatch' are accepted. The quote does not keep mod apart from fmod, since "mod'" is
    // also the end of "fmod'"; the third column does that, with both quotes where needed.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("wrong"); // the other names of the same code
    QTest::newRow("gmatch") << "string.gmatch(nil, 'a')" << "gmatch'" << QStringList{"gfind"};
    QTest::newRow("gfind") << "string.gfind(nil, 'a')" << "gfind'" << QStringList{"gmatch"};
    QTest::newRow("fmod") << "math.fmod(nil, 1)" << "fmod'" << QStringList{"'mod'", "math.mod"};
    QTest::newRow("mod") << "math.mod(nil, 1)" << "mod'" << QStringList{"fmod"};
    QTest::newRow("table.unpack") << "table.unpack(nil)" << "unpack'" << QStringList{"_G.unpack", "'unpack'"};
    QTest::newRow("unpack") << "unpack(nil)" << "unpack'" << QStringList{"table.unpack"};
    QTest::newRow("load") << "load(nil)" << "load'" << QStringList{"baseLoad", "loadstring"};
    QTest::newRow("loadstring") << "loadstring(nil)" << "loadstring'" << QStringList{"baseLoad", "'load'"};
}

// Called directly (named by the call) and through pcall, where the name comes
// from a search of the global tables: the same in every state, whatever
// their traversal order.
void TestScriptPatterns::errorsNameTheCalledFunction()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, wrong);
    // The code is cut at its first parenthesis: "string.gmatch(nil, 'a')" gives the function
    // "string.gmatch" and, without the closing parenthesis, the arguments "nil, 'a'".
    const QString function = code.left(code.indexOf(QLatin1Char('(')));
    const QString arguments = code.mid(code.indexOf(QLatin1Char('(')) + 1).chopped(1);
    // A fresh state each time, because the order in which a table is traversed can change from one
    // state to another. A single run could find the right one of two names by luck.
    for (int run = 0; run < 8; ++run) {
        QScriptState state;
        // In the first form pcall calls the function, so no call in the script names it and the
        // name has to be looked up. In the second, a Lua function makes the call and names it. The
        // 0 given to error passes the message on with no position added.
        for (const QString &call : {QStringLiteral("local ok, e = pcall(%1, %2) error(e, 0)").arg(function, arguments),
                                    QStringLiteral("local ok, e = pcall(function() %1 end) error(e, 0)").arg(code)}) {
            const QString error = runSnippet(state, call);
            QVERIFY2(error.contains(QLatin1String("bad argument #1 to ")), qPrintable(error));
            QVERIFY2(error.contains(name), qPrintable(error));
            for (const QString &other : wrong) {
                // A direct call of table.unpack is named 'unpack' by Lua itself.
                if (other == QLatin1String("'unpack'") && !call.contains(QLatin1String("pcall(table")))
                    continue;
                QVERIFY2(!error.contains(other), qPrintable(error));
            }
        }
    }
}

void TestScriptPatterns::longSearchesAreAskedAbout_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("expected"); // the error when stopped; else what the snippet leaves in "result"
    // The set has a million members, none of them an a. Testing one character of the subject
    // therefore goes through the whole set, and 5000 characters make that five billion
    // comparisons.
    const QString bigSet = QStringLiteral("'[' .. string.rep('b', 1000000) .. ']'");
    auto stopped = [](const char *name, const QString &code) { QTest::newRow(name) << code << true << QString(); };
    // The b is not in the subject, so the matcher must go through the ways to share up to 40
    // characters among 40 items, about 10 to the power of 23, before it could answer nil.
    stopped("lazy items", QStringLiteral("string.find(string.rep('a', 40), string.rep('a-', 40) .. 'b')"));
    stopped("method", QStringLiteral("local s = string.rep('a', 40) s:match(string.rep('a*', 40) .. 'b')"));
    stopped("gmatch", QStringLiteral("for m in string.rep('a', 40):gmatch(string.rep('a-', 40) .. 'b') do end"));
    stopped("gfind", QStringLiteral("for m in string.gfind(string.rep('a', 40), string.rep('a-', 40) .. 'b') do end"));
    stopped("gsub", QStringLiteral("string.gsub(string.rep('a', 40), string.rep('a*', 40) .. 'b', '')"));
    // Nothing closes the parentheses, so each of the 300000 starts reads on to the end: some 45
    // billion steps, all inside one item of the pattern. The question must be able to come from
    // within that item.
    stopped("balance", QStringLiteral("string.find(string.rep('(', 300000), '%b()')"));
    stopped("back reference", QStringLiteral("string.find(string.rep('a', 300000), '(.*)%1b')"));
    stopped("set of a million characters", QStringLiteral("string.find(string.rep('a', 5000), %1)").arg(bigSet));
    stopped("RegExp optional copies", QStringLiteral("RegExp('(a?){1000}b'):indexIn(string.rep('a', 60))"));
    stopped("RegExp nested repetition", QStringLiteral("RegExp('(é+)+x'):indexIn(string.rep('é', 100000))"));
    stopped("RegExp backwards", QStringLiteral("RegExp('(é*)*x'):lastIndexIn(string.rep('é', 100000))"));
    // The backslash passes through two languages: four in the C++ text are two in the Lua string,
    // which makes the one that the expression's back reference needs.
    stopped("RegExp exact match", QStringLiteral("RegExp('(é+)+\\\\1x'):exactMatch(string.rep('é', 100000))"));
    // 1400 texts of about 700 characters: within a view's million characters.
    stopped("findItems over many texts", QStringLiteral("local l = ListWidget() for i = 1, 1400 do "
                                                        "l:addItem(string.rep('a', 700) .. 'c' .. i) end "
                                                        "l:findItems('*a*a*c', 5)"));
    // Five million cells, one Qt search a column: each match is quick, the
    // whole was a minute with no question.
    stopped("findItems over a wide table", QStringLiteral("TableWidget(5, 1000000):findItems('v1', 85)"));
    // "No": the search goes on to Lua's and Qt's own result.
    QTest::newRow("go on: pattern") << QStringLiteral("result = tostring(string.find(string.rep('x', 15000), '.-y'))")
                                    << false << QStringLiteral("nil");
    // The subject has no b, so there is no match, and the index, the matched length and the
    // position of the first capture all read -1.
    QTest::newRow("go on: RegExp") << QStringLiteral("local re = RegExp('(a?){150}b') "
                                                     "result = re:indexIn(string.rep('a', 120)) .. ' ' "
                                                     ".. re.matchedLength .. ' ' .. re:pos(1)")
                                   << false << QStringLiteral("-1 -1 -1");
}

// The interval of 200 milliseconds brings the question soon. A row with "Yes" must end in the stop
// error, with the state marked as stopped; a row with "No" must run to its end and leave its
// answer in the global "result".
void TestScriptPatterns::longSearchesAreAskedAbout()
{
    QFETCH(QString, code);
    QFETCH(bool, stop);
    QFETCH(QString, expected);
    SearchWatchdogInterval interval(200);
    ScriptedPrompt prompt;
    prompt.answers = {stop ? QUserPrompt::Yes : QUserPrompt::No};
    QScriptState state;
    const QString error = runSnippet(state, code);
    QVERIFY2(prompt.count(QStringLiteral("question")) >= 1, "no question");
    if (stop) {
        // Each of these searches would run for hours: the call ended at the
        // stop, inside it.
        QVERIFY2(error.contains(QLatin1String(luaStoppedMessage)), qPrintable(error));
        QVERIFY(state.wasStopped());
        // Exactly one question: after "Yes" nothing may go on searching long enough to ask again.
        // In the rows that go on, the number may be higher, as the time a search takes depends on
        // the machine.
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        // Process id 0 means that the state has no search helper left. The rows with Lua patterns
        // pass the same check.
        QCOMPARE(QRegExpSearchWorker::processId(state.state()), qint64(0));
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    lua_getglobal(state.state(), "result");
    QCOMPARE(QString::fromUtf8(lua_tostring(state.state(), -1)), expected);
    lua_settop(state.state(), 0);
}

void TestScriptPatterns::regExpSameAsQt_data()
{
    // Syntax and case sensitivity travel as plain numbers because the script's RegExp is called
    // with numbers: 1 is Qt::CaseSensitive and 0 Qt::CaseInsensitive.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("syntax");
    QTest::addColumn<int>("cs");
    QTest::addColumn<bool>("minimal");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    const int rx = QRegExp::RegExp;
    const QString longText = QString(3000, QLatin1Char('a')) + QStringLiteral(" life = 1000 ");
    QTest::newRow("captures") << "(\\w+)\\s*=\\s*(\\d+)" << rx << 1 << false << "a life = 1000" << 0;
    QTest::newRow("longest alternative") << "a|ab" << rx << 1 << false << "xab" << 0;
    QTest::newRow("minimal") << "<(.+)>" << rx << 1 << true << "<a><b>" << 0;
    QTest::newRow("greedy") << "<(.+)>" << rx << 1 << false << "<a><b>" << 0;
    QTest::newRow("case insensitive") << "kfm" << rx << 0 << false << "the KFM.def" << 0;
    QTest::newRow("offset") << "a" << rx << 1 << false << "abca" << 1;
    QTest::newRow("no match") << "z" << rx << 1 << false << "abc" << 0;
    QTest::newRow("back reference") << "(a+)b\\1" << rx << 1 << false << "xaabaa" << 0;
    QTest::newRow("lookahead") << "\\d+(?=px)" << rx << 1 << false << "12pt 34px" << 0;
    QTest::newRow("wildcard") << "*.def" << int(QRegExp::Wildcard) << 0 << false << "KFM.DEF" << 0;
    QTest::newRow("wildcard unix") << "k?m.[ch]*" << int(QRegExp::WildcardUnix) << 1 << false << "kfm.cns" << 0;
    QTest::newRow("fixed string") << "a.b(" << int(QRegExp::FixedString) << 1 << false << "xa.b(" << 0;
    QTest::newRow("repeat counts") << "(\\d{1,3})(\\.\\d{1,3}){3}" << rx << 1 << false << "ip 10.0.0.255" << 0;
    // The search starts at 2990, inside the run of a. Those letters are followed by a space and
    // "life" instead of an equals sign, so the match begins at 3001, after 3000 letters and one
    // space.
    QTest::newRow("long text in the helper") << "(\\w+)\\s*=\\s*(\\d+)" << rx << 1 << false << longText << 2990;
    QTest::newRow("long text nested repeat") << "(a+)+ l" << rx << 1 << false << longText.left(1500) + " l" << 0;
    QTest::newRow("long text no match") << "(\\d+)x" << rx << 1 << false << longText << 0;
}

// indexIn, lastIndexIn and exactMatch give QRegExp's own results, whether the
// search ran in place or in the search helper.
void TestScriptPatterns::regExpSameAsQt()
{
    QFETCH(QString, pattern);
    QFETCH(int, syntax);
    QFETCH(int, cs);
    QFETCH(bool, minimal);
    QFETCH(QString, text);
    QFETCH(int, offset);
    // Qt's side of the comparison. The three searches share one object and each replaces the match
    // state of the one before, so the results are read between them, and the script below has to
    // ask in the same order. For the first row the text is "2 11 2 life = 1000,life,1000|5 8 e =
    // 1000|false": searching backwards, the first start that works is the e at 5.
    QRegExp expected(pattern, cs ? Qt::CaseSensitive : Qt::CaseInsensitive, QRegExp::PatternSyntax(syntax));
    expected.setMinimal(minimal);
    QString qt;
    const int index = expected.indexIn(text, offset);
    qt += QStringLiteral("%1 %2 %3 %4|").arg(index).arg(expected.matchedLength()).arg(expected.pos(1))
              .arg(expected.capturedTexts().join(QLatin1Char(',')));
    const int last = expected.lastIndexIn(text);
    qt += QStringLiteral("%1 %2 %3|").arg(last).arg(expected.matchedLength()).arg(expected.cap(0));
    qt += expected.exactMatch(text) ? QStringLiteral("true") : QStringLiteral("false");

    QScriptState state;
    lua_State *L = state.state();
    // The pattern and the text reach the script as globals. Put into the code they would need
    // quoting, and their backslashes and percent signs would be changed by Lua or by QString::arg.
    lua_pushstring(L, pattern.toUtf8().constData());
    lua_setglobal(L, "pattern");
    lua_pushstring(L, text.toUtf8().constData());
    lua_setglobal(L, "text");
    const QString code = QStringLiteral(
        "local re = RegExp(pattern, %1, %2) re.minimal = %3 "
        "local i = re:indexIn(text, %4) "
        "local r = i .. ' ' .. re.matchedLength .. ' ' .. re:pos(1) .. ' ' .. table.concat(re.capturedTexts, ',') "
        ".. '|' local l = re:lastIndexIn(text) "
        "r = r .. l .. ' ' .. re.matchedLength .. ' ' .. re:cap(0) .. '|' .. tostring(re:exactMatch(text)) "
        "result = r")
                             .arg(cs)
                             .arg(syntax)
                             .arg(minimal ? QStringLiteral("true") : QStringLiteral("false"))
                             .arg(offset);
    const QString error = runSnippet(state, code);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    lua_getglobal(L, "result");
    const QString script = QString::fromUtf8(lua_tostring(L, -1));
    lua_settop(L, 0);
    QCOMPARE(script, qt);
}

void TestScriptPatterns::regExpMatchStateAfterChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("again"); // where the changed expression finds 'xbc'
    // The expression is '(b+)c' before the change. A new pattern '(x)(y)' is not in 'xbc';
    // ignoring case still finds "bc" at 1; as a wildcard, syntax 1, the parentheses and the plus
    // are ordinary characters and there is no match.
    QTest::newRow("pattern") << QStringLiteral("re.pattern = '(x)(y)'") << -1;
    QTest::newRow("case sensitivity") << QStringLiteral("re.caseSensitivity = 0") << 1;
    QTest::newRow("syntax") << QStringLiteral("re.patternSyntax = 1") << -1;
}

// Qt's object crashes when asked for positions or the matched length after
// such a change; the script reads the state of no match, as from a copy.
// The search ran in the helper (a long text) or in place.
void TestScriptPatterns::regExpMatchStateAfterChanges()
{
    QFETCH(QString, change);
    QFETCH(int, again);
    for (const char *text : {"'abbc'", "string.rep('x', 20000) .. 'abbc'"}) {
        // The state of no match is a length of -1, positions of -1 and empty captures, yet the
        // list of texts keeps its size, one for the whole match and one for each group of the new
        // pattern. A new search must then work as usual: where 'xbc' matches, the match "bc" is 2
        // long, otherwise the length stays -1.
        const QString code = QStringLiteral(
            "local re = RegExp('(b+)c') assert(re:indexIn(%1) >= 0) assert(re.matchedLength == 3) %2 "
            "assert(re.matchedLength == -1, 'length') assert(re:pos() == -1 and re:pos(1) == -1, 'pos') "
            "assert(re:cap() == '' and re:cap(1) == '', 'cap') "
            "assert(#re.capturedTexts == re.captureCount + 1, 'texts') "
            "assert(re:indexIn('xbc') == %3, 'search again') "
            "assert(re.matchedLength == (%3 >= 0 and 2 or -1), 'length again')")
                                 .arg(QString::fromLatin1(text), change)
                                 .arg(again);
        QCOMPARE(runSnippet(code), QString());
    }
    // A copy, and a change of minimal matching, keep the match, as Qt's do.
    for (const char *text : {"'abbc'", "string.rep('x', 20000) .. 'abbc'"}) {
        QCOMPARE(runSnippet(QStringLiteral("local re = RegExp('(b+)c') local at = re:indexIn(%1) local c = RegExp(re) "
                                           "assert(c.matchedLength == 3 and c:cap(1) == 'bb' and c:pos(1) == at, 'copy')")
                                .arg(QString::fromLatin1(text))),
                 QString());
    }
    // Minimal matching differs from the pattern, the case and the syntax here: setting it must
    // leave the last result readable, with length 3 and "bb" captured.
    QCOMPARE(runSnippet(QStringLiteral("local re = RegExp('(b+)c') re:indexIn('abbc') re.minimal = true "
                                       "assert(re.matchedLength == 3 and re:cap(1) == 'bb')")),
             QString());
}

void TestScriptPatterns::regExpRepeatCountsQtRejects_data()
{
    // The rows stand on both sides of the limit, 1024 being accepted and 1025 not. The limit is
    // tried on a single character, on a group, as an upper bound and with an open end; the last
    // row is valid although its counts multiply.
    QTest::addColumn<QString>("pattern");
    QTest::newRow("a hundred thousand") << QStringLiteral("a{100001}");
    QTest::newRow("group") << QStringLiteral("(ab){60000}");
    QTest::newRow("just above the largest") << QStringLiteral("a{1025}");
    QTest::newRow("upper bound") << QStringLiteral("(a{1000}){1,2000}");
    QTest::newRow("open") << QStringLiteral("a{1025,}");
    QTest::newRow("reversed") << QStringLiteral("a{3,2}");
    QTest::newRow("largest accepted") << QStringLiteral("(a{10}){1024}x{1024}");
}

// An invalid RegExp, as Qt's: isValid false and Qt's reason, no Lua error.
void TestScriptPatterns::regExpRepeatCountsQtRejects()
{
    QFETCH(QString, pattern);
    // Whether a pattern is valid, the reason and the result of a search are asked of QRegExp, not
    // written in the table, so a row cannot go wrong through its name.
    const QRegExp qt(pattern);
    QScriptState state;
    lua_pushstring(state.state(), pattern.toUtf8().constData());
    lua_setglobal(state.state(), "pattern");
    // The pattern is given once to the constructor and once to the property of an existing
    // expression, and both must agree on validity and reason. Searching with an invalid expression
    // must also give Qt's answer and raise nothing.
    const QString code = QStringLiteral(
        "local re = RegExp(pattern) local set = RegExp('a') set.pattern = pattern "
        "assert(re.isValid == %1 and set.isValid == %1, 'valid') "
        "assert(re.errorString == set.errorString) result = re.errorString .. ' ' .. re:indexIn('aaa')")
                             .arg(qt.isValid() ? QStringLiteral("true") : QStringLiteral("false"));
    QCOMPARE(runSnippet(state, code), QString());
    lua_getglobal(state.state(), "result");
    QCOMPARE(QString::fromUtf8(lua_tostring(state.state(), -1)),
             qt.errorString() + QLatin1Char(' ') + QString::number(QRegExp(qt).indexIn(QStringLiteral("aaa"))));
    lua_settop(state.state(), 0);
}

void TestScriptPatterns::regExpBuildsAsQt_data()
{
    // Kept as an expression such as string.rep, a pattern of thousands of characters stays one
    // short row, and the script works it out once for both sides.
    QTest::addColumn<QString>("pattern"); // a Lua expression
    QTest::addColumn<int>("syntax");
    QTest::addColumn<QString>("text");
    // Qt's answer (valid, error, captures, indexIn(text), matched length),
    // given where a sanitized build of this test takes Qt ten times as long;
    // empty: asked of Qt here.
    QTest::addColumn<QString>("qt");
    const int rx = QRegExp::RegExp;
    // Built in the helper: each takes Qt up to a second or so.
    QTest::newRow("1001 nested groups") << "string.rep('(', 1001) .. 'a' .. string.rep(')', 1001)" << rx << "xa"
                                        << QString();
    // This needs 101000 letters in a row to match, so "aaa" gives index -1 and length -1; building
    // it is what costs.
    QTest::newRow("a hundred counts of 1000") << "string.rep('a{1000}', 101)" << rx << "aaa"
                                              << "true no error occurred 0 -1 -1";
    QTest::newRow("counts inside counts") << "'(a{100}){1000}'" << rx << "aaa" << "true no error occurred 1 -1 -1";
    QTest::newRow("optional copies") << "'(a?){512}(b?){513}'" << rx << "aab" << "true no error occurred 2 0 3";
    QTest::newRow("optional copies and none") << "'(a?){1024}(b?){0}'" << rx << "aab"
                                              << "true no error occurred 2 0 2";
    // Each group may be left out, so the empty text already matches at index 0, before the x. The
    // answer is index 0 and length 0, with the 1024 groups counted as captures.
    QTest::newRow("optional groups") << "string.rep('(ab)?', 1024)" << rx << "xabab"
                                     << "true no error occurred 1024 0 0";
    QTest::newRow("empty alternatives") << "string.rep('(|a)', 300)" << rx << "aaa" << QString();
    QTest::newRow("long fixed string") << "string.rep('a.', 3000)" << int(QRegExp::FixedString) << "a.a." << QString();
    QTest::newRow("long wildcard") << "string.rep('a*', 100)" << int(QRegExp::Wildcard) << "aaa" << QString();
    QTest::newRow("back references") << "'(a)' .. string.rep('\\\\1', 40)" << rx << "aaa" << QString();
    // Invalid, as in Qt: no error, Qt's reason.
    QTest::newRow("stars") << "string.rep('*', 3000)" << rx << "aaa" << QString();
    QTest::newRow("bad repeat count") << "'x' .. string.rep('(a)', 1000) .. '{1025}'" << rx << "aaa" << QString();
    // Built in place.
    QTest::newRow("small") << "'(a)(b?)'" << rx << "xab" << QString();
    QTest::newRow("small invalid") << "'(a'" << rx << "xab" << QString();
}

// What Qt builds, the script builds, with Qt's answers: the ones the program
// builds itself and the ones only the helper builds, by the constructor and by
// a pattern set.
void TestScriptPatterns::regExpBuildsAsQt()
{
    QFETCH(QString, pattern);
    QFETCH(int, syntax);
    QFETCH(QString, text);
    QFETCH(QString, qt);
    QScriptState state;
    lua_State *L = state.state();
    QCOMPARE(runSnippet(state, QStringLiteral("pattern = %1").arg(pattern)), QString());
    lua_getglobal(L, "pattern");
    const QString value = QString::fromUtf8(lua_tostring(L, -1));
    lua_settop(L, 0);
    // The answer in the table is used when the row gives one. Otherwise QRegExp is built with the
    // same value and read in the same order that the script's answer function uses; the two
    // formats must stay alike.
    QString expected = qt;
    if (expected.isEmpty()) {
        QRegExp built(value, Qt::CaseSensitive, QRegExp::PatternSyntax(syntax));
        const int at = built.indexIn(text);
        expected = QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(built.isValid() ? QStringLiteral("true") : QStringLiteral("false"), built.errorString())
                       .arg(built.captureCount())
                       .arg(at)
                       .arg(built.matchedLength());
    }
    // The function searches before it reads the length, and both expressions go through it: the
    // one made by the constructor and the one that starts empty and gets its pattern later. The
    // assert compares these two, and the global "made" then carries the answer back to be compared
    // with Qt's.
    const QString code = QStringLiteral(
        "local function answer(re) local at = re:indexIn('%2') return tostring(re.isValid) .. ' ' .. re.errorString "
        ".. ' ' .. re.captureCount .. ' ' .. at .. ' ' .. re.matchedLength end "
        "made = answer(RegExp(pattern, 1, %1)) "
        "local set = RegExp('', 1, %1) set.pattern = pattern set = answer(set) "
        "assert(set == made, set)")
                             .arg(syntax)
                             .arg(text);
    QCOMPARE(runSnippet(state, code), QString());
    lua_getglobal(L, "made");
    QCOMPARE(QString::fromUtf8(lua_tostring(L, -1)), expected);
    lua_settop(L, 0);
}

void TestScriptPatterns::regExpLongBuildsAreAskedAbout_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("budget"); // megabytes; 0: the default
    QTest::addColumn<QString>("error"); // empty: the build goes on after "No"
    const QString stopped = QString::fromLatin1(luaStoppedMessage);
    QTest::newRow("wildcard stars") << "RegExp(string.rep('*', 8000), 1, 1)" << 0 << stopped;
    QTest::newRow("empty alternatives") << "RegExp(string.rep('(|a)', 4000))" << 0 << stopped;
    QTest::newRow("pattern set") << "local re = RegExp('a') re.pattern = string.rep('(|a)', 4000)" << 0 << stopped;
    // Under syntax 2, a fixed string, the 8000 stars are plain characters. It is the change to
    // syntax 1, the wildcard, that makes them costly, so the question has to come from setting the
    // property.
    QTest::newRow("syntax set") << "local re = RegExp(string.rep('*', 8000), 1, 2) re.patternSyntax = 1" << 0
                                << stopped;
    QTest::newRow("repeated lookahead past the budget") << "RegExp('(?=\\\\1{512}x{a})')" << 64
                                                        << QStringLiteral("not enough memory");
    // Each group may be empty, so the expression matches at 0 in 'ba' without taking a character,
    // which shows that the long build ended in a working expression.
    QTest::newRow("go on") << "local re = RegExp(string.rep('(|a)', 1500)) "
                              "assert(re.isValid and re.captureCount == 1500 and re:indexIn('ba') == 0)"
                           << 0 << QString();
}

// A build in the helper gets the watchdog's question on time; "Yes" ends it
// and the helper at once, "No" lets it finish. A build past the run's memory
// budget ends in "not enough memory", which pcall catches. The state goes on
// working after.
void TestScriptPatterns::regExpLongBuildsAreAskedAbout()
{
    QFETCH(QString, code);
    QFETCH(int, budget);
    QFETCH(QString, error);
    SearchWatchdogInterval interval(200);
    // The table gives megabytes and the shift turns them into bytes: 64 becomes 67108864, while 0
    // stays 0 and means the default.
    SearchMemoryBudget memory(qint64(budget) << 20);
    ScriptedPrompt prompt;
    // "No" until the build ends, but for a stop.
    const bool stop = error == QString::fromLatin1(luaStoppedMessage);
    // A build that is let go on can be asked about more than once, depending on the machine, so
    // there are eight refusals ready. A stop needs one answer, and a second question would fail
    // the count below.
    prompt.answers = stop ? QList<QUserPrompt::Button>{QUserPrompt::Yes}
                          : QList<QUserPrompt::Button>(8, QUserPrompt::No);
    QScriptState state;
    // Going through pcall shows that the error can be caught by a script; error(e, 0) then hands
    // it on unchanged, so that the row's text can be compared with it.
    const QString result =
        runSnippet(state, QStringLiteral("local ok, e = pcall(function() %1 end) if not ok then error(e, 0) end")
                              .arg(code));
    verifySnippetResult(result, error);
    if (stop) {
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        QCOMPARE(QRegExpSearchWorker::processId(state.state()), qint64(0));
        return;
    }
    // The row that runs out of memory is left out of this check, since it may reach its budget
    // before the first question is due.
    if (error.isEmpty())
        QVERIFY2(prompt.count(QStringLiteral("question")) >= 1, "no question");
    // Whether the build finished or failed, the same state must still build and search a fresh
    // expression: "bb" and the c-free tail match at 1.
    QCOMPARE(runSnippet(state, QStringLiteral("assert(RegExp('(b+)' .. string.rep('x?', 80)):indexIn('abbc') == 1)")),
             QString());
}

void TestScriptPatterns::regExpTooComplex_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("call"); // how the error names the script's line
    QTest::newRow("captures") << QStringLiteral("RegExp(string.rep('(a)', 33333))") << QStringLiteral(":1: ");
    QTest::newRow("captures set") << QStringLiteral("local re = RegExp('a')\nre.pattern = string.rep('(a)', 33333)")
                                  << QStringLiteral(":2: ");
    QTest::newRow("nested groups") << QStringLiteral("\n\nRegExp(string.rep('(', 40000) .. 'a' .. string.rep(')', 40000))")
                                   << QStringLiteral(":3: ");
}

// A pattern Qt's engine fails on ends the helper, not the program: the error
// says so at the script's line, and the state goes on working.
void TestScriptPatterns::regExpTooComplex()
{
    // The program itself must survive, so the checks go past the message: no text of a C++
    // exception may show in it, the failed helper must be gone, and a new search in the same state
    // must succeed.
    QFETCH(QString, code);
    QFETCH(QString, call);
    QScriptState state;
    const QString error = runSnippet(state, code);
    QVERIFY2(error.contains(call + QLatin1String("regular expression too complex")), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("std::")), qPrintable(error));
    QCOMPARE(QRegExpSearchWorker::processId(state.state()), qint64(0));
    QVERIFY2(runSnippet(state, QStringLiteral("assert(RegExp('b'):indexIn('abc') == 1)")).isEmpty(), "after the error");
}

// Every copy of a long text a search sends to the helper counts against the
// run's budget: one that would not fit is "not enough memory" before it is
// made, and a smaller one still runs.
void TestScriptPatterns::regExpSearchTextsCountAgainstTheBudget()
{
    // The subject of 10 million characters takes 10 MB as a Lua string and 20 MB in each UTF-16
    // copy, against a budget of 96 MB for the whole run. The second search works on a tenth of
    // that, once the first text is let go, and finds "abd" after exactly one million characters,
    // hence the index 1e6.
    SearchMemoryBudget memory(qint64(96) << 20);
    QScriptState state;
    QCOMPARE(runSnippet(state, QStringLiteral("local text = string.rep('ab', 5e6) "
                                              "local ok, e = pcall(function() return RegExp('ab(c|d)'):indexIn(text) end) "
                                              "assert(not ok and e:find('not enough memory'), e) text = nil "
                                              "local re = RegExp('ab(c|d)') "
                                              "assert(re:indexIn(string.rep('ab', 5e5) .. 'abd') == 1e6) "
                                              "assert(re:cap(1) == 'd')")),
             QString());
}

void TestScriptPatterns::regExpSameValueKeepsTheMatch_data()
{
    QTest::addColumn<QString>("pattern"); // a Lua expression
    QTest::newRow("built in place") << QStringLiteral("'(a)b'");
    // The 80 groups in front may all be empty, so they make the expression long to build without
    // changing what it finds: "ab" at 2, as in the row above.
    QTest::newRow("built in the helper") << QStringLiteral("string.rep('(?:|c)', 80) .. '(a)b'");
}

// As in Qt: a setting given the value it has keeps the match; another value
// forgets it.
void TestScriptPatterns::regExpSameValueKeepsTheMatch()
{
    QFETCH(QString, pattern);
    // The three settings are each given their own value back, and the match must still be
    // readable. The case sensitivity starts at 1, so setting 0 is a real change and must forget
    // the match.
    QCOMPARE(runSnippet(QStringLiteral("local r = RegExp(%1) assert(r:indexIn('xxab') == 2) "
                                       "r.pattern = r.pattern r.caseSensitivity = r.caseSensitivity "
                                       "r.patternSyntax = r.patternSyntax "
                                       "assert(r.matchedLength == 2 and r:cap(1) == 'a' and r:pos(1) == 2, 'kept') "
                                       "r.caseSensitivity = 0 assert(r.matchedLength == -1 and r:pos(1) == -1, 'forgot')")
                            .arg(pattern)),
             QString());
}

// RegExp.escape works in steps: a long text gives Qt's escape of it whole,
// and one whose result would not fit the budget is "not enough memory".
void TestScriptPatterns::regExpEscapeInSteps()
{
    SearchMemoryBudget memory(qint64(96) << 20);
    QScriptState state;
    // In the first text the dot and the parenthesis gain a backslash while the letters, the
    // accented one included, stay. In the second, 20 million dots turn into 40 million characters,
    // 80 MB as UTF-16, which does not fit beside the text itself and what is made of it.
    QCOMPARE(runSnippet(state, QStringLiteral("assert(RegExp.escape(string.rep('a.(é', 40000)) == "
                                              "string.rep('a\\\\.\\\\(é', 40000)) "
                                              "local text = string.rep('.', 20e6) "
                                              "local ok, e = pcall(RegExp.escape, text) "
                                              "assert(not ok and e:find('not enough memory'), e)")),
             QString());
}

// The helper dies with the program whatever kills it: a process searching
// through it is killed, and the helper goes too.
void TestScriptPatterns::regExpHelperDiesWithTheProgram()
{
    // The forked child plays the program that gets killed, and the test process watches from
    // outside through /proc.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // A search that takes minutes, in a plain state of this process.
        lua_State *L = luaL_newstate();
        QRegExpSearchRequest request;
        request.pattern = QStringLiteral("(a?){1000}b");
        request.text = QString(60, QLatin1Char('a'));
        QRegExpSearchResult result;
        QString error;
        // This call is meant not to return before the child is killed. If it did, _exit would end
        // the child without running the destructors and exit handlers it inherited from the test
        // process, which would otherwise clean up the parent's temporary folders.
        QRegExpSearchWorker::search(L, request, result, error);
        ::_exit(0);
    }
    qint64 helper = 0;
    QElapsedTimer timer;
    timer.start();
    // The helper's pid has to be learned while the child lives: once the child is dead, the helper
    // gets another parent and can no longer be found through it. The wait ends after a minute, so
    // a helper that never starts gives a failure and not a hang.
    while (helper == 0 && timer.elapsed() < 60000) {
        helper = childProcessOf(child);
        if (helper == 0)
            QThread::msleep(20);
    }
    ::kill(child, SIGKILL);
    // The child is collected here, so it does not stay a zombie. Both the kill and this wait come
    // before the check of the pid, because QVERIFY returns on failure and would leave the child
    // searching.
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY2(helper != 0, "no search helper started");
    timer.restart();
    // The orphaned helper may stay a zombie for as long as its new parent does not collect it, so
    // processRuns is asked, which counts a zombie as ended, and not processExists.
    while (processRuns(helper) && timer.elapsed() < 60000)
        QThread::msleep(20);
    QVERIFY2(!processRuns(helper), qPrintable(QString::number(helper)));
}

// A run's searches end with the run: a stop ends the search in progress at
// once, and closing the state ends its helper; nothing keeps working after.
void TestScriptPatterns::regExpSearchesEndWithTheRun()
{
    SearchWatchdogInterval interval(200);
    ScriptedPrompt prompt;
    qint64 helper = 0;
    {
        // The inner block exists to close this state before the check after it; the helper's pid
        // is kept outside to be looked up then.
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral("assert(RegExp('(a)x'):indexIn(string.rep('a', 20000) .. 'x') == 19999)")),
                 QString());
        helper = QRegExpSearchWorker::processId(state.state());
        QVERIFY(processExists(helper));
        // The helper's text stays for the next search; a new one replaces it.
        QCOMPARE(runSnippet(state, QStringLiteral("local t = string.rep('a', 20000) .. 'x' local re = RegExp('(a)x') "
                                                  "assert(re:lastIndexIn(t) == 19999 and re:cap(1) == 'a') "
                                                  "assert(re:indexIn(t .. 'ax') == 19999) "
                                                  "assert(re:indexIn('b' .. t, 3) == 20000)")),
                 QString());
        QCOMPARE(QRegExpSearchWorker::processId(state.state()), helper);
    }
    // processExists counts a zombie as present, so this asks for more than an ended helper:
    // closing the state must also have collected it.
    QVERIFY(!processExists(helper));

    QScriptState state;
    prompt.answers = {QUserPrompt::Yes};
    // A search of hours: it ends with the stop or not at all.
    const QString error = runSnippet(state, QStringLiteral("RegExp('(a?){1000}b'):indexIn(string.rep('a', 60))"));
    QVERIFY2(error.contains(QLatin1String(luaStoppedMessage)), qPrintable(error));
    QCOMPARE(QRegExpSearchWorker::processId(state.state()), qint64(0));
}

void TestScriptPatterns::regExpNestedLookaheadsSearchInTheHelper_data()
{
    QTest::addColumn<QString>("code");
    // The lookaheads stand one inside the other, four deep, each under a repetition. The subject
    // has no b, so the search cannot succeed early.
    QTest::newRow("four lookaheads") << QStringLiteral(
        "RegExp('((?!((?!((?!((?!a+b)a)+b)a)+b)a)+b)a)+b'):indexIn(string.rep('a', 84), 0)");
    // A set of 1,901 characters in three lookaheads.
    QTest::newRow("three lookaheads around a large set") << QStringLiteral(
        "local set = {} for i = 1, 1900 do set[i] = utf8char(0x800 + i) end "
        "local class = '[' .. table.concat(set) .. 'a]' "
        "RegExp('((?!((?!((?!' .. class .. '+b)a)+b)a)+b)a)+b'):indexIn(string.rep('a', 91), 0)");
}

// A search Qt's engine would spend minutes on, which the program took for
// cheap: lookaheads run again at each step of the search around them. It
// runs in the helper, where the question comes on time and "Yes" ends it.
void TestScriptPatterns::regExpNestedLookaheadsSearchInTheHelper()
{
    QFETCH(QString, code);
    SearchWatchdogInterval interval(200);
    ScriptedPrompt prompt;
    prompt.answers = {QUserPrompt::Yes};
    QScriptState state;
    // Writes a character of the three-byte range as UTF-8, for the large set: 0x801 gives the
    // bytes E0, A0 and 81. It holds for values from 0x800 to 0xFFFF, which covers the ones the row
    // asks for. It runs as a snippet first, so the function is a global when the row's code
    // starts.
    QCOMPARE(runSnippet(state, QStringLiteral("function utf8char(c) return string.char(0xE0 + math.floor(c / 4096), "
                                              "0x80 + math.floor(c / 64) % 64, 0x80 + c % 64) end")),
             QString());
    const QString error = runSnippet(state, code);
    QVERIFY2(error.contains(QLatin1String(luaStoppedMessage)), qPrintable(error));
    QCOMPARE(prompt.count(QStringLiteral("question")), 1);
    QCOMPARE(QRegExpSearchWorker::processId(state.state()), qint64(0));
}

// A search in the helper sends back where its captures are, not their texts:
// 90 captures of a long text are built only when asked for, each charged to
// the budget first, so that texts past it are "not enough memory" before
// they are made, and the program's memory does not grow for them.
void TestScriptPatterns::regExpCapturesChargedBeforeTheyAreMade()
{
    SearchMemoryBudget memory(qint64(64) << 20);
    QScriptState state;
    // Where the system refuses the reset, the peak may date from an earlier test and says nothing,
    // so the memory check at the end is left out and the script's own checks stand alone.
    const bool peak = resetPeakMemory();
    const qint64 before = peakMemory();
    // The 90 groups are nested around the same text, so each capture is the full million
    // characters, 2 MB as UTF-16. One of them fits into the 64 MB budget, the whole list does not.
    // The copy made after the failure must still be able to build its capture 45 from the
    // positions.
    QCOMPARE(runSnippet(state, QStringLiteral(
                                   "local text = string.rep('a', 1e6) "
                                   "local re = RegExp(string.rep('(', 90) .. '.*' .. string.rep(')', 90)) "
                                   "assert(re:indexIn(text) == 0 and re.matchedLength == 1e6, 'search') "
                                   "assert(re:pos(90) == 0 and #re:cap(90) == 1e6, 'one capture') "
                                   "local ok, e = pcall(function() return re.capturedTexts end) "
                                   "assert(not ok and e:find('not enough memory'), e) "
                                   "local copy = RegExp(re) assert(copy:cap(45) == text, 'copy')")),
             QString());
    if (peak) {
        // The 91 texts would be 180 MB.
        const qint64 grown = peakMemory() - before;
        // The limit of 100 MB lies between the budget of 64 and the 180 that the texts would take,
        // which leaves room for the search itself but not for the list.
        QVERIFY2(grown < (qint64(100) << 20), qPrintable(QString::number(grown >> 20)));
    }
}

void TestScriptPatterns::regExpHelperOutOfMemory_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("budget"); // megabytes; 0: the default
    QTest::addColumn<QString>("error"); // empty: it builds
    // Qt's engine does not check some of its allocations: past the helper's
    // limit it crashes, which is told as the memory it is.
    QTest::newRow("nested counts with strings held") << QStringLiteral(
        "held = string.rep('x', 100e6)\nRegExp('(((a{1000}){1000}){1000})')")
                                                     << 256 << QStringLiteral(":2: not enough memory");
    // The same 6000 groups as in the next row, where the default budget is enough for them; what
    // differs is the budget, not the pattern.
    QTest::newRow("captures past a small budget") << QStringLiteral("RegExp(('(a)'):rep(6000))") << 256
                                                  << QStringLiteral("not enough memory");
    // Some 600 MB of address space, barely touched.
    QTest::newRow("6000 captures") << QStringLiteral("local re = RegExp(('(a)'):rep(6000)) "
                                                     "assert(re.isValid and re.captureCount == 6000, 'built') "
                                                     "assert(re:indexIn(('a'):rep(6001)) == 0 and re:cap(6000) == 'a')")
                                   << 0 << QString();
}

// The helper running out of memory reads "not enough memory", whether Qt
// meets the failure as an exception or crashes on it; within the budget it
// builds what Qt builds. The state goes on working after.
void TestScriptPatterns::regExpHelperOutOfMemory()
{
    QFETCH(QString, code);
    QFETCH(int, budget);
    QFETCH(QString, error);
    SearchMemoryBudget memory(qint64(budget) << 20);
    ScriptedPrompt prompt;
    // More refusals than a build should need, so that a slow machine, where the question comes
    // several times, does not turn the row into a stop.
    prompt.answers = QList<QUserPrompt::Button>(64, QUserPrompt::No);
    QScriptState state;
    // The global "held" is cleared before the error is passed on. Otherwise its 100 million bytes
    // would still count against the budget when the state is tried again below.
    const QString result =
        runSnippet(state, QStringLiteral("local ok, e = pcall(function() %1 end) held = nil "
                                         "if not ok then error(e, 0) end")
                              .arg(code));
    verifySnippetResult(result, error);
    // A helper that crashed for lack of memory must not be reported the way a pattern too hard for
    // the engine is.
    QVERIFY2(!result.contains(QLatin1String("too complex")), qPrintable(result));
    // Collecting first gives back the memory of the failed attempt. The expression needs 80
    // letters in a row, so -1 is the right answer and shows that the state still searches.
    QCOMPARE(runSnippet(state, QStringLiteral("collectgarbage() assert(RegExp(string.rep('(a)', 80)):indexIn('xaa') == -1)")),
             QString());
}

void TestScriptPatterns::regExpNoMatchBeforeTheFirstSearch_data()
{
    QTest::addColumn<QString>("make"); // leaves the expression in re
    QTest::newRow("built") << QStringLiteral("re = RegExp('(a)(b)')");
    // The numbers are the case sensitivity, 0 for ignoring it, and the syntax, where 3 is
    // QRegExp::RegExp2.
    QTest::newRow("with settings") << QStringLiteral("re = RegExp('(a)(b)', 0, 3)");
    QTest::newRow("pattern set") << QStringLiteral("re = RegExp('x') re.pattern = '(a)(b)'");
    QTest::newRow("case set") << QStringLiteral("re = RegExp('(a)(b)') re.caseSensitivity = 0");
    QTest::newRow("empty") << QStringLiteral("re = RegExp()");
    QTest::newRow("copy of one gone") << QStringLiteral("do local o = RegExp('(a)(b)') re = RegExp(o) end");
    QTest::newRow("built in the helper") << QStringLiteral("re = RegExp(string.rep('(?:|c)', 80) .. '(a)(b)')");
}

// Before its first search an expression has no match, as in Qt: the matched
// length and every position are -1, whatever made it and whatever is gone
// since (an expression never reads another's match state).
void TestScriptPatterns::regExpNoMatchBeforeTheFirstSearch()
{
    QFETCH(QString, make);
    QScriptState state;
    // A value with a finalizer is finalized in one collection and freed in the next, so two calls
    // are needed for the original in the "copy of one gone" row to be gone for good before the
    // copy is read.
    QCOMPARE(runSnippet(state, make + QStringLiteral(" collectgarbage() collectgarbage() "
                                                     "assert(re.matchedLength == -1, 'length') "
                                                     "assert(re:pos(0) == -1 and re:pos(1) == -1, 'pos') "
                                                     "assert(re:cap(0) == '' and #re.capturedTexts == re.captureCount + 1)")),
             QString());
    // A copy made after a search has the match, once the first is gone too.
    QCOMPARE(runSnippet(state, QStringLiteral("local c do local o = RegExp('(a)(b)') o:indexIn('xab') c = RegExp(o) end "
                                              "collectgarbage() collectgarbage() "
                                              "assert(c.matchedLength == 2 and c:pos(0) == 1 and c:cap(2) == 'b')")),
             QString());
}

void TestScriptPatterns::nameFiltersSameAsQt_data()
{
    QTest::addColumn<QStringList>("nameFilters");
    QTest::addColumn<int>("filters");
    QTest::addColumn<int>("sort");
    const int files = int(QDir::Files);
    // For filters and sorting -1 is QDir's NoFilter and NoSort, which make a listing fall back on
    // the directory's own settings.
    QTest::newRow("directory's own") << QStringList{QStringLiteral("*.def")} << -1 << -1;
    QTest::newRow("two filters") << QStringList{QStringLiteral("*.def"), QStringLiteral("*.sff")} << files
                                 << int(QDir::Name);
    QTest::newRow("case sensitive") << QStringList{QStringLiteral("*.DEF")} << (files | int(QDir::CaseSensitive))
                                    << int(QDir::Name);
    QTest::newRow("hidden, ignoring case") << QStringList{QStringLiteral("k*"), QStringLiteral(".*")}
                                           << int(QDir::AllEntries | QDir::Hidden)
                                           << int(QDir::Name | QDir::IgnoreCase);
    QTest::newRow("all folders") << QStringList{QStringLiteral("*.def")} << int(QDir::Files | QDir::AllDirs)
                                 << int(QDir::Name | QDir::DirsFirst);
    // In the second filter the set holds a single opening bracket, which is how a wildcard asks
    // for that character itself; it is there for sprite[1].sff.
    QTest::newRow("sets and question marks") << QStringList{QStringLiteral("[kr]??*"), QStringLiteral("sprite[[]*")}
                                             << files << int(QDir::Name | QDir::Reversed);
    QTest::newRow("star") << QStringList{QStringLiteral("*")} << int(QDir::AllEntries | QDir::NoDotAndDotDot)
                          << int(QDir::Name);
    QTest::newRow("accents") << QStringList{QStringLiteral("É*")} << files << int(QDir::Name);
    QTest::newRow("no filter bits") << QStringList{QStringLiteral("*.DEF")} << int(QDir::NoFilter) << int(QDir::Name);
    QTest::newRow("empty table") << QStringList() << files << int(QDir::Name);
}

// entryList, entryInfoList, the constructors' filters with count and
// entryList(), and Directory.match give what QDir gives.
void TestScriptPatterns::nameFiltersSameAsQt()
{
    QFETCH(QStringList, nameFilters);
    QFETCH(int, filters);
    QFETCH(int, sort);
    const QString path = m_folder.path();
    const QDir plain(path);
    // The constructor takes one string and splits it at the semicolons, so the list is joined that
    // way. It also takes sorting before filters, the other way round from entryList.
    const QDir built(path, nameFilters.join(QLatin1Char(';')), QDir::SortFlags(sort), QDir::Filters(filters));
    // The text has four parts divided by #: the names listed with filters given, the names from
    // the directory built with them, its count, and a row of 1 and 0 telling which entries
    // Directory.match accepts. The script builds the same text.
    QString qt = plain.entryList(nameFilters, QDir::Filters(filters), QDir::SortFlags(sort)).join(QLatin1Char('|'));
    qt += QLatin1Char('#') + built.entryList().join(QLatin1Char('|'));
    qt += QLatin1Char('#') + QString::number(built.count());
    qt += QLatin1Char('#');
    for (const QString &name : plain.entryList(QDir::AllEntries | QDir::Hidden, QDir::Name))
        qt += QDir::match(nameFilters, name) ? QLatin1Char('1') : QLatin1Char('0');

    QScriptState state;
    lua_State *L = state.state();
    lua_pushstring(L, path.toUtf8().constData());
    lua_setglobal(L, "path");
    lua_newtable(L);
    for (int i = 0; i < nameFilters.size(); ++i) {
        lua_pushstring(L, nameFilters.at(i).toUtf8().constData());
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "filters");
    // The names come from entryInfoList and are first checked against entryList, so one comparison
    // covers both. In the last loop 0x107 is AllEntries with Hidden and 0 is sorting by name, the
    // same listing as on Qt's side; a different order would shift the 1 and 0 marks.
    const QString code = QStringLiteral(
        "local plain = Directory(path) "
        "local names = {} for _, info in ipairs(plain:entryInfoList(filters, %1, %2)) do "
        "names[#names + 1] = info.fileName end "
        "assert(table.concat(names, '|') == table.concat(plain:entryList(filters, %1, %2), '|')) "
        "local built = Directory(path, table.concat(filters, ';'), %2, %1) "
        "local r = table.concat(names, '|') .. '#' .. table.concat(built:entryList(), '|') .. '#' .. built.count .. '#' "
        "for _, name in ipairs(plain:entryList(0x107, 0)) do r = r .. (Directory.match(filters, name) and '1' or '0') end "
        "result = r")
                             .arg(filters)
                             .arg(sort);
    const QString error = runSnippet(state, code);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    lua_getglobal(L, "result");
    const QString script = QString::fromUtf8(lua_tostring(L, -1));
    lua_settop(L, 0);
    QCOMPARE(script, qt);
}

void TestScriptPatterns::findItemsSameAsQt_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("flags");
    const int wildcard = int(Qt::MatchWildcard);
    const int rx = int(Qt::MatchRegularExpression);
    const int cs = int(Qt::MatchCaseSensitive);
    QTest::newRow("wildcard") << "*.def" << wildcard;
    QTest::newRow("wildcard case sensitive") << "*.DEF" << (wildcard | cs);
    QTest::newRow("wildcard over a slash") << "a*b" << wildcard;
    QTest::newRow("wildcard set and question mark") << "[a-k]?m*" << wildcard;
    QTest::newRow("wildcard recursive") << "*x" << (wildcard | int(Qt::MatchRecursive));
    QTest::newRow("expression") << "\\.def$" << rx;
    QTest::newRow("expression case sensitive") << "^K" << (rx | cs);
    QTest::newRow("expression accents") << "^é" << rx;
    QTest::newRow("expression empty") << "" << rx;
    QTest::newRow("expression recursive") << "/x$" << (rx | int(Qt::MatchRecursive));
    QTest::newRow("contains") << "kfm" << int(Qt::MatchContains);
    QTest::newRow("contains case sensitive") << "KFM" << (int(Qt::MatchContains) | cs);
    QTest::newRow("contains nothing") << "" << int(Qt::MatchContains);
    QTest::newRow("contains wrapping") << "b" << (int(Qt::MatchContains) | int(Qt::MatchWrap));
    QTest::newRow("exactly") << "ab" << int(Qt::MatchExactly);
    QTest::newRow("exactly is case sensitive") << "AB" << int(Qt::MatchExactly);
    QTest::newRow("exactly recursive") << "ab/x" << (int(Qt::MatchExactly) | int(Qt::MatchRecursive));
    QTest::newRow("starts with") << "k" << int(Qt::MatchStartsWith);
    QTest::newRow("ends with case sensitive") << "DEF" << (int(Qt::MatchEndsWith) | cs);
    QTest::newRow("fixed string") << "kfm.DEF" << int(Qt::MatchFixedString);
    QTest::newRow("fixed string recursive") << "X.Y.Z/X" << (int(Qt::MatchFixedString) | int(Qt::MatchRecursive));
}

// findItems of a list, a table and a tree give what Qt's own give, for each
// match type, recursive or not.
void TestScriptPatterns::findItemsSameAsQt()
{
    QFETCH(QString, pattern);
    QFETCH(int, flags);
    // The texts include a pair that differs in case, a slash, brackets, dots and an empty one. The
    // accented one begins with a capital É, so Lua's upper, which works on bytes, and
    // QString::toUpper give the same text for the tree's second column.
    const QStringList texts{QStringLiteral("kfm.def"), QStringLiteral("KFM.DEF"), QStringLiteral("a/b"),
                            QStringLiteral("ab"), QStringLiteral("sprite[1].sff"), QStringLiteral("Évian"),
                            QString(), QStringLiteral("x.y.z")};
    QListWidget list;
    list.addItems(texts);
    QTableWidget table(int(texts.size()), 2);
    QTreeWidget tree;
    tree.setColumnCount(2);
    for (int i = 0; i < texts.size(); ++i) {
        // Rows 0, 3 and 6 get no item in either column, so the table has empty cells for the
        // search to meet; the other rows fill one column, in turn. The table and the tree own the
        // items given to them, and nothing here deletes any.
        if (i % 3 != 0)
            table.setItem(i, i % 2, new QTableWidgetItem(texts.at(i)));
        auto *item = new QTreeWidgetItem(QStringList{texts.at(i), texts.at(i).toUpper()});
        tree.addTopLevelItem(item);
        item->addChild(new QTreeWidgetItem(QStringList{texts.at(i) + QStringLiteral("/x"), QStringLiteral("c")}));
    }
    QString qt;
    for (QListWidgetItem *item : list.findItems(pattern, Qt::MatchFlags(flags)))
        qt += item->text() + QLatin1Char('|');
    qt += QLatin1Char('#');
    for (QTableWidgetItem *item : table.findItems(pattern, Qt::MatchFlags(flags)))
        if (item) // an empty cell's match has no item: the script's table has a hole there
            qt += item->text() + QLatin1Char('|');
    qt += QLatin1Char('#');
    for (QTreeWidgetItem *item : tree.findItems(pattern, Qt::MatchFlags(flags), 0))
        qt += item->text(0) + QLatin1Char('|');
    qt += QLatin1Char('#');
    for (QTreeWidgetItem *item : tree.findItems(pattern, Qt::MatchFlags(flags), 1))
        qt += item->text(0) + QLatin1Char('|');

    QScriptState state;
    lua_State *L = state.state();
    lua_pushstring(L, pattern.toUtf8().constData());
    lua_setglobal(L, "pattern");
    lua_newtable(L);
    for (int i = 0; i < texts.size(); ++i) {
        lua_pushstring(L, texts.at(i).toUtf8().constData());
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "texts");
    // Builds the same three widgets with the same contents; Lua counts from 1, so i - 1 stands for
    // the index on Qt's side. A match on an empty cell leaves a hole in the table's result, where
    // ipairs would stop, so the keys are gathered with pairs and sorted to get Qt's order back.
    const QString code = QStringLiteral(
        "local list = ListWidget() list:addItems(texts) "
        "local tab = TableWidget(#texts, 2) local tree = TreeWidget{columnCount = 2} "
        "for i, t in ipairs(texts) do "
        "  if (i - 1) % 3 ~= 0 then tab:setItem(i - 1, (i - 1) % 2, TableWidgetItem(t)) end "
        "  local item = TreeWidgetItem({t, t:upper()}) tree:addTopLevelItem(item) "
        "  item:addChild(TreeWidgetItem({t .. '/x', 'c'})) "
        "end "
        "local r = '' "
        "for _, item in ipairs(list:findItems(pattern, %1)) do r = r .. item.text .. '|' end r = r .. '#' "
        "local cells, rows = tab:findItems(pattern, %1), {} for row in pairs(cells) do rows[#rows + 1] = row end "
        "table.sort(rows) for _, row in ipairs(rows) do r = r .. cells[row].text .. '|' end r = r .. '#' "
        "for _, item in ipairs(tree:findItems(pattern, %1)) do r = r .. item:text(0) .. '|' end r = r .. '#' "
        "for _, item in ipairs(tree:findItems(pattern, %1, 1)) do r = r .. item:text(0) .. '|' end "
        "result = r")
                             .arg(flags);
    const QString error = runSnippet(state, code);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    lua_getglobal(L, "result");
    const QString script = QString::fromUtf8(lua_tostring(L, -1));
    lua_settop(L, 0);
    QCOMPARE(script, qt);
}

void TestScriptPatterns::longFiltersAnswerAsQt_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    // 150 letters followed by "bc": a filter that ends in b cannot match, one that ends in c can,
    // and both have stars enough to make the matcher work for its answer.
    const QString longName = QStringLiteral("string.rep('a', 150) .. 'bc'");
    QTest::newRow("match") << QStringLiteral("result = tostring(Directory.match('*a*a*a*b', %1))").arg(longName)
                           << QStringLiteral("false");
    QTest::newRow("match found") << QStringLiteral("result = tostring(Directory.match('*a*a*a*c', %1))").arg(longName)
                                 << QStringLiteral("true");
    QTest::newRow("entryList") << QStringLiteral("result = #Directory(folder):entryList({'*a*a*a*b'})")
                               << QStringLiteral("0");
    QTest::newRow("findItems expression") << QStringLiteral("local l = ListWidget() l:addItems{string.rep('a', 26)} "
                                                            "result = #l:findItems('(a+)+c', 4)")
                                          << QStringLiteral("0");
    QTest::newRow("findItems wildcard") << QStringLiteral("local l = ListWidget() l:addItems{%1, 'x'} "
                                                          "result = #l:findItems('*a*a*a*c', 5)")
                                               .arg(longName)
                                        << QStringLiteral("1");
}

// Name filters and findItems that Qt answers, however slowly, give Qt's
// answer, not an error.
void TestScriptPatterns::longFiltersAnswerAsQt()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (int i = 0; i < 5; ++i) {
        QFile file(QDir(folder.path()).filePath(QString(150 + i, QLatin1Char('a')) + QStringLiteral("bc")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Qt is asked first, in the same folder, to show that it finds none of the five names, which
    // all end in c. The script's listing is then held to the same answer.
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*a*a*a*b")}).size(), 0);
    QScriptState state;
    lua_pushstring(state.state(), folder.path().toUtf8().constData());
    lua_setglobal(state.state(), "folder");
    QCOMPARE(runSnippet(state, code), QString());
    lua_getglobal(state.state(), "result");
    QCOMPARE(QString::fromUtf8(luaL_tolstring(state.state(), -1, nullptr)), expected);
    lua_settop(state.state(), 0);
}

void TestScriptPatterns::runawayFilters_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");
    // The message names the filter that was given up. In the entryInfoList row it is the second of
    // two, so it must be the one at fault and not simply the first.
    const QString filter = QStringLiteral("name filter too complex: matching \"*a*a*a*a*c\"");
    // The same text as the file name in m_longNames, so the rows without a folder put the matcher
    // to the same work as the listings.
    const QString name = QStringLiteral("string.rep('a', 240) .. 'c' .. string.rep('a', 9)");
    QTest::newRow("entryList") << QStringLiteral("Directory(path):entryList({'*a*a*a*a*c'})") << filter;
    QTest::newRow("entryInfoList") << QStringLiteral("Directory(path):entryInfoList({'*.def', '*a*a*a*a*c'}, 2, 0)")
                                   << filter;
    QTest::newRow("constructor") << QStringLiteral("Directory(path, '*a*a*a*a*c'):entryList()") << filter;
    // Reading a property lists the folder too, so it has to raise the error as a method does. The
    // arguments after the filter are 0 for sorting by name and 2 for files.
    QTest::newRow("count") << QStringLiteral("local n = Directory(path, '*a*a*a*a*c', 0, 2).count") << filter;
    QTest::newRow("set name filters") << QStringLiteral("local d = Directory(path) d.nameFilters = {'*a*a*a*a*c'} "
                                                        "d:entryList(2)")
                                      << filter;
    QTest::newRow("match") << QStringLiteral("Directory.match('*a*a*a*a*c', %1)").arg(name) << filter;
    QTest::newRow("list wildcard") << QStringLiteral("local l = ListWidget() l:addItems{%1} "
                                                     "l:findItems('*a*a*a*a*c', 5)").arg(name)
                                   << QStringLiteral("wildcard too complex: the search was given up");
    // The group may take one letter or two, and 40 letters can be split that way in 165580141
    // ways. None reaches the end of the text, because "bc" follows.
    QTest::newRow("table expression") << QStringLiteral("local t = TableWidget(1, 1) t:setItem(0, 0, "
                                                        "TableWidgetItem(string.rep('a', 40) .. 'bc')) "
                                                        "t:findItems('(a|aa)+$', 4)")
                                      << QStringLiteral("regular expression too complex: the search was given up");
    // The flag 64 is MatchRecursive. The top item "top" fails at once, so the error has to come
    // from the child and be raised out of the search through the levels.
    QTest::newRow("tree child") << QStringLiteral("local t = TreeWidget() local top = TreeWidgetItem({'top'}) "
                                                  "t:addTopLevelItem(top) top:addChild(TreeWidgetItem({%1})) "
                                                  "t:findItems('*a*a*a*a*c', 5 + 64)").arg(name)
                                << QStringLiteral("wildcard too complex: the search was given up");
}

// Where Qt itself gives up matching (and would answer "no match" silently),
// the call raises an error instead.
void TestScriptPatterns::runawayFilters()
{
    QFETCH(QString, code);
    QFETCH(QString, error);
    QScriptState state;
    lua_pushstring(state.state(), m_longNames.path().toUtf8().constData());
    lua_setglobal(state.state(), "path");
    const QString raised = runSnippet(state, code);
    // At the script's line, also through a constructor or a property.
    QVERIFY2(raised.contains(QLatin1String(":1: ") + error), qPrintable(raised));
    // A simple filter over the same folder must still find its one file, so the failure before has
    // left nothing behind in the state.
    QVERIFY2(runSnippet(state, QStringLiteral("assert(#Directory(path):entryList({'*c*'}, 2) == 1)")).isEmpty(),
             "after the error");
}

// The cases create widgets, which need the application object that this macro sets up in main. The
// class is declared in this source file, so the code moc writes for it is included after it.
QTEST_MAIN(TestScriptPatterns)
#include "tst_scriptpatterns.moc"
