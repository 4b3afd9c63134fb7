#include "saveanimationgif.h"
#include "projectvocabulary.h"
#include "enginefont.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "core/fileutils.h"
#include "core/qmessages.h"
#include "core/qmugenmodel.h"
#include "qproject.h"
#include "sounds/qsounds.h"
#include "sprites/qsprite.h"
#include "imaging/qrgbpalette.h"
#include "sprites/qsprites.h"
#include "text/qsyntaxprocessor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "portraitcharacter.h"
#include "scriptedprompt.h"
#include "corpuscopy.h"
#include "testpaths.h"

#include <QDirIterator>
#include <QTextBlock>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QImageReader>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList failures(const QProject &project)
{
    QStringList list;
    for (const QProjectWriteFailure &failure : project.writeFailures())
        list << QStringLiteral("%1 %2 %3").arg(int(failure.fileType)).arg(failure.stateIndex).arg(QFileInfo(failure.path).fileName());
    return list;
}

// Answers the save-file question with the part's own name from the DEF below
// folder, as a user keeping the names would.
class NameAnswers : public QObject
{
public:
    NameAnswers(QProject &project, const QString &folder)
        : m_folder(folder)
    {
        project.definitions->getFiles(m_names);
        for (QSyntaxTextEditor *state : std::as_const(project.states))
            m_states << QDir(m_names.folder).relativeFilePath(state->fileName());
        QObject::connect(&project, &QProject::saveFileName, this, [this](QProjectFileType type, const QString &) {
            asked << type;
            QString name;
            switch (type) {
            case FileSFF:
                name = m_names.spriteFile;
                break;
            case FileAIR:
                name = m_names.animationFile;
                break;
            case FileCMD:
                name = m_names.commandFile;
                break;
            case FileST:
                name = m_states.isEmpty() ? QString() : m_states.takeFirst();
                break;
            case FileSND:
                name = m_names.soundFile;
                break;
            default:
                break;
            }
            if (name.isEmpty())
                return QString();
            const QString path = m_folder + QLatin1Char('/') + name;
            QDir().mkpath(QFileInfo(path).path());
            return path;
        });
    }

    QList<QProjectFileType> asked;

private:
    QString m_folder;
    DefFileNames m_names;
    QStringList m_states;
};

// The DEF line that sets key, up to its comment, without the blanks around.
QString defLine(const QProject &project, const QString &key)
{
    const QRegularExpression start(QStringLiteral("^\\s*%1\\s*=").arg(QRegularExpression::escape(key)),
                                   QRegularExpression::CaseInsensitiveOption);
    for (QTextBlock block = project.definitions->document->begin(); block.isValid(); block = block.next()) {
        if (start.match(block.text()).hasMatch())
            return block.text().section(QLatin1Char(';'), 0, 0).trimmed();
    }
    return QString();
}

QStringList fileRows(const QProject &project)
{
    QStringList rows;
    for (int i = 0; i < project.fileMessages()->rowCount(); ++i)
        rows << QMessageList::rowText(project.fileMessages()->at(i), 0);
    return rows;
}

const QRegularExpression backupName(QStringLiteral("^\\d{2}-\\d{2}-\\d{4} ([1-9]|1[0-2])-\\d{1,2}-\\d{1,2} (am|pm)$"));

} // namespace

