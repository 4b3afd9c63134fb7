/*
 * Drives the sounds editor the way a user would, inside a real main window, and checks the
 * archive, the signals and the prompts that result. Before a test, init() builds the environment,
 * the window and the editor and puts a fake player in place of the audio output. fill() then
 * writes sounds straight into the archive that m_sounds points at and clears the undo stack.
 * Message and file prompts are answered from lists in the scripted prompt, which must be set
 * before the call that asks. Real modal dialogs are worked by a zero timer queued just before the
 * blocking call. Tests with two projects point m_sounds at the second archive before filling it.
 */
#include "core/qmugenmodel.h"
#include "core/qtextcodeclist.h"
#include "framework/qquickfindoption.h"
#include "organizer/qorganizereditor.h"
#include "testeditors.h"
#include "testhost.h"
#include "items/saveitem.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "shell/mainwindow.h"
#include "shellenvironment.h"
#include "sounds/qsoundplayer.h"
#include "sounds/qsounds.h"
#include "sounds/qsoundseditor.h"
#include "sounds/expdlg.h"
#include "sounds/tabimport.h"
#include "sprites/addsom.h"
#include "sprites/delgrp.h"
#include "sprites/rengrp.h"
#include "testpaths.h"
#include "workspace/qanimspriteworkspace.h"

#include <QAction>
#include <QAudioFormat>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A WAV image: tag 1 is PCM; frames of silence enough for the duration.
QByteArray wav(quint16 channels, quint32 rate, quint16 bits, double seconds, quint16 tag = 1)
{
    // Bits are rounded up to whole bytes, so a 4 bit sample takes one byte and a 24 bit one takes
    // three.
    const quint32 frameSize = channels * ((bits + 7) / 8);
    // Half a frame rounds up: 0.1 s at 11025 Hz is 1102.5, so 1103 frames, and 1103 bytes for 8
    // bit mono. The tests that quote byte counts depend on this.
    const quint32 dataSize = quint32(std::lround(seconds * rate)) * frameSize;
    QByteArray out;
    const auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus the samples. The header is 44 bytes in all.
    u32(36 + dataSize);
    out.append("WAVEfmt ");
    u32(16);
    u16(tag);
    u16(channels);
    u32(rate);
    // Bytes per second, for example 22050 * 4 = 88200 for 16 bit stereo.
    u32(rate * frameSize);
    u16(quint16(frameSize));
    u16(bits);
    out.append("data");
    u32(dataSize);
    // 8 bit WAV samples are unsigned with their midpoint at 0x80, wider PCM ones are signed, so
    // silence is a different byte for the two.
    out.append(QByteArray(int(dataSize), bits == 8 ? char(0x80) : char(0)));
    return out;
}

// Stands in for the audio output: counts what it was asked to do.
class FakePlayer : public QSoundPlayer
{
public:
    bool play(const QByteArray &bytes, bool loop) override
    {
        ++plays;
        lastLoop = loop;
        lastBytes = bytes;
        // Nothing but stop() resets this, so a sound given to this player does not end by itself.
        // When a play ends in a test, the end was brought about by the code that uses the player.
        playing = true;
        return true;
    }
    void stop() override
    {
        ++stops;
        playing = false;
    }
    bool isPlaying() const override { return playing; }

    int plays = 0;
    int stops = 0;
    bool lastLoop = false;
    bool playing = false;
    QByteArray lastBytes;
};

// An audio layer whose output is listed but refuses to start, as an audio
// server that turns the stream down.
class RefusingOutput : public QSoundPlayer
{
public:
    // Counts the attempts, so that a test can tell "tried twice" from "reported once".
    int starts = 0;

protected:
    Output startOutput(const QByteArray &, const QAudioFormat &, QString &why) override
    {
        ++starts;
        // The reason has to reach the playbackUnavailable signal; a test looks for these very
        // words in it.
        why = QStringLiteral("connection refused");
        return Output::NotStarted;
    }
};

// Gives a sound's number as "group,index", such as "5,12", the same form that the editor's find
// and replace match against.
QString key(QSounds *s, int i)
{
    const QSubItem n = s->soundNumber(uint(i));
    return QStringLiteral("%1,%2").arg(n.group).arg(n.index);
}

// The numbers in archive order, so comparing the list checks the places of the sounds as well as
// their numbers.
QStringList keys(QSounds *s)
{
    QStringList out;
    for (int i = 0; i < s->count(); ++i)
        out << key(s, i);
    return out;
}

} // namespace

// Qt Test calls the private slots in the order declared, with init() before and cleanup() after
// each test function and each data row. A slot ending in _data fills the table that its namesake
// fetches from. A new test must be declared among the slots, or it does not run.
class TestSoundsEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void standsOnSmallHost();
    void informationText_data();
    void informationText();
    void emptyArchive();
    void playOnceLoopAndStop();
    void realOutputPlaysToTheEnd();
    void noOutputIsSaidOnceAndTheEndStillComes();
    void outputThatDoesNotStartIsSaidOnce();
    void convertsForTheOutput();
    void addNumbering();
    void addRefusesWhatTheEngineCannotPlay_data();
    void addRefusesWhatTheEngineCannotPlay();
    void naturalFileOrder();
    void find();
    void replace_data();
    void replace();
    void replaceAllOneUndoStepPerSound();
    void replacesAndSavesWavData();
    void failedOpenAndSaveAreReported();
    void saveWavRangesAndExport();
    void groupsDuplicateDeleteRename();
    void importDialogRanges();
    void exportDialogAndFileFilters();
    void importFromAnotherProject_data();
    void importFromAnotherProject();
    void projectImportLeavesOutGroupsPastTheLargest();
    void projectImportAsksAboutTakenNumbers_data();
    void projectImportAsksAboutTakenNumbers();
    void editorOnKfm();

private:
    void fill(const QList<QSubItem> &numbers);
    QString writeFile(const QString &name, const QByteArray &bytes);

    // Owned here, with the environment declared first so that it also outlives the window if
    // cleanup() is not reached.
    std::unique_ptr<ShellEnvironment> m_env;
    std::unique_ptr<MainWindow> m_window;
    // This and the next two pointers are borrowed from the window. They dangle once cleanup() has
    // run, until the next init() sets them again.
    QInterface *m_c = nullptr;
    QSoundsEditor *m_editor = nullptr;
    // The archive that fill() writes to. It does not follow the editor when the current project
    // changes; tests that make another project must reassign it.
    QSounds *m_sounds = nullptr;
    // Handed to the archive with setPlayer() and not deleted here. Tests that set another player
    // leave this pointer alone afterwards.
    FakePlayer *m_player = nullptr;
    // Lives as long as the test object, not just for one test, so files written by one test are
    // still there in the next.
    QTemporaryDir m_dir;
};

