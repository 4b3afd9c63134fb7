// Every path a script names goes through one guard: the system's files
// (/proc, /sys, /dev, after links and ".."), FIFOs, devices, sockets and
// folders never open for a script, whichever way in it takes; reads are
// bounded by what was read; a failed write says false; a failing model
// operation gives false without a box.

#include "core/fileutils.h"
#include "core/qtextcodeclist.h"
#include "engine/qscriptstate.h"
#include "filesizelimit.h"
#include "kfmscriptfixture.h"
#include "scriptedprompt.h"
#include "sprites/qsprites.h"
#include "sandbox/qscriptpathacts.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A global string for a snippet: a path as the system spells it, or the
// bytes of a name that is not text.
struct Global
{
    Global(const char *name, const QString &path)
        : name(name)
        , value(QFile::encodeName(path))
    {
    }
    Global(const char *name, const QByteArray &bytes)
        : name(name)
        , value(bytes)
    {
    }
    const char *name;
    QByteArray value;
};

// The error text of code run in a fresh state with the globals given;
// empty when it ran through.
QString runWith(const QString &code, const QList<Global> &globals = {})
{
    QScriptState state;
    lua_State *L = state.state();
    for (const Global &global : globals) {
        lua_pushlstring(L, global.value.constData(), size_t(global.value.size()));
        lua_setglobal(L, global.name);
    }
    QString error;
    try {
        state.runString(code);
    } catch (const std::exception &) {
        error = state.lastError();
        if (error.isEmpty())
            error = QStringLiteral("error");
    }
    lua_settop(L, 0);
    return error;
}

