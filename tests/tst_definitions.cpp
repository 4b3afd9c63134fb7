/*
 * Tests how a DEF text yields a project's kind, name, version, coordinate size and file names, and
 * how these values follow edits. Text comes in through load(), or through the helpers below, which
 * edit the document in place; the tests then read the getters and count the change signals.
 * Objects built with nullptr are tested by themselves, while those taken from a QProject also show
 * what reaches the project and its other texts. The model is started once before the tests and
 * stopped after them, and files are written through the fixture's path() or a temporary folder.
 */
#include "modelfolderfixture.h"
#include "qmodelstartup.h"
#include "enginetext/qdefinitions.h"

#include "text/qparamgroup.h"
#include "enginetext/qcommands.h"
#include "qproject.h"
#include "core/qmessagelist.h"
#include "core/qmessages.h"
#include "sounds/qsounds.h"
#include "text/qstringparam.h"
#include "text/qsyntaxformats.h"
#include "text/qsyntaxprocessor.h"
#include "core/qtextcodeclist.h"
#include "text/qtextelementreg.h"
#include "core/resolvefilecase.h"
#include "testpaths.h"

#include <memory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// Replaces the text of one line (counted from 0), as a user would type it.
void setLine(QSyntaxTextEditor &text, int line, const QString &content)
{
    // The selection ends before the line break, so the lines below keep their numbers unless
    // content holds a line break itself. Some tests use that to turn one line into two.
    const QTextBlock block = text.document->findBlockByNumber(line);
    text.setPosition(block.position());
    text.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    text.insertText(content);
}

// Deletes one line with its line break.
void deleteLine(QSyntaxTextEditor &text, int line)
{
    const QTextBlock block = text.document->findBlockByNumber(line);
    text.setPosition(block.position());
    // The selection runs to the start of the next line and so takes the line break along. A line
    // must follow the one deleted, which is why the test texts end with a line break.
    text.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    text.removeSelectedText();
}

// Replaces the whole text and refreshes the outline at once. setLine and deleteLine make no such
// call, so tests using them check what the edit alone brings up to date.
void setText(QSyntaxTextEditor &text, const QString &content)
{
    text.select(QTextCursor::Document);
    text.insertText(content);
    text.updateHierarchy();
}

using K = QTextElementSubType;

} // namespace

// Lets QProjectType be used as a test data column and be read back with QFETCH.
Q_DECLARE_METATYPE(QProjectType)