// Gives the test a fresh window with an empty archive. A failed QVERIFY here leaves the function
// early, before the later pointers are set.
void TestSoundsEditor::init()
{
    m_env = std::make_unique<ShellEnvironment>();
    QEditorFactories factories = testEditorFactories();
    // The slot numbers matter: the 5 used for the sounds editor is the number that editor() and
    // setCurrentEditor() are given below.
    factories.workspaces[1] = [](QEditorHost *host) { return new QAnimSpriteWorkspace(host); };
    factories.editors[5] = [](QEditorHost *host) { return new QSoundsEditor(host); };
    factories.extraEditors[0] = [](QEditorHost *host) { return new QOrganizerEditor(host); };
    // The settings go in before the window is made, so the editor already finds them when it is
    // built.
    setting(QStringLiteral("show_organizer")) = true;
    // Without the confirmation, a test can call del() with no answer prepared.
    setting(QStringLiteral("confirm_delete")) = false;
    // With the dialog off, addPaths() adds the files at once; addNumbering() turns it on to test
    // the dialog itself.
    setting(QStringLiteral("show_addsound_dialog")) = false;
    m_window = std::make_unique<MainWindow>(factories, false);
    m_window->resize(1200, 800);
    m_c = m_window->controller();
    // The cast gives null if slot 5 holds another kind of editor, which the check below turns into
    // a failure.
    m_editor = qobject_cast<QSoundsEditor *>(m_c->editor(5));
    QVERIFY(m_editor);
    m_c->setCurrentEditor(5);
    m_sounds = m_editor->sounds();
    QVERIFY(m_sounds);
    // Keeps the tests silent and independent of the machine's sound hardware. A test that wants
    // the real output calls setPlayer(nullptr).
    m_player = new FakePlayer;
    m_sounds->setPlayer(m_player);
}

// Takes things down in the reverse order of init(): the window was built on the environment and
// goes first.
void TestSoundsEditor::cleanup()
{
    m_window.reset();
    m_env.reset();
}

// Appends one short sound of 0.1 s for each number, to whatever the archive holds already. The
// same number may be given twice, which the archive accepts.
void TestSoundsEditor::fill(const QList<QSubItem> &numbers)
{
    for (const QSubItem &n : numbers) {
        m_sounds->append();
        m_sounds->setSample(uint(m_sounds->count() - 1), wav(1, 11025, 8, 0.1));
        m_sounds->setSoundNumber(uint(m_sounds->count() - 1), n);
    }
    // Drops the steps made by filling, so that a test counts from zero the undo steps of the
    // action it checks.
    m_sounds->undoStack()->clear();
    // The position is written straight into the archive, past the editor, so the list has to be
    // refreshed after it.
    m_sounds->current = 0;
    m_editor->refreshList();
}

// Puts a file into the temporary folder and returns its full path. Data rows use the same name
// again, such as bad.wav, and rely on getting the new bytes.
QString TestSoundsEditor::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    writeAll(path, bytes);
    return path;
}

// The editor made over a small host of its own, without the shell: what it
// registers, shows and says goes to that host.
void TestSoundsEditor::standsOnSmallHost()
{
    // Must be set before the editor is made and activated, since the panel switch checked below
    // depends on it.
    setting(QStringLiteral("show_organizer")) = false;
    TestHost host;
    QProject project;
    host.projects = {&project};
    {
        // The inner block ends the editor's life while the host and the project it points to still
        // exist.
        QSoundsEditor editor(&host);
        // No window, so no menu and no menu actions; the panel controls by name.
        QVERIFY(!editor.menu());
        QVERIFY(host.controlNames().contains(QStringLiteral("snd_sel")));
        QVERIFY(host.controlWidget(QStringLiteral("snd_sel")));
        editor.setProject(&project);
        editor.activate(true);
        // Without the organizer asked for, the right panel is hidden.
        QCOMPARE(host.extraSwitches, QList<int>{4});
        QCOMPARE(host.status.value(0), QString());
        // The count is compared with an earlier value, not a fixed one, as setting the project and
        // activating may have caused updates of their own.
        const int before = host.nameUpdates;
        // The sound is added to the project's archive, not through the editor; the host hears of
        // it because the editor passes the change on.
        project.sounds->append();
        QVERIFY(host.nameUpdates > before);
        editor.deactivate();
    }
    // Checked after the block, so it covers the editor's destruction too: at no point did it ask
    // the host to change to another editor.
    QVERIFY(host.editorSwitches.isEmpty());
}

// The rows show how the duration is printed: as many decimals as it needs, 0.25 or 1.5, and none
// for a whole number. Bytes that are no WAV give zeros throughout, and zero channels are labelled
// Mono.
void TestSoundsEditor::informationText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("stereo") << wav(2, 22050, 16, 1.5)
                            << "Channels: 2 (Stereo)\nSample rate: 22050 Hz\nBits per sample: 16 bits\n"
                               "Duration: 1.5 seconds";
    QTest::newRow("quarter second") << wav(1, 8000, 8, 0.25)
                                    << "Channels: 1 (Mono)\nSample rate: 8000 Hz\nBits per sample: 8 bits\n"
                                       "Duration: 0.25 seconds";
    QTest::newRow("two seconds") << wav(1, 8000, 16, 2.0)
                                 << "Channels: 1 (Mono)\nSample rate: 8000 Hz\nBits per sample: 16 bits\n"
                                    "Duration: 2 seconds";
    QTest::newRow("not PCM") << QByteArray("not a wave")
                             << "Channels: 0 (Mono)\nSample rate: 0 Hz\nBits per sample: 0 bits\n"
                                "Duration: 0 seconds";
}

void TestSoundsEditor::informationText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    m_sounds->append();
    // setSample() takes the bytes as they are, which lets the "not PCM" row in; the check for
    // playable data belongs to addFiles() and openWav().
    m_sounds->setSample(0, bytes);
    // The spy starts after the sample is set, so its last entry comes from definePos().
    QSignalSpy info(m_editor, &QSoundsEditor::setInfoText);
    m_editor->definePos(0);
    QCOMPARE(info.last().at(0).toString(), text);
}

// Checks the editor with no sounds at all, then the moves at both ends of a short list. With
// nothing in the archive the position is still 0, so code that reads the current sound has to look
// at the count first.
void TestSoundsEditor::emptyArchive()
{
    QSignalSpy enabled(m_editor, &QSoundsEditor::enabled);
    QSignalSpy pos(m_editor, &QSoundsEditor::setPosText);
    QSignalSpy info(m_editor, &QSoundsEditor::setInfoText);
    m_editor->undo(); // runs the common refresh
    QCOMPARE(m_sounds->current, 0u);
    QCOMPARE(enabled.last().at(0).toBool(), false);
    QCOMPARE(pos.last().at(0).toString(), QStringLiteral("0 / 0"));
    QCOMPARE(info.last().at(0).toString(),
             QStringLiteral("Channels: ---\nSample rate: ---\nBits per sample: ---\nDuration: ---"));
    // A spin box edited with no sound current changes nothing.
    m_editor->grpChanged(7);
    QCOMPARE(m_sounds->count(), 0);
    QCOMPARE(m_sounds->undoStack()->count(), 0);
    QVERIFY(!m_editor->playAction()->isEnabled());

    // Deleting the last sound moves to the new last one; stepping past the ends changes nothing.
    fill({{1, 0}, {1, 1}, {2, 0}});
    // Position 2 is the last of three, so nextSnd() has nowhere to go and stays. After the
    // deletion the archive holds 1,0 and 1,1, and position 1 is the new end.
    m_editor->definePos(2);
    m_editor->nextSnd();
    QCOMPARE(m_sounds->current, 2u);
    m_editor->del();
    QCOMPARE(m_sounds->current, 1u);
    m_editor->nextGrp(); // from the last group back to the first sound
    QCOMPARE(m_sounds->current, 0u);
    m_editor->prevSnd();
    QCOMPARE(m_sounds->current, 0u);
}