// Every way a script names a file, each expected to refuse `name`; the
// snippet fails naming the ways that let it through. `spare` is a new file
// in a good folder. A name whose bytes are not text (bytesOnly) reaches Qt's
// ways in as another name (its bytes read as Latin-1): only the ways that
// take the bytes as they are count there.
const char everyWayIn[] = R"lua(
local let = {}
local function expect(way, refused) if not refused then let[#let + 1] = way end end
expect('io.open', io.open(name, 'rb') == nil)
expect('io.open r+b', io.open(name, 'r+b') == nil)
expect('io.open w', io.open(name, 'wb') == nil)
expect('io.open a+', io.open(name, 'a+') == nil)
expect('io.lines', not pcall(io.lines, name))
expect('io.input', not pcall(io.input, name))
expect('io.output', not pcall(io.output, name))
expect('loadfile', loadfile(name) == nil)
expect('dofile', not pcall(dofile, name))
if bytesOnly then
  assert(#let == 0, 'let through: ' .. table.concat(let, ', '))
  return
end
expect('File:open', not File(name):open(1))
expect('File:open rw', not File(name):open())
expect('File.copy from', not File.copy(name, spare))
expect('File.setPermissions', not File.setPermissions(name, File.permissions(name)))
expect('File.resize', not File.resize(name, 0))
expect('Image()', Image(name):isNull())
expect('Image:load', not Image():load(name))
expect('Image:save', not Image(4, 4, 5):save(name, 'PNG'))
local p = project()
local sprites, count = p.sprites, p.sprites.count
expect('sprites:fromFile', not sprites:fromFile(name, false))
expect('sprites:toFile', not sprites:toFile(name, 0, true))
expect('palette:fromFile', not sprites:paletteAt(0):fromFile(name))
expect('palette:toFile', not sprites:paletteAt(0):toFile(name))
expect('animations:fromFile', not p.animations:fromFile(name, 0, false))
expect('animations:toFile', not p.animations:toFile(name, false, true))
expect('commands:fromFile', not p.commands:fromFile(name, 0, false))
expect('commands:toFile', not p.commands:toFile(name, false, true))
expect('definitions:toFile', not p.definitions:toFile(name, false, true))
expect('states:fromFile', not p:states(0):fromFile(name, 0, false))
expect('Project:fromFile', not p:fromFile(name, 0, false, false))
expect('Project:toFile', not p:toFile(name, false))
assert(p.sprites.count == count, 'the sprites changed')
assert(#let == 0, 'let through: ' .. table.concat(let, ', '))
)lua";

// A result that ran through (error empty) or failed with a message holding
// error.
void verifyResult(const QString &result, const QString &error)
{
    if (error.isEmpty())
        QVERIFY2(result.isEmpty(), qPrintable(result));
    else
        QVERIFY2(result.contains(error), qPrintable(result));
}

// The boxes a run showed, less the watchdog's question, which comes or not
// as the run's length on a loaded machine decides.
QList<ScriptedPrompt::Shown> boxesShown(const ScriptedPrompt &prompt)
{
    QList<ScriptedPrompt::Shown> boxes;
    for (const ScriptedPrompt::Shown &shown : prompt.shown) {
        if (shown.kind != QLatin1String("question") || shown.title != QLatin1String("Script running"))
            boxes << shown;
    }
    return boxes;
}

// The bytes this process has read so far, by any thread: what a read that
// should stop early took in, however long a loaded machine made it take.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// Whether a reader waits on the FIFO at `path`: true when one held it open
// all of `patience` milliseconds after a writer came; false when no reader
// had it open or the last one let go. A reader that judges the FIFO and
// refuses it lets go at once; one that waited for a writer keeps it open to
// read, and closing the writer here ends its read. The verdict rests on
// whether the reader goes, not on how soon: a loaded machine may hold a
// reader back for a while, never for the whole patience, which a reader
// that goes ends at once.
bool fifoReaderWaits(const QByteArray &path, int patience = 50000)
{
    const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    bool held = true;
    while (held && clock.elapsed() < patience) {
        // A write end polls as an error once no reader is left.
        pollfd probe{writer, POLLOUT, 0};
        if (::poll(&probe, 1, 0) == 1 && (probe.revents & POLLERR))
            held = false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(writer);
    return held;
}

// A link a thread flips among its targets as fast as it can while a script
// acts through it. Racing shows only what never happens (a file outside read
// or changed); what should happen is shown once the link is settled on its
// first target, as a scheduler may let every act of the race meet a bad
// target. With a FIFO among the targets, the thread now and then settles the
// link on the first target and asks whether a reader waits on the FIFO.
class FlippedLink
{
public:
    explicit FlippedLink(const QByteArray &name, const QByteArray &fifo = QByteArray())
        : m_name(name)
        , m_fresh(name + ".new")
        , m_fifo(fifo)
    {
    }
    ~FlippedLink() { settle(); }
    FlippedLink(const FlippedLink &) = delete;
    FlippedLink &operator=(const FlippedLink &) = delete;

    // Starts flipping among targets, the first of them first; false when the
    // link could not be made.
    bool race(const QList<QByteArray> &targets)
    {
        settle();
        m_targets = targets;
        if (!pointAt(m_targets.first()))
            return false;
        m_stop = false;
        m_thread = std::thread([this] {
            QElapsedTimer sinceProbe;
            sinceProbe.start();
            for (qsizetype i = 1; !m_stop; ++i) {
                pointAt(m_targets.at(i % m_targets.size()));
                if (m_fifo.isEmpty() || sinceProbe.elapsed() < 100)
                    continue;
                pointAt(m_targets.first());
                if (fifoReaderWaits(m_fifo))
                    m_readerWaited = true;
                sinceProbe.restart();
            }
        });
        return true;
    }
    // Stops the thread and leaves the link on the first target; false when
    // it could not be put there.
    bool settle()
    {
        if (!m_thread.joinable())
            return false;
        m_stop = true;
        m_thread.join();
        return pointAt(m_targets.first());
    }
    // Whether a reader ever waited on the FIFO.
    bool readerWaited() const { return m_readerWaited; }

private:
    bool pointAt(const QByteArray &target) const
    {
        ::unlink(m_fresh.constData());
        return ::symlink(target.constData(), m_fresh.constData()) == 0
            && ::rename(m_fresh.constData(), m_name.constData()) == 0;
    }

    const QByteArray m_name;
    const QByteArray m_fresh;
    const QByteArray m_fifo;
    QList<QByteArray> m_targets;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_readerWaited{false};
    std::thread m_thread;
};

} // namespace

class TestScriptPaths : public QObject
{
    Q_OBJECT

    KfmScriptFixture m_kfm;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        if (!corpusAvailable())
            QSKIP("the corpus is not available");
        QVERIFY(m_dir.isValid());
        m_kfm.start();
        QVERIFY(m_kfm.open());
    }
    void cleanupTestCase()
    {
        m_kfm.close();
        m_kfm.stop();
    }
    void cleanup() { setScriptReadLimit(0); }

    void systemAndSpecialFilesRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        const QString dir = m_dir.path();
        QTest::newRow("/proc/self/mem") << "/proc/self/mem" << QByteArray();
        QTest::newRow("/proc/self/environ") << "/proc/self/environ" << QByteArray();
        QTest::newRow("/proc/self/pagemap") << "/proc/self/pagemap" << QByteArray();
        QTest::newRow("/sys") << "/sys/kernel/notes" << QByteArray();
        QTest::newRow("/dev/full") << "/dev/full" << QByteArray();
        QTest::newRow("/dev/zero") << "/dev/zero" << QByteArray();
        QTest::newRow("new file in /dev") << "/dev/zandrel-paths-test" << QByteArray();

        const QString memLink = dir + QStringLiteral("/mem-link");
        QFile::link(QStringLiteral("/proc/self/mem"), memLink);
        QTest::newRow("link to /proc/self/mem") << memLink << QByteArray();
        // A link to a name not made yet: a write would make its target.
        const QString newDevLink = dir + QStringLiteral("/dev-link");
        QFile::link(QStringLiteral("/dev/zandrel-paths-test"), newDevLink);
        QTest::newRow("link to a new name in /dev") << newDevLink << QByteArray();
        QTest::newRow("relative climb into /proc")
            << QDir::current().relativeFilePath(QStringLiteral("/proc/self/environ")) << QByteArray();
        QTest::newRow("climb from a missing folder")
            << dir + QStringLiteral("/missing")
                   + QStringLiteral("/..").repeated(QDir::cleanPath(dir).count(QLatin1Char('/')) + 1)
                   + QStringLiteral("/proc/self/mem") << QByteArray();

        const QString fifo = dir + QStringLiteral("/fifo");
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
        QTest::newRow("FIFO") << fifo << QByteArray();
        const QString fifoLink = dir + QStringLiteral("/fifo-link");
        QFile::link(fifo, fifoLink);
        QTest::newRow("link to a FIFO") << fifoLink << QByteArray();
        QTest::newRow("folder") << dir << QByteArray();

        const QString socketPath = dir + QStringLiteral("/socket");
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(socketPath);
        if (fd >= 0 && size_t(native.size()) < sizeof address.sun_path) {
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
                QTest::newRow("socket") << socketPath << QByteArray();
        }
        if (fd >= 0)
            ::close(fd);

        // Names that are not text, judged by their own bytes.
        const QByteArray folder = QFile::encodeName(dir);
        const QByteArray envName = folder + "/env\xff";
        ::symlink("/proc/self/environ", envName.constData());
        QTest::newRow("non-text link to /proc/self/environ") << QString() << envName;
        const QByteArray memName = folder + "/mem\xff";
        ::symlink("/proc/self/mem", memName.constData());
        QTest::newRow("non-text link to /proc/self/mem") << QString() << memName;
        const QByteArray pipeName = folder + "/pipe\xff";
        ::mkfifo(pipeName.constData(), 0600);
        QTest::newRow("non-text FIFO") << QString() << pipeName;
    }
    void systemAndSpecialFilesRefused()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        const Global name = bytes.isEmpty() ? Global("name", path) : Global("name", bytes);
        ScriptedPrompt prompt;
        const QString spare = m_dir.filePath(QStringLiteral("spare"));
        QString code = QString::fromLatin1(everyWayIn);
        if (!bytes.isEmpty())
            code.prepend(QStringLiteral("bytesOnly = true\n"));
        const QString result = runWith(code, {name, {"spare", spare}});
        // Nothing waited or read without end: either would never return.
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QVERIFY2(boxesShown(prompt).isEmpty(), qPrintable(boxesShown(prompt).value(0).title));
        QVERIFY(!QFileInfo::exists(spare));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/dev/zandrel-paths-test")));
        // The script sees why.
        verifyResult(runWith(QStringLiteral("local f, why = io.open(name); assert(not f); error(why)"), {name}),
                     QStringLiteral("not a"));
    }

    // Files on a disk still work every way, new ones included.
    void goodFilesStillWork()
    {
        ScriptedPrompt prompt;
        const QString folder = m_dir.filePath(QStringLiteral("good"));
        QVERIFY(QDir().mkpath(folder));
        const QString result = runWith(QStringLiteral(R"lua(
local f = assert(io.open(folder .. '/code.lua', 'wb')); f:write('return 7'); f:close()
assert(dofile(folder .. '/code.lua') == 7 and loadfile(folder .. '/code.lua')() == 7)
for line in io.lines(folder .. '/code.lua') do assert(line == 'return 7') end
local g = File(folder .. '/code.lua'); assert(g:open(1)); assert(#g:readAll() == 8); assert(g:close())
assert(File.copy(folder .. '/code.lua', folder .. '/copy.lua'))
assert(Image(4, 4, 5):save(folder .. '/new.png'))
assert(not Image(folder .. '/new.png'):isNull() and Image():load(folder .. '/new.png', 'PNG'))
local p = project()
assert(p.animations:toFile(folder .. '/new.air', false, true))
assert(p.animations:fromFile(folder .. '/new.air', 0, false))
assert(p.commands:toFile(folder .. '/new.cmd', false, true))
assert(p.commands:fromFile(folder .. '/new.cmd', 0, false))
assert(p.sprites:paletteAt(0):toFile(folder .. '/new.act'))
assert(Directory(folder):mkdir('sub') and Directory(folder):rmdir('sub'))
)lua"),
                                       {{"folder", folder}});
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QVERIFY(boxesShown(prompt).isEmpty());
    }

    // Folders a script makes or removes go through the guard too.
    void systemFoldersRefused()
    {
        const QString link = m_dir.filePath(QStringLiteral("dev"));
        QFile::link(QStringLiteral("/dev"), link);
        const QString result = runWith(QStringLiteral(R"lua(
assert(not Directory('/dev'):mkdir('zandrel-paths-test'))
assert(not Directory(link):mkpath('zandrel-paths-test/a'))
assert(not Directory('/proc/self'):rmdir('fd'))
assert(not Directory(link):rename('null', 'zandrel-paths-test'))
)lua"),
                                       {{"link", link}});
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/dev/zandrel-paths-test")));
    }

    // The program's own standard input is never read: without a name,
    // loadfile and dofile read an empty input.
    void noNameReadsNothing()
    {
        int pipeEnds[2];
        QCOMPARE(::pipe(pipeEnds), 0);
        const char text[] = "return 42\n";
        QCOMPARE(qint64(::write(pipeEnds[1], text, sizeof text - 1)), qint64(sizeof text - 1));
        ::close(pipeEnds[1]);
        const int savedInput = ::dup(0);
        ::dup2(pipeEnds[0], 0);
        ::close(pipeEnds[0]);
        const QString result = runWith(QStringLiteral("local f = assert(loadfile()); assert(select('#', f()) == 0)\n"
                                                      "assert(select('#', dofile()) == 0)\n"
                                                      "assert(io.read('*a') == '')\n"));
        char left[16] = {};
        const ssize_t unread = ::read(0, left, sizeof left);
        ::dup2(savedInput, 0);
        ::close(savedInput);
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QCOMPARE(QByteArray(left, int(qMax<ssize_t>(0, unread))), QByteArray(text));
    }

    // Reads are bounded by what was read, not by what the size says.
    void readsAreCapped()
    {
        setScriptReadLimit(1024);
        const QString big = m_dir.filePath(QStringLiteral("big"));
        const QString exact = m_dir.filePath(QStringLiteral("exact"));
        for (const auto &[path, size] : {std::pair{big, 2000}, std::pair{exact, 1024}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, 'x'));
        }
        verifyResult(runWith(QStringLiteral("local f = File(big); assert(f:open(1)); f:readAll()"), {{"big", big}}),
                     QStringLiteral("more than 1024 bytes left to read"));
        verifyResult(runWith(QStringLiteral("local f = File(exact); assert(f:open(1))\n"
                                            "assert(#f:readAll() == 1024)\n"
                                            "local g = File(big); assert(g:open(1)); assert(#g:read(1e12) == 1024)"),
                             {{"big", big}, {"exact", exact}}),
                     QString());
        // The model's reader: /proc/self/pagemap says its size is 0 and holds
        // gigabytes.
        const qint64 before = bytesReadSoFar();
        QVERIFY(before >= 0);
        QByteArray bytes("kept");
        QVERIFY(!readRegularFile(QStringLiteral("/proc/self/pagemap"), bytes, qint64(1) << 20));
        QCOMPARE(bytes, QByteArray("kept"));
        const qint64 read = bytesReadSoFar() - before;
        QVERIFY2(read < (qint64(64) << 20), qPrintable(QString::number(read)));
    }

    // Every read form of io, and loadfile, stops at the read limit with a
    // clear error, counting what was read: a sparse file of zeros holds no
    // line end, a file of spaces no number, and neither ends soon.
    void ioReadsAreCapped_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        const QString tooMuch = QStringLiteral("more than 1 MB in one read");
        QTest::newRow("*a") << "io.open(zeros):read('*a')" << tooMuch;
        QTest::newRow("*l") << "io.open(zeros):read('*l')" << tooMuch;
        QTest::newRow("*L") << "io.open(zeros):read('*L')" << tooMuch;
        QTest::newRow("*n") << "io.open(spaces):read('*n')" << tooMuch;
        QTest::newRow("a count") << "io.open(zeros):read(1e12)" << tooMuch;
        QTest::newRow("several formats") << "io.open(exact):read('*a', '*a', 1)" << QString();
        QTest::newRow("file lines") << "for l in io.open(zeros):lines() do end" << tooMuch;
        QTest::newRow("io.lines") << "for l in io.lines(zeros, '*L') do end" << tooMuch;
        QTest::newRow("io.read") << "io.input(zeros); io.read('*l')" << tooMuch;
        QTest::newRow("loadfile of a long comment")
            << "local f, why = loadfile(comment); assert(not f); error(why, 0)" << "larger than 1 MB";
        QTest::newRow("dofile of a long comment") << "dofile(comment)" << "larger than 1 MB";
        QTest::newRow("up to the limit")
            << "local f = io.open(exact); assert(#f:read('*a') == 1048576 and f:read('*a') == '')\n"
               "assert(#io.open(exact):read(1e12) == 1048576 and #io.open(exact):read('*l') == 1048576)\n"
               "assert(loadfile(exact))"
            << QString();
    }
    void ioReadsAreCapped()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        setScriptReadLimit(qint64(1) << 20);
        const QString zeros = m_dir.filePath(QStringLiteral("sparse-zeros"));
        const QString comment = m_dir.filePath(QStringLiteral("sparse-comment.lua"));
        const QString spaces = m_dir.filePath(QStringLiteral("spaces"));
        const QString exact = m_dir.filePath(QStringLiteral("exact-limit"));
        for (const auto &[path, start, size] :
             {std::tuple{zeros, QByteArray(), qint64(1) << 32}, std::tuple{comment, QByteArray("--[["), qint64(1) << 32},
              std::tuple{spaces, QByteArray(qint64(3) << 20, ' '), qint64(3) << 20},
              std::tuple{exact, QByteArray("--") + QByteArray((qint64(1) << 20) - 2, 'x'), qint64(1) << 20}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(start) == start.size());
            QVERIFY(file.resize(size));
        }
        const qint64 before = bytesReadSoFar();
        QVERIFY(before >= 0);
        verifyResult(runWith(code, {{"zeros", zeros}, {"comment", comment}, {"spaces", spaces}, {"exact", exact}}),
                     error);
        // Each read stopped near the limit, not at the end of 4 GB.
        const qint64 read = bytesReadSoFar() - before;
        QVERIFY2(read < (qint64(64) << 20), qPrintable(QString::number(read)));
    }

    // A link flipped between a good file, /proc/self/environ and a FIFO while
    // a script opens it by name: each open gives the good file or a refusal,
    // and none waits for a writer. Settled on the good file, every way opens it.
    void linkSwappedWhileOpening()
    {
        const QString good = m_dir.filePath(QStringLiteral("swap-good.lua"));
        {
            QFile file(good);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("return 'good'");
        }
        const QByteArray fifo = QFile::encodeName(m_dir.filePath(QStringLiteral("swap-fifo")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        const QByteArray name = QFile::encodeName(m_dir.filePath(QStringLiteral("swap")));
        FlippedLink link(name, fifo);
        QVERIFY(link.race({QFile::encodeName(good), "/proc/self/environ", fifo}));
        const QString raced = runWith(QStringLiteral(R"lua(
for i = 1, 4000 do
  local f = io.open(name, 'rb')
  if f then
    local text = f:read('*a'); f:close()
    assert(text == "return 'good'", 'io.open read another file')
  end
  local chunk, why = loadfile(name)
  if chunk then assert(chunk() == 'good') else assert(why:find('not a'), why) end
  local g = File(name)
  if g:open(1) then assert(#g:readAll() == 13, 'File read another file'); g:close() end
end
)lua"),
                                      {{"name", name}});
        QVERIFY(link.settle());
        QVERIFY2(raced.isEmpty(), qPrintable(raced));
        QVERIFY(!link.readerWaited());
        const QString settled = runWith(QStringLiteral(R"lua(
local f = assert(io.open(name, 'rb'))
assert(f:read('*a') == "return 'good'", 'io.open'); f:close()
assert(assert(loadfile(name))() == 'good', 'loadfile')
local g = File(name)
assert(g:open(1) and #g:readAll() == 13, 'File:open'); g:close()
)lua"),
                                        {{"name", name}});
        QVERIFY2(settled.isEmpty(), qPrintable(settled));
    }

    // A link flipped between a folder on disk and one under /dev/shm while a
    // script removes, renames, links, makes folders and sets permissions
    // through it: every act lands in the folder on disk or is refused, and
    // nothing under /dev/shm changes. Settled on the folder on disk, each act
    // through the link lands there; named directly, /dev/shm is refused.
    void linkSwappedWhileActing()
    {
        QTemporaryDir outside(QStringLiteral("/dev/shm/zandrel-paths-XXXXXX"));
        if (!outside.isValid())
            QSKIP("/dev/shm cannot be written here");
        const QString inside = m_dir.filePath(QStringLiteral("acting"));
        QVERIFY(QDir().mkpath(inside));
        for (const QString &folder : {inside, outside.path()}) {
            for (int k = 1; k <= 4; ++k) {
                for (const char *stem : {"f", "r"}) {
                    QFile file(QStringLiteral("%1/%2%3").arg(folder, QLatin1String(stem)).arg(k));
                    QVERIFY(file.open(QIODevice::WriteOnly));
                    file.write("kept");
                    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
                }
            }
        }
        // Names, kinds, sizes and modes of what is under folder.
        const auto snapshot = [](const QString &folder) {
            QStringList lines;
            for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                                        | QDir::Hidden | QDir::System,
                                                                    QDir::Name)) {
                struct stat status;
                ::lstat(QFile::encodeName(info.filePath()).constData(), &status);
                lines << QStringLiteral("%1 %2 %3").arg(info.fileName()).arg(status.st_mode, 0, 8).arg(status.st_size);
            }
            return lines;
        };
        const QStringList before = snapshot(outside.path());

        const QByteArray name = QFile::encodeName(m_dir.filePath(QStringLiteral("flip")));
        FlippedLink link(name);
        QVERIFY(link.race({QFile::encodeName(inside), QFile::encodeName(outside.path())}));
        const QString raced = runWith(QStringLiteral(R"lua(
local d = Directory(flip)
for i = 1, 300 do
  local k = i % 4 + 1
  local f, g, r = flip .. '/f' .. k, flip .. '/g' .. k, flip .. '/r' .. k
  File.setPermissions(f, 0x7777)
  if File.rename(f, g) then File.rename(g, f) end
  local own = File(f); if own:rename(g) then own:rename(f) end
  local h = io.open(r, 'w'); if h then h:write('new'); h:close() end
  File.remove(r)
  d:remove('r' .. k)
  File.link(f, flip .. '/l' .. k); File.remove(flip .. '/l' .. k)
  d:mkdir('d' .. k); d:rmdir('d' .. k); d:mkpath('p' .. k .. '/q'); d:rmpath('p' .. k .. '/q')
  d:rename('f' .. k, 'e' .. k); d:rename('e' .. k, 'f' .. k)
  File.copy(f, flip .. '/c' .. k); File.remove(flip .. '/c' .. k)
end
)lua"),
                                      {{"flip", name}});
        QVERIFY(link.settle());
        QVERIFY2(raced.isEmpty(), qPrintable(raced));
        QCOMPARE(snapshot(outside.path()), before);

        // What the race left inside is put back as it was, so that each act
        // below finds what it needs.
        QVERIFY(QDir(inside).removeRecursively() && QDir().mkpath(inside));
        for (int k = 1; k <= 4; ++k) {
            for (const char *stem : {"f", "r"}) {
                QFile file(QStringLiteral("%1/%2%3").arg(inside, QLatin1String(stem)).arg(k));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("kept");
                QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
            }
        }
        const QString settled = runWith(QStringLiteral(R"lua(
local d = Directory(flip)
assert(File.setPermissions(flip .. '/f1', 0x7700), 'File.setPermissions')
assert(File.rename(flip .. '/f2', flip .. '/g2'), 'File.rename')
assert(File(flip .. '/f3'):rename(flip .. '/g3'), 'File:rename')
local h = assert(io.open(flip .. '/r1', 'w')); h:write('new'); h:close()
assert(File.remove(flip .. '/r2'), 'File.remove')
assert(d:remove('r3'), 'Directory:remove')
assert(File.link(flip .. '/f4', flip .. '/l4'), 'File.link')
assert(d:mkdir('d1') and d:mkdir('d2') and d:rmdir('d2'), 'Directory:mkdir, rmdir')
assert(d:mkpath('p1/q') and d:mkpath('p2/q') and d:rmpath('p2/q'), 'Directory:mkpath, rmpath')
assert(d:rename('f4', 'e4'), 'Directory:rename')
assert(File.copy(flip .. '/r4', flip .. '/c4'), 'File.copy')
-- Named as they are, the folder and its files are refused.
local shm = Directory(outside)
assert(not File.setPermissions(outside .. '/f1', 0x7777) and not File.remove(outside .. '/r1'))
assert(not File.rename(outside .. '/f1', outside .. '/g1') and not shm:mkdir('d1') and not shm:mkpath('p/q'))
assert(not File.link(outside .. '/f1', outside .. '/l1') and not shm:remove('f1') and not shm:rename('f1', 'g1'))
assert(not File.copy(outside .. '/f1', outside .. '/c1') and not io.open(outside .. '/n1', 'w'))
)lua"),
                                        {{"flip", name}, {"outside", outside.path()}});
        QVERIFY2(settled.isEmpty(), qPrintable(settled));
        QCOMPARE(snapshot(outside.path()), before);
        QStringList names = QDir(inside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                                   QDir::Name);
        QCOMPARE(names, QStringList({"c4", "d1", "e4", "f1", "g2", "g3", "l4", "p1", "r1", "r4"}));
        QVERIFY(QFileInfo(inside + QStringLiteral("/f1")).permissions() & QFile::ExeOwner);
        QVERIFY(QFileInfo(inside + QStringLiteral("/p1/q")).isDir());
        QFile rewritten(inside + QStringLiteral("/r1"));
        QVERIFY(rewritten.open(QIODevice::ReadOnly));
        QCOMPARE(rewritten.readAll(), QByteArray("new"));
    }

    // A write that fails says false and leaves the old file.
    void failedWritesSayFalse()
    {
        ScriptedPrompt prompt;
        const QString png = m_dir.filePath(QStringLiteral("old.png"));
        const QString air = m_dir.filePath(QStringLiteral("old.air"));
        const QString raw = m_dir.filePath(QStringLiteral("raw"));
        for (const QString &path : {png, air}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        QString result;
        {
            FileSizeLimit limit(512);
            result = runWith(QStringLiteral(R"lua(
local image, v = Image(64, 64, 5), 1
for y = 0, 63 do for x = 0, 63 do
  v = (v * 75 + 74) % 65537; image:setPixel(x, y, 4278190080 + v * 256 + v % 256)
end end
assert(image:save(png, 'PNG') == false, 'Image:save')
assert(image:save(png) == false, 'Image:save guessed')
assert(project().animations:toFile(air, false, true) == false, 'animations:toFile')
local f = File(raw); assert(f:open(2))
local bytes = {}; for i = 1, 4096 do bytes[i] = 65 end
f:write(bytes)
assert(f:close() == false, 'File:close')
)lua"),
                             {{"png", png}, {"air", air}, {"raw", raw}});
        }
        QVERIFY2(result.isEmpty(), qPrintable(result));
        for (const QString &path : {png, air}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("old"));
        }
        QVERIFY(boxesShown(prompt).isEmpty());
    }

    // A script's failing model operation gives false without a box; the same
    // operation from the program keeps its box.
    void failuresWithoutBoxes()
    {
        ScriptedPrompt prompt;
        const QString notSprites = m_dir.filePath(QStringLiteral("not.sff"));
        {
            QFile file(notSprites);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not an archive");
        }
        const QString result =
            runWith(QStringLiteral("assert(project().sprites:fromFile(name, false) == false)"), {{"name", notSprites}});
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QVERIFY2(boxesShown(prompt).isEmpty(), qPrintable(boxesShown(prompt).value(0).title));
        QVERIFY(!m_kfm.project->sprites->fromFile(notSprites, false));
        QCOMPARE(boxesShown(prompt).size(), 1);
        QCOMPARE(boxesShown(prompt).at(0).kind, QStringLiteral("critical"));
    }

    // The model's readers take the name a script gave again: a link flipped
    // between a good file, /proc/self/environ and a FIFO while they open it
    // leads to the good file or a refusal, and no reader stays waiting on
    // the FIFO. Settled on the good file, each reader loads it.
    void modelReadsOfASwappedLink()
    {
        const QString sff = m_kfm.copy->filePath(QStringLiteral("kfm.sff"));
        QVERIFY(QFileInfo(sff).isFile());
        const QString goodSprites = m_dir.filePath(QStringLiteral("model-good.sff"));
        QVERIFY(QFile::copy(sff, goodSprites));
        const QString goodText = m_dir.filePath(QStringLiteral("model-good.def"));
        {
            QFile file(goodText);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Info]\nname = \"good\"\n\n[Good]\nvalue = 1\n");
        }
        const QByteArray fifo = QFile::encodeName(m_dir.filePath(QStringLiteral("model-fifo")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        const QByteArray name = QFile::encodeName(m_dir.filePath(QStringLiteral("model-swap")));
        FlippedLink link(name, fifo);
        struct Reader
        {
            QString good;
            const char *raced;
            const char *settled;
        };
        const Reader readers[] = {
            {goodText, R"lua(
local d = project():states(0)
for i = 1, 400 do
  if d:fromFile(name, 0, false) then assert(d:sectionExists('Good'), 'a text read another file') end
end
)lua",
             R"lua(
local d = project():states(0)
assert(d:fromFile(name, 0, false) and d:sectionExists('Good'), 'the good text never loaded')
)lua"},
            {goodSprites, R"lua(
local s = project().sprites
for i = 1, 60 do
  if s:fromFile(name, false) then assert(s.count > 0) end
end
)lua",
             R"lua(
local s = project().sprites
assert(s:fromFile(name, false) and s.count > 0, 'the good sprites never loaded')
)lua"},
            {goodText, R"lua(
local p = project()
for i = 1, 60 do
  if p:fromFile(name, 0, false, false) then
    assert(p.definitions:sectionExists('Good'), 'a project read another file')
  end
end
)lua",
             R"lua(
local p = project()
assert(p:fromFile(name, 0, false, false) and p.definitions:sectionExists('Good'), 'the good project never loaded')
)lua"},
        };
        for (const Reader &reader : readers) {
            QVERIFY(link.race({QFile::encodeName(reader.good), "/proc/self/environ", fifo}));
            const QString raced = runWith(QString::fromLatin1(reader.raced), {{"name", name}});
            QVERIFY(link.settle());
            QVERIFY2(raced.isEmpty(), qPrintable(raced));
            const QString settled = runWith(QString::fromLatin1(reader.settled), {{"name", name}});
            QVERIFY2(settled.isEmpty(), qPrintable(settled));
        }
        QVERIFY(!link.readerWaited());
    }

    // A TemporaryFile acts only in the folder it was made in, on the file it
    // made: made through a link that then leads to /dev/shm, its remove,
    // its rename and its removal when collected or when the state closes
    // never touch a file there of the same name; made, renamed or saved
    // through a link flipped by a thread between the disk and /dev/shm for a
    // few seconds, nothing under /dev/shm changes either (names, modes and
    // contents compared), nothing of the script's is left on the disk, and a
    // text the model saved there is whole on the disk when the save said so.
    void temporaryFilesThroughAFlippedLink()
    {
        QTemporaryDir outside(QStringLiteral("/dev/shm/zandrel-temporary-XXXXXX"));
        if (!outside.isValid())
            QSKIP("/dev/shm cannot be written here");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString inside = home.filePath(QStringLiteral("inside"));
        QVERIFY(QDir().mkpath(inside));
        // What the script's acts would hit if they went to /dev/shm by name.
        for (const QString &stem : {QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k3"),
                                    QStringLiteral("k4"), QStringLiteral("s1.png"), QStringLiteral("s2.png"),
                                    QStringLiteral("d1.cns"), QStringLiteral("d2.cns")}) {
            QFile file(QDir(outside.path()).filePath(stem));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept " + stem.toUtf8());
        }
        // Names, modes and contents of what is in folder.
        const auto listing = [](const QString &folder) {
            QStringList lines;
            const QDir dir(folder);
            for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                          | QDir::System,
                                                      QDir::Name)) {
                struct stat status;
                const QByteArray path = QFile::encodeName(dir.filePath(entry));
                ::lstat(path.constData(), &status);
                QFile file(dir.filePath(entry));
                const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
                lines << QStringLiteral("%1 %2 %3").arg(entry).arg(status.st_mode, 0, 8).arg(QString::fromUtf8(bytes.toHex()));
            }
            return lines;
        };

        // The script's view: the link, where it points, and the stop time.
        static QByteArray link;
        static QByteArray targets[2];
        static QByteArray mirrorFolder;
        static QStringList mirrored;
        static QDeadlineTimer deadline;
        link = QFile::encodeName(home.filePath(QStringLiteral("flip")));
        targets[0] = QFile::encodeName(inside);
        targets[1] = QFile::encodeName(outside.path());
        mirrorFolder = targets[1];
        mirrored.clear();
        const auto point = [](int to) {
            const QByteArray fresh = link + ".new";
            ::unlink(fresh.constData());
            if (::symlink(targets[to].constData(), fresh.constData()) == 0)
                ::rename(fresh.constData(), link.constData());
        };
        point(0);
        QStringList expected = listing(outside.path());

        const auto run = [&](const char *code, bool flipping) {
            std::atomic<bool> stop{false};
            std::thread flipper;
            if (flipping) {
                flipper = std::thread([&] {
                    for (int i = 1; !stop; ++i) {
                        const QByteArray fresh = link + ".flip";
                        ::unlink(fresh.constData());
                        if (::symlink(targets[i % 2].constData(), fresh.constData()) == 0)
                            ::rename(fresh.constData(), link.constData());
                    }
                });
            }
            QString error;
            {
                QScriptState state;
                lua_State *L = state.state();
                lua_pushstring(L, link.constData());
                lua_setglobal(L, "flip");
                lua_pushstring(L, targets[0].constData());
                lua_setglobal(L, "inside");
                lua_pushcfunction(L, [](lua_State *S) {
                    const QByteArray fresh = link + ".new";
                    ::unlink(fresh.constData());
                    if (::symlink(targets[lua_toboolean(S, 1) ? 1 : 0].constData(), fresh.constData()) == 0)
                        ::rename(fresh.constData(), link.constData());
                    return 0;
                });
                lua_setglobal(L, "pointOutside");
                // The name a file made inside has, given to a file in /dev/shm.
                lua_pushcfunction(L, [](lua_State *S) {
                    const QString name = QString::fromUtf8(lua_tostring(S, 1));
                    QFile file(QFile::decodeName(mirrorFolder) + QLatin1Char('/') + name);
                    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                        file.write("mirror");
                        mirrored << name;
                    }
                    return 0;
                });
                lua_setglobal(L, "mirror");
                lua_pushcfunction(L, [](lua_State *S) {
                    lua_pushboolean(S, !deadline.hasExpired());
                    return 1;
                });
                lua_setglobal(L, "running");
                try {
                    state.runString(QString::fromUtf8(code));
                } catch (const std::exception &) {
                    error = state.lastError();
                    if (error.isEmpty())
                        error = QStringLiteral("error");
                }
                lua_settop(L, 0);
            }
            stop = true;
            if (flipper.joinable())
                flipper.join();
            return error;
        };

        // Made inside, then the link leads to /dev/shm, where a file of the
        // same name waits.
        QString error = run(R"lua(
local t = TemporaryFile(flip .. '/tXXXXXX'); assert(t:open() and t:write({1, 2}) == 2)
local base = t.fileName:match('[^/]+$'); mirror(base)
pointOutside(true)
assert(t:remove(), 'the file made inside was not removed')
assert(not File.exists(inside .. '/' .. base) and not t:remove())
pointOutside(false)
local r = TemporaryFile(flip .. '/tXXXXXX'); assert(r:open())
pointOutside(true)
assert(not r:rename(flip .. '/k2'), 'renamed into /dev/shm')
pointOutside(false)
assert(r:rename(flip .. '/moved') and r.fileName == flip .. '/moved' and File.exists(inside .. '/moved'))
assert(r:open() and r:readAll()[1] == nil)
mirror('moved')
pointOutside(true)
r = nil; collectgarbage(); collectgarbage()
assert(not File.exists(inside .. '/moved'), 'the renamed file was not removed when collected')
pointOutside(false)
local d = TemporaryFile(flip .. '/tXXXXXX'); assert(d:open())
mirror(d.fileName:match('[^/]+$'))
LEFT = d
local kept = TemporaryFile(flip .. '/keepXXXXXX'); kept.autoRemove = false; assert(kept:open())
mirror(kept.fileName:match('[^/]+$'))
assert(kept:rename(flip .. '/kept') and Image(2, 2, 5):save(flip .. '/s1.png'))
mirror('kept')
pointOutside(true)
-- Made, saved or renamed through the link to /dev/shm: refused.
assert(not TemporaryFile(flip .. '/tXXXXXX'):open() and not Image(2, 2, 5):save(flip .. '/s2.png'))
assert(not kept:rename(flip .. '/k3'), 'renamed into /dev/shm')
assert(kept:remove() and not File.exists(inside .. '/kept'), 'the kept file was not removed where it lay')
)lua", false);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The state's close removed what it held, inside; the kept file was
        // removed by the script only in the folder it lay in.
        QCOMPARE(QDir(inside).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("s1.png")});
        for (const QString &name : std::as_const(mirrored)) {
            QFile file(QDir(outside.path()).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("mirror"));
        }
        expected = listing(outside.path());

        // The same acts while a thread flips the link, for a time.
        point(0);
        deadline = QDeadlineTimer(2500);
        error = run(R"lua(
local k = 0
-- A save of the model's, written whole on the disk or refused.
local d = project():addState('saved')
d:insertText(string.rep('[Statedef 1]\ntype = S\n', 200))
assert(d:toFile(inside .. '/d0.cns', false, true))
local f0 = assert(io.open(inside .. '/d0.cns', 'rb'))
local whole = f0:read('*a'); f0:close()
assert(#whole > 4000)
while running() do
  k = k % 4 + 1
  local t = TemporaryFile(flip .. '/tXXXXXX')
  if t:open() then
    t:write({k})
    if t:rename(flip .. '/k' .. k) then
      if k % 2 == 0 then t:remove() end
    elseif k == 3 then
      t:remove()
    end
  end
  Image(2, 2, 5):save(flip .. '/s' .. (k % 2 + 1) .. '.png')
  local saved = 'd' .. (k % 2 + 1) .. '.cns'
  if d:toFile(flip .. '/' .. saved, false, true) then
    local f = assert(io.open(inside .. '/' .. saved, 'rb'))
    local bytes = f:read('*a'); f:close()
    assert(bytes == whole, 'a saved text is not whole')
  end
  if k == 4 then collectgarbage() end
end
)lua", true);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(listing(outside.path()), expected);
        for (const QString &entry : QDir(inside).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(entry.endsWith(QLatin1String(".png")) || entry.endsWith(QLatin1String(".cns")), qPrintable(entry));

        // A project loaded with a backup and saved through the link: the
        // backup's folder and the save's hidden folders are made, filled,
        // moved and removed only in the folder judged first. /dev/shm holds
        // a DEF of its own, so that a backup made beside the DEF the name
        // leads to, or a save put in place by name, would land there.
        const QDir kfm = QFileInfo(m_kfm.copy->filePath(QStringLiteral("kfm.def"))).dir();
        for (const QString &entry : kfm.entryList(QDir::Files))
            QVERIFY(QFile::copy(kfm.filePath(entry), QDir(inside).filePath(entry)));
        QVERIFY(QFile::copy(kfm.filePath(QStringLiteral("kfm.def")),
                            QDir(outside.path()).filePath(QStringLiteral("kfm.def"))));
        // A DEF naming no parts loads in a moment: many loads in the race.
        for (const QString &folder : {inside, outside.path()}) {
            QFile small(QDir(folder).filePath(QStringLiteral("small.def")));
            QVERIFY(small.open(QIODevice::WriteOnly));
            small.write("[Info]\nname = \"small\"\n");
        }
        expected = listing(outside.path());
        // Every file below folder (by its path there) that is not the file
        // of the same path below whole.
        const auto notWhole = [](const QString &folder, const QString &whole) {
            QStringList cut;
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString name = QDir(folder).relativeFilePath(path);
                QFile file(path);
                QFile original(QDir(whole).filePath(name));
                if (!file.open(QIODevice::ReadOnly) || !original.open(QIODevice::ReadOnly)
                    || file.readAll() != original.readAll())
                    cut << name;
            }
            return cut;
        };
        // Hidden folders left anywhere below folder.
        const auto leftovers = [](const QString &folder) {
            QStringList left;
            QDirIterator it(folder, {QStringLiteral(".saving-*")}, QDir::Dirs | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                left << it.next();
            return left;
        };
        const QString backups = QDir(inside).filePath(QStringLiteral("backup"));

        point(0);
        error =
            run("assert(project():fromFile(flip .. '/kfm.def', 0, true, false), 'the project did not load')", false);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        deadline = QDeadlineTimer(3000);
        error = run(R"lua(
local p = project()
while running() do p:fromFile(flip .. '/small.def', 0, true, false) end
)lua",
                    true);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(listing(outside.path()), expected);
        for (const QString &stamp : QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QStringList cut = notWhole(QDir(backups).filePath(stamp), inside);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));
        }

        // Saved once settled, then again and again while the link flips:
        // each save said true only with every part whole on the disk.
        const QString saved = QDir(inside).filePath(QStringLiteral("saved"));
        point(0);
        error = run(R"lua(
local p = project()
-- Adopted, so that every part goes by kfm's names again.
assert(p:fromFile(flip .. '/kfm.def', 0, false, true), 'the project did not load')
assert(p:toFile(inside .. '/saved/kfm.def', false), 'the settled save failed')
)lua",
                    false);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList parts = QDir(saved).entryList(QDir::Files);
        QVERIFY2(parts.contains(QStringLiteral("kfm.sff")) && parts.contains(QStringLiteral("kfm.cns")),
                 qPrintable(parts.join(QLatin1Char(' '))));
        QString names;
        for (const QString &part : parts)
            names += QStringLiteral("'%1', ").arg(part);
        deadline = QDeadlineTimer(3000);
        const QByteArray racedSaves = QStringLiteral(R"lua(
local parts = {%1}
local function read(path) local f = assert(io.open(path, 'rb')); local b = f:read('*a'); f:close(); return b end
local whole = {}
for _, name in ipairs(parts) do whole[name] = read(inside .. '/saved/' .. name) end
local p = project()
while running() do
  if p:toFile(flip .. '/kfm.def', false) then
    for _, name in ipairs(parts) do assert(read(inside .. '/' .. name) == whole[name], name .. ' is not whole') end
  end
end
)lua")
                                          .arg(names)
                                          .toUtf8();
        error = run(racedSaves.constData(), true);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(listing(outside.path()), expected);
        QVERIFY2(leftovers(home.path()).isEmpty(), qPrintable(leftovers(home.path()).join(QLatin1Char(' '))));
        QVERIFY2(leftovers(outside.path()).isEmpty(), qPrintable(leftovers(outside.path()).join(QLatin1Char(' '))));
    }

    // A script's save of a text that holds characters its code page lacks
    // asks nothing: it fails as the question's default answer would, and
    // saves in UTF-8 when the script asks for that.
    void textSaveOutsideItsCodePageAsksNothing()
    {
        ScriptedPrompt prompt;
        const QString folder = m_dir.filePath(QStringLiteral("codepage"));
        QVERIFY(QDir().mkpath(folder));
        {
            QFile latin(folder + QStringLiteral("/latin.air"));
            QVERIFY(latin.open(QIODevice::WriteOnly));
            latin.write("[Begin Action 0]\r\n; caf\xe9\r\n0,0, 0,0, -1\r\n");
        }
        const int windows1252 = QTextCodecList::indexOf("windows-1252");
        QVERIFY(windows1252 > 0);
        const QString result = runWith(QStringLiteral(R"lua(
local all = project().animations
assert(all:fromFile(folder .. '/latin.air', tonumber(page), false))
all:at(0).name = 'snowman \226\152\131'
local plain = all:toFile(folder .. '/plain.air', false, true)
local utf8 = all:toFile(folder .. '/utf8.air', true, true)
assert(plain == false and utf8 == true, tostring(plain) .. ' ' .. tostring(utf8))
)lua"),
                                       {{"folder", folder}, {"page", QString::number(windows1252)}});
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QCOMPARE(prompt.count(QStringLiteral("question")), 0);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/plain.air")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/utf8.air")));
    }
};

QTEST_MAIN(TestScriptPaths)
#include "tst_scriptpaths.moc"
