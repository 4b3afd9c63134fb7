// Saves that fail on a full disk or under a file-size limit. The limit is
// real: the test lowers its own RLIMIT_FSIZE and ignores SIGXFSZ, so writes
// past it fail with EFBIG (and a write that crosses it stops short), as they
// would on a disk that fills up during the save.
#include "actions/qactionmanager.h"
#include "appearance/qcolorsetmanager.h"
#include "core/qmugenmodel.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "filesizelimit.h"
#include "history/qhistorymanager.h"
#include "imaging/spritecodecs.h"
#include "imaging/qrgbpalette.h"
#include "projectvocabulary.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "sctrls/qsctrlmanager.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "testpaths.h"
#include "text/qfilewatchermanager.h"

#include <QDirIterator>
#include <QImage>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <memory>
#include <sys/resource.h>

namespace {

// Everything below folder, hidden entries too: each file with its bytes,
// each folder (ending in "/") with none.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    // Hidden and system entries are asked for because a temporary file left by a failed save may
    // have a name starting with a dot. Without NoDotAndDotDot the listing would also hold "." and
    // "..".
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Names relative to the folder serve as keys, so an entry in a subfolder stays distinct
        // from one of the same name higher up, for example "old/kfm.def" and "new/kfm.def".
        const QString name = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isDir())
            entries.insert(name + QLatin1Char('/'), QByteArray());
        else
            entries.insert(name, readAll(path));
    }
    return entries;
}

// The names of the files that differ between two snapshots.
QStringList differences(const QMap<QString, QByteArray> &a, const QMap<QString, QByteArray> &b)
{
    QStringList names;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        // The contains() test has to come first: value() gives an empty array for a missing key,
        // which would equal the entry of an empty file or of a folder.
        if (!b.contains(it.key()) || b.value(it.key()) != it.value())
            names << it.key();
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        // Changed files were listed by the first loop, so this one adds just the names that b has
        // and a lacks, and no name appears twice.
        if (!a.contains(it.key()))
            names << it.key();
    }
    // The two loops give two sorted runs; sorting the whole lets a caller compare the result with
    // a fixed list.
    names.sort();
    return names;
}

// Bare file names in the order in which the project reports its failures. A caller that doesn't
// care about that order has to sort them.
QStringList failedFiles(const QProject &project)
{
    QStringList names;
    for (const QProjectWriteFailure &failure : project.writeFailures())
        names << QFileInfo(failure.path).fileName();
    return names;
}

// Copies the files directly inside the folder and leaves out its subfolders. QVERIFY returns
// without a value when it fails, so this helper has to return void.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        QVERIFY(QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name));
        // QFile::copy takes the permissions over too. If the source is read-only, a save could
        // fail for lack of permission instead of for the size limit under test.
        QFile(to + QLatin1Char('/') + name).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Adds a line at the end of a text, as typing does.
void appendLine(QSyntaxTextEditor *text, const QString &line)
{
    // The edit goes through a cursor on the document, so the text counts as modified. The leading
    // newline keeps the new line apart from a last line that has no newline, and the trailing one
    // is what the reread check for "; edited\n" relies on.
    QTextCursor cursor(text->document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QLatin1Char('\n') + line + QLatin1Char('\n'));
}

// How many sounds of an archive lie wholly within its first size bytes.
int soundsWithin(const QByteArray &archive, qint64 size)
{
    // Follows the chain of records in the raw bytes, without QSounds, so the result can serve as
    // an independent expectation. The number at byte 16 bounds the loop, the first record starts
    // at byte 512, and the first four bytes of a record tell where the next one starts. All of
    // them are little-endian.
    const quint32 listed = qFromLittleEndian<quint32>(archive.constData() + 16);
    qint64 position = 512;
    int whole = 0;
    // The second condition keeps the four-byte read below inside the array if the chain leads to
    // the end before the listed number is reached.
    for (quint32 i = 0; i < listed && position + 16 <= archive.size(); ++i) {
        const quint32 next = qFromLittleEndian<quint32>(archive.constData() + position);
        // The start of the next record is taken as the end of this one. A record that ends exactly
        // at size still counts as whole; one that ends a byte later stops the count.
        if (next > size)
            break;
        ++whole;
        position = next;
    }
    return whole;
}

} // namespace