// Follows the three buttons through their states: one of them is checked at a time, and a single
// play returns to Stop by itself after the sound's length plus one second, while a loop goes on
// until it is stopped.
void TestSoundsEditor::playOnceLoopAndStop()
{
    m_sounds->append();
    m_sounds->setSample(0, wav(1, 10000, 8, 0.1235)); // 123.5 ms, rounded to 124
    m_editor->refreshList();
    QAction *play = m_editor->playAction();
    QAction *loop = m_editor->loopAction();
    QAction *stop = m_editor->stopAction();

    // When the end came, not how late the event loop saw it: a loaded
    // machine may hold the loop back past any fixed wait.
    QElapsedTimer clock;
    qint64 endedAt = -1;
    // Notes the first time Stop becomes checked. The guard on endedAt keeps a later one from
    // overwriting it.
    const QMetaObject::Connection ended = connect(stop, &QAction::toggled, this, [&](bool checked) {
        if (checked && endedAt < 0)
            endedAt = clock.elapsed();
    });
    // Started before the trigger, so the measured time can be longer than the play but not
    // shorter.
    clock.start();
    play->trigger();
    QCOMPARE(m_player->plays, 1);
    QVERIFY(!m_player->lastLoop);
    QVERIFY(play->isChecked() && !loop->isChecked() && !stop->isChecked());
    // The 60 seconds are a limit for a slow machine, not the expected wait; the macro returns as
    // soon as Stop is checked.
    QTRY_VERIFY_WITH_TIMEOUT(stop->isChecked(), 60000);
    // The handler refers to local variables of this function, while the action lives on until
    // cleanup(), so it must not stay connected. Stop is also checked again further down.
    disconnect(ended);
    // Qt keeps a precise timer to the millisecond, no closer: on a loaded
    // machine the end came 1123 ms after this clock started.
    QVERIFY2(endedAt >= 124 + 1000 - 1, qPrintable(QStringLiteral("the end came after %1 ms").arg(endedAt)));
    QVERIFY(!play->isChecked());

    // Play while checked plays again from the start and stays checked.
    play->trigger();
    play->trigger();
    // One play from above and two more here: the second trigger started the sound again instead of
    // switching it off.
    QCOMPARE(m_player->plays, 3);
    QVERIFY(play->isChecked());
    // Stop while checked stays checked.
    stop->trigger();
    // A plain checkable action would become unchecked on the second trigger; this one has to hold
    // its state.
    stop->trigger();
    QVERIFY(stop->isChecked() && !play->isChecked());
    QVERIFY(!m_player->playing);

    loop->trigger();
    QVERIFY(m_player->lastLoop);
    QVERIFY(loop->isChecked() && !play->isChecked() && !stop->isChecked());
    // Longer than the 1124 ms after which a single play of this sound ends, so an end timer
    // wrongly started for a loop would show here.
    QTest::qWait(1400);
    QVERIFY2(loop->isChecked() && m_player->playing, "a loop ended by itself");
    stop->trigger();
    QVERIFY(!m_player->playing);
}

