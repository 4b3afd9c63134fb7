// Folders, files, regular expressions and dates as scripts use them, each
// snippet in a fresh state on a temporary folder.

#include "engine/qscriptstate.h"

#include "filesizelimit.h"
#include "luasnippet.h"
#include "scriptedprompt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>

#include <time.h>
#include <unistd.h>

namespace {

// The error text of a snippet; empty when it ran through. DIR holds the
// folder the snippet works in.
QString run(const QString &code, const QString &dir = QString())
{
    return runSnippet(QStringLiteral("DIR = \"%1\"\n").arg(dir) + code);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Permissions bind root only by choice: a test of a read-only folder runs
// under an unprivileged user id while this lives.
class Unprivileged
{
public:
    Unprivileged()
        : m_root(geteuid() == 0)
    {
        if (m_root && seteuid(65534) != 0)
            m_root = false;
    }
    ~Unprivileged()
    {
        if (m_root && seteuid(0) != 0)
            qFatal("could not take back the user id");
    }
    // Whether permissions bind this process now.
    bool bound() const { return geteuid() != 0; }
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

private:
    bool m_root;
};


// The fixture of the name operations: a.txt, b.txt, sub/c.txt, empty/,
// deep/x/y/ (empty), link-a (to a.txt), link-sub (to sub), dangling (to
// missing/new).
void makeNameFixture(const QString &root)
{
    writeFile(root + "/a.txt", "a");
    writeFile(root + "/b.txt", "bb");
    QVERIFY(QDir(root).mkpath("sub") && QDir(root).mkpath("empty") && QDir(root).mkpath("deep/x/y"));
    writeFile(root + "/sub/c.txt", "ccc");
    QVERIFY(QFile::link(root + "/a.txt", root + "/link-a"));
    QVERIFY(QFile::link(root + "/sub", root + "/link-sub"));
    QVERIFY(QFile::link(root + "/missing/new", root + "/dangling"));
}

// Every entry under root, one line each: its name, kind, size, mode and a
// link's text, with root itself written R.
QStringList treeOf(const QString &root)
{
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        const QString kind = S_ISLNK(info.st_mode) ? "link" : S_ISDIR(info.st_mode) ? "folder" : "file";
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(path.mid(root.size()), kind)
                     .arg(S_ISREG(info.st_mode) ? qint64(info.st_size) : 0)
                     .arg(info.st_mode & 07777, 0, 8)
                     .arg(QFile::symLinkTarget(path).replace(root, "R"));
    }
    lines.sort();
    return lines;
}

// A name operation as a script calls it (DIR the fixture's folder) and as
// Qt does it on root.
struct NameOperation
{
    const char *tag;
    const char *lua;
    std::function<bool(const QString &root)> qt;
};

} // namespace

class TestScriptFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A zone with daylight saving time, given by rule so that it needs no
        // zone database.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }

    // The fixture: a.txt, B.lua, .hidden, run.sh (executable), sub/, link
    // (to a.txt), dangling (to nothing). Names sorted by name, case first.
    void listings_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("expected");

        QTest::newRow("dirs") << "entryList(1, 0)" << ".,..,sub";
        QTest::newRow("dirs without dot entries") << "entryList(4096 + 1, 0)" << "sub";
        QTest::newRow("files") << "entryList(2, 0)" << "B.lua,a.txt,link,run.sh";
        QTest::newRow("files, no symlinks") << "entryList(2 + 8, 0)" << "B.lua,a.txt,run.sh";
        QTest::newRow("all entries") << "entryList(7, 0)" << ".,..,B.lua,a.txt,link,run.sh,sub";
        QTest::newRow("all entries without dot entries") << "entryList(4096 + 7, 0)" << "B.lua,a.txt,link,run.sh,sub";
        QTest::newRow("own sort") << "entryList(4096 + 7)" << "a.txt,B.lua,link,run.sh,sub";
        QTest::newRow("no dot") << "entryList(0x2000 + 7, 0)" << "..,B.lua,a.txt,link,run.sh,sub";
        QTest::newRow("no dot dot") << "entryList(0x4000 + 7, 0)" << ".,B.lua,a.txt,link,run.sh,sub";
        QTest::newRow("both new bits") << "entryList(0x6000 + 7, 0)" << "B.lua,a.txt,link,run.sh,sub";
        QTest::newRow("hidden") << "entryList(4096 + 7 + 0x100, 0)" << ".hidden,B.lua,a.txt,link,run.sh,sub";
        QTest::newRow("system") << "entryList(4096 + 7 + 0x200, 0)" << "B.lua,a.txt,dangling,link,run.sh,sub";
        QTest::newRow("readable") << "entryList(4096 + 2 + 0x10, 0)" << "B.lua,a.txt,link,run.sh";
        QTest::newRow("writable") << "entryList(4096 + 2 + 0x20, 0)" << "B.lua,a.txt,link,run.sh";
        QTest::newRow("executable") << "entryList(4096 + 2 + 0x40, 0)" << "run.sh";
        QTest::newRow("modified, drives ignored") << "entryList(4096 + 7 + 0x80, 0)" << "B.lua,a.txt,link,run.sh,sub";
        QTest::newRow("name filter") << "entryList({\"*.txt\", \"*.sh\"}, 4096 + 7, 0)" << "a.txt,run.sh";
        QTest::newRow("name filter, all dirs") << "entryList({\"*.txt\"}, 4096 + 2 + 0x400, 0)" << "a.txt,sub";
        QTest::newRow("name filter ignores case") << "entryList({\"b*\"}, 4096 + 7, 0)" << "B.lua";
        QTest::newRow("name filter, case sensitive") << "entryList({\"b*\"}, 4096 + 7 + 0x800, 0)" << "";
        QTest::newRow("reversed") << "entryList(4096 + 2 + 8, 8)" << "run.sh,a.txt,B.lua";
        QTest::newRow("dirs first, ignoring case") << "entryList(4096 + 7 + 8, 4 + 16)" << "sub,a.txt,B.lua,run.sh";
        QTest::newRow("own settings") << "entryList()" << ".,..,a.txt,B.lua,link,run.sh,sub";
        QTest::newRow("constructor filters") << "entryList()"
                                             << "B.lua,a.txt,link,run.sh,sub";
        QTest::newRow("infos") << "entryInfoList(4096 + 7, 0)" << "B.lua,a.txt,link,run.sh,sub";
        // Times: .hidden newest, then a.txt (and link to it), run.sh, B.lua,
        // sub oldest; run.sh the largest file, the others of one byte.
        QTest::newRow("by time") << "entryList(4096 + 7, 1)" << "a.txt,link,run.sh,B.lua,sub";
        QTest::newRow("by time, reversed") << "entryList(4096 + 7, 1 + 8)" << "sub,B.lua,run.sh,link,a.txt";
        QTest::newRow("by time, dirs first") << "entryList(4096 + 7, 1 + 4)" << "sub,a.txt,link,run.sh,B.lua";
        QTest::newRow("by time, reversed, dirs last") << "entryList(4096 + 7, 1 + 8 + 0x20)"
                                                      << "B.lua,run.sh,link,a.txt,sub";
        QTest::newRow("by time with type: by name") << "entryList(4096 + 7, 1 + 0x80)" << "B.lua,a.txt,link,run.sh,sub";
        QTest::newRow("by size, ties by name") << "entryList(4096 + 2, 2)" << "run.sh,B.lua,a.txt,link";
        QTest::newRow("by size, ignoring case") << "entryList(4096 + 2, 2 + 16)" << "run.sh,a.txt,B.lua,link";
        QTest::newRow("by size, hidden, name filter") << "entryList({\"*.*\"}, 4096 + 2 + 0x100, 2 + 8)"
                                                      << "a.txt,B.lua,.hidden,run.sh";
        QTest::newRow("infos by time") << "entryInfoList(4096 + 7 + 0x100, 1)" << ".hidden,a.txt,link,run.sh,B.lua,sub";
        QTest::newRow("by type, ties by name") << "entryList(4096 + 7, 0x80)" << "link,sub,B.lua,run.sh,a.txt";
        QTest::newRow("by type, reversed, dirs first") << "entryList(4096 + 7, 0x80 + 8 + 4)"
                                                       << "sub,a.txt,run.sh,B.lua,link";
    }

    void listings()
    {
        QFETCH(QString, call);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.path();
        writeFile(path + "/a.txt", "a");
        writeFile(path + "/B.lua", "b");
        writeFile(path + "/.hidden", "h");
        writeFile(path + "/run.sh", "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(path + "/run.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QDir(path).mkdir("sub"));
        QVERIFY(QFile::link(path + "/a.txt", path + "/link"));
        QVERIFY(QFile::link(path + "/missing", path + "/dangling"));
        const std::pair<const char *, int> hoursLater[] = {{"sub", 0}, {"B.lua", 1}, {"run.sh", 2}, {"a.txt", 3}, {".hidden", 4}};
        for (const auto &[name, hours] : hoursLater) {
            const timespec times[2] = {{1700000000 + hours * 3600, 0}, {1700000000 + hours * 3600, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path + "/" + name).constData(), times, 0), 0);
        }

        const bool ownFilters = QByteArray(QTest::currentDataTag()) == "constructor filters";
        const QString make = ownFilters ? "Directory(DIR, \"*\", 0, 4096 + 7)" : "Directory(DIR)";
        const QString code = QString::fromUtf8(R"(
local d = %1
local list = d:%2
local names = {}
for i, v in ipairs(list) do names[i] = type(v) == "string" and v or v.fileName end
local got = table.concat(names, ",")
assert(got == "%3", got)
if %4 then assert(d:filter() == 4096 + 7, d:filter()) end
)").arg(make, call, expected, ownFilters ? "true" : "false");
        const QString error = run(code, path);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The binding reads a folder itself, a part at a time: its listings are
    // Qt's own, in Qt's order, for every sort a script may ask for.
    void listingsInQtsOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.path();
        const char *const names[] = {"b.TXT", "A.txt", "a.lua", "c", ".hidden", "Zed.sh", "d.tar.gz"};
        for (int i = 0; i < int(std::size(names)); ++i) {
            writeFile(path + "/" + names[i], QByteArray(i % 3 + 1, 'x'));
            const timespec times[2] = {{1700000000 + (i % 4) * 3600, 0}, {1700000000 + (i % 4) * 3600, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path + "/" + names[i]).constData(), times, 0), 0);
        }
        QVERIFY(QDir(path).mkdir("sub") && QDir(path).mkdir("Sub2.d"));
        QString expected = QStringLiteral("expected = {");
        for (int sort = 0; sort <= 0xff; ++sort) {
            // Locale-aware names compare by the collator either way; the
            // other bits are compared exactly.
            if (sort & QDir::LocaleAware)
                continue;
            const QStringList qt = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                        QDir::SortFlags(sort));
            expected += QStringLiteral("[%1] = \"%2\", ").arg(sort).arg(qt.join(QLatin1Char(',')));
        }
        expected += QStringLiteral("}\n");
        const QString error = run(expected + QStringLiteral(R"(
local d = Directory(DIR)
for sort, names in pairs(expected) do
  local got = table.concat(d:entryList(4096 + 7 + 0x100, sort), ",")
  assert(got == names, sort .. ": " .. got .. " / " .. names)
  local infos = {}
  for i, info in ipairs(d:entryInfoList(4096 + 7 + 0x100, sort)) do infos[i] = info.fileName end
  assert(table.concat(infos, ",") == names, sort)
end
)"), path);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // A listing of a large folder asks the watchdog's question while Qt
    // would still be reading it in one call, and a stop ends it there.
    void longListingsAsk_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("names") << ":entryList()";
        QTest::newRow("names, filtered by name") << ":entryList({'*.txt'}, 2, 0)";
        QTest::newRow("infos") << ":entryInfoList(2, 0x80)";
        QTest::newRow("count") << ".count";
    }
    void longListingsAsk()
    {
        QFETCH(QString, call);
        static QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (QDir(dir.path()).isEmpty()) {
            for (int i = 0; i < 20000; ++i) {
                QFile file(dir.path() + QStringLiteral("/f%1.txt").arg(i));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        ScriptedPrompt prompt;
        prompt.answers = {QUserPrompt::Yes};
        QScriptState::setWatchdogInterval(1);
        QScriptState state;
        const QString result = runSnippet(
            state, QStringLiteral("DIR = \"%1\"\nlisted = false local r = Directory(DIR)%2 listed = true")
                       .arg(dir.path(), call));
        QScriptState::setWatchdogInterval(0);
        QVERIFY2(result.contains(QLatin1String("stopped by the user")), qPrintable(result));
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        lua_getglobal(state.state(), "listed");
        QCOMPARE(lua_toboolean(state.state(), -1), 0);
        lua_settop(state.state(), 0);
    }

    // A recursive delete written for Qt 4 stays inside its folder: the guard
    // in rm stops the run should ".." ever appear.
    void recursiveDeleteStaysInside()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.path();
        QVERIFY(QDir(path).mkpath("victim/inner/deeper"));
        QVERIFY(QDir(path).mkpath("keep"));
        writeFile(path + "/victim/x.txt", "x");
        writeFile(path + "/victim/inner/deeper/y.txt", "y");
        writeFile(path + "/keep/k.txt", "k");
        const QString error = run(QString::fromUtf8(R"(
local root = DIR .. "/victim"
local function rm(path)
  assert(path:sub(1, #root) == root, "escaped: " .. path)
  for _, info in ipairs(Directory(path):entryInfoList(4096 + 7)) do
    assert(info.fileName ~= "." and info.fileName ~= "..", "listed " .. info.fileName)
    if info.isDir and not info.isSymLink then rm(info.absoluteFilePath)
    else assert(File.remove(info.absoluteFilePath)) end
  end
  assert(Directory(path):rmdir(path))
end
rm(root)
assert(not Directory(root).exists)
assert(#Directory(DIR .. "/keep"):entryInfoList(4096 + 7) == 1)
assert(#Directory(DIR):entryInfoList({"nothing*"}, 4096 + 7) == 0)
)"), path);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(readFile(path + "/keep/k.txt"), QByteArray("k"));
    }

    // The current folder and the search paths are the program's: a run may
    // change them for itself, and its state's end puts them back.
    void programPathsComeBackWhenTheStateCloses()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeFile(dir.path() + "/here.txt", "h");
        QDir::setSearchPaths("zt", {"/nonexistent-zt"});
        const QString before = QDir::currentPath();
        const QString error = run(QString::fromUtf8(R"(
assert(Directory.setCurrent(DIR))
assert(File.exists("here.txt"))
Directory.setCurrent("/")
Directory.setSearchPaths("zt", {DIR})
Directory.addSearchPath("zt", "/tmp")
Directory.addSearchPath("ztnew", DIR)
local paths = Directory.searchPaths("zt")
assert(#paths == 2 and paths[1] == DIR, #paths)
assert(File.exists("ztnew:here.txt"))
)"), dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(QDir::currentPath(), before);
        QCOMPARE(QDir::searchPaths("zt"), QStringList{"/nonexistent-zt"});
        QCOMPARE(QDir::searchPaths("ztnew"), QStringList());
        // A run that failed halfway is put back too.
        QVERIFY(!run("Directory.setCurrent(DIR); error('stop')", dir.path()).isEmpty());
        QCOMPARE(QDir::currentPath(), before);
        QDir::setSearchPaths("zt", {});
    }

    void folderAndInfoMembers()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeFile(dir.path() + "/data.bin", QByteArray(10, 'x'));
        const QString error = run(QString::fromUtf8(R"(
assert(Directory.separator() == "/")
assert(Directory.match({"*.a", "*.b"}, "x.b") and not Directory.match("*.a", "x.b"))
assert(Directory.cleanPath("/a/./b/../c") == "/a/c")
local d = Directory(DIR)
assert(d.exists == true and d.isAbsolute and not d.isRoot)
assert(not pcall(function() return d:exists("data.bin") end))
assert(d:mkdir("made") and Directory(DIR .. "/made").exists and d:rmdir("made"))
assert(d:mkpath("p/q/r") and d:rmpath("p/q/r") and not Directory(DIR .. "/p").exists)
local e = Directory(d); assert(e:cd("..")); assert(d.path == DIR)
local r = Directory("relative/x"); assert(r:makeAbsolute() == true and r.isAbsolute)
assert(d:filePath("x") == DIR .. "/x" and d:relativeFilePath(DIR .. "/a/b") == "a/b")
d.nameFilters = {"*.bin", 5}; assert(#d.nameFilters == 1 and d.count == 1)
local info = FileInfo(d, "data.bin")
assert(info.exists and info.size == 10 and info.isFile and info.suffix == "bin")
assert(info.lastModified.isValid and info.created.isValid and info.dir.path == DIR)
local missing = FileInfo(DIR .. "/none")
assert(missing.exists == false and missing.size == 0)
local rel = FileInfo("relative/name.txt")
assert(rel.makeAbsolute == true and rel.makeAbsolute == false and rel.isAbsolute)
assert(FileInfo(File(DIR .. "/data.bin")).size == 10)
)"), dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }


    // Removing, renaming, linking, making folders and setting permissions by
    // name answer as Qt's own members do and leave the same files behind,
    // links, folders, missing names and names that are taken included.
    void nameOperationsAsQt()
    {
        using R = const QString &;
        const NameOperation operations[] = {
            {"remove", "File.remove(DIR .. '/a.txt')", [](R r) { return QFile::remove(r + "/a.txt"); }},
            {"remove missing", "File.remove(DIR .. '/none')", [](R r) { return QFile::remove(r + "/none"); }},
            {"remove folder", "File.remove(DIR .. '/empty')", [](R r) { return QFile::remove(r + "/empty"); }},
            {"remove link", "File.remove(DIR .. '/link-a')", [](R r) { return QFile::remove(r + "/link-a"); }},
            {"remove dangling link", "File.remove(DIR .. '/dangling')",
             [](R r) { return QFile::remove(r + "/dangling"); }},
            {"remove in folder", "Directory(DIR):remove('sub/c.txt')",
             [](R r) { return QDir(r).remove("sub/c.txt"); }},
            {"remove own", "File(DIR .. '/b.txt'):remove()", [](R r) { return QFile(r + "/b.txt").remove(); }},
            {"rename", "File.rename(DIR .. '/a.txt', DIR .. '/new.txt')",
             [](R r) { return QFile::rename(r + "/a.txt", r + "/new.txt"); }},
            {"rename onto a file", "File.rename(DIR .. '/a.txt', DIR .. '/b.txt')",
             [](R r) { return QFile::rename(r + "/a.txt", r + "/b.txt"); }},
            {"rename to itself", "File.rename(DIR .. '/a.txt', DIR .. '/a.txt')",
             [](R r) { return QFile::rename(r + "/a.txt", r + "/a.txt"); }},
            {"rename missing", "File.rename(DIR .. '/none', DIR .. '/x')",
             [](R r) { return QFile::rename(r + "/none", r + "/x"); }},
            {"rename dangling link", "File.rename(DIR .. '/dangling', DIR .. '/x')",
             [](R r) { return QFile::rename(r + "/dangling", r + "/x"); }},
            {"rename link", "File.rename(DIR .. '/link-a', DIR .. '/moved')",
             [](R r) { return QFile::rename(r + "/link-a", r + "/moved"); }},
            {"rename into a folder", "File.rename(DIR .. '/a.txt', DIR .. '/link-sub/a.txt')",
             [](R r) { return QFile::rename(r + "/a.txt", r + "/link-sub/a.txt"); }},
            {"rename into a missing folder", "File.rename(DIR .. '/a.txt', DIR .. '/none/a.txt')",
             [](R r) { return QFile::rename(r + "/a.txt", r + "/none/a.txt"); }},
            {"rename own", "local f = File(DIR .. '/a.txt'); return f:rename(DIR .. '/c.txt') and f.fileName == DIR .. '/c.txt'",
             [](R r) { return QFile(r + "/a.txt").rename(r + "/c.txt"); }},
            {"rename folder", "Directory(DIR):rename('sub', 'sub2')", [](R r) { return QDir(r).rename("sub", "sub2"); }},
            {"rename folder onto folder", "Directory(DIR):rename('sub', 'empty')",
             [](R r) { return QDir(r).rename("sub", "empty"); }},
            {"permissions", "File.setPermissions(DIR .. '/a.txt', 0x4000 + 0x40)",
             [](R r) { return QFile::setPermissions(r + "/a.txt", QFile::ReadOwner | QFile::ReadGroup); }},
            {"permissions through a link", "File.setPermissions(DIR .. '/link-a', 0x7000)",
             [](R r) { return QFile::setPermissions(r + "/link-a", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }},
            {"permissions of missing", "File.setPermissions(DIR .. '/none', 0x7000)",
             [](R r) { return QFile::setPermissions(r + "/none", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }},
            {"permissions property", "local f = File(DIR .. '/b.txt'); f.permissions = 0x6600; return true",
             [](R r) { return QFile::setPermissions(r + "/b.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser) || true; }},
            {"link", "File.link(DIR .. '/a.txt', DIR .. '/new-link')",
             [](R r) { return QFile::link(r + "/a.txt", r + "/new-link"); }},
            {"link onto a file", "File.link(DIR .. '/a.txt', DIR .. '/b.txt')",
             [](R r) { return QFile::link(r + "/a.txt", r + "/b.txt"); }},
            {"link own", "File(DIR .. '/b.txt'):link(DIR .. '/sub/to-b')",
             [](R r) { return QFile(r + "/b.txt").link(r + "/sub/to-b"); }},
            {"mkdir", "Directory(DIR):mkdir('made')", [](R r) { return QDir(r).mkdir("made"); }},
            {"mkdir existing", "Directory(DIR):mkdir('sub')", [](R r) { return QDir(r).mkdir("sub"); }},
            {"mkdir without parent", "Directory(DIR):mkdir('none/x')", [](R r) { return QDir(r).mkdir("none/x"); }},
            {"mkdir on a dangling link", "Directory(DIR):mkdir('dangling')", [](R r) { return QDir(r).mkdir("dangling"); }},
            {"mkpath", "Directory(DIR):mkpath('p/q/r')", [](R r) { return QDir(r).mkpath("p/q/r"); }},
            {"mkpath existing", "Directory(DIR):mkpath('sub')", [](R r) { return QDir(r).mkpath("sub"); }},
            {"mkpath through a link", "Directory(DIR):mkpath('link-sub/n/m')",
             [](R r) { return QDir(r).mkpath("link-sub/n/m"); }},
            {"mkpath through a dangling link", "Directory(DIR):mkpath('dangling/z')",
             [](R r) { return QDir(r).mkpath("dangling/z"); }},
            {"mkpath through a file", "Directory(DIR):mkpath('a.txt/z')", [](R r) { return QDir(r).mkpath("a.txt/z"); }},
            {"rmdir", "Directory(DIR):rmdir('empty')", [](R r) { return QDir(r).rmdir("empty"); }},
            {"rmdir not empty", "Directory(DIR):rmdir('sub')", [](R r) { return QDir(r).rmdir("sub"); }},
            {"rmdir link", "Directory(DIR):rmdir('link-sub')", [](R r) { return QDir(r).rmdir("link-sub"); }},
            {"rmpath", "Directory(DIR):rmpath('deep/x/y')", [](R r) { return QDir(r).rmpath("deep/x/y"); }},
            {"rmpath missing", "Directory(DIR):rmpath('deep/none')", [](R r) { return QDir(r).rmpath("deep/none"); }},
            {"relative names", "Directory.setCurrent(DIR); return File.rename('a.txt', 'sub/../new.txt')",
             [](R r) { return QFile::rename(r + "/a.txt", r + "/sub/../new.txt"); }},
            {"empty names", "Directory(DIR):rmdir('') or Directory(DIR):remove('') or Directory(DIR):rename('', 'x')",
             [](R) { return false; }},
        };
        for (const NameOperation &operation : operations) {
            QTemporaryDir byQt;
            QTemporaryDir byScript;
            QVERIFY(byQt.isValid() && byScript.isValid());
            makeNameFixture(byQt.path());
            makeNameFixture(byScript.path());
            const bool expected = operation.qt(byQt.path());
            QString lua = QString::fromUtf8(operation.lua);
            if (!lua.contains(QLatin1String("return")))
                lua.prepend(QLatin1String("return "));
            const QString error = run(QStringLiteral("local got = (function() %1 end)()\n"
                                                     "assert(got == %2, tostring(got))")
                                          .arg(lua, expected ? "true" : "false"),
                                      byScript.path());
            QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(operation.tag, error)));
            const QStringList qtTree = treeOf(byQt.path());
            QStringList scriptTree = treeOf(byScript.path());
            scriptTree.replaceInStrings(byScript.path(), QStringLiteral("R"));
            QVERIFY2(scriptTree == qtTree, qPrintable(QStringLiteral("%1:\n%2\n--- Qt:\n%3")
                                                          .arg(operation.tag, scriptTree.join('\n'), qtTree.join('\n'))));
        }
    }

    // Bytes cross as they are: never through text, so bytes that are not
    // UTF-8 stay single bytes.
    void byteRoundTrips()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString error = run(QString::fromUtf8(R"(
local all = {}
for i = 0, 255 do all[#all + 1] = i end
local f = File(DIR .. "/all.bin")
assert(f:open(2) and f:write(all) == 256); f:close()
assert(f.size == 256)
assert(f:open(1))
local back = f:readAll(); f:close()
assert(#back == 256)
for i = 0, 255 do
  local want = i < 128 and i or i - 256
  assert(back[i + 1] == want, i .. " came back as " .. tostring(back[i + 1]))
end
local lone = File(DIR .. "/lone.bin")
assert(lone:open(2) and lone:write({233}) == 1); lone:close()
assert(lone.size == 1)
local m = File(DIR .. "/mixed.bin"); assert(m:open(2))
assert(m:write({65, "x", 66, 300, -1, 2.9}) == 6); m:close()
assert(m:open(1)); local r = m:read(2); assert(#r == 2 and r[1] == 65 and r[2] == 0)
assert(m:peek(1)[1] == 66 and m:pos() == 2)
local rest = m:read(1e12); assert(#rest == 4 and rest[2] == 44 and rest[3] == -1 and rest[4] == 2)
assert(m.atEnd and #m:read(5) == 0 and #m:read(-3) == 0); m:close()
)"), dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        QCOMPARE(readFile(dir.path() + "/all.bin"), all);
        QCOMPARE(readFile(dir.path() + "/lone.bin"), QByteArray("\xe9"));
        QCOMPARE(readFile(dir.path() + "/mixed.bin"), QByteArray("A\0B,\xff\x02", 6));
    }

    void linesAndMembers()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeFile(dir.path() + "/lines.txt", "one\ntwo long line\n\xe9nd");
        const QString error = run(QString::fromUtf8(R"(
local f = File(DIR .. "/lines.txt")
assert(f.exists and File.exists(DIR .. "/lines.txt") and not File.exists(DIR .. "/nope"))
assert(f:open(1) and f.openMode == 1)
local l = f:readLine(); assert(#l == 4 and l[4] == 10)
-- as in Qt, the limit counts a terminating byte
local part = f:readLine(3); assert(#part == 2 and part[1] == 116)
local rest = f:readLine(1e9); assert(#rest == 12 and rest[12] == 10)
local last = f:readLine(0); assert(#last == 3 and last[1] == -23)
assert(#f:readLine() == 0 and f.atEnd)
assert(f:seek(4) and f:pos() == 4 and f:reset() and f:pos() == 0)
f:close()
local c = File(DIR .. "/created.txt"); assert(not c.exists and c:open() and c.exists); c:close()
assert(c:copy(DIR .. "/copied.txt") and File.exists(DIR .. "/copied.txt"))
assert(File.rename(DIR .. "/copied.txt", DIR .. "/moved.txt") and File.remove(DIR .. "/moved.txt"))
assert(c:remove() and not File.exists(DIR .. "/created.txt"))
)"), dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void fileCallErrors_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("no parameterless File") << "File()" << "No matching overload found";
        QTest::newRow("text is no byte table") << "local f = File(DIR .. '/t'); f:open(2); f:write('abc')"
                                               << "No matching overload found";
        QTest::newRow("endless device") << "local z = File('/dev/zero'); assert(not z:open(1))"
                                        << "";
        QTest::newRow("file too large for one table")
            << "local n = DIR .. '/big'; local f = File(n); assert(f:open(2)); f:close()\n"
               "assert(File.resize(n, 34 * 1048576) and f:open(1) and f:seek(1)); f:readAll()"
            << "more than 32 MB left to read";
        QTest::newRow("file of a deleted parent")
            << "local o = Object(); local f = File(DIR .. '/t', o); o = nil; collectgarbage(); collectgarbage()\n"
               "return f.fileName"
            << "object no longer exists";
    }

    void fileCallErrors()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString result = run(code, dir.path());
        QVERIFY2(result.contains(error), qPrintable(result));
    }

    // Failures come back as false, -1 and an error code; nothing raises or
    // crashes, and what was there before stays.
    void failedOpens()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.path();
        QVERIFY(QDir(path).mkdir("ro"));
        writeFile(path + "/ro/kept.txt", "kept");
        writeFile(path + "/plain.txt", "plain");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                | QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(path + "/ro", QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                        | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(path + "/ro/kept.txt", QFile::ReadOwner | QFile::ReadOther));
        QString error;
        {
            Unprivileged guard;
            // Without a user id to drop to, root writes anywhere: only the
            // failures that bind root too are tried then.
            error = run(QStringLiteral("BOUND = %1\n").arg(guard.bound() ? "true" : "false") + QString::fromUtf8(R"(
local ro = DIR .. "/ro"
if BOUND then
  local f = File(ro .. "/new.txt")
  assert(not f:open(2) and f.error ~= 0 and f.errorString ~= "")
  assert(f:write({1, 2}) == -1 and #f:readAll() == 0)
  local k = File(ro .. "/kept.txt")
  assert(not k:open(2) and not k:open(3) and not k:open(4) and k.error ~= 0)
  assert(not k:resize(0) and not k:remove() and not k:rename(ro .. "/other.txt"))
  assert(not File.copy(DIR .. "/plain.txt", ro .. "/copy.txt"))
  assert(not Directory(ro):mkdir("sub") and not Directory(ro):remove("kept.txt"))
  local t = TemporaryFile(ro .. "/tmpXXXXXX"); assert(not t:open())
end
local missing = File(DIR .. "/none/x.txt"); assert(not missing:open(2) and missing.error ~= 0)
local absent = File(DIR .. "/absent.txt"); assert(not absent:open(1) and absent.error ~= 0)
assert(not File(DIR .. "/plain.txt/below"):open(2))
)"), path);
        }
        QFile::setPermissions(path + "/ro", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(readFile(path + "/ro/kept.txt"), QByteArray("kept"));
        QCOMPARE(QDir(path + "/ro").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"kept.txt"});
    }

    // A write past the file-size limit (a full disk alike) reports failure.
    void failedWrites_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("buffered") << 2;
        QTest::newRow("unbuffered") << 2 + 32;
    }

    void failedWrites()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString error;
        {
            FileSizeLimit limit(4096);
            error = run(QString::fromUtf8(R"(
local big = {}
for i = 1, 100000 do big[i] = i % 256 end
local f = File(DIR .. "/big.bin")
assert(f:open(%1))
local n = f:write(big)
assert(n >= -1 and n < #big, "the write was reported whole")
-- the file is full: what comes next fails outright and says so
local m = f:write({1})
local flushed = f:flush()
assert(m == -1 or not flushed, "a write past the limit was reported done")
assert(f.error ~= 0 and f.errorString ~= "", "no error code")
f:close()
)").arg(mode), dir.path());
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(QFileInfo(dir.path() + "/big.bin").size() <= 4096);
    }

    // io's handles keep Lua's behaviour for every read form, mode and
    // method; loadfile reads source as the stand-alone interpreter does. F
    // names a file holding the row's bytes.
    void ioFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("code");
        QTest::newRow("lines") << QByteArray("a\nbb\n\nc") << R"(
local t = {}; for l in io.lines(F) do t[#t + 1] = l end; assert(table.concat(t, ',') == 'a,bb,,c')
local f = io.open(F); assert(f:read() == 'a' and f:read('*L') == 'bb\n' and f:read('L') == '\n')
assert(f:read('*l') == 'c' and f:read('*l') == nil and f:read('*a') == '' and f:read(0) == nil); f:close()
)";
        QTest::newRow("numbers") << QByteArray("  12 0x1F -3.5e2\n4.5 abc") << R"(
local f = io.open(F)
assert(f:read('*n') == 12 and f:read('*n') == 31 and f:read('*n') == -350 and f:read('n') == 4.5)
assert(f:read('*n') == nil and f:read('*a') == 'abc')
local g = io.open(F); local a, b, c = g:read('*n', '*l', '*l'); assert(a == 12 and b == ' 0x1F -3.5e2' and c == '4.5 abc')
)";
        QTest::newRow("counts and zeros") << QByteArray("ab\0cd\nef", 8) << R"(
local f = io.open(F, 'rb')
assert(f:read(2) == 'ab' and f:read(0) == '' and f:read('*l') == '\0cd' and f:read(10) == 'ef' and f:read(1) == nil)
)";
        QTest::newRow("lines with formats") << QByteArray("1 2\n3 4\n") << R"(
local sum = 0; for a, b in io.open(F):lines('*n', '*n') do sum = sum + a * b end; assert(sum == 14)
local n = 0; for l in io.lines(F, '*L') do n = n + #l end; assert(n == 8)
local it = io.lines(F); while it() do end; assert(not pcall(it))
)";
        QTest::newRow("default input and output") << QByteArray("first\nsecond\n") << R"(
assert(io.type(io.input(F)) == 'file' and io.read() == 'first' and io.read('*a') == 'second\n')
io.output(F .. '.out'); io.write('x', 1); io.close(); io.output(io.stdout)
assert(io.open(F .. '.out'):read('*a') == 'x1')
for l in io.lines() do error('standard input is empty') end
)";
        QTest::newRow("modes") << QByteArray("abc") << R"(
local f = assert(io.open(F, 'r+')); assert(f:seek('set', 1) == 1); f:write('Z'); f:seek('set')
assert(f:read('*a') == 'aZc'); f:close(); assert(io.type(f) == 'closed file' and not pcall(f.read, f))
local a = assert(io.open(F, 'ab')); a:write('!'); a:close(); assert(io.open(F):read('*a') == 'aZc!')
local p = assert(io.open(F, 'a+')); p:write('?'); p:seek('set'); assert(p:read('*a') == 'aZc!?'); p:close()
assert(io.open(F, 'w')):close(); assert(io.open(F):read('*a') == '')
assert(io.open(F, 'w+')):write('new'):close(); assert(io.open(F):read('*a') == 'new')
assert(not pcall(io.open, F, 'rw') and not pcall(io.open, F, 'x'))
assert(not pcall(io.open(F).read, io.open(F), '*x'))
assert(tostring(io.open(F)):find('^file %(') and io.type(io.stdout) == 'file')
local missing, why, code = io.open(F .. '.none'); assert(missing == nil and why:find('No such file') and code > 0)
)";
        QTest::newRow("loadfile") << QByteArray("\xEF\xBB\xBF#!/usr/bin/lua\nlocal x = ...\nreturn value, x") << R"(
local f = assert(loadfile(F, 'bt', {value = 5})); local a, b = f(7); assert(a == 5 and b == 7)
value = 6; assert(dofile(F) == 6)
)";
        QTest::newRow("loadfile keeps line numbers") << QByteArray("#!x\n\nerror('here')") << R"(
local ok, why = pcall(dofile, F); assert(not ok and why:find(':3: here'), why)
)";
        QTest::newRow("no precompiled chunks") << QByteArray("\x1bLua\x52\0", 6) << R"(
local f, why = loadfile(F); assert(f == nil and why:find('binary'), why)
)";
        QTest::newRow("syntax errors") << QByteArray("return +") << R"(
local f, why = loadfile(F); assert(f == nil and why:find('unexpected symbol'), why)
)";
    }

    void ioFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, code);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("f"));
        writeFile(path, bytes);
        const QString error = run(QStringLiteral("F = DIR .. '/f'\n") + code, dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void temporaryFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString error = run(QString::fromUtf8(R"(
local t = TemporaryFile(DIR .. "/tmpXXXXXX")
assert(t.autoRemove and t.fileTemplate == DIR .. "/tmpXXXXXX")
assert(t:open())
local name = t.fileName
assert(name ~= "" and File.exists(name) and t:write({1, 2, 3}) == 3 and t:seek(0) and #t:readAll() == 3)
assert(t:pos() == 3 and t.size == 3 and t.isOpen)
t = nil; collectgarbage(); collectgarbage()
assert(not File.exists(name))
local kept = TemporaryFile(DIR .. "/keepXXXXXX"); kept.autoRemove = false; assert(kept:open())
KEPT = kept.fileName
assert(TemporaryFile.createLocalFile(DIR .. "/nothing") == nil)
)"), dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void regularExpressions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");

        QTest::newRow("captures") << QString::fromUtf8(R"(
local rx = RegExp("^(\\w+)\\.(\\w+)$")
assert(rx.isValid and not rx.isEmpty and rx.captureCount == 2)
assert(rx:indexIn("kfm.def") == 0 and rx:cap() == "kfm.def" and rx:cap(1) == "kfm" and rx:cap(2) == "def")
assert(rx:pos(2) == 4 and rx:pos() == rx:pos(0) and rx.matchedLength == 7)
local t = rx.capturedTexts; assert(#t == 3 and t[1] == rx:cap(0) and t[2] == "kfm" and t[3] == "def")
assert(rx:indexIn("no match here") == -1 and rx:cap(5) == "")
assert(rx:exactMatch("a.b") and not rx:exactMatch("a.b.c"))
)") << QString();
        QTest::newRow("greedy and minimal") << QString::fromUtf8(R"(
local rx = RegExp("a.*b")
assert(rx:indexIn("xaXbYbz") == 1 and rx.matchedLength == 5 and rx:cap() == "aXbYb")
rx.minimal = true; assert(rx.minimal == true)
assert(rx:indexIn("xaXbYbz") == 1 and rx.matchedLength == 3 and rx:cap() == "aXb")
local copy = RegExp(rx); assert(copy.minimal and copy.pattern == "a.*b")
)") << QString();
        QTest::newRow("case") << QString::fromUtf8(R"(
assert(RegExp("abc"):indexIn("xABC") == -1 and RegExp("abc").caseSensitivity == 1)
assert(RegExp("abc", 0):indexIn("xABC") == 1)
local rx = RegExp("abc"); rx.caseSensitivity = 0; assert(rx:indexIn("ABC") == 0 and rx.caseSensitivity == 0)
)") << QString();
        QTest::newRow("syntaxes and offsets") << QString::fromUtf8(R"(
local w = RegExp("*.txt", 0, 1); assert(w:exactMatch("A.TXT") and w.patternSyntax == 1)
assert(RegExp("a+b", 1, 2):indexIn("xa+b") == 1)
local rx = RegExp("o")
assert(rx:indexIn("foo boo", 3) == 5 and rx:indexIn("foo", 0, 0) == rx:indexIn("foo"))
assert(rx:lastIndexIn("foo boo") == 6 and rx:lastIndexIn("foo boo", 4) == 2)
assert(rx:lastIndexIn("foo boo") == rx:lastIndexIn("foo boo", -1, 0))
assert(RegExp("^o"):indexIn("foo", 1, 1) == 1 and RegExp("^o"):indexIn("foo", 1, 0) == -1)
assert(RegExp.escape("a.b*") == "a\\.b\\*")
assert(RegExp("\xC3\xA9+"):indexIn("caf\xC3\xA9\xC3\xA9") == 3)
)") << QString();
        QTest::newRow("invalid pattern") << QString::fromUtf8(R"(
local rx = RegExp("a{2,1}")
assert(not rx.isValid and rx.errorString ~= "" and rx:indexIn("aa") == -1)
assert(RegExp().isEmpty and RegExp().pattern == "")
)") << QString();
        QTest::newRow("read-only property") << QStringLiteral("RegExp('a').isValid = true")
                                            << QStringLiteral("property 'isValid' is read only");
        QTest::newRow("too many arguments") << QStringLiteral("RegExp('a'):indexIn('a', 0, 0, 0)")
                                            << QStringLiteral("No matching overload found");
    }

    void regularExpressions()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        verifySnippetResult(run(code), error);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");

        QTest::newRow("month ends") << QString::fromUtf8(R"(
assert(Date(2024, 1, 31):addMonths(1) == Date(2024, 2, 29))
assert(Date(2023, 1, 31):addMonths(1) == Date(2023, 2, 28))
assert(Date(2024, 3, 31):addMonths(-1) == Date(2024, 2, 29))
local leap = Date(2024, 2, 29)
assert(leap:addYears(1) == Date(2025, 2, 28) and leap == Date(2024, 2, 29))
assert(Date(2023, 12, 31):addDays(1) == Date(2024, 1, 1) and Date(2024, 3, 1):addDays(-1).day == 29)
assert(Date(2024, 1, 1):daysTo(Date(2025, 1, 1)) == 366 and Date(2024, 2, 1):daysInMonth() == 29)
assert(Date(2024, 1, 1) < Date(2024, 1, 2) and Date(2024, 1, 2) >= Date(2024, 1, 1))
assert(Date(2024, 12, 31):dayOfYear() == 366 and Date(2024, 1, 1):dayOfWeek() == 1)
)") << QString();
        QTest::newRow("validity") << QString::fromUtf8(R"(
assert(Date.isValid(2023, 2, 29) == false and Date.isLeapYear(2024))
assert(Date(2023, 2, 29):isValid() == false and Date(2024, 2, 29):isValid())
assert(Date().isNull and Date():toString() == "" and Date(2023, 2, 30):toString() == "")
assert(Time.isValid(23, 59, 59) and not Time.isValid(24, 0, 0) and Time.isValid(1, 2, 3, 999))
local d = Date(2000, 1, 1); assert(not d:setDate(2001, 2, 30)); assert(d:setDate(2001, 2, 28) and d.month == 2)
assert(Date.fromJulianDay(Date(2024, 5, 6):toJulianDay()) == Date(2024, 5, 6))
)") << QString();
        QTest::newRow("texts") << QString::fromUtf8(R"(
assert(tostring(Date(2024, 2, 29)) == Date(2024, 2, 29):toString(0))
assert(Date(2024, 2, 29):toString(1) == "2024-02-29" and Date(2024, 2, 29):toString("dd.MM.yyyy") == "29.02.2024")
assert(Date.fromString("2024-02-29", 1) == Date(2024, 2, 29))
assert(Date.fromString("29/02/2024", "dd/MM/yyyy") == Date(2024, 2, 29))
assert(Date.fromString(tostring(Date(2024, 2, 29))) == Date(2024, 2, 29))
assert(Date(2024, 2, 29):toString(2) ~= "" and Date(2024, 2, 29):toString(7) ~= "")
assert(Date.longMonthName(1) ~= "" and Date.shortDayName(7) ~= "" and Date.longMonthName(13) == "")
assert(Time.fromString("12:34:56", "hh:mm:ss") == Time(12, 34, 56))
assert(Time(1, 2, 3):toString("hh:mm:ss") == "01:02:03" and tostring(Time(1, 2, 3)) == "01:02:03")
assert(DateTime.fromString("2024-02-29T10:00:00", 1).date == Date(2024, 2, 29))
)") << QString();
        QTest::newRow("times") << QString::fromUtf8(R"(
assert(Time(23, 59):addSecs(120) == Time(0, 1) and Time(0, 0):addMSecs(-1) == Time(23, 59, 59, 999))
assert(Time(10, 0):secsTo(Time(11, 0)) == 3600 and Time(10, 0):msecsTo(Time(10, 0, 1)) == 1000)
local t = Time(); assert(t.isNull)
assert(t:setHMS(1, 2, 3) == nil and t == Time(1, 2, 3) and t.msec == 0)
assert(t:setHMS(25, 0, 0, 0) == false and t:setHMS(1, 2, 3, 4) == true and t.msec == 4)
)") << QString();
        QTest::newRow("stopwatch") << QString::fromUtf8(R"(
local t = Time(); t:start()
assert(t:isValid() and t.elapsed >= 0 and t.elapsed < 5000)
while t.elapsed < 20 do end
local before = t:restart()
assert(before >= 20 and t.elapsed < before)
)") << QString();
        QTest::newRow("epoch and zones") << QString::fromUtf8(R"(
local epoch = DateTime.fromTime_t(0)
assert(epoch.timeSpec == 0 and epoch.time.hour == 1)
local utc = epoch:toUTC()
assert(utc.timeSpec == 1 and utc:toString(1) == "1970-01-01T00:00:00Z" and utc == epoch)
assert(utc:toTime_t() == 0 and epoch:toTime_t() == 0)
assert(DateTime.fromTime_t(-86400):toUTC().date == Date(1969, 12, 31))
assert(DateTime.fromTime_t(4294967296):toUTC().date == Date(2106, 2, 7))
local late = DateTime(Date(2024, 1, 31), Time(23, 30), 1):toLocalTime()
assert(late.date == Date(2024, 2, 1) and late.time == Time(0, 30))
assert(DateTime(Date(2024, 1, 31), Time(23, 30), 1):toTimeSpec(0) == late)
local spring = DateTime(Date(2024, 3, 30), Time(12, 0))
assert(spring:secsTo(spring:addDays(1)) == 23 * 3600 and spring:daysTo(spring:addDays(1)) == 1)
assert(spring:addSecs(86400).time == Time(13, 0))
local eom = DateTime(Date(2024, 1, 31), Time(12, 0), 1):addMonths(1)
assert(eom.date == Date(2024, 2, 29) and eom.timeSpec == 1)
assert(DateTime(Date(2024, 2, 29), Time(0, 0)):addYears(1).date == Date(2025, 2, 28))
local s = DateTime(); s:setTime_t(3600); assert(s:toUTC().time == Time(1, 0) and s:toTime_t() == 3600)
assert(DateTime():toTime_t() == -1 and DateTime().isNull and not DateTime().isValid)
local z = DateTime(Date(2024, 6, 1), Time(12, 0)); z:setTimeSpec(1); assert(z.timeSpec == 1 and z.time.hour == 12)
z.timeSpec = 0; assert(z.timeSpec == 0)
local now = DateTime.currentDateTime(); assert(now.isValid and now:addMSecs(1) > now)
)") << QString();
        QTest::newRow("parts are copies") << QString::fromUtf8(R"(
local dt = DateTime(Date(2024, 1, 1), Time(12, 0))
assert(dt.isValid and DateTime(Date(2024, 1, 1)).time == Time(0, 0))
dt.date:setDate(2000, 1, 1); assert(dt.date == Date(2024, 1, 1))
dt.date = Date(2025, 1, 1); assert(dt.date == Date(2025, 1, 1) and dt.time == Time(12, 0))
dt.time = Time(8, 15); assert(dt.time == Time(8, 15) and dt.date.year == 2025)
local copy = DateTime(dt); copy.date = Date(1999, 1, 1); assert(dt.date.year == 2025)
)") << QString();
        QTest::newRow("read-only property") << QStringLiteral("local d = Date(2024, 1, 1); d.day = 3")
                                            << QStringLiteral("property 'day' is read only");
        QTest::newRow("wrong class") << QStringLiteral("Date(2024, 1, 1):daysTo(Time(1, 0))")
                                     << QStringLiteral("No matching overload found");
        QTest::newRow("number as text") << QStringLiteral("Date.fromString(20240101)")
                                        << QStringLiteral("No matching overload found");
    }

    void dates()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        verifySnippetResult(run(code), error);
    }
};

QTEST_MAIN(TestScriptFiles)
#include "tst_scriptfiles.moc"
