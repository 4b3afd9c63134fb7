/*
 * Runs generated Lua scripts, each in a child process of its own, and saves the ones that end in a
 * finding. Worker threads draw seeds from a shared counter; a seed yields the script and the
 * child's plan, runChild builds a throwaway home, forks, watches the clock and collects what the
 * child left, and judgeChildExit turns that into an outcome. A new fault is claimed under the
 * pass's lock, cut down by running smaller scripts, and saved with a header from which the plan
 * can be read back. That lock also guards the findings, the coverage counts and the log during the
 * pass.
 */
#include "fuzzpass.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The environment of a child: ours, with its own folders (two runs must not
// share a configuration, a runtime folder or temporary files) and the
// sanitizers set to report a stack for every way a child can die.
std::vector<std::string> childEnvironment(const QString &home)
{
    // Inherited entries with these names are dropped before ours are added: with two entries for
    // one name, which one the child sees would depend on how it searches the list.
    static const char *const replaced[] = {
        "QT_QPA_PLATFORM", "ASAN_OPTIONS", "UBSAN_OPTIONS", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME",
        "XDG_CACHE_HOME",  "TMPDIR",       "HOME",          "LSAN_OPTIONS"};
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        bool keep = true;
        // The name is compared together with its equals sign, so HOME drops "HOME=/x" but leaves a
        // variable such as "HOMEBASE=/x" alone.
        for (const char *name : replaced)
            if (entry.compare(0, strlen(name) + 1, std::string(name) + "=") == 0)
                keep = false;
        if (keep)
            env.push_back(entry);
    }
    const std::string h = home.toStdString();
    env.push_back("QT_QPA_PLATFORM=offscreen");
    // The resident bound ends a child reading a file that never ends before
    // it takes the machine's memory (a finding either way: past the pass's
    // own limit of memory).
    env.push_back("ASAN_OPTIONS=detect_leaks=0:handle_abort=1:quarantine_size_mb=64:detect_stack_use_after_return=0:"
                  "hard_rss_limit_mb=2600");
    // The stack trace is where sanitizerReport gets its top frame from, and halting at the first
    // error keeps one run to one such fault.
    env.push_back("UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1");
    env.push_back("HOME=" + h);
    env.push_back("TMPDIR=" + h + "/tmp");
    env.push_back("XDG_CONFIG_HOME=" + h + "/config");
    env.push_back("XDG_DATA_HOME=" + h + "/data");
    env.push_back("XDG_CACHE_HOME=" + h + "/cache");
    env.push_back("XDG_RUNTIME_DIR=" + h + "/runtime");
    return env;
}

// A write that QFile takes only in part counts as a failure, just like a file that does not open.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A small image Qt reads, for the images a script's rich text names.
const QByteArray &pictureBytes()
{
    // Built once, on first use. Several workers may get here together; the language makes the
    // others wait until a static local is initialised.
    static const QByteArray bytes = [] {
        QImage image(24, 16, QImage::Format_ARGB32);
        image.fill(QColor(200, 40, 90, 180));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }();
    return bytes;
}