// Plays through the machine's own output and checks that the call does not block for the length of
// the sound. Skipped where there is no output to play on.
void TestSoundsEditor::realOutputPlaysToTheEnd()
{
    if (!QSoundPlayer::hasOutput())
        QSKIP("this machine has no audio output; the player stays silent and only the timer ends the play");
    m_sounds->setPlayer(nullptr); // back to the real output
    m_sounds->append();
    // Two seconds of sound: Play returns long before they could have played.
    m_sounds->setSample(0, wav(2, 22050, 16, 2));
    m_editor->refreshList();
    m_editor->playAction()->trigger();
    // Play returned while the sound plays: its end is still to come.
    QVERIFY(m_editor->playAction()->isChecked() && !m_editor->stopAction()->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(m_editor->stopAction()->isChecked(), 60000);
}

// The counterpart for machines without an output: the user is told once, and the buttons still
// behave as if the sound had played.
void TestSoundsEditor::noOutputIsSaidOnceAndTheEndStillComes()
{
    if (QSoundPlayer::hasOutput())
        QSKIP("this machine has an audio output; the silent path is not taken");
    // That silence was reported is remembered beyond a single player, so a report from an earlier
    // test would otherwise swallow the one expected here.
    QSoundPlayer::forgetSilenceReported();
    m_sounds->setPlayer(nullptr);
    m_sounds->append();
    m_sounds->setSample(0, wav(1, 8000, 8, 0.05));
    m_editor->refreshList();
    QSignalSpy said(m_sounds, &QSounds::playbackUnavailable);
    QElapsedTimer clock;
    clock.start();
    m_editor->playAction()->trigger();
    // Play returned at once: the end of the sound and its second are to come.
    QVERIFY(m_editor->playAction()->isChecked() && !m_editor->stopAction()->isChecked());
    // A second play must not report again, hence the single signal counted below.
    m_editor->playAction()->trigger();
    QCOMPARE(said.count(), 1);
    QVERIFY(!said.first().at(0).toString().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_editor->stopAction()->isChecked(), 60000);
    // 400 frames at 8000 Hz are 50 ms, and the extra second makes 1050; one is taken off for the
    // timer's precision. The clock began before the first play, so starting again can only
    // lengthen the time.
    QVERIFY(clock.elapsed() >= 1050 - 1);
}

// Covers an output that exists but fails when started. Unlike the two tests above, it runs on
// machines with and without audio, because RefusingOutput takes the place of the real start.
void TestSoundsEditor::outputThatDoesNotStartIsSaidOnce()
{
    QSoundPlayer::forgetSilenceReported();
    auto *output = new RefusingOutput;
    m_sounds->setPlayer(output);
    fill({QSubItem(0, 0)});
    QSignalSpy said(m_sounds, &QSounds::playbackUnavailable);
    m_editor->playAction()->trigger();
    m_editor->playAction()->trigger();
    // The first failure does not stop the next play from trying again; it is just the report that
    // is not repeated.
    QCOMPARE(output->starts, 2);
    QCOMPARE(said.count(), 1);
    QVERIFY2(said.first().at(0).toString().contains(QStringLiteral("connection refused")),
             qPrintable(said.first().at(0).toString()));
    // The end still comes from the archive's own timer.
    QTRY_VERIFY_WITH_TIMEOUT(m_editor->stopAction()->isChecked(), 60000);
}

// Checks sample width, channel count and rate in one conversion, with three source frames chosen
// so that the results can be worked out by hand.
void TestSoundsEditor::convertsForTheOutput()
{
    QAudioFormat from;
    from.setSampleFormat(QAudioFormat::UInt8);
    from.setChannelCount(1);
    from.setSampleRate(11025);
    QAudioFormat to;
    to.setSampleFormat(QAudioFormat::Int16);
    to.setChannelCount(2);
    to.setSampleRate(22050);
    // Silence, full scale up and full scale down.
    const QByteArray frames("\x80\xff\x00", 3);
    const QByteArray out = QSoundPlayer::convert(frames, from, to);
    // Three source frames span two source steps: four target steps, five frames of two channels.
    QCOMPARE(out.size(), 5 * 2 * 2);
    const auto at = [&out](int frame, int channel) {
        // Finds a sample by its byte offset in the interleaved data: frame 2, channel 1 is sample
        // 5 and begins at byte 10.
        return qFromLittleEndian<qint16>(out.constData() + (frame * 2 + channel) * 2);
    };
    QCOMPARE(at(0, 0), qint16(0));
    QCOMPARE(at(0, 1), qint16(0));
    // Target frame 2 falls on source frame 1. Its 0xff lies 127 above the midpoint, about 127 *
    // 256 = 32512 in 16 bits, and the mono value goes to both channels.
    QVERIFY(at(2, 0) > 32000 && at(2, 1) == at(2, 0));
    QVERIFY(at(1, 0) > 15000 && at(1, 0) < 17000); // halfway, interpolated
    // Target frame 4 falls on the last source frame, 0x00, which is 128 below the midpoint and so
    // about -32768.
    QVERIFY(at(4, 0) < -32000);
    QVERIFY(QSoundPlayer::convert(QByteArray(), from, to).isEmpty());
    // A default QAudioFormat is not valid; the conversion answers with no data, as it does for
    // empty input.
    QVERIFY(QSoundPlayer::convert(frames, QAudioFormat(), to).isEmpty());
}

// Goes through the ways new sounds get their numbers: picked by the editor, set by the user, and
// proposed in the dialog. The parts build on each other, since the archive and the current
// position carry over from one to the next.
void TestSoundsEditor::addNumbering()
{
    const QStringList files{writeFile(QStringLiteral("a.wav"), wav(1, 11025, 8, 0.1)),
                            writeFile(QStringLiteral("b.wav"), wav(2, 22050, 16, 0.1)),
                            writeFile(QStringLiteral("c.wav"), wav(1, 22050, 16, 0.1))};
    // Without options the editor picks the numbers itself, beginning at 0,0 in an empty archive.
    // New sounds go in behind the current one, and the last one added becomes current.
    QCOMPARE(m_editor->addFiles(files, nullptr), 3);
    QCOMPARE(keys(m_sounds), (QStringList{"0,0", "0,1", "0,2"}));
    QCOMPARE(m_sounds->current, 2u);
    QCOMPARE(m_sounds->sample(1), wav(2, 22050, 16, 0.1));
    // Three files added by one call are one undo step.
    QCOMPARE(m_sounds->undoStack()->count(), 1);

    QAddItemOptions options;
    options.group = 5;
    options.index = 1;
    // Without the single increment the index goes up by ten: 1, 11, 21.
    options.oneIncrement = false;
    m_editor->definePos(0);
    QCOMPARE(m_editor->addFiles(files, &options), 3);
    QCOMPARE(keys(m_sounds), (QStringList{"0,0", "5,1", "5,11", "5,21", "0,1", "0,2"}));
    QCOMPARE(m_sounds->current, 3u);

    // Numbers chosen for the user pass over taken ones: 0,0 to 0,2 are taken.
    QCOMPARE(m_editor->addFiles(files.mid(0, 2), nullptr), 2);
    QCOMPARE(keys(m_sounds), (QStringList{"0,0", "5,1", "5,11", "5,21", "0,3", "0,4", "0,1", "0,2"}));
    // A taken number the user chose is asked about, as sprites do: the next
    // free one (by the chosen step), as it is, or skipped.
    ScriptedPrompt &prompt = *m_env->prompt;
    prompt.shown.clear();
    options.group = 0;
    options.index = 0;
    options.oneIncrement = true;
    // One answer per file. Skipping the first leaves 0,0 as the number to try for the second,
    // which keeps it on No. The third then meets 0,1, and as 0,1 to 0,4 are taken, Yes takes it to
    // 0,5.
    prompt.answers = {QUserPrompt::Discard, QUserPrompt::No, QUserPrompt::Yes};
    QCOMPARE(m_editor->addFiles(files, &options), 2);
    QCOMPARE(prompt.count(QStringLiteral("question")), 3);
    QVERIFY(prompt.shown.first().text.contains(QStringLiteral("The index 0 of the group 0 is already in use")));
    // The first file was skipped, the second kept 0,0 as asked, the third
    // went from the taken 0,1 to the next free number.
    QCOMPARE(key(m_sounds, int(m_sounds->current) - 1), QStringLiteral("0,0"));
    QCOMPARE(key(m_sounds, int(m_sounds->current)), QStringLiteral("0,5"));
    m_editor->undo();
    QCOMPARE(m_sounds->count(), 8);

    // Through the dialog: it proposes a free number of the shown sound's group.
    setting(QStringLiteral("show_addsound_dialog")) = true;
    m_editor->definePos(0);
    // A pair that the dialog cannot propose here: if it never opens, the comparison fails instead
    // of passing by chance.
    QPair<int, int> proposed(-1, -1);
    // Queued before addPaths(), because that call blocks while the dialog is open. The timer fires
    // inside the dialog's own event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [&proposed] {
        if (auto *d = qobject_cast<AddSom *>(QApplication::activeModalWidget())) {
            proposed = qMakePair(d->groupBox()->value(), d->indexBox()->value());
            d->reject();
        }
    });
    m_editor->addPaths(files);
    // After the undo 0,0 to 0,4 are taken, so 0,5 is the first free index in group 0.
    QCOMPARE(proposed, qMakePair(0, 5));

    // Through the dialog: cancelling it adds nothing and keeps the selection.
    setting(QStringLiteral("show_addsound_dialog")) = true;
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    m_editor->addPaths(files);
    QCOMPARE(m_sounds->count(), 8);
    QCOMPARE(m_sounds->current, 0u);
}