class TestDefinitions : public QObject, private ModelFolderFixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The change signals carry a QProject pointer as their first argument, and the signal
        // spies need the type registered to record it.
        qRegisterMetaType<QProject *>();
        startModel();
    }

    void cleanupTestCase()
    {
        stopModel();
    }

    // Pins the values of an object without project or text. Other tests rely on them: a text
    // without a usable [Info] line falls back to the same empty name, version 0 and 320 by 240.
    void fresh()
    {
        QDefinitions def(nullptr);
        QCOMPARE(def.kind(), Character);
        QVERIFY(def.name().isEmpty());
        QCOMPARE(def.version(), 0u);
        QCOMPARE(def.localCoord(), QPoint(320, 240));
        QVERIFY(def.baseDirectory().isEmpty());
        QCOMPARE(def.fileType(), FileDEF);
        QCOMPARE(def.processor()->flags(), 0u);
        DefFileNames names;
        def.getFiles(names);
        QVERIFY(names.spriteFile.isEmpty() && names.stateFiles.isEmpty() && names.folder.isEmpty());
    }

    void loadCharacter()
    {
        REQUIRE_CORPUS();
        QProject project;
        QDefinitions &def = *project.definitions;
        // The spies must be connected before load(), because the signals counted below are sent
        // while it runs.
        QSignalSpy named(&def, &QDefinitions::nameChanged);
        QSignalSpy versioned(&def, &QDefinitions::versionChanged);
        QSignalSpy typed(&def, &QDefinitions::typeChanged);
        QVERIFY(def.load(corpusPath("kfm/kfm.def"), 0, false));

        QCOMPARE(def.name(), QStringLiteral("Kung Fu Man"));
        QCOMPARE(def.version(), 0x01000000u);
        QCOMPARE(def.localCoord(), QPoint(320, 240));
        QCOMPARE(def.kind(), Character);
        QCOMPARE(def.baseDirectory(), QFileInfo(corpusPath("kfm")).absoluteFilePath());
        QCOMPARE(named.count(), 1);
        QCOMPARE(named.at(0).at(0).value<QProject *>(), &project);
        QCOMPARE(named.at(0).at(1).toString(), QStringLiteral("Kung Fu Man"));
        QCOMPARE(versioned.count(), 1);
        QCOMPARE(versioned.at(0).at(0).value<QProject *>(), &project);
        // The kind starts as Character, so loading a character changes nothing and sends no
        // typeChanged.
        QCOMPARE(typed.count(), 0);
        QVERIFY(def.singletonGroup(K::Info));
        QVERIFY(def.singletonGroup(K::Files));

        DefFileNames names;
        def.getFiles(names);
        QCOMPARE(names.folder, def.baseDirectory());
        QCOMPARE(names.stateFiles, QStringList({"kfm.cns", "common1.cns"}));
        QCOMPARE(names.spriteFile, QStringLiteral("kfm.sff"));
        QCOMPARE(names.animationFile, QStringLiteral("kfm.air"));
        QCOMPARE(names.soundFile, QStringLiteral("kfm.snd"));
        QCOMPARE(names.commandFile, QStringLiteral("kfm.cmd"));
        // Palette slots without a file are empty strings, so the loop can run over the whole
        // array.
        for (const QString &palette : names.paletteFiles)
            QVERIFY(palette.isEmpty());
    }

    void corpusDefs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QProjectType>("kind");
        QTest::addColumn<QString>("sprite");
        QTest::newRow("character") << "kfm/kfm.def" << Character << "kfm.sff";
        QTest::newRow("catwalk") << "catwalk/Catwalk.def" << Character << "Sprite.sff";
        QTest::newRow("stage") << "stage0/stage0.def" << Stage << "stage0.sff";
        QTest::newRow("storyboard") << "storyboard/intro.def" << Storyboard << "intro.sff";
        QTest::newRow("fight") << "fight/fight.def" << FightFX << "fight.sff";
    }

    void corpusDefs()
    {
        REQUIRE_CORPUS();
        QFETCH(QString, file);
        QFETCH(QProjectType, kind);
        QFETCH(QString, sprite);
        QDefinitions def(nullptr);
        QSignalSpy typed(&def, &QDefinitions::typeChanged);
        QVERIFY(def.load(corpusPath(file), 0, false));
        QCOMPARE(def.kind(), kind);
        // A signal is due only when the kind moves away from the initial Character: none for the
        // two characters, one for the stage, the storyboard and the fight file.
        QCOMPARE(typed.count(), kind == Character ? 0 : 1);
        DefFileNames names;
        def.getFiles(names);
        QCOMPARE(names.spriteFile, sprite);
        // The sprite name is relative to names.folder, and the two joined must lead to a real
        // file.
        QVERIFY(QFileInfo(names.folder + "/" + names.spriteFile).isFile());

        // Saved unchanged, the DEF comes back with the same text.
        // A byte-order mark the file starts with is written again.
        QByteArray original = readAll(corpusPath(file));
        // save() writes CRLF line ends, so the expected bytes are converted first. This works on
        // corpus files that hold plain LF; a CRLF already there would become CR CR LF.
        original.replace("\n", "\r\n");
        QVERIFY(def.save(path("copy.def"), false, true));
        QCOMPARE(readAll(path("copy.def")), original);
    }

    void catwalkFiles()
    {
        REQUIRE_CORPUS();
        QDefinitions def(nullptr);
        QVERIFY(def.load(corpusPath("catwalk/Catwalk.def"), 0, false));
        QCOMPARE(def.name(), QStringLiteral("Catwalk"));
        DefFileNames names;
        def.getFiles(names);
        QCOMPARE(names.stateFiles, QStringList({"Constants.cns", "States.st", "CONFIG.txt", "common1.cns"}));
        QCOMPARE(names.paletteFiles[0], QStringLiteral("Palettes/Default.act"));
        QCOMPARE(names.paletteFiles[8], QStringLiteral("Palettes/OrangeFill.act"));
        // Unset slots between used ones stay empty and are not closed up, so a palette keeps the
        // index of its number less one. In files_data, pal3 lands in index 2 in the same way.
        QVERIFY(names.paletteFiles[9].isEmpty());
        QVERIFY(names.paletteFiles[10].isEmpty());
        QCOMPARE(names.paletteFiles[11], QStringLiteral("Palettes/GreyFill.act"));
    }

    // The group headers decide the kind, in any letter case. [BGdef] wins over [Files] and
    // [SceneDef], and [Files] alone leaves a character. A comment may stand before the first
    // header, but in the last row a parameter line does, so the text counts as no engine text and
    // its [BGdef] is ignored.
    void kind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QProjectType>("kind");
        QTest::newRow("nothing") << "" << Character;
        QTest::newRow("files") << "[Info]\n[Files]\n" << Character;
        QTest::newRow("files and bgdef") << "[Files]\n[BGdef]\n" << Stage;
        QTest::newRow("scenedef and bgdef") << "[SceneDef]\n[BGdef]\n" << Stage;
        QTest::newRow("scenedef") << "[SCENEDEF]\n" << Storyboard;
        QTest::newRow("def") << "; font\n[Def]\n" << Font;
        QTest::newRow("titlebgdef") << "[TitleBGdef]\n" << SystemScreen;
        QTest::newRow("lifebar") << "[Files]\n[Lifebar]\n" << FightFX;
        QTest::newRow("not engine text") << "x = 1\n[BGdef]\n" << Character;
    }

    void kind()
    {
        QFETCH(QString, text);
        QFETCH(QProjectType, kind);
        QProject project;
        QDefinitions &def = *project.definitions;
        QSignalSpy typed(&def, &QDefinitions::typeChanged);
        QVERIFY(writeAll(path("kind.def"), text.toUtf8()));
        QVERIFY(def.load(path("kind.def"), 0, false));
        QCOMPARE(def.kind(), kind);
        QCOMPARE(project.type(), kind);
        // load() sends one signal for a changed kind, however many groups the text has.
        QCOMPARE(typed.count(), kind == Character ? 0 : 1);
        if (!typed.isEmpty())
            QCOMPARE(typed.at(0).at(0).value<QProject *>(), &project);

        // The kind is found again after each outline refresh.
        setText(def, QStringLiteral("[Info]\n"));
        // The new text has only [Info], so the kind returns to Character. Rows that had another
        // kind see a second change, and rows that were Character already still see none.
        QCOMPARE(def.kind(), Character);
        QCOMPARE(typed.count(), kind == Character ? 0 : 2);
        QCOMPARE(project.type(), Character);
        // setKind() changes the kind for the definitions and the project but sends no typeChanged,
        // so the count stays as it was.
        def.setKind(Stage);
        QCOMPARE(def.kind(), Stage);
        QCOMPARE(project.type(), Stage);
        QCOMPARE(typed.count(), kind == Character ? 0 : 2);
    }

    void files_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sprite");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("palettes"); // the first three slots
        // A stage's sprite name loses its leading stages folder, so stages/kfm.sff becomes
        // kfm.sff.
        QTest::newRow("stage") << "[BGdef]\nspr = stages/kfm.sff\n" << "kfm.sff" << QStringList()
                               << QStringList({"", "", ""});
        // Backslashes count as slashes, and the stages folder is recognised in any letter case.
        QTest::newRow("stage backslash") << "[BGDef]\nspr = Stages\\kfm.sff\n" << "kfm.sff" << QStringList()
                                         << QStringList({"", "", ""});
        // A leading slash goes together with the stages folder, but folders below it stay:
        // /stages/sub/kfm.sff gives sub/kfm.sff.
        QTest::newRow("stage rooted") << "[BGDef]\nspr = /stages/sub/kfm.sff\n" << "sub/kfm.sff"
                                      << QStringList() << QStringList({"", "", ""});
        QTest::newRow("storyboard") << "[SceneDef]\nspr = intro.sff\n" << "intro.sff" << QStringList()
                                    << QStringList({"", "", ""});
        QTest::newRow("font") << "[Def]\nfile = f.fnt\n" << "f.fnt" << QStringList() << QStringList({"", "", ""});
        // A state file named twice is listed once, at its first place: a.cns from st hides the
        // a.cns from st2. The common file goes into the same list.
        QTest::newRow("states once")
            << "[Files]\nst = a.cns\nst1 = b.st\nstcommon = common1.cns\nst2 = a.cns\n" << ""
            << QStringList({"a.cns", "b.st", "common1.cns"}) << QStringList({"", "", ""});
        // Both sprite and sff name the sprite file. With the two present, the sff line, here the
        // later one, is used, and its backslash turns into a slash.
        QTest::newRow("palette three")
            << "[Files]\npal3 = x.act\nsprite = a.sff\nsff = chars\\b.sff\n" << "chars/b.sff" << QStringList()
            << QStringList({"", "", "x.act"});
        // An unquoted name runs up to the comment. Blanks inside it are kept, and those before the
        // semicolon are dropped.
        QTest::newRow("blank in name") << "[Files]\nsprite = my kfm.sff ; comment\n" << "my kfm.sff"
                                       << QStringList() << QStringList({"", "", ""});
        QTest::newRow("quoted names")
            << "[Files]\nsprite = \"my kfm.sff\" ; comment\nst = \"a.cns\"\npal2 = \"p\\x.act\"\n" << "my kfm.sff"
            << QStringList({"a.cns"}) << QStringList({"", "p/x.act", ""});
        // The quotes must come off before the stages folder is looked for, or the name would not
        // start with it.
        QTest::newRow("quoted stage") << "[BGdef]\nspr = \"stages/kfm.sff\"\n" << "kfm.sff" << QStringList()
                                      << QStringList({"", "", ""});
    }

    void files()
    {
        QFETCH(QString, text);
        QFETCH(QString, sprite);
        QFETCH(QStringList, states);
        QFETCH(QStringList, palettes);
        QDefinitions def(nullptr);
        // The text is set without load(), so there is no base directory and the expected names
        // come from the text alone.
        setText(def, text);
        DefFileNames names;
        // getFiles() must overwrite what the structure held. The row "states once" has no sprite
        // line and expects an empty name, which fails if the old value survives.
        names.spriteFile = "stale";
        def.getFiles(names);
        QCOMPARE(names.spriteFile, sprite);
        QCOMPARE(names.stateFiles, states);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(names.paletteFiles[i], palettes.at(i));
    }

    // The DEF spells its names in other letter cases than the disk does. Each part of a path is
    // matched, so SUB\deep.cns comes back as sub/Deep.CNS, while a name without a file keeps the
    // spelling of the DEF.
    void namesFoundWithoutRegardToCase()
    {
        const QString folder = path("case");
        QVERIFY(writeAll(folder + "/kfm.sff", "x"));
        QVERIFY(writeAll(folder + "/Palettes/default.act", "x"));
        QVERIFY(writeAll(folder + "/sub/Deep.CNS", "x"));
        QVERIFY(writeAll(folder + "/char.def",
                         "[Files]\nsprite = KFM.SFF\npal1 = palettes\\DEFAULT.ACT\nst = SUB\\deep.cns\n"
                         "anim = Missing.AIR\n"));
        QDefinitions def(nullptr);
        QVERIFY(def.load(folder + "/char.def", 0, false));
        DefFileNames names;
        def.getFiles(names);
        QCOMPARE(names.folder, QFileInfo(folder).absoluteFilePath());
        QCOMPARE(names.spriteFile, QStringLiteral("kfm.sff"));
        QCOMPARE(names.paletteFiles[0], QStringLiteral("Palettes/default.act"));
        QCOMPARE(names.stateFiles, QStringList({"sub/Deep.CNS"}));
        QCOMPARE(names.animationFile, QStringLiteral("Missing.AIR"));
    }

    void quotedNamesAreFound()
    {
        // The engine reads a quoted name without its quotes; so does the
        // project, which then finds the file on disk.
        const QString folder = path("quoted");
        // The length 16 is given because the literal holds zero bytes, at which the array would
        // otherwise end. With 496 zeros added the file has 512 bytes.
        QVERIFY(writeAll(folder + "/My Sounds.snd", QByteArray("ElecbyteSnd\0\x01\x00\x01\x00", 16)
                                                         + QByteArray(496, '\0')));
        QVERIFY(writeAll(folder + "/char.def", "[Files]\nsound = \"my sounds.snd\"\nsprite = \"none.sff\"\n"));
        QProject project;
        QVERIFY(project.fromFile(folder + "/char.def", 0, false, false));
        QCOMPARE(project.sounds->fileName(), folder + "/My Sounds.snd");
        // Only the missing sprite is reported; a sound name looked up with its quotes would add a
        // second message. The number in DEF(3) counts lines from 1, and the sprite stands on the
        // third.
        QCOMPARE(project.fileMessages()->rowCount(), 1);
        QCOMPARE(QMessageList::rowText(project.fileMessages()->at(0), 0),
                 QStringLiteral("DEF(3): The file \"none.sff\" does not exist."));
    }

    void infoFollowsItsHeader()
    {
        QProject project;
        QDefinitions &def = *project.definitions;
        QSignalSpy named(&def, &QDefinitions::nameChanged);
        QSignalSpy versioned(&def, &QDefinitions::versionChanged);
        setText(def, "[Info]\nname = \"A\"\nmugenversion = 1.0\nlocalcoord = 640, 480\n[Files]\n");
        // Packs the three values into one string so that each step is a single comparison. The
        // version is printed in hexadecimal, so 0x01000000 reads 1000000.
        auto info = [&def]() {
            return QStringLiteral("%1 %2 %3,%4")
                .arg(def.name())
                .arg(def.version(), 0, 16)
                .arg(def.localCoord().x())
                .arg(def.localCoord().y());
        };
        QCOMPARE(info(), QStringLiteral("A 1000000 640,480"));

        // The header line itself goes, is retyped, comes back.
        deleteLine(def, 0);
        // The parameter lines are still in the text but belong to no [Info] group now, so all
        // three values return to their defaults. The leading blank follows an empty name.
        QCOMPARE(info(), QStringLiteral(" 0 320,240"));
        QCOMPARE(named.count(), 2);
        QCOMPARE(versioned.count(), 2);
        def.setPosition(0);
        def.insertText("[Info]\n");
        QCOMPARE(info(), QStringLiteral("A 1000000 640,480"));
        // One letter more makes it a different group, so the values are lost just as if the line
        // were deleted.
        setLine(def, 0, "[Infos]");
        QCOMPARE(info(), QStringLiteral(" 0 320,240"));
        setLine(def, 0, "[info]");
        QCOMPARE(info(), QStringLiteral("A 1000000 640,480"));
        // Five changes so far: set by the first text, lost with the header, back, lost to [Infos],
        // back with [info]. The lower-case header counts as the same group.
        QCOMPARE(named.count(), 5);
        QCOMPARE(versioned.count(), 5);
        QCOMPARE(named.last().at(1).toString(), QStringLiteral("A"));

        // A header typed inside the group takes the lines below it away.
        setLine(def, 1, "name = \"A\"\n[Other]");
        // Only the name line still stands between [Info] and [Other]. The version and coordinate
        // lines now belong to [Other] and count as absent.
        QCOMPARE(info(), QStringLiteral("A 0 320,240"));
        deleteLine(def, 2);
        QCOMPARE(info(), QStringLiteral("A 1000000 640,480"));
    }

    // The rows are looked up among the files that resolveFileCase() creates. An exact match goes
    // before one that differs in case. Where a folder is missing, the rest of the name stays as
    // given, so nothing/KFM.SFF is unchanged although kfm.sff exists one level up. Backslashes
    // become slashes, while ".." and a trailing slash are kept.
    void resolveFileCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("exact") << "kfm.sff" << "kfm.sff";
        QTest::newRow("other case") << "KFM.Sff" << "kfm.sff";
        QTest::newRow("exact wins") << "Both.txt" << "Both.txt";
        QTest::newRow("first of two") << "BOTH.TXT" << "BOTH.txt";
        QTest::newRow("folders") << "PALETTES\\Default.ACT" << "Palettes/default.act";
        QTest::newRow("missing part") << "nothing/KFM.SFF" << "nothing/KFM.SFF";
        QTest::newRow("missing file") << "sub/none.cns" << "sub/none.cns";
        QTest::newRow("dot dot") << "sub/../KFM.SFF" << "sub/../kfm.sff";
        QTest::newRow("trailing slash") << "SUB/" << "sub/";
        QTest::newRow("empty") << "" << "";
    }

    void resolveFileCase()
    {
        QFETCH(QString, name);
        QFETCH(QString, resolved);
        const QString folder = path("resolve");
        QVERIFY(writeAll(folder + "/kfm.sff", "x"));
        QVERIFY(writeAll(folder + "/Both.txt", "x"));
        // This name differs from the one above only in letter case, so the rows for both need a
        // file system that tells the two apart.
        QVERIFY(writeAll(folder + "/BOTH.txt", "x"));
        QVERIFY(writeAll(folder + "/Palettes/default.act", "x"));
        QVERIFY(QDir().mkpath(folder + "/sub"));
        // The leading :: is needed because this test method has the same name and would hide the
        // function. An empty name is left out of the absolute check below, since it would add only
        // a slash to the folder.
        QCOMPARE(::resolveFileCase(folder, name), resolved);
        // An absolute name stays absolute.
        if (!name.isEmpty())
            QCOMPARE(::resolveFileCase(QString(), folder + "/" + name), folder + "/" + resolved);
    }

    void infoFollowsEdits()
    {
        QProject project;
        QDefinitions &def = *project.definitions;
        QSignalSpy named(&def, &QDefinitions::nameChanged);
        QSignalSpy versioned(&def, &QDefinitions::versionChanged);
        setText(def, "[Info]\nname = \"A\"\nmugenversion = 1.0\nlocalcoord = 640, 480\n[Files]\n");
        QCOMPARE(def.name(), QStringLiteral("A"));
        QCOMPARE(def.version(), 0x01000000u);
        QCOMPARE(def.localCoord(), QPoint(640, 480));
        QCOMPARE(named.count(), 1);
        QCOMPARE(versioned.count(), 1);

        setLine(def, 2, "mugenversion = 1.1");
        // The major number goes into the top byte and the minor into the next: 1.1 gives
        // 0x01010000, and 1.0 gives 0x01000000.
        QCOMPARE(def.version(), 0x01010000u);
        QCOMPARE(versioned.count(), 2);
        setLine(def, 2, "MugenVersion = 1.1 ; the comment does not count");
        QCOMPARE(def.version(), 0x01010000u);
        // The line changed but its value did not, so no signal is sent. Parameter names are read
        // in any letter case.
        QCOMPARE(versioned.count(), 2);
        setLine(def, 2, "mugenversion = 1");
        // A version without a minor number is not accepted and counts as none, which is a change
        // from 1.1 to 0.
        QCOMPARE(def.version(), 0u);
        // Directly above a group header a trailing comment reaches the
        // recognisers as a token of its own; it is still no part of the value.
        setLine(def, 3, "[Files]");
        setLine(def, 2, "mugenversion = 1.1 ; comment");
        QCOMPARE(def.version(), 0x01010000u);
        setLine(def, 3, "localcoord = 640, 480");
        setLine(def, 2, "mugenversion = 1");
        QCOMPARE(def.version(), 0u);
        setLine(def, 2, "mugenversion = 1.0");
        // Since the count of 2 the version went to 0, 1.1, 0 and 1.0, one signal each.
        QCOMPARE(versioned.count(), 6);
        deleteLine(def, 2);
        QCOMPARE(def.version(), 0u);
        QCOMPARE(versioned.count(), 7);

        setLine(def, 2, "localcoord = 640");
        // One number is no complete pair, so the default applies instead of a half-read value.
        QCOMPARE(def.localCoord(), QPoint(320, 240));
        setLine(def, 2, "localcoord = 1280,720");
        QCOMPARE(def.localCoord(), QPoint(1280, 720));

        // A second name line stays outside the group until the first goes.
        setLine(def, 1, "name = \"A\"\nname = \"B\"");
        QCOMPARE(def.name(), QStringLiteral("A"));
        deleteLine(def, 1);
        QCOMPARE(def.name(), QStringLiteral("B"));
        // The step from A to B sends one signal, without an empty name in between. The second name
        // line had sent none while A was in force.
        QCOMPARE(named.count(), 2);
        QCOMPARE(named.last().at(1).toString(), QStringLiteral("B"));
        deleteLine(def, 1);
        QVERIFY(def.name().isEmpty());
        QCOMPARE(named.count(), 3);
        QCOMPARE(named.last().at(0).value<QProject *>(), &project);

        // Parameters of other groups are not the project's.
        setText(def, "[Files]\nname = \"C\"\nmugenversion = 1.1\n");
        QVERIFY(def.name().isEmpty());
        QCOMPARE(def.version(), 0u);
        // A name can also be given directly, without a name line in the text.
        def.setName("Given");
        QCOMPARE(def.name(), QStringLiteral("Given"));
    }

    void rewrittenValueKeepsTheLineComment()
    {
        QDefinitions def(nullptr);
        setText(def, "[Info]\nname = \"Old\"   ; shown on the select screen\n");
        auto *info = static_cast<QParamGroup *>(def.singletonGroup(QTextElementSubType::Info));
        // singletonGroup() returns null when the group is absent, so the pointer is checked before
        // use.
        QVERIFY(info);
        auto *name = static_cast<QStringParam *>(info->findByName("name"));
        QVERIFY(name);
        // Setting the parameter writes into the document. Only the quoted value is replaced, so
        // the blanks and the comment behind it stay as they were.
        name->setText("New");
        QCOMPARE(def.document->findBlockByNumber(1).text(),
                 QStringLiteral("name = \"New\"   ; shown on the select screen"));
        // A ';' inside quotes is no comment.
        name->setText("A ; B");
        // The old value is now "A ; B". If its semicolon were taken for the start of a comment,
        // the rest of that value would stay behind in the line.
        name->setText("C");
        QCOMPARE(def.document->findBlockByNumber(1).text(),
                 QStringLiteral("name = \"C\"   ; shown on the select screen"));
        setText(def, "[Info]\nname = \"x;y\"\n");
        // Fetched anew because setText() replaced the whole document, and with it the group the
        // old pointer came from.
        name = static_cast<QStringParam *>(
            static_cast<QParamGroup *>(def.singletonGroup(QTextElementSubType::Info))->findByName("name"));
        name->setText("z");
        QCOMPARE(def.document->findBlockByNumber(1).text(), QStringLiteral("name = \"z\""));
    }

    void versionReachesProcessorsAfterPause()
    {
        QDefinitions def(nullptr);
        setText(def, "[Info]\nmugenversion = 1.0\n");
        QCOMPARE(def.processor()->flags(), 0u);
        setLine(def, 1, "mugenversion = 1.1");
        // The getter follows an edit at once, but the processor gets the version only after a
        // pause. Right after typing it still has the old flags.
        QCOMPARE(def.processor()->flags(), 0u);
        // Polls and goes on as soon as the flags match; the long limit only matters on a slow
        // machine.
        QTRY_COMPARE_WITH_TIMEOUT(def.processor()->flags(), 0x01010000u, 60000);
    }

    void versionHandedToProjectTexts()
    {
        QProject project;
        QDefinitions &def = *project.definitions;
        QSyntaxTextEditor *states = project.addState(QStringLiteral("states"));
        // This text belongs to no project, so the hand-over below must leave its own version
        // alone.
        QSyntaxTextEditor alone(nullptr, FileST, false, 0x01010000, true);
        const QList<QSyntaxTextEditor *> texts = {&def, project.airText, project.commands, states};

        setText(def, "[Info]\nmugenversion = 1.0\n");
        // Called directly to hand the version over now instead of waiting for the pause.
        def.verTimeOut();
        for (QSyntaxTextEditor *text : texts)
            QCOMPARE(text->processor()->flags(), 0x01000000u);
        QCOMPARE(alone.processor()->flags(), 0x01010000u);

        // A font has no animation text.
        setText(def, "[Def]\n[Info]\nmugenversion = 1.1\n");
        QCOMPARE(def.kind(), Font);
        def.verTimeOut();
        QCOMPARE(def.processor()->flags(), 0x01010000u);
        QCOMPARE(project.commands->processor()->flags(), 0x01010000u);
        QCOMPARE(states->processor()->flags(), 0x01010000u);
        // Still the 1.0 of the first hand-over, because the second one passes over the animation
        // text of a font.
        QCOMPARE(project.airText->processor()->flags(), 0x01000000u);
    }

    // Every text of a project is checked at one version, the DEF's; a DEF
    // without one is checked at what its kind implies.
    void oneVersionPerProject_data()
    {
        QTest::addColumn<QByteArray>("def");
        QTest::addColumn<uint>("version");
        QTest::addColumn<uint>("kind");
        // Without a version line, characters and stages are checked at 0, while fonts, storyboards
        // and system screens are checked at 1.1, or 0x01010000. A version line goes before the
        // kind, as the system screen of 1.0 shows.
        QTest::newRow("character without version")
            << QByteArray("[Info]\nname = \"a\"\n[Files]\ncmd = a.cmd\nst = a.cns\nanim = a.air\n") << 0u
            << uint(Character);
        QTest::newRow("character of 1.0")
            << QByteArray("[Info]\nmugenversion = 1.0\n[Files]\ncmd = a.cmd\nst = a.cns\nanim = a.air\n")
            << 0x01000000u << uint(Character);
        QTest::newRow("stage without version") << QByteArray("[Info]\nname = \"s\"\n[BGdef]\nspr = s.sff\n") << 0u
                                               << uint(Stage);
        QTest::newRow("font") << QByteArray("[FNT v2]\nfntversion = 2,00\n[Def]\nType = bitmap\nBankType = palette\n")
                              << 0x01010000u << uint(Font);
        QTest::newRow("storyboard") << QByteArray("[SceneDef]\nspr = a.sff\n[Scene 0]\nend.time = 10\n") << 0x01010000u
                                    << uint(Storyboard);
        QTest::newRow("system screen") << QByteArray("[Files]\nspr = system.sff\n[Music]\ntitle.bgm = a.mp3\n"
                                                     "[TitleBGdef]\n")
                                       << 0x01010000u << uint(SystemScreen);
        QTest::newRow("screen of 1.0") << QByteArray("[Info]\nmugenversion = 1.0\n[TitleBGdef]\n") << 0x01000000u
                                       << uint(SystemScreen);
    }

    void oneVersionPerProject()
    {
        QFETCH(QByteArray, def);
        QFETCH(uint, version);
        QFETCH(uint, kind);
        QTemporaryDir dir;
        QVERIFY(writeAll(dir.filePath(QStringLiteral("a.def")), def));
        // The three files are written for each row, though only the character rows name them.
        for (const char *name : {"a.cmd", "a.cns", "a.air"})
            QVERIFY(writeAll(dir.filePath(QLatin1String(name)), "; nothing\n"));
        QProject project;
        QVERIFY(project.fromFile(dir.filePath(QStringLiteral("a.def")), 0, false, false));
        QCOMPARE(uint(project.type()), kind);
        QList<QSyntaxTextEditor *> texts = {project.definitions, project.commands};
        if (kind == Character) {
            texts.append(project.airText);
            QCOMPARE(project.stateCount(), 1);
            texts.append(project.states.first());
            // A state added after loading must start with the project's version too, not only
            // those read from files.
            texts.append(project.addState(QStringLiteral("new")));
        }
        for (QSyntaxTextEditor *text : std::as_const(texts))
            QCOMPARE(text->processor()->flags(), version);
        // Only kinds whose sections differ from a character's tell the checks.
        QCOMPARE(project.definitions->processor()->contentKind(), kind == Character ? 0u : kind);
        // Nothing changes once the DEF's own hand-over has run.
        QTest::qWait(400);
        for (QSyntaxTextEditor *text : std::as_const(texts))
            QCOMPARE(text->processor()->flags(), version);
    }

    void singletonIndex()
    {
        QDefinitions def(nullptr);
        setText(def, "[Info]\nname = \"A\"\n[Files]\n[Info]\nname = \"B\"\n");
        QTextElement *first = def.singletonGroup(K::Info);
        QVERIFY(first);
        QCOMPARE(first->firstBlock.blockNumber(), 0);

        // Removing the second group keeps the first as the entry.
        deleteLine(def, 3);
        QCOMPARE(def.singletonGroup(K::Info), first);
        // Puts the second [Info] back below [Files]; a group recognised later must not displace
        // the earlier entry.
        setLine(def, 2, "[Files]\n[Info]");
        QCOMPARE(def.singletonGroup(K::Info), first);

        // Removing the first makes the second the entry.
        deleteLine(def, 0);
        QTextElement *second = def.singletonGroup(K::Info);
        QVERIFY(second);
        QCOMPARE(second->firstBlock.text(), QStringLiteral("[Info]"));
        QCOMPARE(second->firstBlock.blockNumber(), 2);

        deleteLine(def, 2);
        QVERIFY(!def.singletonGroup(K::Info));
        // Taking out the last [Info] must empty that entry only and leave those of other groups.
        QVERIFY(def.singletonGroup(K::Files));
    }

    void loadFailureAndClear()
    {
        QDefinitions def(nullptr);
        QVERIFY(writeAll(path("ok.def"), "[Info]\nname = \"A\"\n"));
        QVERIFY(def.load(path("ok.def"), 0, false));
        QCOMPARE(def.baseDirectory(), QFileInfo(m_dir.path()).absoluteFilePath());
        // A failed load drops the base directory but leaves the text, so the name read before is
        // still there.
        QVERIFY(!def.load(path("none.def"), 0, false));
        QVERIFY(def.baseDirectory().isEmpty());
        QCOMPARE(def.name(), QStringLiteral("A"));

        // Loaded again so that clear() has a folder, a file name and a name to remove.
        QVERIFY(def.load(path("ok.def"), 0, false));
        def.clear();
        QVERIFY(def.baseDirectory().isEmpty());
        QVERIFY(def.fileName().isEmpty());
        QVERIFY(def.name().isEmpty());
    }
};

QTEST_MAIN(TestDefinitions)
#include "tst_definitions.moc"