// The child works deep inside its home, so that names climbing out of its
// folder ("../../x", a folder object walked up) still land in the home, which
// goes with the run. Beside it: a folder outside it with links to that
// folder, to the parent, to itself, a dangling one, a FIFO, and the copy of
// the project it opens. Returns the folder it works in.
QString makeChildFolders(const QString &home, const FuzzPassOptions &options, const FuzzChildPlan &plan,
                         QString *projectDef)
{
    // The folder lies eight levels below the home, so a name may climb with up to eight ".." and
    // still end in the home. Taking levels out of this path lowers that number.
    const QString work = home + QStringLiteral("/jail/1/2/3/4/5/6/work");
    QDir().mkpath(work + QStringLiteral("/sub/deeper"));
    QDir().mkpath(home + QStringLiteral("/outside"));
    writeText(home + QStringLiteral("/outside/secret.txt"), "outside\n");
    writeText(work + QStringLiteral("/f.txt"), "inside\n");
    writeText(work + QStringLiteral("/sub/deeper/f.lua"), "return ...\n");
    // Images and a style sheet inside the folder, and outside it: what a
    // script's rich texts and style sheets name.
    for (const QString &folder : {work, work + QStringLiteral("/sub"), home + QStringLiteral("/outside")}) {
        writeText(folder + QStringLiteral("/pic.png"), pictureBytes());
        writeText(folder + QStringLiteral("/style.css"), "* { background-image: url(pic.png) }\n");
    }
    QFile::link(home + QStringLiteral("/outside"), work + QStringLiteral("/out"));
    // The targets are relative to the folder the link is in: "up" leads to the folder above work,
    // and "loop" names itself, so opening it fails with too many levels of links.
    symlink("..", (work + QStringLiteral("/up")).toLocal8Bit().constData());
    symlink("loop", (work + QStringLiteral("/loop")).toLocal8Bit().constData());
    symlink("nowhere/x", (work + QStringLiteral("/dangling")).toLocal8Bit().constData());
    // Opening a FIFO for reading blocks until somebody opens it for writing, so this entry can
    // hold up a script that treats it as an ordinary file.
    mkfifo((work + QStringLiteral("/fifo")).toLocal8Bit().constData(), 0600);
    // Without a project in the plan, or without a corpus, nothing is copied and projectDef stays
    // empty, which makes runChild leave out the --project argument.
    if (!plan.project.isEmpty() && !options.corpusDir.isEmpty()) {
        const QDir source(options.corpusDir + QLatin1Char('/') + plan.project);
        const QString target = work + QStringLiteral("/project");
        QDirIterator it(source.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString copy = target + QLatin1Char('/') + source.relativeFilePath(file);
            QDir().mkpath(QFileInfo(copy).path());
            QFile::copy(file, copy);
            // Only a .def directly in the project's own folder counts, not one in a subfolder, and
            // the first the iterator meets wins. The path handed back is that of the copy, so the
            // child opens the copy and not the corpus.
            if (file.endsWith(QLatin1String(".def"), Qt::CaseInsensitive) && projectDef->isEmpty()
                && QFileInfo(file).path() == source.path())
                *projectDef = copy;
        }
    }
    return work;
}