// Each row pairs a file that must be refused with the words the warning has to name it by. A
// change to those messages has to be made here too.
void TestSoundsEditor::addRefusesWhatTheEngineCannotPlay_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named");
    QTest::newRow("not WAV") << QByteArray("ID3 and some mp3 bytes") << "not a WAV file";
    QTest::newRow("24 bit") << wav(1, 22050, 24, 0.1) << "24 bits";
    QTest::newRow("32 bit") << wav(1, 22050, 32, 0.1) << "32 bits";
    QTest::newRow("float") << wav(1, 22050, 32, 0.1, 3) << "floating point";
    QTest::newRow("ADPCM") << wav(1, 22050, 4, 0.1, 2) << "compressed (format tag 2)";
    QTest::newRow("surround") << wav(6, 22050, 16, 0.1) << "6 channels";
    QTest::newRow("empty file") << QByteArray() << "not a WAV file";
    // Headers that players choke on: nothing to play, no rate, a size that lies.
    const QByteArray good = wav(1, 11025, 8, 0.1);
    // The first 36 bytes are the RIFF header and the format chunk. The size field at byte 4 is
    // corrected to 36 - 8 = 28, so that the missing data chunk is the one thing wrong.
    QByteArray noData = good.left(36);
    qToLittleEndian<quint32>(28, noData.data() + 4);
    QTest::newRow("no data chunk") << noData << "no data chunk";
    // At rate 0, wav() also writes no frames, so the data chunk is empty as well; the reason named
    // must still be the rate.
    QTest::newRow("rate 0") << wav(1, 0, 16, 0.1) << "sample rate is 0";
    // Cutting 100 bytes off the end leaves 1003 of the 1103 that the data header promises.
    QTest::newRow("data past the end") << good.left(good.size() - 100) << "claims 1103 bytes, but only 1003";
}

void TestSoundsEditor::addRefusesWhatTheEngineCannotPlay()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    const QString bad = writeFile(QStringLiteral("bad.wav"), bytes);
    const QString good = writeFile(QStringLiteral("good.wav"), wav(1, 11025, 8, 0.1));
    ScriptedPrompt &prompt = *m_env->prompt;
    prompt.shown.clear();
    // The good file stands between two that fail: a refused file must not stop those after it, and
    // both refusals go into a single warning.
    QCOMPARE(m_editor->addFiles({bad, good, m_dir.filePath(QStringLiteral("missing.wav"))}, nullptr), 1);
    QCOMPARE(m_sounds->count(), 1);
    QVERIFY(m_sounds->hasSample(0));
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);
    const QString text = prompt.shown.last().text;
    QVERIFY2(text.contains(QStringLiteral("bad.wav: ")) && text.contains(named), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("missing.wav: it cannot be read")), qPrintable(text));

    // Replacing a sound's data refuses the same files and keeps what it had.
    m_env->prompt->fileNames = {bad};
    m_editor->openWav();
    QCOMPARE(m_sounds->sample(0), wav(1, 11025, 8, 0.1));
    // The list of prompts was not cleared in between: one warning came from adding, the second
    // from replacing.
    QCOMPARE(prompt.count(QStringLiteral("warning")), 2);
}

void TestSoundsEditor::naturalFileOrder()
{
    // With this set, the digits in names are compared as numbers: b1, b2, b10. Sorted as plain
    // text, b10 would come before b2.
    setting(QStringLiteral("sort_file_names")) = true;
    QStringList files;
    // The sample rate marks the file: 8000, 9000 and 10000 Hz in the order written, so the archive
    // shows which file ended up where.
    for (const char *name : {"b10.wav", "b2.wav", "b1.wav"})
        files << writeFile(QString::fromLatin1(name), wav(1, 8000 + 1000 * files.size(), 8, 0.01));
    m_editor->addPaths(files);
    QCOMPARE(m_sounds->count(), 3);
    // b1 was written third (rate 10000), b2 second, b10 first.
    QCOMPARE(m_sounds->soundInfo(0).sampleRate, 10000u);
    QCOMPARE(m_sounds->soundInfo(1).sampleRate, 9000u);
    QCOMPARE(m_sounds->soundInfo(2).sampleRate, 8000u);
    QCOMPARE(keys(m_sounds), (QStringList{"0,0", "0,1", "0,2"}));
}

// The search begins next to the current sound, not on it, so the position left by one step decides
// what the next one finds.
void TestSoundsEditor::find()
{
    fill({{5, 12}, {1, 0}, {5, 1}, {5, 12}, {6, 0}});
    ScriptedPrompt &prompt = *m_env->prompt;
    const QQuickFindOptions none;
    // Position 0 is current and matches too, but the search starts behind it and reaches 3.
    m_editor->find(QStringLiteral("5,12"), none);
    QCOMPARE(m_sounds->current, 3u);
    prompt.shown.clear();
    // Without options the text has to be the whole number: "5" does not find "5,12", and the
    // position stays as it was.
    m_editor->find(QStringLiteral("5"), none);
    QCOMPARE(m_sounds->current, 3u);
    QCOMPARE(prompt.count(QStringLiteral("information")), 1);
    QCOMPARE(prompt.shown.last().text, QStringLiteral("No sound found!"));
    // Circular finds the first sound of the list too.
    m_editor->find(QStringLiteral("5,12"), {{FindCircular, true}});
    QCOMPARE(m_sounds->current, 0u);
    m_editor->find(QStringLiteral("^5,"), {{FindRegExp, true}});
    QCOMPARE(m_sounds->current, 2u);
    // Backward from position 2 passes 1,0, which does not match, and stops at 0.
    m_editor->find(QStringLiteral("^5,"), {{FindRegExp, true}, {FindBackward, true}});
    QCOMPARE(m_sounds->current, 0u);
    prompt.shown.clear();
    m_editor->find(QString(), none);
    // An empty search text finds nothing and says so, instead of matching every sound.
    QCOMPARE(prompt.count(QStringLiteral("information")), 1);
}

// The replacement is "group", ",index" or "group,index"; a part left out keeps its old value. Text
// that cannot be read this way changes nothing.
void TestSoundsEditor::replace_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::newRow("group") << "7" << "7,12";
    QTest::newRow("index") << ",3" << "5,3";
    QTest::newRow("index after spaces") << ",  3" << "5,3";
    QTest::newRow("both") << "7,3" << "7,3";
    QTest::newRow("empty keeps both") << "" << "5,12";
    QTest::newRow("letters") << "7a" << "5,12";
    QTest::newRow("six digits") << "123456" << "5,12";
    // Five digits, so it passes the length that stops the row above and is refused for its value.
    QTest::newRow("past the archive's range") << "70000" << "5,12";
}

void TestSoundsEditor::replace()
{
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    fill({{5, 12}, {1, 0}});
    // The last argument is false, so just the current sound is replaced, and fill() has made the
    // matching one current.
    m_editor->replace(QStringLiteral("5,12"), replacement, QQuickFindOptions(), false);
    QCOMPARE(key(m_sounds, 0), result);
    QCOMPARE(key(m_sounds, 1), QStringLiteral("1,0"));
}

void TestSoundsEditor::replaceAllOneUndoStepPerSound()
{
    fill({{5, 1}, {1, 0}, {5, 2}, {15, 3}});
    // The anchor keeps 15,3 out, which a bare "5," would match. The replacement has no index, so
    // the sounds keep theirs.
    m_editor->replace(QStringLiteral("^5,"), QStringLiteral("6"), {{FindRegExp, true}}, true);
    QCOMPARE(keys(m_sounds), (QStringList{"6,1", "1,0", "6,2", "15,3"}));
    // Two sounds were changed, and each can be undone by itself.
    QCOMPARE(m_sounds->undoStack()->count(), 2);
    // A single replace whose current sound does not match only moves on.
    m_editor->definePos(1);
    m_editor->replace(QStringLiteral("6,2"), QStringLiteral("9"), QQuickFindOptions(), false);
    QCOMPARE(keys(m_sounds), (QStringList{"6,1", "1,0", "6,2", "15,3"}));
    QCOMPARE(m_sounds->current, 2u);
}

