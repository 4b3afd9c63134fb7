/*
 * Checks QSyntaxTextEditor from loading to saving: language and code page choice, line ends,
 * names, the outline, diagnostics turned into messages, and the script cursor. A test usually
 * makes a fresh editor, feeds it by load() or insertText(), then compares the editor's state and
 * the bytes on disk. The model is started once before the tests and stopped after them, and the
 * syntax tables are shared too, so a test that swaps them has to load the usual ones again. The
 * last test sends real engine files through load() and save() and expects them back with only
 * their line ends made uniform.
 */
#include "modelfolderfixture.h"
#include "qmodelstartup.h"
#include "enginetext/qsyntaxtexteditor.h"

#include "text/qfilewatchermanager.h"
#include "core/qmessages.h"
#include "text/qsyntaxproperties.h"
#include "qproject.h"
#include "quietproject.h"
#include "text/qsyntaxformats.h"
#include "text/qsyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"
#include "core/qtextcodeclist.h"
#include "text/qtexteditorblockdata.h"
#include "text/qparamgroup.h"
#include "text/qtextelementreg.h"
#include "scriptedprompt.h"
#include "testpaths.h"

#include <memory>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// The caller owns the editor. It has no project, so tests that look at project messages build
// their editor with one instead.
QSyntaxTextEditor *newStateFile()
{
    return new QSyntaxTextEditor(nullptr, FileST, false, 0x01010000, true);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. A failed QVERIFY or QCOMPARE returns from the
// slot at once, so whatever must be undone has to be undone before the checks or by a destructor.
class TestSyntaxTextEditor : public QObject, private ModelFolderFixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // No table files here: a missing table is no error.
        startModel();
    }

    void cleanupTestCase()
    {
        stopModel();
    }

    // A new editor has language 1 although it is empty. That comes from how it is made and not
    // from detection, which answers 0 for empty text.
    void newTextFile()
    {
        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QVERIFY(text->fileName().isEmpty());
        QVERIFY(text->title().isEmpty());
        QCOMPARE(text->codePage(), QTextCodecList::indexOf("UTF-8"));
        QCOMPARE(text->processor()->language(), 1);
        QCOMPARE(text->processor()->flags(), 0x01010000u);
        // The document's data leads back to the editor that owns it.
        QCOMPARE(QSyntaxTextEditorData::of(text->document)->owner(), text.data());
        QVERIFY(!text->isModified());
        QVERIFY(text->isEmpty());
        QVERIFY(text->canSave(0));
    }

    // The tables are global: createSyntaxProperties() replaces them for the whole program, and the
    // test passes through three states, namely no files, one good and one broken file, and the
    // usual folder again.
    void languageTables()
    {
        ScriptedPrompt prompt;
        QTemporaryDir folder;
        // Missing tables are no error.
        createSyntaxProperties(folder.path());
        QVERIFY(mugenSyntaxProperties());
        QVERIFY(luaSyntaxProperties());
        QCOMPARE(prompt.shown.size(), 0);

        // One file is well formed and the other is not, since its inner element is never closed.
        // Exactly one critical message proves that the good table raised none.
        QVERIFY(writeAll(folder.filePath("syntax_mugen.xml"), "<syntax><keyword name=\"x\"/></syntax>"));
        QVERIFY(writeAll(folder.filePath("syntax_lua.xml"), "<syntax><broken></syntax>"));
        createSyntaxProperties(folder.path());
        QCOMPARE(prompt.count("critical"), 1);
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("XML Error"));
        QVERIFY(prompt.shown.at(0).text.contains(QStringLiteral("syntax_lua.xml")));

        // Processors made from now on use the new tables.
        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QCOMPARE(text->processor()->properties(), mugenSyntaxProperties());
        // Later tests share these tables, so they are loaded again from the fixture's folder
        // before the temporary one goes.
        createSyntaxProperties(m_dir.path());
    }

    // Language 1 needs a semicolon or a bracket as the first thing after blanks, and it wins even
    // if the word function follows. Language 2 needs function as a whole word anywhere, so
    // "functions" does not count. Anything else is 0, including a group header that comes after
    // other text.
    void detectLanguage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("language");
        QTest::newRow("comment first") << "; states\nfunction x" << 1;
        QTest::newRow("blank lines then group") << "  \r\n\t\n[Statedef 0]" << 1;
        QTest::newRow("function first") << "function main()\nend" << 2;
        QTest::newRow("function later") << "local a = 1\nreturn function() end" << 2;
        QTest::newRow("functions only") << "x = functions" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("group later") << "x\n[Info]" << 0;
    }

    void detectLanguage()
    {
        QFETCH(QString, text);
        QFETCH(int, language);
        QCOMPARE(QSyntaxTextEditor::detectLanguage(text), language);
    }

    // One file is rewritten twice under the same .lua name, so the language can only follow from
    // the contents: first 2, then 1, then 0.
    void loadChoosesLanguageAndNames()
    {
        const QString file = path("lua/script.lua");
        QVERIFY(QDir().mkpath(path("lua")));
        QVERIFY(writeAll(file, "function f()\nend\n"));

        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QSignalSpy outline(text.data(), &QSyntaxTextEditor::hierarchyUpdated);
        QVERIFY(text->load(file, 0, false));
        QCOMPARE(text->processor()->language(), 2);
        QCOMPARE(text->title(), QStringLiteral("script.lua"));
        QCOMPARE(text->fileName(), QFileInfo(file).absoluteFilePath());
        QCOMPARE(text->text(), QStringLiteral("function f()\nend\n"));
        QVERIFY(!text->isModified());
        // Loading must not be an undo step, or undo could bring back the text from before the
        // load.
        QVERIFY(!text->document->isUndoAvailable());
        QCOMPARE(outline.count(), 1); // the outline is refreshed at once

        // The same object keeps its processor while the language stays.
        QSyntaxProcessor *lua = text->processor();
        QVERIFY(text->load(file, 0, false));
        QCOMPARE(text->processor(), lua);

        // A missing file changes nothing.
        QVERIFY(!text->load(path("missing.cns"), 0, false));
        QCOMPARE(text->text(), QStringLiteral("function f()\nend\n"));
        QCOMPARE(text->title(), QStringLiteral("script.lua"));

        // Text in language 2 has no sections, so a lookup gives an empty string.
        QVERIFY(text->findValue("x", "y").isEmpty());

        QVERIFY(writeAll(file, "; states\n[Statedef 0] ; idle\ntype = S ; standing\n"
                               "; anim = 1\n[State 0, 1]\nvalue = \"a b\"\n"));
        // Forgets the signals of the earlier loads, so that the count below belongs to the next
        // load alone.
        outline.clear();
        QVERIFY(text->load(file, 0, false));
        QCOMPARE(text->processor()->language(), 1);
        QCOMPARE(outline.count(), 2); // the engine-language outline reports its rebuild too
        // Section names are compared without regard to case but as a whole: "statedef 0" is found,
        // "statedef" is not.
        QVERIFY(text->sectionExists("statedef 0"));
        QVERIFY(text->sectionExists("State 0, 1"));
        QVERIFY(!text->sectionExists("statedef"));
        // A value ends before its comment and loses the blanks around it, so "type = S ; standing"
        // gives S. Quotes are part of the value and stay.
        QCOMPARE(text->findValue("STATEDEF 0", "Type"), QStringLiteral("S"));
        QCOMPARE(text->findValue("state 0, 1", "value"), QStringLiteral("\"a b\""));
        // The anim line is commented out and so has no value. The value key belongs to the next
        // section and must not be found from this one.
        QVERIFY(text->findValue("statedef 0", "anim").isEmpty());
        QVERIFY(text->findValue("statedef 0", "value").isEmpty());
        QSyntaxHierarchy *sections = text->processor()->hierarchy();
        QCOMPARE(sections->rowCount(), 2);
        QCOMPARE(sections->lineNumber(sections->indexForLine(3)), 1);
        QCOMPARE(sections->data(sections->index(1, 0)).toString(), QStringLiteral("State 0, 1"));

        QVERIFY(writeAll(file, "plain words\n"));
        QVERIFY(text->load(file, 0, false));
        QCOMPARE(text->processor()->language(), 0);
        // A change of language must drop the old outline, or sections of the earlier text would
        // still be found.
        QVERIFY(!text->sectionExists("statedef 0"));
    }

    // With the last argument true, load() takes over the text of b.cns but leaves the title and
    // file name alone, so the editor still stands for a.cns.
    void loadKeepNames()
    {
        QFileWatcherManager watcher;
        QVERIFY(writeAll(path("a.cns"), "; a\n"));
        QVERIFY(writeAll(path("b.cns"), "; b\n"));
        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QVERIFY(text->load(path("a.cns"), 0, false));
        text->setTitle("Shown title");
        QVERIFY(text->load(path("b.cns"), 0, true));
        QCOMPARE(text->text(), QStringLiteral("; b\n"));
        QCOMPARE(text->title(), QStringLiteral("Shown title"));
        QCOMPARE(text->fileName(), QFileInfo(path("a.cns")).absoluteFilePath());
    }

    // In memory lines end in a single LF whatever the file had. Saving writes CR LF, and the empty
    // line at the end survives both ways.
    void saveWritesWindowsLineEnds()
    {
        QVERIFY(writeAll(path("crlf.cns"), "[A]\r\nx = 1\r\n\r\n"));
        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QVERIFY(text->load(path("crlf.cns"), 0, false));
        QCOMPARE(text->text(), QStringLiteral("[A]\nx = 1\n\n"));
        text->setPosition(0);
        text->insertText("; new\n");
        QVERIFY(text->isModified());
        QVERIFY(text->save());
        QVERIFY(!text->isModified());
        QCOMPARE(readAll(path("crlf.cns")), QByteArray("; new\r\n[A]\r\nx = 1\r\n\r\n"));
    }

    void saveCodePages()
    {
        // "Kämpfer" in Windows-1252; the default code page is where detection gives up.
        const QByteArray latin = "; K\xe4mpfer\nname = \"K\xe4mpfer\"\n";
        QVERIFY(writeAll(path("latin.def"), latin));
        const int cp1252 = QTextCodecList::indexOf("windows-1252");
        QVERIFY(cp1252 > 0);

        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        // The second argument is an index into the codec list. It is needed here because the byte
        // e4 followed by "m" is not valid UTF-8.
        QVERIFY(text->load(path("latin.def"), uint(cp1252), false));
        QVERIFY(text->text().contains(QStringLiteral("K\u00e4mpfer")));
        const int page = text->codePage();
        QVERIFY(page != QTextCodecList::indexOf("UTF-8"));

        // The second argument asks for UTF-8 for this one save. The editor takes the new name but
        // keeps its own code page, as the checks below show.
        QVERIFY(text->save(path("utf8.def"), true, false));
        QCOMPARE(readAll(path("utf8.def")), QByteArray("; K\xc3\xa4mpfer\r\nname = \"K\xc3\xa4mpfer\"\r\n"));
        QCOMPARE(text->fileName(), path("utf8.def"));
        QCOMPARE(text->title(), QStringLiteral("utf8.def"));
        QCOMPARE(text->codePage(), page);

        // A plain save goes by the kept code page, so the same file changes from the two bytes c3
        // a4 back to the single byte e4.
        QVERIFY(text->save());
        QCOMPARE(readAll(path("utf8.def")), QByteArray("; K\xe4mpfer\r\nname = \"K\xe4mpfer\"\r\n"));
    }

    // Text that the code page cannot hold is saved only after a question. No must leave everything
    // as it was; Yes writes UTF-8 and makes it the editor's code page.
    void saveUnencodableAsks()
    {
        const QByteArray latin = "; K\xe4mpfer\n";
        QVERIFY(writeAll(path("ask.cns"), latin));
        const int cp1252 = QTextCodecList::indexOf("windows-1252");
        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QVERIFY(text->load(path("ask.cns"), uint(cp1252), false));
        const int page = text->codePage();
        text->movePosition(QTextCursor::End);
        // Neither of these two characters exists in Windows-1252, while the umlaut already in the
        // file does.
        text->insertText(QStringLiteral("; \u0416\u2603\n"));

        ScriptedPrompt prompt;
        prompt.answers << QUserPrompt::No;
        QVERIFY(!text->save());
        QCOMPARE(prompt.count("question"), 1);
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("Save as UTF-8"));
        QVERIFY(prompt.shown.at(0).text.startsWith(QStringLiteral("You want to save the file as UTF-8?")));
        // The file still has its bare LF, so it was not even rewritten with the same words.
        QCOMPARE(readAll(path("ask.cns")), latin);
        QVERIFY(text->isModified());
        QCOMPARE(text->codePage(), page);

        prompt.answers << QUserPrompt::Yes;
        QVERIFY(text->save());
        QCOMPARE(readAll(path("ask.cns")), QByteArray("; K\xc3\xa4mpfer\r\n; \xd0\x96\xe2\x98\x83\r\n"));
        QVERIFY(!text->isModified());
        QCOMPARE(text->codePage(), QTextCodecList::indexOf("UTF-8"));
        // The file now is UTF-8: the next save writes it so without asking.
        QVERIFY(text->save());
        // Two questions in all, one answered No and one Yes. The third save added none.
        QCOMPARE(prompt.count("question"), 2);
    }

    // A failed save must keep the modified mark and the old file name, otherwise the user could
    // close the editor believing that the edits are on disk.
    void saveFailures()
    {
        QVERIFY(writeAll(path("gone.cns"), "; x\n"));
        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QVERIFY(!text->save()); // never loaded nor saved
        QVERIFY(text->load(path("gone.cns"), 0, false));
        text->insertText("; y\n");
        QVERIFY(QFile::remove(path("gone.cns")));
        // Saving under the known name does not bring back a file that has been removed meanwhile.
        QVERIFY(!text->save());
        QVERIFY(!QFileInfo::exists(path("gone.cns")));

        // A folder that does not exist cannot take the file.
        QVERIFY(!text->save(path("no/such/folder/x.cns"), false, false));
        QVERIFY(text->isModified());
        QCOMPARE(text->fileName(), QFileInfo(path("gone.cns")).absoluteFilePath());

        // A folder in the way of the file.
        QVERIFY(QDir().mkpath(path("folder.cns")));
        QVERIFY(!text->save(path("folder.cns"), false, false));
        QVERIFY(text->isModified());
    }