// QTest columns accept only types known to the meta-type system. The declaration specialises a Qt
// template and so must stand at global scope, outside the unnamed namespace and the class.
Q_DECLARE_METATYPE(std::function<bool(const QString &)>)

class TestFailedSaves : public QObject
{
    Q_OBJECT
private:
    // Shared by all the tests: made before the first and released after the last. The "settings"
    // row saves through QMugenModel::instance() in between.
    std::unique_ptr<ProjectVocabulary> m_model;

private slots:
    void initTestCase()
    {
        m_model = std::make_unique<ProjectVocabulary>();
        // Off for the other tests; savedTextsAreNotTakenForChangesByOthers() turns it on for
        // itself and off again at its end.
        setting(QStringLiteral("enable_file_watcher")) = false;
    }
    void cleanupTestCase() { m_model.reset(); }
    // QTest calls this before each test and each data row, so a test may set the option to true
    // and leave it, even when a failed check makes it return early.
    void init() { setting(QStringLiteral("save_only_modified")) = false; }

    // The test calls a row's writer twice, first under the limit and then without it. So each
    // writer builds what it saves afresh, and its result must be the success that the save itself
    // reports.
    void smallFileThatCannotBeWrittenWhole_data()
    {
        // The writer, and a limit below the size of what it writes.
        using Writer = std::function<bool(const QString &)>;
        QTest::addColumn<Writer>("write");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("name"); // of the target, whose suffix may choose the format
        const QString target = QStringLiteral("target");
        QTest::newRow("palette") << Writer([](const QString &path) {
            QRGBPal colours;
            return QRGBPalette(&colours).saveAct(path);
        }) << 500 << target;
        QTest::newRow("settings") << Writer([](const QString &path) {
            return QMugenModel::instance()->save(path);
        }) << 200 << target;
        // 300 characters take at least 300 bytes, well over the limit of 100.
        QTest::newRow("text") << Writer([](const QString &path) {
            QSyntaxTextEditor text(nullptr, FileCMD, false, 0, false);
            text.document->setPlainText(QString(300, QLatin1Char('x')));
            return text.save(path, false, false);
        }) << 100 << target;
        QTest::newRow("sound sample") << Writer([](const QString &path) {
            QSounds sounds(nullptr, 0, false);
            sounds.append();
            sounds.setSample(0, QByteArray(3000, 'w'));
            return sounds.saveSample(0, path);
        }) << 1000 << target;
        QTest::newRow("shortcuts") << Writer([](const QString &path) {
            // Declared before the manager that is given its address, so that it is destroyed after
            // it.
            QWidget window;
            QActionManager actions(&window);
            // Enough entries to bring the file over 300 bytes; the test checks this with its
            // second, unlimited write.
            for (int i = 0; i < 20; ++i) {
                QAction *act = actions.createAction({0}, QStringLiteral("action_%1").arg(i), uint(i), false);
                actions.setShortcut(act, QKeySequence(QStringLiteral("Ctrl+Shift+F%1").arg(i + 1)));
            }
            return actions.saveShortcuts(path);
        }) << 300 << QStringLiteral("shortcuts.xml");
        QTest::newRow("recent files") << Writer([](const QString &path) {
            // The prompt records the boxes that would be shown. This row counts as written only if
            // save() reports success and no box came up.
            ScriptedPrompt prompt;
            QHistoryManager history(nullptr, path);
            for (int i = 0; i < 10; ++i)
                history.add(QStringLiteral("/games/mugen/chars/fighter%1/fighter.def").arg(i), QStringLiteral("F%1").arg(i));
            const bool saved = history.save();
            return saved && prompt.shown.isEmpty();
        }) << 300 << QStringLiteral("history.xml");
        QTest::newRow("colour set") << Writer([](const QString &path) {
            QColorsetManager sets{QString()};
            sets.load(QString(), true);
            return sets.save(path, false);
        }) << 500 << QStringLiteral("Mine.xml");
        // Random pixels hardly compress: 64 x 64 pixels of 4 bytes are 16384 bytes, and the PNG
        // stays far above the limit of 2000, where a plain picture might fit below it. The fixed
        // seed gives the same picture in each run.
        QImage noise(64, 64, QImage::Format_ARGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate());
        }
        for (const char *suffix : {"png", "bmp"}) {
            // The image is captured by value because the writer is kept in the data table and runs
            // after this function has returned.
            QTest::newRow(qPrintable(QStringLiteral("%1 image").arg(QLatin1String(suffix))))
                << Writer([noise](const QString &path) { return saveImageFile(path, noise); }) << 2000
                << QStringLiteral("sprite.%1").arg(QLatin1String(suffix));
        }
        QTest::newRow("state-controller template") << Writer([](const QString &path) {
            return QSCtrlManager::writeTemplate(path, QStringLiteral("[State , x]\ntype = Null\n") + QString(400, 'x'));
        }) << 100 << QStringLiteral("Mine.sctrl");
    }

    void smallFileThatCannotBeWrittenWhole()
    {
        // Small files go out in one buffered write at the commit, where a cut
        // write passes unnoticed unless it is looked for.
        using Writer = std::function<bool(const QString &)>;
        QFETCH(Writer, write);
        QFETCH(int, limit);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString target = dir.filePath(name);
        // Old content for the failed write to preserve. The comparison of snapshots would show it
        // cut, emptied or replaced.
        QVERIFY(writeAll(target, "previous"));
        const QMap<QString, QByteArray> before = snapshot(dir.path());
        bool written = true;
        {
            // The limit holds until the end of this block, so the checks and the second write
            // below run with room again.
            FileSizeLimit small{rlim_t(limit)};
            written = write(target);
        }
        QVERIFY(!written);
        // An empty list means two things: the target still reads "previous", and no temporary file
        // stayed beside it.
        QCOMPARE(differences(before, snapshot(dir.path())), QStringList());
        QVERIFY(write(target));
        // Shows that the limit was the cause of the failure: the same writer succeeds without it
        // and produces more bytes than it allowed. If a format shrinks below its row's limit, this
        // is the check that tells.
        QVERIFY(readAll(target).size() > limit);
    }

    // A writer here returns a message instead of success. "not read" or an empty string lacks the
    // system's reason, so a source that fails to load, or a failure that passes silently, fails
    // the test too.
    void failedSaveSaysWhy_data()
    {
        // The writer, giving the message the user would read, and a limit that
        // a write crosses (and so stops short at) rather than starts at.
        using Writer = std::function<QString(const QString &)>;
        QTest::addColumn<Writer>("write");
        QTest::addColumn<int>("limit");
        // The limits in this table are odd so that they don't coincide with the end of an
        // even-sized block: a block then starts below the limit and ends beyond it. The box shown
        // last is taken as the message.
        QTest::newRow("sprites, in the middle") << Writer([](const QString &path) {
            ScriptedPrompt prompt;
            QSprites sprites(nullptr, 0, false);
            // A critical box during loading would otherwise be mistaken for the message of the
            // save.
            if (!sprites.fromFile(corpusPath(QStringLiteral("kfm/kfm.sff")), false) || prompt.count(QStringLiteral("critical")))
                return QStringLiteral("not read");
            sprites.toFile(path, sprites.version(), true);
            return prompt.shown.isEmpty() ? QString() : prompt.shown.constLast().text;
        }) << 30001;
        QTest::newRow("sprites, at the commit") << Writer([](const QString &path) {
            ScriptedPrompt prompt;
            QSprites sprites(nullptr, 0, false);
            if (!sprites.fromFile(corpusPath(QStringLiteral("kfm/kfm.sff")), false))
                return QStringLiteral("not read");
            sprites.toFile(path, sprites.version(), true);
            return prompt.shown.isEmpty() ? QString() : prompt.shown.constLast().text;
        }) << 1001;
        // The sounds hand their reason over through writeError(), so this row needs no prompt to
        // catch a box.
        QTest::newRow("sounds") << Writer([](const QString &path) {
            QSounds sounds(nullptr, 0, false);
            if (!sounds.fromFile(corpusPath(QStringLiteral("kfm/kfm.snd"))))
                return QStringLiteral("not read");
            sounds.toFile(path, true);
            return sounds.writeError();
        }) << 40001;
        QTest::newRow("state-controller template") << Writer([](const QString &path) {
            QString error;
            QSCtrlManager::writeTemplate(path, QStringLiteral("[State , x]\ntype = Null\n") + QString(400, 'x'), &error);
            return error;
        }) << 101;
    }

    // A write that stops short sets no error of its own: the message must give
    // the system's reason, not the toolkit's "Unknown error".
    void failedSaveSaysWhy()
    {
        REQUIRE_CORPUS();
        using Writer = std::function<QString(const QString &)>;
        QFETCH(Writer, write);
        QFETCH(int, limit);
        QTemporaryDir dir;
        QString message;
        {
            FileSizeLimit small{rlim_t(limit)};
            message = write(dir.filePath(QStringLiteral("target")));
        }
        // Taken from the system at run time, so the comparison holds whatever language the system
        // words its errors in.
        const QString reason = QString::fromLocal8Bit(strerror(EFBIG));
        QVERIFY2(message.contains(reason) && !message.contains(QStringLiteral("Unknown error")), qPrintable(message));
        // The target didn't exist before, so the folder must be empty again: neither a partial
        // target nor a hidden temporary file may remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Each part of a project that could not be written carries the reason,
    // for the list of failed files the user is shown.
    void projectSaveSaysWhy()
    {
        REQUIRE_CORPUS();
        QTemporaryDir dir;
        copyFolder(corpusPath(QStringLiteral("kfm")), dir.path());
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        // One change to the sounds and one to the commands, so that two differently written parts,
        // an archive and a text, both have to report the reason.
        project.sounds->setSoundNumber(0, QSubItem(7, 7));
        // The command file would fit below the limit by itself; 40000 more characters take it past
        // 30001.
        appendLine(project.commands, QStringLiteral(";") + QString(40000, QLatin1Char('x')));
        // Has to exist before the save, as the loop below looks in it for the sprite writer's box.
        ScriptedPrompt prompt;
        {
            FileSizeLimit small{30001};
            QVERIFY(!project.save());
        }
        const QString reason = QString::fromLocal8Bit(strerror(EFBIG));
        QStringList failed;
        for (const QProjectWriteFailure &failure : project.writeFailures()) {
            const QString name = QFileInfo(failure.path).fileName();
            failed << name;
            // The sprite writer says why in its own box.
            if (failure.fileType == FileSFF)
                QVERIFY(std::any_of(prompt.shown.cbegin(), prompt.shown.cend(),
                                    [&reason](const ScriptedPrompt::Shown &box) { return box.text.contains(reason); }));
            else
                QVERIFY2(failure.reason == reason, qPrintable(name + QStringLiteral(": ") + failure.reason));
        }
        // Without this check an empty list of failures would pass the loop above. Further parts
        // may fail as well, since unmodified ones are written too, so the list isn't compared as a
        // whole.
        QVERIFY2(failed.contains(QStringLiteral("kfm.snd")) && failed.contains(QStringLiteral("kfm.cmd")),
                 qPrintable(failed.join(QLatin1Char(' '))));
    }

    void sizeLimitFailsASaveInsteadOfEndingTheProgram()
    {
        // The model's start-up (made by this test's fixture) keeps a write
        // past the limit from ending the process: it fails like a full disk.
        struct sigaction action = {};
        // With a null new action, sigaction() just reports the current one and changes nothing.
        QCOMPARE(sigaction(SIGXFSZ, nullptr, &action), 0);
        // The default action of SIGXFSZ ends the process; when it is ignored, write() returns
        // EFBIG instead.
        QVERIFY(action.sa_handler == SIG_IGN);
        REQUIRE_CORPUS();
        // Limits the save to the changed part, so that the sounds are the one file expected to
        // fail below.
        setting(QStringLiteral("save_only_modified")) = true;
        QTemporaryDir dir;
        copyFolder(corpusPath(QStringLiteral("kfm")), dir.path());
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        project.sounds->setSoundNumber(0, QSubItem(7, 7));
        const QMap<QString, QByteArray> before = snapshot(dir.path());
        ScriptedPrompt prompt;
        // A raw limit, with the signal left as the program set it.
        struct rlimit old = {};
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit small = old;
        // Only the soft limit is lowered. A process without privileges can't raise its hard limit
        // again, so lowering that as well would make the restoring call fail.
        small.rlim_cur = 30000;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool saved = project.save();
        // Restored before the result is checked: a failing QVERIFY leaves the function at once,
        // and the low limit would then apply to the tests that follow.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(!saved);
        QCOMPARE(failedFiles(project), QStringList{"kfm.snd"});
        QCOMPARE(differences(before, snapshot(dir.path())), QStringList());
        // The change must still count as unsaved, or a later save of modified parts alone would
        // leave it out.
        QVERIFY(project.sounds->isModified());
    }

    void soundArchiveThatCannotBeWrittenWhole_data()
    {
        // All the limits lie below the archive's 76631 bytes. 32768 and 40960 are multiples of
        // 4096, so a write in blocks of that size ends exactly at the limit and the next one fails
        // outright. 300 falls before byte 512, where the first sound starts, and 0 leaves no room
        // for even one byte.
        QTest::addColumn<int>("limit");
        QTest::newRow("cut at 32768") << 32768;
        QTest::newRow("cut at 40960") << 40960;
        QTest::newRow("cut in the header") << 300;
        QTest::newRow("no room at all") << 0;
    }

    void soundArchiveThatCannotBeWrittenWhole()
    {
        REQUIRE_CORPUS();
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("kfm.snd"));
        QVERIFY(QFile::copy(corpusPath(QStringLiteral("kfm/kfm.snd")), target));
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

        QSounds sounds(nullptr, 0, false);
        QVERIFY(sounds.fromFile(target));
        // Leaves a change pending, so that the check of isModified() after the failures has
        // something to prove, and gives the reread below a value to look for.
        sounds.setSoundNumber(0, QSubItem(7, 7));
        const QMap<QString, QByteArray> before = snapshot(dir.path());
        const QString elsewhere = dir.filePath(QStringLiteral("new.snd"));
        {
            FileSizeLimit small{rlim_t(limit)};
            QVERIFY(!sounds.toFile(target));
            // A save under another name must fail the same way and must not make that name the
            // archive's own; the check of fileName() below would show it.
            QVERIFY(!sounds.toFile(elsewhere));
        }
        // The archive on disk, its name and its unsaved state are as they were;
        // nothing was left beside it.
        QCOMPARE(differences(before, snapshot(dir.path())), QStringList());
        QVERIFY(sounds.isModified());
        QCOMPARE(sounds.fileName(), target);

        // Created after the failed saves, so the count of zero at the end speaks for the
        // successful save and the reread.
        ScriptedPrompt prompt;
        QVERIFY(sounds.toFile(target));
        // A second object, so that the values compared come from the file and not from memory.
        QSounds reread(nullptr, 0, false);
        QVERIFY(reread.fromFile(target));
        QCOMPARE(reread.count(), 12);
        QCOMPARE(reread.soundNumber(0), QSubItem(7, 7));
        QCOMPARE(prompt.shown.size(), 0);
    }

    void cutSoundArchiveSaysSo_data()
    {
        // Lengths to which the 76631-byte archive is cut. 512 ends just where the first sound
        // would start, 300 cuts into the header itself, and 76630 takes a single byte from the
        // end.
        QTest::addColumn<int>("size");
        QTest::newRow("32768 bytes") << 32768;
        QTest::newRow("40960 bytes") << 40960;
        QTest::newRow("header only") << 512;
        QTest::newRow("inside the header") << 300;
        QTest::newRow("one byte short") << 76630;
    }

    void cutSoundArchiveSaysSo()
    {
        REQUIRE_CORPUS();
        QFETCH(int, size);
        const QByteArray whole = readAll(corpusPath(QStringLiteral("kfm/kfm.snd")));
        // The "one byte short" row is right for this size alone, so a different archive is noticed
        // here instead of giving a misleading result below.
        QCOMPARE(whole.size(), 76631);
        QTemporaryDir dir;
        const QString cut = dir.filePath(QStringLiteral("cut.snd"));
        QVERIFY(writeAll(cut, whole.left(size)));

        QSounds original(nullptr, 0, false);
        // Loaded before the prompt is made, so the single box expected below can come only from
        // the cut copy.
        QVERIFY(original.fromFile(corpusPath(QStringLiteral("kfm/kfm.snd"))));
        ScriptedPrompt prompt;
        QSounds sounds(nullptr, 0, false);
        // Loading a damaged archive still succeeds; the damage is told through the warning.
        QVERIFY(sounds.fromFile(cut));

        // The expected number is read from the uncut bytes, independently of the loader being
        // tested.
        const int complete = soundsWithin(whole, size);
        // Makes sure that the cut costs at least one sound in each row; otherwise no warning would
        // be due.
        QVERIFY(complete < 12);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.at(0).kind, QStringLiteral("warning"));
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("Sound loading error"));
        QCOMPARE(prompt.shown.at(0).text,
                 QStringLiteral("cut.snd: The file is damaged: it lists 12 sounds, but only %1 could be read whole.")
                     .arg(complete));
        // What could be read is there, the sounds read whole unchanged.
        QVERIFY(sounds.count() >= complete);
        for (int i = 0; i < complete; ++i) {
            QCOMPARE(sounds.soundNumber(uint(i)), original.soundNumber(uint(i)));
            QCOMPARE(sounds.sample(uint(i)), original.sample(uint(i)));
        }
        QCOMPARE(sounds.fileName(), cut);
    }

    void projectSaveIsAllOrNothing_data()
    {
        // With onlyModified false, unchanged parts are written as well, which is why the second
        // row lists kfm.sff, kfm.cns and common1.cns although the test doesn't edit them.
        QTest::addColumn<bool>("onlyModified");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("failed");
        // The DEF, AIR and CMD fit, the sounds do not: the others must not be
        // replaced beside the old sounds.
        QTest::newRow("only the sounds fail") << true << 60000 << QStringList({"kfm.snd"});
        // The definitions and the commands are edited too but fit into 30000 bytes, so they are
        // missing from this list. They must still not be replaced, as the test checks for both
        // rows.
        QTest::newRow("the large parts fail")
            << false << 30000 << QStringList({"kfm.sff", "kfm.air", "common1.cns", "kfm.cns", "kfm.snd"});
    }

    void projectSaveIsAllOrNothing()
    {
        REQUIRE_CORPUS();
        QFETCH(bool, onlyModified);
        QFETCH(int, limit);
        QFETCH(QStringList, failed);
        setting(QStringLiteral("save_only_modified")) = onlyModified;
        QTemporaryDir dir;
        copyFolder(corpusPath(QStringLiteral("kfm")), dir.path());
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        appendLine(project.definitions, QStringLiteral("; edited"));
        appendLine(project.airText, QStringLiteral("; edited"));
        appendLine(project.commands, QStringLiteral("; edited"));
        project.sounds->setSoundNumber(0, QSubItem(7, 7));
        // Taken after the edits, which so far exist in memory alone; the files still have their
        // old content.
        const QMap<QString, QByteArray> before = snapshot(dir.path());

        ScriptedPrompt prompt;
        bool saved = true;
        {
            FileSizeLimit small{rlim_t(limit)};
            saved = project.save();
        }
        QVERIFY(!saved);
        QStringList names = failedFiles(project);
        // Both lists are sorted because the set of failed files matters here, not the order in
        // which they were tried.
        names.sort();
        failed.sort();
        QCOMPARE(names, failed);
        // Every file as it was, nothing left beside them, every part still
        // unsaved under its own name.
        QCOMPARE(differences(before, snapshot(dir.path())), QStringList());
        QVERIFY(project.definitions->isModified());
        // The edit was made in airText; the animations have to report it as their own unsaved
        // change.
        QVERIFY(project.animations->isModified());
        QVERIFY(project.commands->isModified());
        QVERIFY(project.sounds->isModified());
        QCOMPARE(project.sounds->fileName(), dir.filePath(QStringLiteral("kfm.snd")));
        QCOMPARE(project.definitions->fileName(), dir.filePath(QStringLiteral("kfm.def")));

        // With room again the same save goes through as a whole.
        QVERIFY(project.save());
        // The four edited files must differ now. Others may differ as well when unmodified parts
        // are written, so they are not checked.
        const QStringList changed = differences(before, snapshot(dir.path()));
        for (const QString &part : {"kfm.def", "kfm.air", "kfm.cmd", "kfm.snd"})
            QVERIFY2(changed.contains(part), qPrintable(part));
        // The same names as before: the save changed contents but neither added nor removed an
        // entry.
        QCOMPARE(snapshot(dir.path()).keys(), before.keys());
        QVERIFY(!project.definitions->isModified());
        QVERIFY(!project.animations->isModified());
        QVERIFY(!project.commands->isModified());
        QVERIFY(!project.sounds->isModified());
        // The prompt has been there since before the failed save, so this covers both saves.
        QCOMPARE(prompt.count(QStringLiteral("question")), 0);

        QProject reread;
        QVERIFY(reread.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        QCOMPARE(reread.sounds->count(), 12);
        QCOMPARE(reread.sounds->soundNumber(0), QSubItem(7, 7));
        QVERIFY(reread.commands->text().endsWith(QStringLiteral("; edited\n")));
    }

    void saveAsIsAllOrNothing()
    {
        REQUIRE_CORPUS();
        QTemporaryDir dir;
        // The old and the new folder share one parent, so a single snapshot shows damage to the
        // source as well as leftovers at the target.
        copyFolder(corpusPath(QStringLiteral("kfm")), dir.path() + QStringLiteral("/old"));
        const QString target = dir.filePath(QStringLiteral("new"));
        // Made before the snapshot, where it appears as "new/"; created later, it would count as a
        // difference.
        QVERIFY(QDir().mkpath(target));
        QProject project;
        const QString def = dir.filePath(QStringLiteral("old/kfm.def"));
        QVERIFY(project.fromFile(def, 0, false, false));
        QStringList asked;
        // The project asks for the name of each part through this signal and uses the value
        // returned. The table is indexed by the number of the file type, so its order has to
        // follow QProjectFileType.
        connect(&project, &QProject::saveFileName, this, [&](QProjectFileType type, const QString &) {
            static const char *const names[] = {"", "new.sff", "new.air", "new.cmd", "new.cns", "new.snd"};
            // State files are numbered by how many were asked for before: the first finds no "st"
            // in the list and becomes new0.cns, the second finds one and becomes new1.cns. For
            // that, the next statement records "st" instead of the name.
            const QString name = type == FileST ? QStringLiteral("new%1.cns").arg(asked.count(QStringLiteral("st")))
                                                : QString::fromLatin1(names[int(type)]);
            asked << (type == FileST ? QStringLiteral("st") : name);
            return target + QLatin1Char('/') + name;
        });
        const QMap<QString, QByteArray> before = snapshot(dir.path());

        ScriptedPrompt prompt;
        bool saved = true;
        {
            FileSizeLimit small{60000};
            saved = project.toFile(target + QStringLiteral("/new.def"), false);
        }
        QVERIFY(!saved);
        // Compared unsorted, so the order of the failures counts here: sprites, state file,
        // sounds.
        QCOMPARE(failedFiles(project), QStringList({"new.sff", "new0.cns", "new.snd"}));
        QCOMPARE(differences(before, snapshot(dir.path())), QStringList());
        // After the failure the project must still belong to the old folder, or the next plain
        // save would go to files that were not written.
        QCOMPARE(project.definitions->fileName(), def);
        QCOMPARE(project.definitions->baseDirectory(), dir.filePath(QStringLiteral("old")));
        QCOMPARE(project.sprites->fileName(), dir.filePath(QStringLiteral("old/kfm.sff")));

        // Starts the numbering again. With the entries of the first try still in the list, the
        // state files would go on from a higher number than new0.cns.
        asked.clear();
        QVERIFY(project.toFile(target + QStringLiteral("/new.def"), false));
        // The exact list, hidden entries included, so a forgotten temporary file would show up as
        // well.
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"new.air", "new.cmd", "new.def", "new.sff", "new.snd", "new0.cns", "new1.cns"}));
        QCOMPARE(project.definitions->baseDirectory(), target);
        QCOMPARE(project.sounds->fileName(), target + QStringLiteral("/new.snd"));
        QCOMPARE(project.state(1)->fileName(), target + QStringLiteral("/new1.cns"));
    }

    void savedTextsAreNotTakenForChangesByOthers()
    {
        REQUIRE_CORPUS();
        // Switched on before the watcher is made and the project loaded, so that both start with
        // watching enabled.
        setting(QStringLiteral("enable_file_watcher")) = true;
        QTemporaryDir dir;
        copyFolder(corpusPath(QStringLiteral("kfm")), dir.path());
        // The watcher and the prompt are declared outside the block below and so outlive the
        // project.
        QFileWatcherManager watcher;
        ScriptedPrompt prompt;
        {
            QProject project;
            QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
            appendLine(project.commands, QStringLiteral("; edited"));
            // Every text of the project is put in place at once.
            QVERIFY(project.save());
            // Notices of changed files arrive through the event loop. Without letting it run for a
            // while, a count of zero would prove nothing.
            QTest::qWait(300);
            QCOMPARE(prompt.count(QStringLiteral("question")), 0);

            // The saved files are still watched.
            prompt.answers << QUserPrompt::No;
            // Written past the project, as another program would do it. The answer is queued
            // beforehand because the question comes up while the next line waits.
            QVERIFY(writeAll(dir.filePath(QStringLiteral("kfm.cmd")), "; theirs\n"));
            // Polls and goes on as soon as the question has appeared; the 60 seconds are just the
            // upper bound for a slow notice.
            QTRY_COMPARE_WITH_TIMEOUT(prompt.count(QStringLiteral("question")), 1, 60000);
            QCOMPARE(prompt.shown.last().title, QStringLiteral("File modified"));
        }
        // init() resets save_only_modified but not this option, so it is put back here.
        setting(QStringLiteral("enable_file_watcher")) = false;
    }
};

// Provides the application object that the widgets and text editors in these tests need.
QTEST_MAIN(TestFailedSaves)
#include "tst_failedsaves.moc"