void TestSoundsEditor::replacesAndSavesWavData()
{
    fill({{3, 4}});
    const QByteArray stereo = wav(2, 22050, 16, 1.5);
    // The scripted path is what openWav() gets from its file dialog.
    m_env->prompt->fileNames = {writeFile(QStringLiteral("new.wav"), stereo)};
    QSignalSpy info(m_editor, &QSoundsEditor::setInfoText);
    m_editor->openWav();
    QCOMPARE(m_sounds->sample(0), stereo);
    QVERIFY(info.last().at(0).toString().startsWith(QStringLiteral("Channels: 2 (Stereo)")));
    m_editor->undo();
    QCOMPARE(m_sounds->sample(0), wav(1, 11025, 8, 0.1));

    // The range dialog comes first; its preset is the current sound.
    const auto acceptRange = []() {
        QTimer::singleShot(0, []() {
            if (auto *d = qobject_cast<SaveItem *>(QApplication::activeModalWidget()))
                d->accept();
        });
    };
    const QString out = m_dir.filePath(QStringLiteral("out.wav"));
    m_env->prompt->fileNames = {out};
    acceptRange();
    m_editor->saveWav();
    // With a single sound in range, the file has exactly the chosen name, and the bytes come out
    // as they went in.
    QCOMPARE(readAll(out), wav(1, 11025, 8, 0.1));
    m_env->prompt->shown.clear();
    // The folder does not exist, so opening the file for writing fails and must be reported.
    m_env->prompt->fileNames = {m_dir.filePath(QStringLiteral("no/such/folder/out.wav"))};
    acceptRange();
    m_editor->saveWav();
    QCOMPARE(m_env->prompt->count(QStringLiteral("critical")), 1);

    m_editor->duplicate();
    QCOMPARE(m_sounds->current, 1u);
    // The copy goes in behind the original and becomes current. It keeps the number 3,4, so a
    // duplicate number is allowed here.
    QCOMPARE(keys(m_sounds), (QStringList{"3,4", "3,4"}));
}

// A failure must leave both the sounds and the file name as they were; otherwise a later save
// could go to the wrong file.
void TestSoundsEditor::failedOpenAndSaveAreReported()
{
    fill({{1, 2}, {3, 4}});
    const QString good = m_dir.filePath(QStringLiteral("good.snd"));
    // Saving this way also gives the archive its file name, which the two failures below must not
    // change.
    QVERIFY(m_sounds->toFile(good));
    ScriptedPrompt &prompt = *m_env->prompt;
    prompt.shown.clear();
    prompt.answers = {QUserPrompt::Yes, QUserPrompt::Yes, QUserPrompt::Yes};
    prompt.fileNames = {writeFile(QStringLiteral("bad.snd"), QByteArray("not an archive"))};
    m_editor->open();
    QCOMPARE(keys(m_sounds), (QStringList{"1,2", "3,4"}));
    QCOMPARE(m_sounds->fileName(), good);
    QCOMPARE(prompt.count(QStringLiteral("warning")), 1);

    prompt.shown.clear();
    prompt.fileNames = {m_dir.filePath(QStringLiteral("no/such/folder/x.snd"))};
    m_editor->saveAs();
    QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
    QCOMPARE(m_sounds->fileName(), good);
}

void TestSoundsEditor::saveWavRangesAndExport()
{
    fill({{1, 2}, {4, 3}, {4, 5}, {4, 6}, {7, 0}});
    const QString chosen = m_dir.filePath(QStringLiteral("kfm.wav"));
    // Takes group 4 with the indexes from 3 to 5, both ends included, so 4,6 stays out. The chosen
    // name serves as a stem: kfm.wav becomes kfm_4-3.wav and kfm_4-5.wav.
    QCOMPARE(m_editor->saveWavs(chosen, 2, 4, true, 3, 5), 2);
    QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("kfm_4-3.wav"))));
    QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("kfm_4-5.wav"))));
    // Must stand before the next call, which saves the whole archive and writes this file too.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("kfm_4-6.wav"))));
    QVERIFY(!QFileInfo::exists(chosen));
    QCOMPARE(m_editor->saveWavs(chosen, 1, 0, false, 0, 0), 5);
    QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("kfm_7-0.wav"))));

    // Exported and imported again: the group's sounds come back after the
    // current one, as they are when their taken numbers are kept.
    const QString list = m_dir.filePath(QStringLiteral("export/list.txt"));
    // The folder is made first, so the export finds a place to write to.
    QDir().mkpath(QFileInfo(list).absolutePath());
    QVERIFY(m_editor->exportTo(list, false, 4));
    m_editor->definePos(4);
    m_env->prompt->fileNames = {list};
    // One answer for the rest of the import: three numbers are taken, but the question comes once.
    m_env->prompt->answers = {QUserPrompt::NoToAll};
    // The earlier prompts are not cleared, so the count is compared with what it was before the
    // import.
    const int questions = m_env->prompt->count(QStringLiteral("question"));
    m_editor->fileImport();
    QCOMPARE(m_env->prompt->count(QStringLiteral("question")), questions + 1);
    QCOMPARE(keys(m_sounds), (QStringList{"1,2", "4,3", "4,5", "4,6", "7,0", "4,3", "4,5", "4,6"}));
    // The first of the imported sounds becomes current, unlike adding files, which selects the
    // last.
    QCOMPARE(m_sounds->current, 5u);
    QCOMPARE(m_sounds->sample(6), m_sounds->sample(2));
}

void TestSoundsEditor::groupsDuplicateDeleteRename()
{
    fill({{1, 0}, {2, 0}, {2, 1}, {2, 2}, {3, 0}});
    m_editor->definePos(2);
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<DelGrp *>(QApplication::activeModalWidget())) {
            // The dialog comes up with the group of the current sound, 2,1.
            QCOMPARE(d->groupBox()->value(), 2);
            // Limits the deletion to the indexes 1 to 2, so 2,0 stays.
            d->intervalChoice()->setChecked(true);
            d->startBox()->setValue(1);
            d->endBox()->setValue(2);
            d->accept();
        }
    });
    m_editor->delGroup();
    QCOMPARE(keys(m_sounds), (QStringList{"1,0", "2,0", "3,0"}));
    m_editor->undo();
    QCOMPARE(m_sounds->count(), 5);
    m_editor->definePos(1);
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<RenGrp *>(QApplication::activeModalWidget())) {
            // Just the new group is filled in; the group to rename is the preset one, that of the
            // current sound 2,0. The indexes are kept.
            d->newGroupBox()->setValue(9);
            d->accept();
        }
    });
    m_editor->renameGroup();
    QCOMPARE(keys(m_sounds), (QStringList{"1,0", "9,0", "9,1", "9,2", "3,0"}));
}