#ifdef Q_OS_UNIX
    void saveWriteErrorAfterOpen()
    {
        // A file-size limit makes the write fail once the file is open; the
        // old file must stay as it was.
        QVERIFY(writeAll(path("big.cns"), "; small\n"));
        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QVERIFY(text->load(path("big.cns"), 0, false));
        text->setPosition(0);
        // 4096 characters and a line end are well above the limit of 1024 bytes set below, so the
        // write cannot fit.
        text->insertText(QString(4096, QLatin1Char(';')) + QLatin1Char('\n'));

        struct rlimit old;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without special rights.
        struct rlimit limited = old;
        limited.rlim_cur = 1024;
        // The default action of SIGXFSZ ends the process. Ignored, it lets the write fail with an
        // error that save() can report.
        auto previous = signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool saved = text->save();
        // The limit and the signal handler are put back before the checks, because a failing check
        // returns at once and would leave them in force for the tests after this one.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, previous);

        QVERIFY(!saved);
        QVERIFY(text->isModified());
        QCOMPARE(readAll(path("big.cns")), QByteArray("; small\n"));
    }
#endif

    // With the last argument true, save() writes a copy: the edits reach copy.cns, yet the editor
    // stays modified and keeps the title and name of orig.cns.
    void saveAsCopyKeepsNames()
    {
        QVERIFY(writeAll(path("orig.cns"), "; orig\n"));
        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QVERIFY(text->load(path("orig.cns"), 0, false));
        text->setPosition(0);
        text->insertText("; more\n");
        QVERIFY(text->save(path("copy.cns"), false, true));
        QCOMPARE(readAll(path("copy.cns")), QByteArray("; more\r\n; orig\r\n"));
        QVERIFY(text->isModified());
        QCOMPARE(text->title(), QStringLiteral("orig.cns"));
        QCOMPARE(text->fileName(), QFileInfo(path("orig.cns")).absoluteFilePath());
    }

    // clear() drops the text, the names and the modified mark but keeps the same processor object,
    // so the language is not detected anew for the empty text.
    void clearKeepsProcessor()
    {
        QVERIFY(writeAll(path("clear.lua"), "function f() end\n"));
        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QVERIFY(text->load(path("clear.lua"), 0, false));
        QSyntaxProcessor *processor = text->processor();
        text->clear();
        QVERIFY(text->isEmpty());
        QVERIFY(!text->isModified());
        QVERIFY(text->fileName().isEmpty());
        QVERIFY(text->title().isEmpty());
        QCOMPARE(text->codePage(), QTextCodecList::indexOf("UTF-8"));
        QCOMPARE(text->processor(), processor);
    }

    // Typing does not rebuild the outline at once. Two insertions give one rebuild once the event
    // loop runs, and until then sectionExists() answers from the old outline.
    void outlineRefreshAfterPause()
    {
        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QSignalSpy outline(text.data(), &QSyntaxTextEditor::hierarchyUpdated);
        text->insertText("[Statedef 1]\n");
        text->insertText("type = A\n");
        QCOMPARE(outline.count(), 0);
        QVERIFY(!text->sectionExists("statedef 1"));
        // The minute is only an upper bound, as wait() returns with the first signal. Both signals
        // are counted right after it because they come from the same event.
        QVERIFY(outline.wait(60000));
        // Once from the engine-language outline, once from the text file.
        QCOMPARE(outline.count(), 2);
        QVERIFY(text->sectionExists("Statedef 1"));
        // A little more time shows that the rebuild does not start itself again.
        QTest::qWait(50);
        QCOMPARE(outline.count(), 2);
    }

    // check() gathers the diagnostics stored on the text's lines, replaces the editor's messages
    // with them and passes them on to the project. The message added by hand as "stale" must
    // therefore be gone.
    void checkTurnsDiagnosticsIntoMessages()
    {
        QProject project;
        silenceOwnParts(project);
        QScopedPointer<QSyntaxTextEditor> text(new QSyntaxTextEditor(&project, FileST, false, 0x01010000, true));
        text->insertText("a\nb\nc");
        text->messages.add(QMessage::Info, "stale", 0, 0);
        QTextBlock second = text->document->findBlockByNumber(1);
        auto *data = dynamic_cast<QTextEditorBlockData *>(second.userData());
        QVERIFY(data);
        // The first number is the severity: 0 becomes an error, 1 and 2 become warnings. The
        // second becomes the message's position, and the line is the block's number, here 1.
        data->appendDiagnostic({0, 3, 5, "bad"});
        data->appendDiagnostic({1, 0, 1, "old"});
        data->appendDiagnostic({2, 7, 9, "odd"});
        text->check();
        const QMessages &list = text->messages;
        QCOMPARE(list.count(3), 3);
        QCOMPARE(list.at(0).kind, QMessage::Error);
        QCOMPARE(list.at(0).text, QStringLiteral("bad"));
        QCOMPARE(list.at(0).position, 3);
        QCOMPARE(list.at(0).line, 1);
        QCOMPARE(list.at(1).kind, QMessage::Warning);
        QCOMPARE(list.at(2).kind, QMessage::Warning);
        QCOMPARE(list.at(2).position, 7);
        QCOMPARE(list.at(2).fileType, FileST);
        QCOMPARE(project.messages.rowCount(), 3);
        QCOMPARE(project.messages.errorCount(), 1u);
        QCOMPARE(project.messages.warningCount(), 2u);

        // Each refresh checks the text again.
        data->setDiagnostics({});
        text->updateHierarchy();
        QCOMPARE(project.messages.rowCount(), 0);
    }

    void checkAfterAPassOverManyLines_data()
    {
        // Lines highlighted since the last collection are listed one by one
        // up to a limit, then all lines count as touched.
        QTest::addColumn<int>("lines");
        QTest::newRow("a few lines") << 60;
        QTest::newRow("past the limit") << 3 * QDiagnosticIndex::TouchedLimit;
    }

    void checkAfterAPassOverManyLines()
    {
        QFETCH(int, lines);
        QProject project;
        silenceOwnParts(project);
        QScopedPointer<QSyntaxTextEditor> text(new QSyntaxTextEditor(&project, FileST, false, 0x01010000, true));
        // Looks the line up by number on every call, because insertions above it move it.
        const auto lineData = [&text](int number) {
            return dynamic_cast<QTextEditorBlockData *>(text->document->findBlockByNumber(number).userData());
        };
        const auto edit = [&text](int number) {
            QTextCursor cursor(text->document->findBlockByNumber(number));
            cursor.insertText(QStringLiteral("y"));
        };
        text->insertText(QString(QStringLiteral("x\n")).repeated(lines));
        // With 60 lines these are 5, 30 and 59. The text ends in a line break, so one empty line
        // follows the last of them.
        const int first = 5, middle = lines / 2, last = lines - 1;
        for (int number : {first, middle, last}) {
            QTextEditorBlockData *data = lineData(number);
            QVERIFY(data);
            data->appendDiagnostic({QSyntaxDiagnostic::Error, 0, 1, QStringLiteral("bad %1").arg(number)});
        }
        text->check();
        QCOMPARE(project.messages.rowCount(), 3);
        QCOMPARE(text->messages.at(1).line, middle);

        // One line mended: the other two keep their messages, found at the
        // lines they moved to.
        edit(middle);
        // The message is taken away before the new line goes in on top, while the number middle
        // still means this line.
        lineData(middle)->setDiagnostics({});
        QTextCursor top(text->document);
        top.insertText(QStringLiteral("new first line\n"));
        text->check();
        QCOMPARE(project.messages.rowCount(), 2);
        // One line was added above, so with 60 lines the messages move from 5 and 59 to 6 and 60.
        QCOMPARE(text->messages.at(0).line, first + 1);
        QCOMPARE(text->messages.at(1).line, last + 1);

        // Many lines added above them at once, then one more message.
        top.setPosition(0);
        top.insertText(QString(QStringLiteral("z\n")).repeated(lines));
        // After the insertion the line numbered lines is "new first line". With 60 lines the new
        // warning is at 60 and the two errors at 66 and 120.
        edit(lines);
        lineData(lines)->appendDiagnostic({QSyntaxDiagnostic::Warning, 0, 1, QStringLiteral("odd")});
        text->check();
        QCOMPARE(project.messages.rowCount(), 3);
        QCOMPARE(text->messages.at(0).line, lines);
        QCOMPARE(text->messages.at(1).line, lines + first + 1);
        QCOMPARE(text->messages.at(2).line, lines + last + 1);
    }

    void confirmDiscardAsksBeforeDroppingEdits()
    {
        ScriptedPrompt prompt;
        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        text->setTitle(QStringLiteral("kfm.cns"));
        QVERIFY(text->confirmDiscard()); // nothing to lose: no question
        QCOMPARE(prompt.shown.size(), 0);

        text->insertText("x");
        QVERIFY(text->isModified());
        QVERIFY(!text->confirmDiscard()); // No is the default
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("Discard changes"));
        QVERIFY(prompt.shown.at(0).text.contains(QStringLiteral("kfm.cns")));
        prompt.answers << QUserPrompt::Yes;
        // The edit is still there. The result is the user's consent, not a sign that anything was
        // dropped.
        QVERIFY(text->confirmDiscard());
    }

    void scriptCursor()
    {
        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QVERIFY(text->atStart() && text->atEnd());
        text->insertText("first line\nsecond");
        QVERIFY(text->atEnd());
        QVERIFY(text->atLineEnd());
        QCOMPARE(text->lineNumber(), 1);
        QCOMPARE(text->columnNumber(), 6);
        text->setPosition(6);
        QCOMPARE(text->position(), 6);
        QVERIFY(!text->atLineStart());
        // Moves from 6 to the end of the line with the anchor left behind, which selects "line".
        QVERIFY(text->movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor));
        QCOMPARE(text->selectedText(), QStringLiteral("line"));
        text->removeSelectedText();
        QCOMPARE(text->text(), QStringLiteral("first \nsecond"));
        text->select(QTextCursor::Document);
        // Qt's own cursor gives a paragraph separator between selected lines; here a plain line
        // break is expected.
        QCOMPARE(text->selectedText(), QStringLiteral("first \nsecond"));
        text->clearSelection();
        QVERIFY(text->selectedText().isEmpty());
        QVERIFY(text->isModified());
    }

    // Without the corpus the column exists but no row does.
    void corpusRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        if (!corpusAvailable())
            return;
        static const QStringList kinds = {"def", "air", "cmd", "cns", "st"};
        QDirIterator it(corpusPath(), QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext()) {
            const QString file = it.next();
            if (kinds.contains(QFileInfo(file).suffix().toLower()))
                files.append(file);
        }
        // A state file the catwalk DEF names under a .txt name.
        files.append(corpusPath("catwalk/CONFIG.txt"));
        // A directory is listed in no fixed order, so the names are sorted to keep the rows in the
        // same order on every run.
        files.sort();
        for (const QString &file : std::as_const(files))
            QTest::newRow(qPrintable(QDir(corpusPath()).relativeFilePath(file))) << file;
    }

    void corpusRoundTrip()
    {
        // This stands before QFETCH because without the corpus there is no row to fetch from.
        REQUIRE_CORPUS();
        QFETCH(QString, file);
        QByteArray original = readAll(file);
        QVERIFY(!original.isEmpty());

        QScopedPointer<QSyntaxTextEditor> text(newStateFile());
        QVERIFY(text->load(file, 0, false));
        QVERIFY(!text->isModified());
        const QString target = path("roundtrip." + QFileInfo(file).suffix());
        QVERIFY(text->save(target, false, true));

        // A byte-order mark the file starts with is kept; every line ends in CR LF.
        original.replace("\r\n", "\n");
        // Line ends are first brought to LF and then widened. Done in one step, a CR LF already
        // there would become CR CR LF.
        original.replace("\n", "\r\n");
        QCOMPARE(readAll(target), original);
    }
};

QTEST_MAIN(TestSyntaxTextEditor)
#include "tst_syntaxtexteditor.moc"