// Runs one script to its end and returns the raw facts, without judging them. Parent and child
// talk through files in the home: the script goes in, and the marker, the late file, stderr and
// the coverage come out. Trouble on the runner's own side is reported as exit code 125, with the
// reason in stderrText.
FuzzChildExit runChild(const FuzzPassOptions &options, const FuzzChildPlan &plan, const QString &scriptText)
{
    FuzzChildExit result;
    // The folder is deleted when this object goes out of scope, so whatever is wanted from the
    // child's files must be copied into result before the return.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zandrel-bindingfuzz-XXXXXX"));
    if (!home.isValid()) {
        result.exitCode = 125;
        result.stderrText = "cannot make the child's folder";
        return result;
    }
    // These names must match the paths childEnvironment hands out, which only names the folders
    // and does not make them.
    for (const char *sub : {"tmp", "config", "data", "cache", "runtime"})
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    // The XDG rules want the runtime folder open to its owner alone, and Qt warns about other
    // permissions.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString projectDef;
    const QString work = makeChildFolders(home.path(), options, plan, &projectDef);
    const QString script = home.filePath(QStringLiteral("script.lua"));
    const QString marker = home.filePath(QStringLiteral("asked"));
    const QString late = home.filePath(QStringLiteral("late"));
    const QString errors = home.filePath(QStringLiteral("stderr.txt"));
    const QString covered = home.filePath(QStringLiteral("covered"));
    {
        QFile out(script);
        if (!out.open(QIODevice::WriteOnly) || out.write(scriptText.toUtf8()) < 0) {
            result.exitCode = 125;
            result.stderrText = "cannot write the script";
            return result;
        }
    }

    // Everything the child needs is made before fork: only async-signal-safe
    // calls between fork and exec.
    const std::vector<std::string> env = childEnvironment(home.path());
    // The pointers lead into the strings of env, and argv below likewise points into local
    // strings; none of these may be changed or go away before execve. Both arrays end with a null
    // pointer, as execve requires.
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    const std::string program = options.program.toStdString();
    const std::string scriptArg = script.toStdString();
    const std::string markerArg = marker.toStdString();
    const std::string budgetArg = std::to_string(options.memoryBudget);
    const std::string folder = work.toStdString();
    const std::string coveredArg = covered.toStdString();
    std::vector<const char *> argv = {program.c_str(),   "--child",  scriptArg.c_str(), "--marker",
                                      markerArg.c_str(), "--budget", budgetArg.c_str()};
    if (options.coverage) {
        argv.push_back("--coverage");
        argv.push_back(coveredArg.c_str());
    }
    const std::string lateArg = late.toStdString();
    const std::string marginArg = std::to_string(options.questionMarginMilliseconds);
    const std::string projectArg = projectDef.toStdString();
    const std::string goOnArg = std::to_string(plan.goOn);
    const std::string runsArg = std::to_string(plan.runs);
    const std::string inputArg = std::to_string(plan.input);
    for (const char *a : {"--late", lateArg.c_str(), "--margin", marginArg.c_str(), "--go-on", goOnArg.c_str(), "--runs",
                          runsArg.c_str(), "--input", inputArg.c_str()})
        argv.push_back(a);
    if (!projectDef.isEmpty()) {
        argv.push_back("--project");
        argv.push_back(projectArg.c_str());
    }
    argv.push_back(nullptr);
    // Close-on-exec matters because other workers fork at the same time: without it, their
    // children would inherit these descriptors. The copies dup2 makes for 0, 1 and 2 do not carry
    // the flag and so survive execve.
    const int errorFile = open(errors.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nullFile = open("/dev/null", O_RDWR | O_CLOEXEC);
    // The child's input is a pipe nobody writes to, held open until it
    // ends, as a terminal the program was started from: a read of it waits.
    int input[2] = {-1, -1};
    // Without a pipe the child gets /dev/null as its input instead, where a read ends at once
    // rather than waiting.
    if (pipe2(input, O_CLOEXEC) != 0)
        input[0] = input[1] = -1;

    // Only the calling thread exists in the child. Another worker may hold the allocator's lock at
    // this moment, and in the child nobody would ever release it, so an allocation there could
    // block for good. On Linux the parent-death signal set below follows the forking thread, which
    // stays in the wait loop until the child is reaped.
    const pid_t pid = fork();
    if (pid == 0) {
        // A child outlives no pass: a hang would otherwise run on alone.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The failures before the new program runs have codes of their own: 126 when the folder
        // cannot be entered, 127 when execve returns. They are judged as "exit-126" and
        // "exit-127".
        if (chdir(folder.c_str()) != 0)
            _exit(126);
#if !defined(__SANITIZE_ADDRESS__)
        // A bound on what a child may map, so that a file that never ends
        // takes no more than this of the machine (the sanitizers' shadow
        // maps far more, bounded by their own option).
        const rlimit space{rlim_t(6) << 30, rlim_t(6) << 30};
        setrlimit(RLIMIT_AS, &space);
#endif
        dup2(input[0] >= 0 ? input[0] : nullFile, 0);
        dup2(nullFile, 1);
        dup2(errorFile, 2);
        execve(argv[0], const_cast<char *const *>(argv.data()), envp.data());
        _exit(127);
    }
    if (errorFile >= 0)
        close(errorFile);
    if (nullFile >= 0)
        close(nullFile);
    // The parent gives up its read end and keeps only the write end; were that closed too, the
    // child's read would see the end of input.
    if (input[0] >= 0)
        close(input[0]);
    // Closed however this function returns.
    const std::unique_ptr<int, void (*)(int *)> inputHeld(&input[1], [](int *fd) {
        if (*fd >= 0)
            close(*fd);
    });
    if (pid < 0) {
        result.exitCode = 125;
        result.stderrText = "fork failed";
        return result;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 killedAt = -1;
    int status = 0;
    rusage usage{};
    for (;;) {
        // WNOHANG makes this return 0 while the child still runs, so the clock and the marker are
        // looked at between polls. The usage is filled in by the call that reaps the child.
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (!result.questionAsked)
            result.questionAsked = QFileInfo::exists(marker);
        const qint64 elapsed = clock.elapsed();
        // Both limits count from the start of the child, not from the question. With a question
        // bound of 10 s and a hard limit of 60 s, a marker seen at 8 s moves the end to 60 s, not
        // to 68 s.
        const qint64 bound =
            qint64(result.questionAsked ? options.hardLimitSeconds : options.questionBoundSeconds) * 1000;
        if (killedAt < 0 && elapsed > bound) {
            // SIGABRT first: the sanitizer prints the stack where the child
            // was, which names the hang.
            result.killedForTime = true;
            killedAt = elapsed;
            // handle_abort=1 in childEnvironment is what makes AddressSanitizer answer this signal
            // with a stack; judgeChildExit then looks in it for the program's own frame.
            kill(pid, SIGABRT);
        } else if (killedAt >= 0 && elapsed - killedAt > 15000) {
            // A child that has not ended 15 s after SIGABRT, perhaps stuck while printing its
            // report, is killed outright. The loop still goes on until wait4 has reaped it.
            kill(pid, SIGKILL);
        }
        usleep(50 * 1000);
    }
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    else if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    // Linux gives ru_maxrss in KiB, while the limits are in bytes.
    result.peakMemory = qint64(usage.ru_maxrss) * 1024;
    // Looked at once more, since the child may have made the marker and ended between two polls.
    if (!result.questionAsked)
        result.questionAsked = QFileInfo::exists(marker);
    // The child's own watch saw a call run past the watchdog's interval and
    // the margin without the question, and ended itself there.
    if (QFileInfo::exists(late)) {
        // With these two values judgeChildExit calls the run a "hang", whatever exit code or
        // signal the child ended itself with.
        result.killedForTime = true;
        result.questionAsked = false;
    }
    QFile report(errors);
    if (report.open(QIODevice::ReadOnly))
        result.stderrText = report.read(4 << 20);
    QFile coverage(covered);
    if (options.coverage && coverage.open(QIODevice::ReadOnly))
        result.coverage = coverage.readAll();
    return result;
}

// The kind can hold text taken from a sanitizer's report and becomes part of a file name:
// "asan-heap-use-after-free" stays as it is, while a slash, which would name a folder, becomes an
// underscore.
QString safeKind(const QString &kind)
{
    QString s = kind;
    for (QChar &c : s)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return s;
}

} // namespace

// Both out pointers may be null. The child is told the bare budget, but a run is a memory finding
// only when its peak passes budget plus margin. The names in ran stay empty unless the options ask
// for coverage.
FuzzOutcome runFuzzScript(const FuzzPassOptions &options, const FuzzChildPlan &plan, const QString &scriptText,
                          QByteArray *report, QStringList *ran)
{
    const FuzzChildExit exit = runChild(options, plan, scriptText);
    if (report)
        *report = exit.stderrText;
    if (ran)
        *ran = QString::fromUtf8(exit.coverage).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return judgeChildExit(exit, options.memoryBudget + options.memoryMargin);
}

// Delta debugging over statement indices: drops one slice at a time and keeps the rest if it still
// fails, splitting finer when no slice can go. The caller must already know that the full list
// fails, as it is not tried here. The result keeps the original order, and running out of tries
// returns the smallest list found so far.
QList<int> minimiseStatements(int count, const std::function<bool(const QList<int> &)> &fails, int maxTries)
{
    QList<int> current;
    for (int i = 0; i < count; ++i)
        current << i;
    int tries = 0;
    int parts = 2;
    while (current.size() >= 2 && tries < maxTries) {
        const int size = int(current.size());
        parts = std::min(parts, size);
        bool reduced = false;
        for (int part = 0; part < parts && tries < maxTries; ++part) {
            // Without one of `parts` slices of about equal size.
            const int begin = int(qint64(size) * part / parts);
            // Five statements in two parts give the slices 0-1 and 2-4. As parts is never above
            // size, no slice is empty, so each try really is shorter.
            const int end = int(qint64(size) * (part + 1) / parts);
            QList<int> rest = current.mid(0, begin) + current.mid(end);
            ++tries;
            if (fails(rest)) {
                current = rest;
                // One slice is gone, so one part fewer keeps the slices about as large as before.
                parts = std::max(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (reduced)
            continue;
        // The slices were single statements already and none could be dropped, so finer splitting
        // has nothing left to try.
        if (parts >= size)
            break;
        parts = std::min(size, parts * 2);
    }
    // A single statement left may still not be needed: a crash in the
    // program's start or end.
    if (current.size() == 1 && tries < maxTries && fails({}))
        current.clear();
    return current;
}

// The plan depends on nothing but the seed and the project list. Seed 7 gives no project (7 % 4 is
// 3), go-on 1, three runs and input 0; seed 10 gives project 2 modulo the number of projects,
// go-on 1, one run and input 10.
FuzzChildPlan FuzzChildPlan::forSeed(quint64 seed, const QStringList &projects)
{
    // Independent digits of the seed: every mix of the four comes up.
    FuzzChildPlan plan;
    if (!projects.isEmpty() && seed % 4 != 3)
        plan.project = projects.at(int((seed / 4) % quint64(projects.size())));
    plan.goOn = seed % 3 == 1 ? 1 : 0;
    plan.runs = seed % 10 == 7 ? 3 : 1;
    plan.input = seed % 2 == 0 ? seed : 0;
    return plan;
}

// Must stay in step with the pattern in fromScript, which reads this line back. Seed 7 gives "--
// Child: project= go-on=1 runs=3 input=0".
QString FuzzChildPlan::header() const
{
    return QStringLiteral("-- Child: project=%1 go-on=%2 runs=%3 input=%4").arg(project).arg(goOn).arg(runs).arg(input);
}

// The line may stand anywhere in the script, since ^ and $ match at line ends here. A script
// without it gets the default plan, and runs=0 is raised to 1.
FuzzChildPlan FuzzChildPlan::fromScript(const QString &script)
{
    FuzzChildPlan plan;
    static const QRegularExpression line(
        QStringLiteral("^-- Child: project=(\\S*) go-on=(\\d+) runs=(\\d+) input=(\\d+)$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(script);
    if (match.hasMatch()) {
        plan.project = match.captured(1);
        plan.goOn = match.captured(2).toInt();
        plan.runs = std::max(1, match.captured(3).toInt());
        plan.input = match.captured(4).toULongLong();
    }
    return plan;
}

// Returns bare folder names, sorted, because forSeed picks by position: the same seed finds the
// same project as long as the set of folders stays the same.
QStringList fuzzProjectFolders(const QString &corpusDir)
{
    QStringList folders;
    // An empty path would make QDir list the current folder.
    if (corpusDir.isEmpty())
        return folders;
    const QDir corpus(corpusDir);
    for (const QString &name : corpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (!QDir(corpus.filePath(name)).entryList({QStringLiteral("*.def")}, QDir::Files).isEmpty())
            folders << name;
    return folders;
}

// Reads lists such as "5,8-10", which gives 5, 8, 9, 10; repeated seeds are kept. An empty part, a
// backward range or a list that grows too long fails the whole text and leaves seeds empty.
bool parseSeedList(const QString &text, QList<quint64> *seeds)
{
    seeds->clear();
    // A list longer than any pass runs is a mistake, not a plan.
    constexpr quint64 longestList = 10000000;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool firstOk = false;
        bool lastOk = true;
        const quint64 first = part.section(QLatin1Char('-'), 0, 0).trimmed().toULongLong(&firstOk);
        const quint64 last = part.contains(QLatin1Char('-'))
            ? part.section(QLatin1Char('-'), 1, 1).trimmed().toULongLong(&lastOk)
            : first;
        // The width of the range is checked before it is added to the size, so the sum cannot
        // overflow.
        if (!firstOk || !lastOk || last < first || last - first >= longestList
            || quint64(seeds->size()) + (last - first) >= longestList) {
            seeds->clear();
            return false;
        }
        // The end is tested after the append, because a condition of seed <= last would never turn
        // false for the largest 64-bit number.
        for (quint64 seed = first;; ++seed) {
            seeds->append(seed);
            if (seed == last)
                break;
        }
    }
    return !seeds->isEmpty();
}

QList<FuzzFinding> runFuzzPass(const ScriptGenerator &generator, const FuzzPassOptions &options,
                               const std::function<void(const QString &)> &log, QMap<QString, int> *coverage)
{
    QDir().mkpath(options.outDir);
    const QStringList projects = fuzzProjectFolders(options.corpusDir);
    std::mutex lock;
    QList<FuzzFinding> findings;
    QList<FuzzOutcome> claimed;
    std::atomic<qsizetype> next{0};
    std::atomic<int> ran{0};
    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = qint64(options.minutes) * 60 * 1000;

    // Takes the pass's lock, which is not recursive: calling this with the lock held would block
    // the worker.
    auto say = [&](const QString &line) {
        const std::lock_guard<std::mutex> held(lock);
        log(line);
    };
    auto worker = [&] {
        for (;;) {
            if (deadline > 0 && clock.elapsed() >= deadline)
                return;
            // The atomic step hands each position to one worker only.
            const qsizetype at = next++;
            if (options.seeds.isEmpty() || (deadline <= 0 && at >= options.seeds.size()))
                return;
            // A timed pass counts up from the first seed and ignores the rest of the list: a first
            // seed of 100 gives 100, 101, 102 until time is up. Without a time limit the list is
            // run once through.
            const quint64 seed = deadline > 0 ? options.seeds.first() + quint64(at) : options.seeds.at(at);
            // Workers call this on one shared generator at the same time, so generate must bear
            // concurrent calls.
            const GeneratedScript script = generator.generate(seed, options.statements);
            const FuzzChildPlan plan = FuzzChildPlan::forSeed(seed, projects);
            QByteArray report;
            QStringList names;
            const FuzzOutcome outcome = runFuzzScript(options, plan, script.text(), &report, &names);
            if (coverage) {
                const std::lock_guard<std::mutex> held(lock);
                for (const QString &name : std::as_const(names))
                    ++(*coverage)[name];
            }
            const int done = ++ran;
            if (done % 25 == 0)
                say(QStringLiteral("%1 scripts run, up to seed %2").arg(done).arg(seed));
            if (!outcome.isFinding())
                continue;
            FuzzFinding finding;
            finding.seed = seed;
            finding.outcome = outcome;
            // Claimed before it is minimised, so that the same fault under
            // a later seed is not minimised again meanwhile.
            bool known = false;
            {
                const std::lock_guard<std::mutex> held(lock);
                for (const FuzzOutcome &f : std::as_const(claimed))
                    known = known || f.sameFault(outcome);
                if (!known)
                    claimed << outcome;
            }
            say(QStringLiteral("seed %1: %2 in %3 (%4)%5")
                    .arg(seed)
                    .arg(outcome.kind, outcome.topFrame.isEmpty() ? QStringLiteral("?") : outcome.topFrame,
                         outcome.summary, known ? QStringLiteral(", seen before") : QString()));
            QList<int> keep;
            for (int i = 0; i < script.statements.size(); ++i)
                keep << i;
            if (options.minimise && !known) {
                // A smaller script counts only if it shows the same kind and top frame, so the
                // search does not drift to another fault. Hangs get at most 60 tries, since each
                // try that still hangs costs the full time limit.
                keep = minimiseStatements(
                    int(script.statements.size()),
                    [&](const QList<int> &subset) {
                        // A long run ends on time: what is taken down by then
                        // is saved.
                        if (deadline > 0 && clock.elapsed() >= deadline)
                            return false;
                        return runFuzzScript(options, plan, script.text(&subset)).sameFault(outcome);
                    },
                    outcome.kind == QLatin1String("hang") || outcome.kind == QLatin1String("stuck")
                        ? std::min(options.minimiseTries, 60)
                        : options.minimiseTries);
                // Runs the kept statements once more so that the saved report belongs to the saved
                // script and not to the last subset tried.
                runFuzzScript(options, plan, script.text(&keep), &report);
            }
            finding.statements = int(keep.size());
            if (!known) {
                const QString base =
                    QStringLiteral("%1/finding-%2-%3").arg(options.outDir).arg(seed).arg(safeKind(outcome.kind));
                // The lines are Lua comments, so the saved file is still a script. The last four
                // values go in with one arg call, which keeps a percent sign in a sanitizer's
                // summary from being taken for a placeholder.
                QString header =
                    QStringLiteral("-- Binding fuzzer, seed %1: %2 in %3\n%5\n-- %4\n"
                                   "-- Replay: zandrel_bindingfuzz --replay <this file>\n")
                        .arg(seed)
                        .arg(outcome.kind, outcome.topFrame.isEmpty() ? QStringLiteral("?") : outcome.topFrame,
                             outcome.summary, plan.header());
                QSaveFile lua(base + QStringLiteral(".lua"));
                if (lua.open(QIODevice::WriteOnly)) {
                    lua.write((header + script.text(&keep)).toUtf8());
                    // The path is set only once the file is in place; it stays empty for a fault
                    // seen before, which is listed but not saved.
                    if (lua.commit())
                        finding.path = base + QStringLiteral(".lua");
                }
                QSaveFile text(base + QStringLiteral(".txt"));
                if (text.open(QIODevice::WriteOnly)) {
                    text.write(report);
                    text.commit();
                }
                say(QStringLiteral("seed %1: saved %2 (%3 of %4 statements)")
                        .arg(seed)
                        .arg(finding.path)
                        .arg(keep.size())
                        .arg(script.statements.size()));
            }
            const std::lock_guard<std::mutex> held(lock);
            // Findings are listed in the order the workers finish them, which need not be the
            // order of the seeds.
            findings << finding;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < std::max(1, options.jobs); ++i)
        threads.emplace_back(worker);
    for (std::thread &t : threads)
        t.join();
    // The workers have been joined, so the log can be called here without the lock.
    log(QStringLiteral("%1 scripts run in %2 s, %3 findings")
            .arg(int(ran))
            .arg(clock.elapsed() / 1000)
            .arg(findings.size()));
    return findings;
}