void TestSoundsEditor::exportDialogAndFileFilters()
{
    ExpDlg dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Export"));
    // The buttons are looked up by their object names, so renaming a widget in the dialog breaks
    // this test at the check below.
    auto *all = dialog.findChild<QRadioButton *>(QStringLiteral("all"));
    auto *group = dialog.findChild<QRadioButton *>(QStringLiteral("allgrp"));
    auto *box = dialog.findChild<QSpinBox *>(QStringLiteral("grp"));
    QVERIFY(all && group && box);
    QCOMPARE(group->text(), QStringLiteral("Entire group"));
    QVERIFY(all->isChecked());
    // The box names a group without choosing it.
    box->setValue(7);
    QVERIFY(all->isChecked());
    QVERIFY(dialog.values().all);
    group->setChecked(true);
    QVERIFY(!dialog.values().all);
    QCOMPARE(dialog.values().group, 7);
    // Saves a picture for looking at; its content is not compared with anything.
    dialog.grab().save(screenshotFolder() + QStringLiteral("/expdlg.png"));

    // The file dialogs offer the WAV and the program's own list filters.
    fill({QSubItem(0, 0)});
    ScriptedPrompt &prompt = *m_env->prompt;
    prompt.shown.clear();
    m_editor->openWav();
    m_editor->fileImport();
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<ExpDlg *>(QApplication::activeModalWidget()))
            d->accept();
    });
    m_editor->fileExport();
    // One entry for each of the three file dialogs, in the order of the calls. The export dialog
    // is a real widget and does not count here.
    QCOMPARE(prompt.shown.size(), 3);
    QCOMPARE(prompt.shown.at(0).text, QStringLiteral("WAVEform Audio Format (*.wav)"));
    QCOMPARE(prompt.shown.at(1).text, QStringLiteral("Zandrel Export (*.zde)"));
    QCOMPARE(prompt.shown.at(2).text, QStringLiteral("Zandrel Export (*.zde);;Elecbyte SndMaker (*.def)"));
}

// Uses the dialog without showing it, to check how its fields act on each other. Typing a value
// switches on the option it belongs to, and values() puts each range in ascending order.
void TestSoundsEditor::importDialogRanges()
{
    TabImport dialog(nullptr, nullptr, nullptr, QStringLiteral("Group"));
    dialog.groupTo()->setValue(2);
    QVERIFY(dialog.groupChoice()->isChecked());
    dialog.groupFrom()->setValue(5); // pulls the end up
    QCOMPARE(dialog.groupTo()->value(), 5);
    dialog.groupTo()->setValue(1); // lowering the end is allowed; values() swaps
    dialog.indexFrom()->setValue(7);
    dialog.indexTo()->setValue(3);
    // Setting the index limits does not choose "only indexes", unlike the group and add fields,
    // which choose their option.
    QVERIFY(!dialog.onlyIndexes()->isChecked());
    dialog.addValue()->setValue(4);
    QVERIFY(dialog.addCheck()->isChecked());
    QVERIFY(!dialog.renumberChoice()->isChecked());
    const QImportSelection v = dialog.values();
    QCOMPARE(v.groupFrom, 1);
    QCOMPARE(v.groupTo, 5);
    QCOMPARE(v.indexFrom, 3);
    QCOMPARE(v.indexTo, 7);
    QCOMPARE(v.addValue, 4);
    dialog.grab().save(screenshotFolder() + QStringLiteral("/soundimport.png"));
}

// The value counts only together with renumber: without it the sounds keep their numbers even
// though add is set. Renumber alone puts them all into group 5; with add, 100 goes on top of each
// group, so 1 becomes 101.
void TestSoundsEditor::importFromAnotherProject_data()
{
    QTest::addColumn<bool>("renumber");
    QTest::addColumn<bool>("add");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("keep") << false << true << 100 << QStringList{"0,0", "1,4", "2,5", "3,6", "0,1"};
    QTest::newRow("renumber") << true << false << 5 << QStringList{"0,0", "5,4", "5,5", "5,6", "0,1"};
    QTest::newRow("renumber and add") << true << true << 100
                                      << QStringList{"0,0", "101,4", "102,5", "103,6", "0,1"};
}

void TestSoundsEditor::importFromAnotherProject()
{
    QFETCH(bool, renumber);
    QFETCH(bool, add);
    QFETCH(int, value);
    QFETCH(QStringList, expected);
    ScriptedPrompt &prompt = *m_env->prompt;
    while (m_c->projectCount() < 1)
        m_c->newProject();
    // With one project open the destination is the sole choice, and the import declines with a
    // message.
    if (m_c->projectCount() == 1) {
        prompt.shown.clear();
        m_editor->projImport();
        QCOMPARE(prompt.shown.last().text, QStringLiteral("You can't import from the destination project!"));
    }
    QSounds *source = m_editor->sounds();
    // fill() writes to m_sounds, so it is pointed at the source first and at the target after the
    // new project is made.
    m_sounds = source;
    fill({{1, 4}, {2, 5}, {3, 6}});
    m_c->newProject();
    // The new project is now the current one, so the editor answers with a different archive.
    QSounds *target = m_editor->sounds();
    QVERIFY(target && target != source);
    m_sounds = target;
    fill({{0, 0}, {0, 1}});

    prompt.shown.clear();
    QTimer::singleShot(0, [renumber, add, value] {
        auto *d = qobject_cast<TabImport *>(QApplication::activeModalWidget());
        if (!d)
            return;
        QVERIFY(d->projectList()->count() >= 1);
        d->addValue()->setValue(value);
        // Must follow the value, because changing the value ticks this box by itself; set earlier,
        // a false would be lost.
        d->addCheck()->setChecked(add);
        d->renumberChoice()->setChecked(renumber);
        d->accept();
    });
    m_editor->projImport();
    QCOMPARE(keys(target), expected);
    QCOMPARE(target->current, 1u);
    // The import goes in behind position 0, so the target's position 2 holds the source's second
    // sound.
    QCOMPARE(target->sample(2), source->sample(1));
    QCOMPARE(prompt.shown.last().text, QStringLiteral("3 sound(s) were imported!"));
    m_editor->undo();
    QCOMPARE(keys(target), (QStringList{"0,0", "0,1"}));

    // A group range that holds nothing imports nothing and says so.
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<TabImport *>(QApplication::activeModalWidget())) {
            // Choosing a start also picks the group range and pulls its end up to 50; the source
            // has groups 1 to 3.
            d->groupFrom()->setValue(50);
            d->accept();
        }
    });
    m_editor->projImport();
    QCOMPARE(target->count(), 2);
    QCOMPARE(prompt.shown.last().text, QStringLiteral("No sound imported!"));
}