class TestProjectIo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_vocabulary = std::make_unique<ProjectVocabulary>();
        setting(QStringLiteral("save_only_modified")) = false;
    }
    void cleanupTestCase() { m_vocabulary.reset(); }

    void corpusOpens_data()
    {
        QTest::addColumn<QString>("def");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("counts"); // sprites, palettes of group 1, animations, commands, states, sounds
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<uint>("total");
        QTest::addColumn<uint>("lastStep");

        QTest::newRow("kfm") << "kfm/kfm.def" << int(Character) << QList<int>({281, 6, 117, 37, 2, 12})
                             << QStringList() << 18u << 18u;
        // Ten palette files named; the engine's common states are named but
        // not there, which is no fault: the engine takes its own.
        QTest::newRow("catwalk") << "catwalk/Catwalk.def" << int(Character) << QList<int>({160, 11, 129, 37, 3, 36})
                                 << QStringList() << 20u << 19u;
        QTest::newRow("stage0") << "stage0/stage0.def" << int(Stage) << QList<int>({2, 0, 0, 0, 0, 0})
                                << QStringList() << 16u << 16u;
        QTest::newRow("fight") << "fight/fight.def" << int(FightFX) << QList<int>({43, 0, 5, 0, 0, 8})
                               << QStringList() << 16u << 16u;
        QTest::newRow("storyboard") << "storyboard/intro.def" << int(Storyboard) << QList<int>({8, 1, 5, 0, 0, 0})
                                    << QStringList() << 16u << 16u;
    }

    void corpusOpens()
    {
        REQUIRE_CORPUS();
        QFETCH(QString, def);
        QFETCH(int, kind);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, missing);
        QFETCH(uint, total);
        QFETCH(uint, lastStep);

        QProject project;
        QList<uint> steps;
        uint reportedTotal = 0;
        connect(&project, &QProject::progress, [&](uint step, uint all, bool &goOn) {
            QVERIFY(goOn);
            steps << step;
            if (step == 0)
                reportedTotal = all;
        });
        QVERIFY(project.fromFile(corpusPath(def), 0, false, false));
        QCOMPARE(int(project.type()), kind);

        int group1 = 0;
        for (const QSpritePalette *palette : project.sprites->palettes())
            group1 += palette->itemGroup() == 1;
        QCOMPARE(QList<int>({int(project.sprites->count()), group1, project.animations->count(),
                             int(project.commands->count()), project.stateCount(), project.sounds->count()}),
                 counts);

        QStringList problems;
        for (int i = 0; i < project.fileMessages()->rowCount(); ++i)
            problems << QMessageList::rowText(project.fileMessages()->at(i), 0);
        QCOMPARE(problems, missing);
        if (!missing.isEmpty())
            QVERIFY(project.messages.warningCount() >= uint(missing.size()));

        // One report per step, from 0 up without a gap.
        QCOMPARE(reportedTotal, total);
        QCOMPARE(steps.size(), int(lastStep) + 1);
        for (int i = 0; i < steps.size(); ++i)
            QCOMPARE(steps.at(i), uint(i));

        // What was just read holds no unsaved change.
        QVERIFY(!project.definitions->isModified());
        QVERIFY(!project.sprites->isModified());
        QVERIFY(!project.animations->isModified());
        QVERIFY(!project.commands->isModified());
        QVERIFY(!project.sounds->isModified());
        for (const QSyntaxTextEditor *state : std::as_const(project.states))
            QVERIFY(!state->isModified());
        QCOMPARE(project.sprites->undoStack()->count(), 0);
    }

    void textsAreHighlightedOnce()
    {
        REQUIRE_CORPUS();
        QProject project;
        QVERIFY(project.fromFile(corpusPath(QStringLiteral("kfm/kfm.def")), 0, false, false));
        QCOMPARE(project.definitions->version(), 0x01000000u);
        QList<QSyntaxTextEditor *> texts = project.states;
        texts << project.airText << project.commands;
        // A highlight gives every line its record again; one taken away shows
        // whether the text was highlighted since.
        for (QSyntaxTextEditor *text : std::as_const(texts)) {
            QCOMPARE(text->processor()->flags(), 0x01000000u);
            QVERIFY(text->document->lastBlock().userData());
            text->document->lastBlock().setUserData(nullptr);
        }
        // The DEF hands its version over once its timer runs out: the texts
        // read with the project have it already.
        QTest::qWait(400);
        for (QSyntaxTextEditor *text : std::as_const(texts))
            QVERIFY(!text->document->lastBlock().userData());
        // Another version does highlight a text again.
        project.state(0)->processor()->setFlags(0x01010000);
        QVERIFY(project.state(0)->document->lastBlock().userData());
    }

    void saveAsRoundTrip_data()
    {
        QTest::addColumn<QString>("def");
        QTest::newRow("kfm") << "kfm/kfm.def";
        QTest::newRow("catwalk") << "catwalk/Catwalk.def";
        QTest::newRow("stage0") << "stage0/stage0.def";
        QTest::newRow("fight") << "fight/fight.def";
        QTest::newRow("storyboard") << "storyboard/intro.def";
    }

    void saveAsRoundTrip()
    {
        REQUIRE_CORPUS();
        QFETCH(QString, def);
        QTemporaryDir out;
        QProject project;
        QVERIFY(project.fromFile(corpusPath(def), 0, false, false));
        NameAnswers answers(project, out.path());
        QList<uint> steps;
        connect(&project, &QProject::progress, [&](uint step, uint, bool &goOn) {
            steps << step;
            goOn = false; // a save cannot be cancelled
        });
        const QString newDef = out.filePath(QFileInfo(def).fileName());
        QVERIFY(project.toFile(newDef, false));
        QVERIFY(project.writeFailures().isEmpty());
        QCOMPARE(project.definitions->fileName(), newDef);
        // Later backups and test copies work from the new folder.
        QCOMPARE(project.definitions->baseDirectory(), QFileInfo(newDef).absolutePath());
        QVERIFY(project.sprites->fileName().startsWith(out.path()));
        const bool character = project.type() == Character;
        QCOMPARE(steps.size(), character ? project.stateCount() + 5 : 2);

        QProject copy;
        QVERIFY(copy.fromFile(newDef, 0, false, false));
        QCOMPARE(copy.type(), project.type());
        QCOMPARE(copy.definitions->text(), project.definitions->text());

        QCOMPARE(copy.sprites->count(), project.sprites->count());
        for (uint i = 0; i < project.sprites->count(); ++i) {
            const QSprite *a = project.sprites->at(i);
            const QSprite *b = copy.sprites->at(i);
            QCOMPARE(b->subItem(), a->subItem());
            QCOMPARE(b->offset(), a->offset());
            // Pixels with the colours they show.
            QCOMPARE(b->image(Default).convertToFormat(QImage::Format_ARGB32),
                     a->image(Default).convertToFormat(QImage::Format_ARGB32));
        }

        // The character palettes the DEF names come back with the copy.
        for (uint n = 1; n <= 12; ++n) {
            const int k = project.sprites->findPalette(0, 1, n);
            const int c = copy.sprites->findPalette(0, 1, n);
            QCOMPARE(c >= 0, k >= 0);
            if (k >= 0)
                QCOMPARE(copy.sprites->paletteAt(uint(c))->colors(), project.sprites->paletteAt(uint(k))->colors());
        }

        QCOMPARE(copy.sounds->count(), project.sounds->count());
        for (int i = 0; i < project.sounds->count(); ++i) {
            QCOMPARE(copy.sounds->soundNumber(uint(i)), project.sounds->soundNumber(uint(i)));
            QCOMPARE(copy.sounds->sample(uint(i)), project.sounds->sample(uint(i)));
        }

        QCOMPARE(copy.animations->count(), project.animations->count());
        for (int i = 0; i < project.animations->count(); ++i)
            QCOMPARE(copy.animations->index(i).data().toString(), project.animations->index(i).data().toString());
        QCOMPARE(copy.airText->text(), project.airText->text());
        QCOMPARE(copy.commands->text(), project.commands->text());
        QCOMPARE(copy.commands->count(), project.commands->count());
        QCOMPARE(copy.stateCount(), project.stateCount());
        for (int i = 0; i < project.stateCount(); ++i)
            QCOMPARE(copy.state(i)->text(), project.state(i)->text());
    }

    void animationOfAProjectAsGif()
    {
        REQUIRE_CORPUS();
        QTemporaryDir out;
        QProject project;
        QVERIFY(project.fromFile(corpusPath(QStringLiteral("kfm/kfm.def")), 0, false, false));
        const QString gif = out.filePath(QStringLiteral("stand.gif"));
        QVERIFY(saveAnimationGif(gif, &project, 0));
        QImageReader reader(gif);
        QVERIFY(reader.canRead());
        QVERIFY(reader.imageCount() > 1);
        QVERIFY(!saveAnimationGif(gif, &project, project.animations->count()));
        QVERIFY(!saveAnimationGif(gif, static_cast<const QProject *>(nullptr), 0));
    }

    void saveAsOfAStageWritesDefAndSff()
    {
        REQUIRE_CORPUS();
        QTemporaryDir out;
        QProject project;
        QVERIFY(project.fromFile(corpusPath(QStringLiteral("stage0/stage0.def")), 0, false, false));
        NameAnswers answers(project, out.path());
        QVERIFY(project.toFile(out.filePath(QStringLiteral("stage0.def")), false));
        QCOMPARE(answers.asked, QList<QProjectFileType>({FileSFF}));
        QCOMPARE(filesBelow(out.path()), QStringList({"stage0.def", "stage0.sff"}));
    }

    void missingFilesAreReported()
    {
        QTemporaryDir dir;
        QVERIFY(writeAll(dir.filePath(QStringLiteral("x.def")),
                  "[Files]\r\nsprite = gone.sff\r\nanim = gone.air\r\nst = here.cns\r\nst1 = gone.cns\r\n"
                  "pal2 = gone.act\r\npal3 = broken.act\r\n"));
        QVERIFY(writeAll(dir.filePath(QStringLiteral("here.cns")), "[Statedef 0]\r\n"));
        QVERIFY(writeAll(dir.filePath(QStringLiteral("broken.act")), "not a palette"));
        QProject project;
        QList<uint> steps;
        connect(&project, &QProject::progress, [&](uint step, uint, bool &) { steps << step; });
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("x.def")), 0, false, false));
        QStringList rows;
        for (int i = 0; i < project.fileMessages()->rowCount(); ++i)
            rows << QMessageList::rowText(project.fileMessages()->at(i), 0);
        QCOMPARE(rows, QStringList({"DEF(6): The file \"gone.act\" does not exist.",
                                    "DEF(7): The file \"broken.act\" can't be read.",
                                    "DEF(2): The file \"gone.sff\" does not exist.",
                                    "DEF(3): The file \"gone.air\" does not exist.",
                                    "DEF(5): The file \"gone.cns\" does not exist."}));
        QCOMPARE(project.fileMessages()->count(QMessage::Warning), 4u);
        QCOMPARE(project.fileMessages()->count(QMessage::Error), 1u);
        QCOMPARE(project.stateCount(), 1);
        QCOMPARE(project.sprites->paletteCount(), 0u);
        // A missing palette takes no step: 11 slots, SFF, AIR, SND, CMD, one state.
        QCOMPARE(steps.size(), 1 + 11 + 4 + 1);

        // The next load starts over.
        QVERIFY(writeAll(dir.filePath(QStringLiteral("gone.cns")), "[Statedef 1]\r\n"));
        QVERIFY(writeAll(dir.filePath(QStringLiteral("x.def")), "[Files]\r\nst = gone.cns\r\n"));
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("x.def")), 0, false, false));
        QCOMPARE(project.fileMessages()->rowCount(), 0);
        QCOMPARE(project.stateCount(), 1);
        QCOMPARE(project.state(0)->text().trimmed(), QStringLiteral("[Statedef 1]"));
    }

    // The engine's get-hit sprites are asked of a character only: a stage,
    // screen, fight HUD, font or storyboard whose archive is missing or
    // unreadable, and a TrueType font (which has no archive at all), list
    // none of them. One project is loaded again and again, as a window's is,
    // so that no kind keeps the rows of the one before.
    void requiredSpritesOfACharacterOnly_data()
    {
        QTest::addColumn<QString>("corpus");   // the corpus folder copied, or empty
        QTest::addColumn<QString>("def");      // the DEF loaded, relative to the copy
        QTest::addColumn<QByteArray>("text");  // written over the DEF when not empty
        QTest::addColumn<QByteArray>("sff");   // the archive's bytes, or "gone" for none
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rows");

        const QByteArray gone("gone");
        QTest::newRow("character, archive missing") << "kfm" << "kfm.def" << QByteArray() << gone << int(Character) << 63;
        QTest::newRow("stage, archive missing") << "stage0" << "stage0.def" << QByteArray() << gone << int(Stage) << 0;
        QTest::newRow("stage, archive unreadable")
            << "stage0" << "stage0.def" << QByteArray() << QByteArray("not an archive") << int(Stage) << 0;
        QTest::newRow("character, archive unreadable")
            << "kfm" << "kfm.def" << QByteArray() << QByteArray("not an archive") << int(Character) << 63;
        QTest::newRow("fight HUD, archive missing")
            << "fight" << "fight.def" << QByteArray() << gone << int(FightFX) << 0;
        QTest::newRow("storyboard, archive missing")
            << "storyboard" << "intro.def" << QByteArray() << gone << int(Storyboard) << 0;
        QTest::newRow("screen, archive missing")
            << "" << "system.def" << QByteArray("[Files]\r\nspr = system.sff\r\n\r\n[TitleBGdef]\r\n") << gone
            << int(SystemScreen) << 0;
        QTest::newRow("bitmap font, archive missing")
            << "" << "font.def" << QByteArray("[Def]\r\nType = bitmap\r\nFile = font.sff\r\nSize = 8, 8\r\n") << gone
            << int(Font) << 0;
        QTest::newRow("TrueType font")
            << "" << "font.def" << QByteArray("[Def]\r\nType = truetype\r\nFile = font.ttf\r\nSize = 16, 16\r\n")
            << gone << int(Font) << 0;
    }

    void requiredSpritesOfACharacterOnly()
    {
        QFETCH(QString, corpus);
        QFETCH(QString, def);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, sff);
        QFETCH(int, kind);
        QFETCH(int, rows);
        if (!corpus.isEmpty())
            REQUIRE_CORPUS();
        ScriptedPrompt prompt;

        auto requiredRows = [](const QProject &project) {
            int count = 0;
            for (int i = 0; i < project.messages.rowCount(); ++i)
                count += project.messages.at(i).text.startsWith(QLatin1String("Required sprite "));
            return count;
        };
        auto folder = [&corpus]() {
            auto dir = std::make_unique<QTemporaryDir>();
            if (!corpus.isEmpty())
                copyTree(corpusPath(corpus), dir->path());
            return dir;
        };

        // A stage is read first, then the case, then the stage again: the
        // rows follow the kind of what is loaded now.
        QTemporaryDir stage;
        const QString stageDef = stage.filePath(QStringLiteral("stage.def"));
        QVERIFY(writeAll(stageDef, "[BGdef]\r\nspr = stage.sff\r\n"));
        QProject project;
        QVERIFY(project.fromFile(stageDef, 0, false, false));
        QCOMPARE(requiredRows(project), 0);

        const std::unique_ptr<QTemporaryDir> copy = folder();
        if (!text.isEmpty())
            QVERIFY(writeAll(copy->filePath(def), text));
        for (const QString &archive : QDir(copy->path()).entryList({QStringLiteral("*.sff")}, QDir::Files))
            QVERIFY(QFile::remove(copy->filePath(archive)));
        if (sff != "gone") {
            QProject probe;
            QVERIFY(probe.fromFile(copy->filePath(def), 0, false, false));
            DefFileNames names;
            probe.definitions->getFiles(names);
            QVERIFY(!names.spriteFile.isEmpty());
            QVERIFY(writeAll(copy->filePath(names.spriteFile), sff));
        }

        // A fresh project, then the one that held a stage before.
        for (QProject *target : {static_cast<QProject *>(nullptr), &project}) {
            QProject fresh;
            QProject &p = target ? *target : fresh;
            QVERIFY(p.fromFile(copy->filePath(def), 0, false, false));
            QCOMPARE(int(p.type()), kind);
            QCOMPARE(p.sprites->count(), 0u);
            QCOMPARE(requiredRows(p), rows);
        }
        QVERIFY(project.fromFile(stageDef, 0, false, false));
        QCOMPARE(requiredRows(project), 0);
    }

    // A part's file that is a FIFO (with no writer) or a device is refused
    // at once, with the project's message; nothing waits for a writer or
    // reads without end.
    void specialPartFilesAreRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << QString() << QStringLiteral("It is a FIFO, not a regular file.");
        QTest::newRow("device") << QStringLiteral("/dev/zero") << QStringLiteral("It is a device, not a regular file.");
    }
    void specialPartFilesAreRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QByteArray fifo;
        if (target.isEmpty()) {
            target = dir.filePath(QStringLiteral("pipe"));
            fifo = QFile::encodeName(target);
            QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        }
        const QStringList parts = {"x.act", "x.sff", "x.air", "x.snd", "x.cmd", "x.cns"};
        for (const QString &part : parts)
            QVERIFY(QFile::link(target, dir.filePath(part)));
        QVERIFY(writeAll(dir.filePath(QStringLiteral("x.def")),
                         "[Files]\r\npal1 = x.act\r\nsprite = x.sff\r\nanim = x.air\r\nsound = x.snd\r\n"
                         "cmd = x.cmd\r\nst = x.cns\r\n"));

        // A reader waiting on the FIFO would still be there when the load has
        // had far longer than refusing six parts takes on a loaded machine: a
        // writer then frees it and tells. A reader that judges the FIFO holds
        // it only for a moment, and never that late.
        std::atomic<bool> done{false};
        std::atomic<bool> rescued{false};
        std::thread rescuer([&] {
            QElapsedTimer clock;
            clock.start();
            while (!done && clock.elapsed() < 120000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            while (!done && !fifo.isEmpty()) {
                const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    rescued = true;
                    ::close(writer);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        ScriptedPrompt prompt;
        QProject project;
        const bool loaded = project.fromFile(dir.filePath(QStringLiteral("x.def")), 0, true, false);
        QString why;
        QByteArray bytes;
        const bool read = readRegularFile(dir.filePath(QStringLiteral("x.cns")), bytes, 1024, &why);
        done = true;
        rescuer.join();
        QVERIFY(!rescued);
        QVERIFY(loaded);
        QVERIFY(!read);
        QCOMPARE(why, reason);
        QStringList rows;
        for (int i = 0; i < project.fileMessages()->rowCount(); ++i)
            rows << QMessageList::rowText(project.fileMessages()->at(i), 0);
        QCOMPARE(rows.size(), parts.size());
        for (const QString &row : std::as_const(rows))
            QVERIFY2(row.endsWith(QLatin1String("can't be read.")), qPrintable(row));
        QCOMPARE(project.sprites->count(), 0u);
        QCOMPARE(project.stateCount(), 0);
    }

    void namesIgnoreCaseAndBackslashes()
    {
        REQUIRE_CORPUS();
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("kfm"));
        QDir().mkpath(folder + QStringLiteral("/Data"));
        for (const char *name : {"kfm.sff", "kfm.air", "kfm.cmd", "kfm.cns", "kfm.snd"})
            QFile::copy(corpusPath(QStringLiteral("kfm/") + QLatin1String(name)),
                        dir.filePath(QStringLiteral("kfm/Data/") + QString::fromLatin1(name).toUpper()));
        QVERIFY(writeAll(folder + QStringLiteral("/kfm.def"),
                  "[Info]\r\nmugenversion = 1.0\r\n[Files]\r\nsprite = data\\kfm.sff\r\nanim = DATA/Kfm.Air\r\n"
                  "cmd = data\\KFM.cmd\r\nst = Data\\kfm.CNS\r\nsound = data/kfm.snd\r\n"));
        QProject project;
        QVERIFY(project.fromFile(folder + QStringLiteral("/kfm.def"), 0, false, false));
        QCOMPARE(project.fileMessages()->rowCount(), 0);
        QCOMPARE(project.sprites->count(), 281u);
        QCOMPARE(project.animations->count(), 117);
        QCOMPARE(project.commands->count(), 37u);
        QCOMPARE(project.stateCount(), 1);
        QCOMPARE(project.sounds->count(), 12);

        // The copies take the names the files have.
        QVERIFY(project.backup());
        const QStringList made = backups(folder);
        QCOMPARE(made.size(), 1);
        QCOMPARE(filesBelow(folder + QStringLiteral("/backup/") + made.first()),
                 QStringList({"Data/KFM.AIR", "Data/KFM.CMD", "Data/KFM.CNS", "Data/KFM.SFF", "Data/KFM.SND",
                              "kfm.def"}));

        QTemporaryDir engine;
        QStringList created;
        QVERIFY(project.saveForTest(engine.path() + QLatin1Char('/'), QStringLiteral("tmp"), created));
        QCOMPARE(filesBelow(engine.path()), QStringList({"Data/KFM.AIR", "Data/KFM.CMD", "Data/KFM.CNS",
                                                         "Data/KFM.SFF", "Data/KFM.SND", "tmp.def"}));
    }

    void backupOnLoad()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("catwalk"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("Catwalk.def")), 0, true, false));
        const QStringList made = backups(dir.path());
        QCOMPARE(made.size(), 1);
        QVERIFY2(backupName.match(made.first()).hasMatch(), qPrintable(made.first()));
        const QString folder = dir.filePath(QStringLiteral("backup/") + made.first());
        QStringList expected = filesBelow(corpusPath(QStringLiteral("catwalk")));
        QCOMPARE(filesBelow(folder), expected);
        for (const QString &file : std::as_const(expected))
            QCOMPARE(readAll(folder + QLatin1Char('/') + file), readAll(corpusPath(QStringLiteral("catwalk/") + file)));
        // The project keeps its own names.
        QCOMPARE(project.sprites->fileName(), dir.filePath(QStringLiteral("Sprite.sff")));
    }

    void backupOnLoadStopsWithTheLoad()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("catwalk"));
        QProject project;
        // Twelve palette slots, then the SFF at step 13.
        connect(&project, &QProject::progress, [](uint step, uint, bool &goOn) { goOn = step != 13; });
        QVERIFY(!project.fromFile(dir.filePath(QStringLiteral("Catwalk.def")), 0, true, false));
        QCOMPARE(project.sprites->count(), 160u);
        QCOMPARE(project.animations->count(), 0);
        const QStringList made = backups(dir.path());
        QCOMPARE(made.size(), 1);
        QStringList expected = filesBelow(corpusPath(QStringLiteral("catwalk/Palettes")));
        for (QString &palette : expected)
            palette.prepend(QStringLiteral("Palettes/"));
        expected << "Catwalk.def" << "Sprite.sff";
        expected.sort();
        QCOMPARE(filesBelow(dir.filePath(QStringLiteral("backup/") + made.first())), expected);
    }

    void noBackupWithoutAFolder()
    {
        QTemporaryDir dir;
        QProject project;
        // No DEF: no folder to make the backup in, and nothing to load.
        QVERIFY(!project.fromFile(dir.filePath(QStringLiteral("none.def")), 0, true, false));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("backup"))));
        QVERIFY(!project.backup());
        project.addState(QStringLiteral("a"))->insertText(QStringLiteral("[Statedef 0]"));
        QVERIFY(!project.backup());
    }

    void cancelledLoad_data()
    {
        QTest::addColumn<uint>("stopAt");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QList<int>>("counts"); // sprites, animations, sounds, commands, states

        // The answer to the first report is not looked at.
        QTest::newRow("first report") << 0u << true << QList<int>({281, 117, 12, 37, 2});
        QTest::newRow("palette slot") << 5u << false << QList<int>({0, 0, 0, 0, 0});
        QTest::newRow("sff") << 13u << false << QList<int>({281, 0, 0, 0, 0});
        QTest::newRow("air") << 14u << false << QList<int>({281, 117, 0, 0, 0});
        QTest::newRow("first state") << 17u << false << QList<int>({281, 117, 12, 37, 1});
        QTest::newRow("last state") << 18u << false << QList<int>({281, 117, 12, 37, 2});
    }

    void cancelledLoad()
    {
        REQUIRE_CORPUS();
        QFETCH(uint, stopAt);
        QFETCH(bool, loaded);
        QFETCH(QList<int>, counts);
        QProject project;
        QList<uint> steps;
        connect(&project, &QProject::progress, [&](uint step, uint, bool &goOn) {
            steps << step;
            goOn = step != stopAt;
        });
        QCOMPARE(project.fromFile(corpusPath(QStringLiteral("kfm/kfm.def")), 0, false, false), loaded);
        QCOMPARE(steps.last(), loaded ? 18u : stopAt);
        QCOMPARE(QList<int>({int(project.sprites->count()), project.animations->count(), project.sounds->count(),
                             int(project.commands->count()), project.stateCount()}),
                 counts);
    }

    void backupOfTheCurrentState()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("kfm"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        project.sounds->remove(0);
        QVERIFY(project.sounds->isModified());
        project.state(0)->insertText(QStringLiteral("; changed\n"));

        QList<uint> steps;
        connect(&project, &QProject::progress, [&](uint step, uint, bool &) { steps << step; });
        QVERIFY(project.backup());
        QCOMPARE(steps, QList<uint>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
        const QStringList made = backups(dir.path());
        QCOMPARE(made.size(), 1);
        QVERIFY2(backupName.match(made.first()).hasMatch(), qPrintable(made.first()));
        // Near midnight the folder may carry yesterday's date.
        const QString date = made.first().left(10);
        QVERIFY(date == QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))
                || date == QDate::currentDate().addDays(-1).toString(QStringLiteral("dd-MM-yyyy")));
        const QString folder = dir.filePath(QStringLiteral("backup/") + made.first());
        QCOMPARE(filesBelow(folder), QStringList({"common1.cns", "kfm.air", "kfm.cmd", "kfm.cns", "kfm.def",
                                                  "kfm.sff", "kfm.snd"}));

        // What the project holds now, without taking the names or the
        // unsaved state of the parts.
        QProject copy;
        QVERIFY(copy.fromFile(folder + QStringLiteral("/kfm.def"), 0, false, false));
        QCOMPARE(copy.sounds->count(), 11);
        QCOMPARE(copy.state(0)->text(), project.state(0)->text());
        QVERIFY(project.sounds->isModified());
        QVERIFY(project.state(0)->isModified());
        QCOMPARE(project.sounds->fileName(), dir.filePath(QStringLiteral("kfm.snd")));
        QCOMPARE(project.state(0)->fileName(), dir.filePath(QStringLiteral("kfm.cns")));

        // A cancelled backup takes its folder with it.
        QTest::qWait(1100); // the next folder gets another name
        disconnect(&project, &QProject::progress, nullptr, nullptr);
        connect(&project, &QProject::progress, [](uint step, uint, bool &goOn) { goOn = step != 14; });
        QVERIFY(!project.backup());
        QCOMPARE(backups(dir.path()), made);
    }

    void loadBackupKeepsTheNames()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("kfm"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        QVERIFY(project.backup());
        const QString backup = dir.firstBackup();
        project.sounds->remove(0);
        const QString stateName = project.state(0)->fileName();

        QVERIFY(project.fromFile(backup + QStringLiteral("/kfm.def"), 0, false, true));
        QCOMPARE(project.sounds->count(), 12);
        QCOMPARE(project.definitions->fileName(), dir.filePath(QStringLiteral("kfm.def")));
        QCOMPARE(project.sprites->fileName(), dir.filePath(QStringLiteral("kfm.sff")));
        QCOMPARE(project.sounds->fileName(), dir.filePath(QStringLiteral("kfm.snd")));
        QCOMPARE(project.airText->fileName(), dir.filePath(QStringLiteral("kfm.air")));
        QCOMPARE(project.commands->fileName(), dir.filePath(QStringLiteral("kfm.cmd")));
        // The backup's state files are read into those the project has, which
        // keep their names: one document per file, never two.
        QCOMPARE(project.stateCount(), 2);
        QCOMPARE(project.state(0)->fileName(), stateName);
        QCOMPARE(project.state(1)->messages.fileIndex(), 1u);
    }

    void backupOfPalettes()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("catwalk"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("Catwalk.def")), 0, false, false));
        QVERIFY(project.backup());
        const QString folder = dir.firstBackup();
        // Each group 1 palette under the name its slot has in the DEF, as a
        // 768-byte ACT file.
        const QStringList palettes = filesBelow(folder + QStringLiteral("/Palettes"));
        QCOMPARE(palettes, filesBelow(dir.filePath(QStringLiteral("Palettes"))));
        for (const QString &palette : palettes)
            QCOMPARE(QFileInfo(folder + QStringLiteral("/Palettes/") + palette).size(), 768);
        QCOMPARE(readAll(folder + QStringLiteral("/Palettes/Default.act")),
                 readAll(dir.filePath(QStringLiteral("Palettes/Default.act"))));

        // A palette file the DEF names but the character does not have stays
        // out of the backup, though the palette of its number stands in.
        CorpusCopy missing(QStringLiteral("catwalk"));
        QVERIFY(QFile::remove(missing.filePath(QStringLiteral("Palettes/Default.act"))));
        QProject without;
        QVERIFY(without.fromFile(missing.filePath(QStringLiteral("Catwalk.def")), 0, false, false));
        QVERIFY(without.sprites->findPalette(0, 1, 1) >= 0);
        QVERIFY(without.backup());
        QStringList kept = palettes;
        kept.removeOne(QStringLiteral("Default.act"));
        QCOMPARE(filesBelow(missing.firstBackup() + QStringLiteral("/Palettes")), kept);
    }

    // A "pal" line naming a file that is not there leaves the palette of
    // its number (the archive's own, standing in) out of every copy the
    // project writes, as the file is out of its folder; a palette the user
    // made or changed in such a slot is theirs, and goes where the line
    // says. The palette the project read goes along either way.
    void standInPalettesAreNotWritten_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("changed");
        // The colours of the file the DEF names for 1,2: the archive's own
        // 1,2, or others, which the archive's replace in the project.
        QTest::addColumn<int>("fileColours");
        for (const char *writer : {"save as", "backup", "test copy"}) {
            QTest::newRow(writer) << QString::fromLatin1(writer) << false << 120;
            QTest::newRow(qPrintable(QStringLiteral("%1, palettes changed").arg(QLatin1String(writer))))
                << QString::fromLatin1(writer) << true << 120;
            QTest::newRow(qPrintable(QStringLiteral("%1, file of other colours").arg(QLatin1String(writer))))
                << QString::fromLatin1(writer) << false << 55;
        }
        // SFF 1.01 holds no palettes 1,x of its own: they live on only in
        // the files the DEF names.
        QTest::newRow("save as SFF 1.01") << QStringLiteral("save as 1.01") << false << 120;
    }
    void standInPalettesAreNotWritten()
    {
        QFETCH(QString, writer);
        QFETCH(bool, changed);
        QFETCH(int, fileColours);
        QTemporaryDir dir;
        QTemporaryDir out;
        {
            // Palettes 1,1 to 1,3 in the archive itself.
            QSprites archive(nullptr, 0, false);
            buildPortraitCharacter(archive);
            archive.setVersion(QSprites::Version201);
            QVERIFY(archive.toFile(dir.filePath(QStringLiteral("x.sff")), 0, true));
        }
        {
            QSprites other(nullptr, 0, false);
            QVERIFY(other.addPalette(portraitRamp(fileColours), NewPalette, 1, 2)
                        ->toFile(dir.filePath(QStringLiteral("here.act"))));
        }
        const QByteArray act = readAll(dir.filePath(QStringLiteral("here.act")));
        QCOMPARE(act.size(), 768);
        QVERIFY(writeAll(dir.filePath(QStringLiteral("x.def")),
                         "[Info]\nname = \"X\"\n\n[Files]\nsprite = x.sff\npal1 = gone1.act\npal2 = here.act\n"
                         "pal3 = gone3.act\npal4 = gone4.act\n"));
        QMap<QString, QByteArray> before;
        for (const QString &file : filesBelow(dir.path()))
            before.insert(file, readAll(dir.filePath(file)));

        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("x.def")), 0, false, false));
        QCOMPARE(project.type(), Character);
        QVERIFY(project.sprites->findPalette(0, 1, 1) >= 0);
        QVERIFY(project.sprites->findPalette(0, 1, 3) >= 0);
        QVERIFY(project.sprites->findPalette(0, 1, 4) < 0);
        // SFF 2 brings its own 1,2 in place of here.act's: a save leaves
        // the file as it is, a copy takes it unchanged.
        QCOMPARE(project.savesPalette(0), false);
        QCOMPARE(project.savesPalette(1), false);
        QCOMPARE(project.savesPalette(12), false);
        QCOMPARE(project.archiveReplacedPaletteFile(1), QFileInfo(dir.filePath(QStringLiteral("here.act"))).absoluteFilePath());
        QCOMPARE(project.archiveReplacedPaletteFile(0), QString());
        QCOMPARE(project.sprites->paletteAt(uint(project.sprites->findPalette(0, 1, 2)))->colorData()->entries[5].toQRgb()
                     & 0xFFFFFFu,
                 portraitRamp(120)[5].toQRgb() & 0xFFFFFFu);
        QStringList expected = {"here.act"};
        if (changed) {
            // Changed, and made: both the user's work.
            project.sprites->paletteAt(uint(project.sprites->findPalette(0, 1, 3)))
                ->setColors(portraitRamp(7), NoShare);
            project.sprites->addPalette(portraitRamp(9), NewPalette, 1, 4);
            expected = QStringList({"gone3.act", "gone4.act", "here.act"});
        }

        QString folder;
        QStringList created;
        if (writer == QLatin1String("save as 1.01")) {
            expected = QStringList({"gone1.act", "gone3.act", "here.act"});
            ScriptedPrompt prompt;
            prompt.answers = {QUserPrompt::Yes}; // what SFF 1.01 cannot keep
            NameAnswers answers(project, out.path());
            connect(&project, &QProject::spritesVersionToSave, [](quint32) { return quint32(QSprites::Version101); });
            QVERIFY(project.toFile(out.filePath(QStringLiteral("x.def")), false));
            QCOMPARE(project.sprites->version(), uint(QSprites::Version101));
            folder = out.path();
        } else if (writer == QLatin1String("save as")) {
            QVERIFY(project.toFile(out.filePath(QStringLiteral("x.def")), false, false));
            folder = out.path();
        } else if (writer == QLatin1String("backup")) {
            QVERIFY(project.backup());
            const QStringList made = backups(dir.path());
            QCOMPARE(made.size(), 1);
            folder = dir.filePath(QStringLiteral("backup/") + made.first());
        } else {
            QVERIFY(project.saveForTest(out.path() + QLatin1Char('/'), QStringLiteral("tmp"), created));
            folder = out.path();
        }
        QVERIFY(project.writeFailures().isEmpty());
        QStringList palettes = filesBelow(folder).filter(QStringLiteral(".act"));
        QCOMPARE(palettes, expected);
        QCOMPARE(readAll(folder + QStringLiteral("/here.act")), act);
        for (const QString &palette : std::as_const(palettes))
            QCOMPARE(QFileInfo(folder + QLatin1Char('/') + palette).size(), 768);
        if (changed) {
            QRGBPal written;
            QRGBPalette reader(&written);
            QVERIFY(reader.load(folder + QStringLiteral("/gone3.act")));
            const QRGBPal ramp = portraitRamp(7);
            for (int i = 0; i < QRGBPal::Size; ++i)
                QCOMPARE(written[i].toQRgb() & 0xFFFFFFu, ramp[i].toQRgb() & 0xFFFFFFu);
        }

        // The project's own folder holds what it held (a backup adds its
        // folder, nothing else).
        QStringList files = filesBelow(dir.path());
        files.removeIf([](const QString &f) { return f.startsWith(QLatin1String("backup/")); });
        QCOMPARE(files, before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(readAll(dir.filePath(it.key())) == it.value(), qPrintable(it.key()));

        // The copy made by Save as is the project now: the palettes written
        // have their files; the one still standing in has none.
        if (writer == QLatin1String("save as")) {
            QCOMPARE(project.savesPalette(0), false);
            QCOMPARE(project.savesPalette(2), changed);
            QCOMPARE(project.savesPalette(3), changed);
            QCOMPARE(project.archiveReplacedPaletteFile(1), QFileInfo(out.filePath(QStringLiteral("here.act"))).absoluteFilePath());
        }
    }

    // pal1 to pal3 name one file, as the engine's own characters do, and
    // palette 1,3 alone was changed (No to "Palette changes"). No save or
    // copy writes that file from slots of different colours unasked: a file
    // of its own for 1,3 (the default), the shared file for all three, or
    // nothing at all. Reopened, each slot shows what the answer said.
    void sharedPaletteFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("answer"); // 0: nobody answers, the default
        for (const char *writer : {"save", "save as", "backup", "test copy"}) {
            QTest::addRow("%s, own file", writer) << QString::fromLatin1(writer) << int(QUserPrompt::Yes);
            QTest::addRow("%s, shared file", writer) << QString::fromLatin1(writer) << int(QUserPrompt::No);
            QTest::addRow("%s, cancel", writer) << QString::fromLatin1(writer) << int(QUserPrompt::Cancel);
        }
        QTest::addRow("save as, unanswered") << QStringLiteral("save as") << 0;
        // A script's save asks nothing and takes the default.
        QTest::addRow("script's save as") << QStringLiteral("script's save as") << 0;
        QTest::addRow("test copy, unanswered") << QStringLiteral("test copy") << 0;
    }

    void sharedPaletteFile()
    {
        REQUIRE_CORPUS();
        QFETCH(QString, writer);
        QFETCH(int, answer);
        CorpusCopy dir(QStringLiteral("catwalk"));
        const QString defPath = dir.filePath(QStringLiteral("Catwalk.def"));
        QByteArray text = readAll(defPath);
        QVERIFY(text.contains("pal2    = Palettes/GreenFill.act"));
        text.replace("pal2    = Palettes/GreenFill.act", "pal2    = Palettes/Default.act");
        text.replace("pal3    = Palettes/RedFill.act", "pal3    = palettes\\default.act");
        QVERIFY(writeAll(defPath, text));
        QFile::remove(dir.filePath(QStringLiteral("Palettes/GreenFill.act")));
        QFile::remove(dir.filePath(QStringLiteral("Palettes/RedFill.act")));
        const QByteArray sharedBytes = readAll(dir.filePath(QStringLiteral("Palettes/Default.act")));
        QCOMPARE(sharedBytes.size(), 768);

        QProject project;
        QVERIFY(project.fromFile(defPath, 0, false, false));
        QCOMPARE(project.sprites->version(), uint(QSprites::Version101));
        const auto colours = [](const QProject &p, int number) {
            const int k = p.sprites->findPalette(0, 1, uint(number));
            QList<QRgb> rgb;
            if (k >= 0) {
                for (QRgb c : p.sprites->paletteAt(uint(k))->colors())
                    rgb << (c & 0xFFFFFFu);
            }
            return rgb;
        };
        const QList<QRgb> old = colours(project, 1);
        QCOMPARE(old.size(), 256);
        QCOMPARE(colours(project, 3), old);

        // Slots of the same colours share their file without a word.
        {
            ScriptedPrompt quiet;
            QVERIFY(project.settleSharedPalettes());
            QVERIFY(quiet.shown.isEmpty());
        }

        QVector<QRgb> table(old.cbegin(), old.cend());
        for (int i = 1; i <= 16; ++i)
            table[i] = qRgb(250, i * 9, 40);
        const int k3 = project.sprites->findPalette(0, 1, 3);
        project.sprites->paletteAt(uint(k3))->setColors(table, NoShare);
        const QList<QRgb> changed = colours(project, 3);
        QVERIFY(changed != old);
        QCOMPARE(colours(project, 2), old);

        setting(QStringLiteral("save_only_modified")) = true;
        const auto restore = qScopeGuard([] { setting(QStringLiteral("save_only_modified")) = false; });
        QMap<QString, QByteArray> before;
        for (const QString &file : filesBelow(dir.path()))
            before.insert(file, readAll(dir.filePath(file)));

        ScriptedPrompt prompt;
        if (answer != 0)
            prompt.answers << QUserPrompt::Button(answer);
        QTemporaryDir out;
        QString folder;
        QString def = QStringLiteral("Catwalk.def");
        bool ok = false;
        QStringList created;
        if (writer == QLatin1String("save")) {
            ok = project.settleSharedPalettes() && project.save();
            if (ok) {
                QCOMPARE(project.savePalettes(QStringLiteral("Save as...")), QStringList());
                project.notePaletteFiles();
            }
            folder = dir.path();
        } else if (writer == QLatin1String("save as")) {
            NameAnswers names(project, out.path());
            ok = project.toFile(out.filePath(def), false);
            folder = out.path();
        } else if (writer == QLatin1String("script's save as")) {
            ok = project.toFile(out.filePath(def), false, false);
            folder = out.path();
        } else if (writer == QLatin1String("backup")) {
            ok = project.backup();
            folder = dir.firstBackup();
        } else {
            ok = project.saveForTest(out.path() + QLatin1Char('/'), QStringLiteral("tmp"), created);
            folder = out.path();
            def = QStringLiteral("tmp.def");
        }

        // One question, before anything was written, naming the slots and
        // the file.
        const bool script = writer == QLatin1String("script's save as");
        QCOMPARE(prompt.count(QStringLiteral("question")), script ? 0 : 1);
        QCOMPARE(prompt.shown.size(), script ? 0 : 1);
        if (!script) {
            const QString asked = prompt.shown.first().text;
            QVERIFY2(asked.contains(QLatin1String("palettes 1,1, 1,2 and 1,3 name one file, \"Palettes/Default.act\"")),
                     qPrintable(asked));
            QVERIFY2(asked.contains(QLatin1String("the colours of 1,3 differ from those of 1,1 and 1,2")),
                     qPrintable(asked));
            QVERIFY2(asked.contains(QLatin1String("pal3 = Default-pal3.act")), qPrintable(asked));
        }

        QStringList files = filesBelow(dir.path());
        if (answer == QUserPrompt::Cancel) {
            QVERIFY(!ok);
            QVERIFY(project.saveAsCancelled());
            QVERIFY(project.writeFailures().isEmpty());
            QCOMPARE(files, before.keys());
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                QVERIFY2(readAll(dir.filePath(it.key())) == it.value(), qPrintable(it.key()));
            QCOMPARE(filesBelow(out.path()), QStringList());
            QCOMPARE(defLine(project, QStringLiteral("pal3")), QStringLiteral("pal3    = palettes\\default.act"));
            QCOMPARE(colours(project, 1), old);
            QCOMPARE(colours(project, 3), changed);
            return;
        }
        QVERIFY(ok);
        QVERIFY(project.writeFailures().isEmpty());
        QVERIFY(!folder.isEmpty());
        const bool own = answer != QUserPrompt::No;

        // The folder written: the shared file and, for the own answer, the
        // new one beside the DEF, which names it.
        const QByteArray sharedNow = readAll(folder + QStringLiteral("/Palettes/Default.act"));
        QCOMPARE(sharedNow.size(), 768);
        QCOMPARE(sharedNow == sharedBytes, own);
        QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/Default-pal3.act")), own);
        QVERIFY(filesBelow(folder).filter(QStringLiteral("pal3")).size() == (own ? 1 : 0));
        QProject reopened;
        QVERIFY(reopened.fromFile(folder + QLatin1Char('/') + def, 0, false, false));
        QCOMPARE(defLine(reopened, QStringLiteral("pal3")), own ? QStringLiteral("pal3    = Default-pal3.act")
                                                                : QStringLiteral("pal3    = palettes\\default.act"));
        QCOMPARE(defLine(reopened, QStringLiteral("pal2")), QStringLiteral("pal2    = Palettes/Default.act"));
        QCOMPARE(colours(reopened, 1), own ? old : changed);
        QCOMPARE(colours(reopened, 2), own ? old : changed);
        QCOMPARE(colours(reopened, 3), changed);

        // Save and Save as make the project what they wrote; a backup and a
        // test copy leave it as it was.
        const bool copy = writer == QLatin1String("backup") || writer == QLatin1String("test copy");
        QCOMPARE(defLine(project, QStringLiteral("pal3")), own && !copy
                                                               ? QStringLiteral("pal3    = Default-pal3.act")
                                                               : QStringLiteral("pal3    = palettes\\default.act"));
        QCOMPARE(colours(project, 1), own || copy ? old : changed);
        QCOMPARE(colours(project, 3), changed);
        QVERIFY(!project.definitions->document->isRedoAvailable());

        // The project's own folder: a copy adds nothing there but its backup
        // folder; Save writes the DEF, the archive (its palette changed) and
        // either the new file or the shared one.
        const bool save = writer == QLatin1String("save");
        files.removeIf([](const QString &f) { return f.startsWith(QLatin1String("backup/")); });
        QStringList expected = before.keys();
        if (save && own) {
            expected << QStringLiteral("Default-pal3.act");
            expected.sort();
        }
        QCOMPARE(files, expected);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (save && (it.key() == QLatin1String("Catwalk.def") || it.key() == QLatin1String("Sprite.sff")))
                continue;
            const bool same = !save || own || it.key() != QLatin1String("Palettes/Default.act");
            QVERIFY2((readAll(dir.filePath(it.key())) == it.value()) == same, qPrintable(it.key()));
        }
        // Nothing is asked again: the slots agree with their files now.
        if (!copy) {
            prompt.shown.clear();
            QVERIFY(project.settleSharedPalettes());
            QVERIFY(prompt.shown.isEmpty());
        }
    }

    // Palettes 1,2 and 1,3 changed apart, from the file and from each
    // other: a question for each in the order of their numbers, and the
    // answers add up (1,2 a file of its own, 1,3 the shared one, which
    // 1,1 then shows too).
    void twoChangedPalettesOfOneFile()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("catwalk"));
        const QString defPath = dir.namingOneFile(QStringLiteral("Catwalk.def"),
                                                  {"Palettes/GreenFill.act", "Palettes/RedFill.act"},
                                                  "Palettes/Default.act");
        QVERIFY(!defPath.isEmpty());
        QProject project;
        QVERIFY(project.fromFile(defPath, 0, false, false));
        const auto palette = [](const QProject &p, int number) {
            return p.sprites->paletteAt(uint(p.sprites->findPalette(0, 1, uint(number))));
        };
        QVector<QRgb> second = palette(project, 2)->colors();
        QVector<QRgb> third = second;
        second[1] = qRgb(1, 2, 3);
        third[1] = qRgb(4, 5, 6);
        palette(project, 2)->setColors(second, NoShare);
        palette(project, 3)->setColors(third, NoShare);

        ScriptedPrompt prompt;
        prompt.answers << QUserPrompt::Yes << QUserPrompt::No;
        QTemporaryDir out;
        QStringList created;
        QVERIFY(project.saveForTest(out.path() + QLatin1Char('/'), QStringLiteral("tmp"), created));
        QCOMPARE(prompt.count(QStringLiteral("question")), 2);
        QVERIFY(prompt.shown.at(0).text.contains(QLatin1String("the colours of 1,2 differ from those of 1,1 and 1,3")));
        QVERIFY(prompt.shown.at(1).text.contains(QLatin1String("the colours of 1,3 differ from those of 1,1:")));

        QProject copy;
        QVERIFY(copy.fromFile(out.filePath(QStringLiteral("tmp.def")), 0, false, false));
        QCOMPARE(defLine(copy, QStringLiteral("pal2")), QStringLiteral("pal2    = Default-pal2.act"));
        QCOMPARE(defLine(copy, QStringLiteral("pal3")), QStringLiteral("pal3    = Palettes/Default.act"));
        QCOMPARE(palette(copy, 1)->colors().at(1) & 0xFFFFFFu, third.at(1) & 0xFFFFFFu);
        QCOMPARE(palette(copy, 2)->colors().at(1) & 0xFFFFFFu, second.at(1) & 0xFFFFFFu);
        QCOMPARE(palette(copy, 3)->colors().at(1) & 0xFFFFFFu, third.at(1) & 0xFFFFFFu);
    }

    void saveOnlyModified()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("kfm"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        const QStringList parts = {"kfm.def", "kfm.sff", "kfm.air", "kfm.cmd", "kfm.cns", "common1.cns", "kfm.snd"};
        for (const QString &part : parts)
            QVERIFY(writeAll(dir.filePath(part), "stale"));

        setting(QStringLiteral("save_only_modified")) = true;
        QVERIFY(project.save());
        setting(QStringLiteral("save_only_modified")) = false;
        // The DEF is always written; nothing else changed.
        QVERIFY(readAll(dir.filePath(QStringLiteral("kfm.def"))).startsWith("; Definition file for Kung Fu Man"));
        for (const QString &part : parts.mid(1))
            QCOMPARE(readAll(dir.filePath(part)), QByteArray("stale"));

        project.commands->insertText(QStringLiteral("; changed\n"));
        setting(QStringLiteral("save_only_modified")) = true;
        QVERIFY(project.save());
        setting(QStringLiteral("save_only_modified")) = false;
        QVERIFY(readAll(dir.filePath(QStringLiteral("kfm.cmd"))).contains("; changed"));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("kfm.cns"))), QByteArray("stale"));
        QVERIFY(!project.commands->isModified());

        // Without the setting every part is written again.
        QVERIFY(project.save());
        for (const QString &part : parts)
            QVERIFY2(readAll(dir.filePath(part)) != "stale", qPrintable(part));
    }

    // The engine's makers ship texts that start with the UTF-8 mark; a save
    // keeps it, and gives none to a text that came without.
    void textsKeepTheirByteOrderMark()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("kfm"));
        const QByteArray mark("\xEF\xBB\xBF", 3);
        const QByteArray cns = readAll(dir.filePath(QStringLiteral("kfm.cns")));
        QVERIFY(cns.startsWith(mark));
        QVERIFY(!readAll(dir.filePath(QStringLiteral("common1.cns"))).startsWith(mark));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        QVERIFY(project.save());
        const QByteArray saved = readAll(dir.filePath(QStringLiteral("kfm.cns")));
        QVERIFY(saved.startsWith(mark));
        QVERIFY(!saved.mid(3).startsWith(mark));
        QCOMPARE(QString::fromUtf8(saved.mid(3)).remove(QLatin1Char('\r')),
                 QString::fromUtf8(cns.mid(3)).remove(QLatin1Char('\r')));
        QVERIFY(readAll(dir.filePath(QStringLiteral("kfm.air"))).startsWith(mark));
        QVERIFY(!readAll(dir.filePath(QStringLiteral("common1.cns"))).startsWith(mark));
        QVERIFY(!readAll(dir.filePath(QStringLiteral("kfm.def"))).startsWith(mark));
        // Saved as UTF-8, a text read without the mark still has none.
        QVERIFY(project.commands->save(dir.filePath(QStringLiteral("copy.cmd")), true, true));
        QVERIFY(readAll(dir.filePath(QStringLiteral("copy.cmd"))).startsWith(mark));
        QSyntaxTextEditor *common = project.states.size() > 1 ? project.states.at(1) : nullptr;
        QVERIFY(common && common->fileName().endsWith(QLatin1String("common1.cns")));
        QVERIFY(common->save(dir.filePath(QStringLiteral("copy.cns")), true, true));
        QVERIFY(!readAll(dir.filePath(QStringLiteral("copy.cns"))).startsWith(mark));
    }

    void saveAsksNamesForPartsWithoutFile()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("kfm"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        // A new archive and a new command file, as if made in the editor.
        project.sprites->setFileName(QString());
        project.sprites->setVersion(QSprites::Version201);
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("kfm.cmd"))));
        QVERIFY(writeAll(dir.filePath(QStringLiteral("kfm.snd")), "stale"));

        QStringList questions;
        connect(&project, &QProject::spritesVersionToSave, [&](quint32 current) {
            questions << QStringLiteral("version %1").arg(current, 0, 16);
            return quint32(0); // cancelled: the archive's own version
        });
        connect(&project, &QProject::saveFileName, [&](QProjectFileType type, const QString &) {
            questions << QStringLiteral("name %1").arg(int(type));
            return type == FileSFF ? dir.filePath(QStringLiteral("new.sff")) : QString();
        });
        QVERIFY(project.save());
        QCOMPARE(questions, QStringList({"version 2000100", "name 1", "name 3"}));
        QCOMPARE(project.sprites->fileName(), dir.filePath(QStringLiteral("new.sff")));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("new.sff"))).mid(12, 4), QByteArray("\x00\x01\x00\x02", 4));
        // The empty answer skipped the command file and nothing else.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("kfm.cmd"))));
        QVERIFY(readAll(dir.filePath(QStringLiteral("kfm.snd"))).startsWith("ElecbyteSnd"));
    }

    // Every save dialog opens on the part's own name: its file, else the
    // name its DEF line gives (a converted font's archive), else the DEF's
    // or the project's name with the part's extension.
    void saveDialogsOpenOnThePartsName()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("kfm"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        QCOMPARE(project.proposedSavePath(FileDEF), dir.filePath(QStringLiteral("kfm.def")));
        QCOMPARE(project.proposedSavePath(FileSFF), dir.filePath(QStringLiteral("kfm.sff")));
        QCOMPARE(project.proposedSavePath(FileAIR), dir.filePath(QStringLiteral("kfm.air")));
        QCOMPARE(project.proposedSavePath(FileST, 1), dir.filePath(QStringLiteral("common1.cns")));
        QCOMPARE(project.proposedSavePath(FileSND), dir.filePath(QStringLiteral("kfm.snd")));

        // A part without file asked its name by the save: the DEF line's,
        // in the DEF's folder; with no line, the DEF's name.
        project.sprites->setFileName(QString());
        project.commands->setFilePath(QString());
        QTextCursor line = project.definitions->document->find(QStringLiteral("kfm.cmd"));
        QVERIFY(!line.isNull());
        line.select(QTextCursor::LineUnderCursor);
        line.removeSelectedText();
        project.definitions->updateHierarchy();
        QStringList asked;
        connect(&project, &QProject::spritesVersionToSave, [](quint32 current) { return current; });
        connect(&project, &QProject::saveFileName, [&](QProjectFileType type, const QString &folder) {
            asked << QStringLiteral("%1 %2").arg(int(type)).arg(folder);
            return QString();
        });
        QVERIFY(project.saveFile(FileSFF, false, 0));
        QVERIFY(project.saveFile(FileCMD, false, 0));
        QCOMPARE(asked, QStringList({"1 " + dir.filePath(QStringLiteral("kfm.sff")),
                                     "3 " + dir.filePath(QStringLiteral("kfm.cmd"))}));

        // A converted font has no file: its DEF and archive take the font's
        // name, in the folder the font came from.
        asked.clear();
        QProject font;
        QVERIFY(loadEngineFont(corpusPath(QStringLiteral("fonts/num1.fnt")), font.definitions, font.sprites));
        font.definitions->setName(QStringLiteral("num1"));
        QCOMPARE(font.proposedSavePath(FileDEF), QStringLiteral("num1.def"));
        font.paths.insert(QStringLiteral("proj_path"), dir.path());
        QCOMPARE(font.proposedSavePath(FileDEF), dir.filePath(QStringLiteral("num1.def")));
        QCOMPARE(font.proposedSavePath(FileSFF), dir.filePath(QStringLiteral("num1.sff")));
        QTemporaryDir out;
        connect(&font, &QProject::spritesVersionToSave, [](quint32 current) { return current; });
        connect(&font, &QProject::saveFileName, [&](QProjectFileType type, const QString &folder) {
            asked << QStringLiteral("%1 %2").arg(int(type)).arg(folder);
            return QString();
        });
        // Save as asks the archive's name in the new folder; Project > Save
        // asks the DEF's.
        QVERIFY(!font.toFile(out.filePath(QStringLiteral("digits.def")), false));
        QVERIFY(font.saveAsCancelled());
        QVERIFY(!font.save());
        QCOMPARE(asked, QStringList({"1 " + out.filePath(QStringLiteral("num1.sff")),
                                     "0 " + dir.filePath(QStringLiteral("num1.def"))}));

        // A new project goes by its name, less what no file name may hold.
        QProject fresh;
        fresh.definitions->setName(QStringLiteral("Ryu: \"alpha\"/2?"));
        QCOMPARE(fresh.proposedSavePath(FileDEF), QStringLiteral("Ryu alpha2.def"));
        fresh.definitions->setName(QStringLiteral("..."));
        QCOMPARE(fresh.proposedSavePath(FileDEF), QString());
    }

    // Save as of a new stage: the DEF names the archive under the name it
    // was given, in the form its line had, and the copy opens with it.
    void saveAsNamesTheNewFilesInTheDef_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("named");
        QTest::newRow("plain") << "spr = sunset.sff" << "spr = dusk.sff";
        QTest::newRow("from the engine's folder") << "spr = stages/sunset.sff" << "spr = stages/dusk.sff";
        QTest::newRow("Windows form") << "SPR=Stages\\sunset.sff ; art" << "SPR=Stages\\dusk.sff";
        QTest::newRow("quoted") << "spr = \"sun set.sff\"" << "spr = \"dusk.sff\"";
    }

    void saveAsNamesTheNewFilesInTheDef()
    {
        REQUIRE_CORPUS();
        QFETCH(QString, line);
        QFETCH(QString, named);
        QTemporaryDir out;
        QProject project;
        project.definitions->insertText(QStringLiteral("[Info]\nname = \"Sunset\"\n\n[BGdef]\n%1\n").arg(line));
        project.definitions->updateHierarchy();
        QCOMPARE(project.type(), Stage);
        // Read without taking the file's name, as a template fills a new stage.
        QVERIFY(project.sprites->fromFile(corpusPath(QStringLiteral("stage0/stage0.sff")), true));
        QVERIFY(project.sprites->fileName().isEmpty());
        connect(&project, &QProject::spritesVersionToSave, [](quint32 current) { return current; });
        connect(&project, &QProject::saveFileName, [&out](QProjectFileType type, const QString &) {
            return type == FileSFF ? out.filePath(QStringLiteral("dusk.sff")) : QString();
        });
        const QString def = out.filePath(QStringLiteral("dusk.def"));
        QVERIFY(project.toFile(def, false));
        QCOMPARE(defLine(project, QStringLiteral("spr")), named);
        QVERIFY(!project.definitions->isModified());
        QVERIFY(QString::fromUtf8(readAll(def)).contains(named));

        QProject copy;
        QVERIFY(copy.fromFile(def, 0, false, false));
        QCOMPARE(fileRows(copy), QStringList());
        QCOMPARE(copy.sprites->count(), project.sprites->count());
    }

    // A part saved under a new name that the project then uses is named so in
    // the DEF, as one edit Undo takes back; a copy changes nothing.
    void partSavedUnderANewNameIsNamedInTheDef()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("kfm"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        const QString defText = project.definitions->text();

        QVERIFY(project.sprites->toFile(dir.filePath(QStringLiteral("spare.sff")), 0, true));
        QVERIFY(project.commands->save(dir.filePath(QStringLiteral("spare.cmd")), false, true));
        QCOMPARE(project.definitions->text(), defText);
        QVERIFY(!project.definitions->isModified());

        QVERIFY(project.sprites->toFile(dir.filePath(QStringLiteral("copy10.sff")), 0, false));
        QCOMPARE(defLine(project, QStringLiteral("sprite")), QStringLiteral("sprite  = copy10.sff"));
        // The comment keeps its column.
        QVERIFY(project.definitions->text().contains(QStringLiteral("\nsprite  = copy10.sff        ;Sprite")));
        QVERIFY(project.definitions->isModified());
        project.definitions->document->undo();
        QCOMPARE(project.definitions->text(), defText);
        project.definitions->document->redo();
        QCOMPARE(defLine(project, QStringLiteral("sprite")), QStringLiteral("sprite  = copy10.sff"));

        // Both lines that name the constants follow their file into a folder.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("states"))));
        QVERIFY(project.state(0)->save(dir.filePath(QStringLiteral("states/fighter.cns")), false, false));
        QCOMPARE(defLine(project, QStringLiteral("cns")), QStringLiteral("cns     = states/fighter.cns"));
        QCOMPARE(defLine(project, QStringLiteral("st")), QStringLiteral("st      = states/fighter.cns"));
        QVERIFY(project.sounds->toFile(dir.filePath(QStringLiteral("voice.snd")), false));
        QCOMPARE(defLine(project, QStringLiteral("sound")), QStringLiteral("sound   = voice.snd"));

        // The project's save writes the edit into the file the DEF names.
        project.sprites->at(0)->setOffset(QPoint(31, 41));
        QVERIFY(project.save());
        QProject copy;
        QVERIFY(copy.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        QCOMPARE(fileRows(copy), QStringList());
        QCOMPARE(copy.sprites->fileName(), dir.filePath(QStringLiteral("copy10.sff")));
        QCOMPARE(copy.sprites->at(0)->offset(), QPoint(31, 41));
        QCOMPARE(copy.state(0)->fileName(), dir.filePath(QStringLiteral("states/fighter.cns")));
        QCOMPARE(copy.sounds->fileName(), dir.filePath(QStringLiteral("voice.snd")));
    }

    // A part without file that the save asks a name for is named in the DEF
    // that goes with it.
    void nameAskedOnSaveIsNamedInTheDef()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("kfm"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        project.commands->setFilePath(QString());
        connect(&project, &QProject::saveFileName, [&dir](QProjectFileType type, const QString &) {
            return type == FileCMD ? dir.filePath(QStringLiteral("moves.cmd")) : QString();
        });
        QVERIFY(project.save());
        QVERIFY(!project.definitions->isModified());
        QVERIFY(readAll(dir.filePath(QStringLiteral("kfm.def"))).contains("cmd     = moves.cmd"));
        QCOMPARE(fileRows(project), QStringList());
    }

    // The check (F7) reports a DEF line that names a file that does not
    // exist, as the DEF stands now.
    void checkReportsLinesNamingNoFile()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("kfm"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("kfm.snd"))));
        project.checkFiles();
        QCOMPARE(fileRows(project), QStringList({"DEF(23): The file \"kfm.snd\" does not exist."}));
        QTextCursor cursor = project.definitions->document->find(QStringLiteral("kfm.air"));
        QVERIFY(!cursor.isNull());
        cursor.insertText(QStringLiteral("gone.air"));
        project.checkFiles();
        QCOMPARE(fileRows(project), QStringList({"DEF(22): The file \"gone.air\" does not exist.",
                                                 "DEF(23): The file \"kfm.snd\" does not exist."}));
    }

    // Without questions a Save as keeps each part's name, and its place below
    // the DEF, in the new folder.
    void saveWithoutQuestionsKeepsTheNames()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("kfm"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("art"))));
        QVERIFY(QFile::rename(dir.filePath(QStringLiteral("kfm.sff")), dir.filePath(QStringLiteral("art/kfm.sff"))));
        QVERIFY(writeAll(dir.filePath(QStringLiteral("kfm.def")),
                         readAll(dir.filePath(QStringLiteral("kfm.def"))).replace("= kfm.sff", "= art/kfm.sff")));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        QSyntaxTextEditor *extra = project.addState(QStringLiteral("extra.st"));
        extra->insertText(QStringLiteral("[Statedef 4242]\ntype = S\n"));
        ScriptedPrompt prompt;
        QTemporaryDir out;
        const QString def = out.filePath(QStringLiteral("fighter.def"));
        QVERIFY(project.toFile(def, false, false));
        QCOMPARE(prompt.shown.size(), 0);
        QCOMPARE(filesBelow(out.path()), QStringList({"art/kfm.sff", "common1.cns", "extra.st", "fighter.def",
                                                      "kfm.air", "kfm.cmd", "kfm.cns", "kfm.snd"}));
        QProject copy;
        QVERIFY(copy.fromFile(def, 0, false, false));
        QCOMPARE(fileRows(copy), QStringList());
        QCOMPARE(copy.stateCount(), 3);
        QCOMPARE(copy.state(2)->text(), extra->text());
    }

    // SFF 1.01 keeps a character's palettes 1,1 to 1,12 through the DEF's
    // palette files and the others only through the sprites that use them:
    // one beyond those is reported once added, and when saved, where those
    // the DEF names no palette file for are named too.
    void paletteSff101CannotKeepIsReported()
    {
        REQUIRE_CORPUS();
        QProject project;
        QVERIFY(project.fromFile(corpusPath(QStringLiteral("kfm/kfm.def")), 0, false, false));
        QSprites *sprites = project.sprites;
        sprites->setVersion(QSprites::Version101);
        sprites->check();
        const auto lost = [sprites]() {
            QStringList rows;
            for (int i = 0; i < sprites->messages.rowCount(); ++i) {
                const QString text = sprites->messages.at(i).text;
                if (text.contains(QLatin1String("drops it on saving")))
                    rows << text.section(QLatin1Char(' '), 0, 1);
            }
            return rows;
        };
        const QStringList before = lost();
        QRGBPal colours;
        QVERIFY(sprites->addPalette(colours, NewPalette, 1, 12));
        QCOMPARE(lost(), before);
        QVERIFY(sprites->addPalette(colours, NewPalette, 1, 13));
        QCOMPARE(lost(), before + QStringList({"Palette 1,13"}));

        // Saved, the palettes 1,2 to 1,12 that no sprite uses go too: the DEF
        // names no palette file for them.
        ScriptedPrompt prompt;
        prompt.answers = {QUserPrompt::No, QUserPrompt::Yes};
        QVERIFY(!sprites->canSave(0));
        QVERIFY(sprites->canSave(0));
        QCOMPARE(prompt.count(QStringLiteral("question")), 2);
        QVERIFY2(prompt.shown.last().text.endsWith(QLatin1String("saved: 1,2, 1,3, 1,4, 1,5, 1,6, 1,12, 1,13.\nSave without them?")),
                 qPrintable(prompt.shown.last().text));
        QVERIFY(sprites->canSave(QSprites::Version201));
        // A script's save asks nothing: it goes on and hears what was dropped.
        QStringList heard;
        {
            QQuietPrompt quiet([&heard](const QString &, const QString &text) { heard << text; });
            QVERIFY(sprites->canSave(0));
        }
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(heard.size(), 1);
        QVERIFY(heard.at(0).endsWith(QLatin1String("saved: 1,2, 1,3, 1,4, 1,5, 1,6, 1,12, 1,13.")));
        sprites->setVersion(QSprites::Version201);
        sprites->check();
        QCOMPARE(lost(), QStringList());
    }

    // A character whose portraits have palettes of their own and whose DEF
    // names no palette file, saved as SFF 1.01: the question names what the
    // file cannot keep, the copy opens with the body and the large portrait
    // in their colours, and the project after the save holds the palettes
    // the copy opens with, as one step Undo takes back.
    void sff101SaveKeepsTheBody()
    {
        QTemporaryDir out;
        ScriptedPrompt prompt;
        prompt.answers = {QUserPrompt::Yes};
        QProject project;
        project.definitions->insertText(QStringLiteral("[Info]\nname = \"Portraits\"\n\n[Files]\nsprite = portraits.sff\n"));
        project.definitions->updateHierarchy();
        QCOMPARE(project.type(), Character);
        QSprites *sprites = project.sprites;
        buildPortraitCharacter(*sprites);
        sprites->setVersion(QSprites::Version201);
        QSprites reference(nullptr, 0, false);
        buildPortraitCharacter(reference);

        connect(&project, &QProject::spritesVersionToSave, [](quint32) { return quint32(QSprites::Version101); });
        connect(&project, &QProject::saveFileName, [&out](QProjectFileType type, const QString &) {
            return type == FileSFF ? out.filePath(QStringLiteral("portraits.sff")) : QString();
        });
        const QString def = out.filePath(QStringLiteral("portraits.def"));
        QVERIFY(project.toFile(def, false));
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        const QString question = prompt.shown.first().text;
        QVERIFY2(question.contains(QLatin1String("not saved: 9000,0, 1,2, 1,3.")), qPrintable(question));
        QVERIFY2(question.contains(QLatin1String("their own palette: 9000,0 (palette 9000,0).")), qPrintable(question));
        QCOMPARE(sprites->paletteModel()->rowCount(), 2);
        QVERIFY(!sprites->isModified());

        QProject copy;
        QVERIFY(copy.fromFile(def, 0, false, false));
        QCOMPARE(copy.sprites->version(), uint(QSprites::Version101));
        QCOMPARE(copy.sprites->paletteCount(), 2u);
        QCOMPARE(copy.sprites->count(), reference.count());
        const QSpritePalette *body = reference.at(2)->palette();
        for (uint i = 0; i < reference.count(); ++i) {
            // The small portrait shows the character palette, as the
            // question said.
            const QVector<QRgb> expected = reference.at(i)->subItem() == QSubItem(9000, 0)
                                               ? shownRgb(reference.at(i), body->colors())
                                               : shownRgb(reference.at(i));
            QVERIFY2(shownRgb(copy.sprites->at(i)) == expected, qPrintable(QString::number(i)));
            QVERIFY2(shownRgb(sprites->at(i)) == expected, qPrintable(QString::number(i)));
        }

        sprites->undo();
        QCOMPARE(sprites->paletteCount(), 5u);
        QCOMPARE(sprites->at(0)->palette()->subItem(), QSubItem(9000, 0));
        QVERIFY(sprites->isModified());
    }

    // A load that fails (no file, a file past the cap on texts) leaves the
    // animations as they were.
    void failedAnimationsLoadKeepsThem()
    {
        REQUIRE_CORPUS();
        QProject project;
        QVERIFY(project.fromFile(corpusPath(QStringLiteral("kfm/kfm.def")), 0, false, false));
        const int count = project.animations->count();
        const QString text = project.airText->text();
        const QString name = project.airText->fileName();
        QVERIFY(count > 0);
        QTemporaryDir dir;
        QFile big(dir.filePath(QStringLiteral("big.air")));
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64(65) << 20));
        big.close();
        for (const QString &file : {big.fileName(), dir.filePath(QStringLiteral("missing.air"))}) {
            QVERIFY(!project.animations->fromFile(file, 0, false));
            QCOMPARE(project.animations->count(), count);
            QCOMPARE(project.airText->text(), text);
            QCOMPARE(project.airText->fileName(), name);
        }
    }

    void failedPartIsReportedAndLeavesItsFile()
    {
        REQUIRE_CORPUS();
        CorpusCopy dir(QStringLiteral("kfm"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("kfm.def")), 0, false, false));
        const QStringList parts = {"kfm.def", "kfm.sff", "kfm.air", "kfm.cmd", "kfm.cns", "common1.cns", "kfm.snd"};
        QMap<QString, QByteArray> before;
        for (const QString &part : parts)
            before.insert(part, readAll(dir.filePath(part)));

        // Files may not grow past 30000 bytes: the DEF and the CMD fit, the
        // other parts do not.
        ScriptedPrompt prompt;
        struct rlimit old = {};
        getrlimit(RLIMIT_FSIZE, &old);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 30000;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool saved = project.save();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved);
        QCOMPARE(failures(project), QStringList({"1 -1 kfm.sff", "2 -1 kfm.air", "4 0 kfm.cns", "4 1 common1.cns",
                                                 "5 -1 kfm.snd"}));
        for (const QString &part : {"kfm.sff", "kfm.air", "kfm.cns", "common1.cns", "kfm.snd"})
            QVERIFY2(readAll(dir.filePath(part)) == before.value(part), qPrintable(part));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), parts.size());

        // Nothing stands in the way any more.
        QVERIFY(project.save());
        QVERIFY(project.writeFailures().isEmpty());
    }

    void testCopyOfAStage()
    {
        REQUIRE_CORPUS();
        QProject project;
        QVERIFY(project.fromFile(corpusPath(QStringLiteral("stage0/stage0.def")), 0, false, false));
        QTemporaryDir engine;
        const QString folder = engine.path() + QLatin1Char('/');
        QStringList created;
        QList<uint> steps;
        connect(&project, &QProject::progress, [&](uint step, uint, bool &) { steps << step; });
        QVERIFY(project.saveForTest(folder, QStringLiteral("tmp"), created));
        QCOMPARE(created, QStringList({folder + "tmp.def", folder + "tmp.sff"}));
        QCOMPARE(filesBelow(engine.path()), QStringList({"tmp.def", "tmp.sff"}));
        QCOMPARE(steps, QList<uint>({0, 1}));

        const QString text = QString::fromLatin1(readAll(folder + QStringLiteral("tmp.def")));
        QVERIFY(text.contains(QStringLiteral("\nspr = tmp.sff\n")));
        QVERIFY(!text.contains(QStringLiteral("stage0.sff")));
        QCOMPARE(text.count(QLatin1Char('\n')), project.definitions->text().count(QLatin1Char('\n')));

        QProject copy;
        QVERIFY(copy.fromFile(folder + QStringLiteral("tmp.def"), 0, false, false));
        QCOMPARE(copy.sprites->count(), project.sprites->count());
    }

    void testCopyOfACharacter()
    {
        REQUIRE_CORPUS();
        QProject project;
        QVERIFY(project.fromFile(corpusPath(QStringLiteral("catwalk/Catwalk.def")), 0, false, false));
        project.sounds->remove(0);
        // An archive without sprites is copied from the project's folder.
        project.sprites->clear();
        QTemporaryDir engine;
        QStringList created;
        QList<uint> steps;
        connect(&project, &QProject::progress, [&](uint step, uint, bool &) { steps << step; });
        QVERIFY(project.saveForTest(engine.path() + QLatin1Char('/'), QStringLiteral("tmp"), created));
        QVERIFY(created.isEmpty());
        QCOMPARE(steps.first(), 0u);
        QVERIFY(!steps.mid(1).contains(0u));

        QStringList expected = filesBelow(corpusPath(QStringLiteral("catwalk")));
        expected.removeOne(QStringLiteral("Catwalk.def"));
        expected << QStringLiteral("tmp.def");
        expected.sort();
        QCOMPARE(filesBelow(engine.path()), expected);
        QCOMPARE(readAll(engine.filePath(QStringLiteral("Sprite.sff"))), readAll(corpusPath(QStringLiteral("catwalk/Sprite.sff"))));
        QProject copy;
        QVERIFY(copy.fromFile(engine.filePath(QStringLiteral("tmp.def")), 0, false, false));
        QCOMPARE(copy.sounds->count(), 35);
        QVERIFY(project.sounds->isModified());
    }

    void writesStayInsideTheirFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("project"));
        QVERIFY(writeAll(folder + QStringLiteral("/x.def"),
                  "[Files]\r\ncmd = ../outside.cmd\r\nst = inside.cns\r\nst1 = ../outside.cns\r\n"
                  "st2 = ../../far.cns\r\nstcommon = " + dir.filePath(QStringLiteral("absolute.cns")).toUtf8() + "\r\n"));
        QVERIFY(writeAll(dir.filePath(QStringLiteral("outside.cmd")), "[Command]\r\nname = \"a\"\r\n"));
        QVERIFY(writeAll(dir.filePath(QStringLiteral("outside.cns")), "[Statedef 1]\r\n"));
        QVERIFY(writeAll(dir.filePath(QStringLiteral("absolute.cns")), "[Statedef 2]\r\n"));
        QVERIFY(writeAll(folder + QStringLiteral("/inside.cns"), "[Statedef 0]\r\n"));
        QProject project;
        QVERIFY(project.fromFile(folder + QStringLiteral("/x.def"), 0, false, false));
        QCOMPARE(project.commands->count(), 1u);
        QCOMPARE(project.stateCount(), 2);

        const QString engine = dir.filePath(QStringLiteral("engine/chars"));
        QDir().mkpath(engine);
        const QStringList before = filesBelow(dir.path());
        QStringList created;
        // The test copy takes the parts named outside into its own folder
        // and names them there; nothing is written outside it.
        QVERIFY(project.saveForTest(engine + QLatin1Char('/'), QStringLiteral("tmp"), created));
        QCOMPARE(failures(project), QStringList());
        QStringList after = before;
        after << "engine/chars/inside.cns" << "engine/chars/outside.cmd" << "engine/chars/outside.cns"
              << "engine/chars/tmp.def";
        after.sort();
        QCOMPARE(filesBelow(dir.path()), after);
        const QByteArray copied = readAll(engine + QStringLiteral("/tmp.def"));
        QVERIFY2(copied.contains("cmd = outside.cmd\r\n") && copied.contains("st1 = outside.cns\r\n")
                     && copied.contains("st2 = ../../far.cns\r\n"),
                 copied.constData());

        // A name that would climb out writes nothing.
        QVERIFY(!project.saveForTest(engine + QLatin1Char('/'), QStringLiteral("../tmp"), created));
        QCOMPARE(filesBelow(dir.path()), after);

        // The backup keeps to its own folder too.
        QVERIFY(!project.backup());
        const QString backup = folder + QStringLiteral("/backup/") + backups(folder).first();
        QCOMPARE(filesBelow(backup), QStringList({"inside.cns", "x.def"}));
        QCOMPARE(filesBelow(dir.path()).size(), after.size() + 2);
    }

private:
    std::unique_ptr<ProjectVocabulary> m_vocabulary;
};

QTEST_MAIN(TestProjectIo)
#include "tst_projectio.moc"