// A group is a signed 32-bit number: one added past the largest would be
// stored as a negative group.
void TestSoundsEditor::projectImportLeavesOutGroupsPastTheLargest()
{
    ScriptedPrompt &prompt = *m_env->prompt;
    while (m_c->projectCount() < 1)
        m_c->newProject();
    // Taken before the new project is made, after which project() would give the target.
    QProject *from = m_c->project();
    m_sounds = m_editor->sounds();
    // With 1000 added, the first becomes 2147484000 and is left out, 7 becomes 1007, and the last
    // lands on 2147483647, the largest that still fits.
    fill({{2147483000, 1}, {7, 2}, {2147482647, 3}});
    m_c->newProject();
    QSounds *target = m_editor->sounds();
    m_sounds = target;
    fill({{0, 0}});

    QImportSelection choice;
    // The source project is identified by its address, so it has to stay open until the import is
    // done.
    choice.source = quint64(quintptr(from));
    choice.renumber = choice.add = true;
    choice.addValue = 1000;
    prompt.shown.clear();
    QCOMPARE(m_editor->importFrom(choice), 2);
    QCOMPARE(keys(target), (QStringList{"0,0", "1007,2", "2147483647,3"}));
    // The sounds left out are listed first, then the number of those that came in.
    QCOMPARE(prompt.shown.size(), 2);
    QCOMPARE(prompt.shown[0].text, QStringLiteral("These sounds were not imported:\n2147483000,1: its group would be "
                                                  "2147484000, past 2147483647"));
    QCOMPARE(prompt.shown[1].text, QStringLiteral("2 sound(s) were imported!"));
}

// The first row traced: 0,1 moves to 0,3; the second 0,1 finds 0,4 taken and gets 0,5; 0,2 gets
// 0,6; and 3,0 is free and stays. A number handed out during the import counts as taken for the
// sounds after it.
void TestSoundsEditor::projectImportAsksAboutTakenNumbers_data()
{
    using B = QUserPrompt::Button;
    QTest::addColumn<QList<B>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("expected");
    // The source's 0,1 twice, 0,2 and 3,0 go in behind the target's 0,0,
    // which holds 0,0 to 0,2 and 0,4.
    QTest::newRow("next free number to all")
        << QList<B>{QUserPrompt::YesToAll} << 1 << QStringList{"0,0", "0,3", "0,5", "0,6", "3,0", "0,1", "0,2", "0,4"};
    // The copy's own earlier 0,1 counts as taken too.
    QTest::newRow("as it is, one by one")
        << QList<B>{QUserPrompt::No, QUserPrompt::No, QUserPrompt::No} << 3
        << QStringList{"0,0", "0,1", "0,1", "0,2", "3,0", "0,1", "0,2", "0,4"};
    // The first 0,1 is dropped and takes no number, so the second gets 0,3 and 0,2 gets 0,5.
    QTest::newRow("skip, then next free") << QList<B>{QUserPrompt::Discard, QUserPrompt::Yes, QUserPrompt::Yes} << 3
                                          << QStringList{"0,0", "0,3", "0,5", "3,0", "0,1", "0,2", "0,4"};
}

// Sounds whose numbers the archive has already are asked about, each before
// it goes in; the engine plays only the first sound of a number.
void TestSoundsEditor::projectImportAsksAboutTakenNumbers()
{
    QFETCH(QList<QUserPrompt::Button>, answers);
    QFETCH(int, questions);
    QFETCH(QStringList, expected);
    ScriptedPrompt &prompt = *m_env->prompt;
    while (m_c->projectCount() < 1)
        m_c->newProject();
    QProject *from = m_c->project();
    QSounds *source = m_editor->sounds();
    m_sounds = source;
    fill({{0, 1}, {0, 1}, {0, 2}, {3, 0}});
    m_c->newProject();
    QSounds *target = m_editor->sounds();
    QVERIFY(target && target != source);
    m_sounds = target;
    fill({{0, 0}, {0, 1}, {0, 2}, {0, 4}});

    // Apart from the source nothing is chosen, so the whole archive is imported with its own
    // numbers.
    QImportSelection choice;
    choice.source = quint64(quintptr(from));
    prompt.shown.clear();
    prompt.answers = answers;
    m_editor->importFrom(choice);
    QCOMPARE(prompt.count(QStringLiteral("question")), questions);
    QCOMPARE(prompt.shown.first().title, QStringLiteral("Conflict"));
    QCOMPARE(prompt.shown.first().text,
             QStringLiteral("The index 1 of the group 0 is already in use. Do you want to use the next available "
                            "index?\nOtherwise, choose Discard to skip this sound or No to insert as is."));
    QCOMPARE(keys(target), expected);
    // The questions come one by one, but the import as a whole is a single undo step.
    QCOMPARE(target->undoStack()->count(), 1);
    m_editor->undo();
    QCOMPARE(keys(target), (QStringList{"0,0", "0,1", "0,2", "0,4"}));

    // Every taken one skipped, and nothing else chosen: nothing changes.
    prompt.shown.clear();
    prompt.answers = {QUserPrompt::Discard, QUserPrompt::Discard, QUserPrompt::Discard};
    // An undone step still counts on the stack until it is cleared, so without this the count
    // below would be 1 rather than 0.
    target->undoStack()->clear();
    target->setModified(false);
    choice.byGroup = true;
    // Group 0 holds the three sounds whose numbers are taken; 3,0 would go in without a question
    // and is kept out by the range.
    choice.groupFrom = choice.groupTo = 0;
    QCOMPARE(m_editor->importFrom(choice), 0);
    QCOMPARE(prompt.count(QStringLiteral("question")), 3);
    QCOMPARE(prompt.shown.last().text, QStringLiteral("No sound imported!"));
    QCOMPARE(keys(target), (QStringList{"0,0", "0,1", "0,2", "0,4"}));
    QCOMPARE(target->undoStack()->count(), 0);
    QVERIFY(!target->isModified());
}

// Runs the editor on a full character from the test corpus instead of made-up sounds, and saves a
// picture of the window.
void TestSoundsEditor::editorOnKfm()
{
    REQUIRE_CORPUS();
    QVERIFY(m_c->openProject(corpusPath(QStringLiteral("kfm/kfm.def"))));
    m_c->setCurrentEditor(5);
    // Opening the project brings its own archive, so m_sounds and the player set in init() do not
    // apply to it.
    QSounds *kfm = m_editor->sounds();
    QVERIFY(kfm && kfm->count() > 10);
    kfm->setPlayer(new FakePlayer);
    QSignalSpy info(m_editor, &QSoundsEditor::setInfoText);
    m_editor->definePos(3);
    QVERIFY(info.last().at(0).toString().startsWith(QStringLiteral("Channels: ")));
    QVERIFY(info.last().at(0).toString().contains(QStringLiteral(" Hz\n")));
    m_window->show();
    // Gives the shown window time to lay out and paint before the picture is taken.
    QTest::qWait(50);
    m_window->grab().save(screenshotFolder() + QStringLiteral("/soundseditor_kfm.png"));
}

// Makes the application object that widgets need and runs the slots. The moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSoundsEditor)
#include "tst_soundseditor.moc"
