/*
 * Checks how command definitions in a text document are parsed, listed, edited and written back.
 * Tests put plain text into a QCommands object, let its analysis build the elements, then compare
 * the resulting list, steps, names and text with expected values. Most edits go through the
 * QTextDocument or through QCommands methods, and verifyList compares the index-based list with
 * the element chain afterwards. The tests share one QModelStartup, created before the first test
 * and released after the last, while each test that needs commands builds its own QCommands.
 * Pooled command objects are reused between commands, so some checks compare pointers as well as
 * text.
 */
#include "qmodelstartup.h"
#include "enginetext/qcommandparam.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "text/qnamecomment.h"
#include "text/qparamgroup.h"
#include "qproject.h"
#include "text/qsyntaxformats.h"
#include "core/qtextcodeclist.h"
#include "text/qtextelementreg.h"
#include "testpaths.h"

#include <memory>
#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// QTest passes data columns through QVariant, so QList<QCommandStep> can be a column type in
// notation_data() and be fetched in notation() only when its element type is a known metatype.
Q_DECLARE_METATYPE(QCommandStep)

namespace {

using K = QCommandStep;

// Builds an expected step from key bits, modifier bits and a charge time. The zero defaults stand
// for no modifier and no charge time, so step(0) is the step expected wherever the notation holds
// no recognised key.
QCommandStep step(quint32 keys, quint16 modifiers = 0, quint16 chargeTime = 0)
{
    QCommandStep s;
    s.keys = keys;
    s.modifiers = modifiers;
    s.chargeTime = chargeTime;
    return s;
}

// Replaces the whole document, so pointers to commands taken from the previous text must not be
// used afterwards. QTextDocument::setPlainText also resets the undo history, which means that a
// later undo() in a test reverts the edit under test and not the loading of the text.
void setText(QCommands &cmds, const QString &text)
{
    cmds.document->setPlainText(text);
}

// Replaces the text of one line (counted from 0), as a user would type it.
void setLine(QCommands &cmds, int line, const QString &content)
{
    const QTextBlock block = cmds.document->findBlockByNumber(line);
    QTextCursor cursor(block);
    // The selection stops at the end of the block and leaves the line break out. The insertion
    // therefore changes one line in place, and the numbers of the lines below stay valid for later
    // calls.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(content);
}

// Passing false asks for the value of the "name" line and not the naming comment, so a command
// without that line adds an empty string. The list keeps its size and positions match command
// indexes.
QStringList commandNames(const QCommands &cmds)
{
    QStringList list;
    for (uint i = 0; i < cmds.count(); ++i)
        list.append(cmds.at(i)->name(false));
    return list;
}

// Lists the weights that autoOrganize() sorts by, in list order. A command without a "command"
// line contributes 0.
QList<int> lengths(const QCommands &cmds)
{
    QList<int> list;
    for (uint i = 0; i < cmds.count(); ++i)
        list.append(cmds.at(i)->length());
    return list;
}

// The commands in the text, in document order, as the analysis should see
// them.
QList<QCommand *> commandsInText(const QCommands &cmds)
{
    QList<QCommand *> list;
    for (QTextElement *e = cmds.firstElement; e; e = e->next) {
        // The type has to be tested before the static_cast, because the chain also links elements
        // of other kinds. Elements that are not valid are passed over.
        if (e->valid && e->type() == Command)
            list.append(static_cast<QCommand *>(e));
    }
    return list;
}

// Compares pointers and not names, so two commands with equal names in swapped places still fail.
// The organizer's row count is checked too, since the list model has to follow the same edits. A
// failing QCOMPARE returns from this helper alone: the test is marked as failed, but its caller
// runs on.
void verifyList(const QCommands &cmds)
{
    QList<QCommand *> listed;
    for (uint i = 0; i < cmds.count(); ++i)
        listed.append(cmds.at(i));
    QCOMPARE(listed, commandsInText(cmds));
    QCOMPARE(cmds.organizer.rowCount(), int(cmds.count()));
}

QString group(const QString &name, const QString &command)
{
    return QStringLiteral("[Command]\nname = \"%1\"\ncommand = %2\ntime = 15\n").arg(name, command);
}

} // namespace

// Functions ending in _data supply the rows for the test function of the same name without the
// ending. QCommands objects are local to the tests, so no document text or undo history passes
// from one test to the next.
class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The directory is checked before its path is used. A failure in initTestCase keeps QTest
        // from running the test functions, so none of them starts without the model.
        QVERIFY(m_dir.isValid());
        m_model = std::make_unique<QModelStartup>(m_dir.path());
    }

    void cleanupTestCase()
    {
        // Releases the model while its directory still exists, because m_dir removes the directory
        // when the test object is destroyed.
        m_model.reset();
    }

    // Each row gives a parameter line, the steps it must parse to, the text written back from
    // those steps and the weight. The written text may differ from the input, since it is rebuilt
    // from the steps and not copied.
    void notation_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<QCommandStep>>("steps");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("length");

        using L = QList<QCommandStep>;
        const quint16 hold = K::Hold, release = K::Release, any = K::AnyDirection, only = K::NoOtherKey;

        QTest::newRow("release then directions")
            << "command = ~D, DF, F, x"
            << L{step(K::Down, release), step(K::Down | K::Forward), step(K::Forward), step(K::X)}
            << "~D, DF, F, x" << 4;
        // The number after the tilde becomes the charge time of that step and adds nothing to the
        // weight: three steps with times 30, 0 and 0 give a length of 3.
        QTest::newRow("charge time, any direction, two buttons")
            << "command = ~30$D, $F, x+y"
            << L{step(K::Down, release | any, 30), step(K::Forward, any), step(K::X | K::Y)}
            << "~30$D, $F, x+y" << 3;
        QTest::newRow("hold") << "command = /F, a" << L{step(K::Forward, hold), step(K::A)} << "/F, a" << 2;
        QTest::newRow("no other key weighs three") << "command = >a" << L{step(K::A, only)} << ">a" << 3;
        // A step with NoOtherKey counts 3 and other steps count 1, so ~D, >F, >x comes to 1 + 3 +
        // 3 = 7.
        QTest::newRow("mixed weights") << "command = ~D, >F, >x"
                                       << L{step(K::Down, release), step(K::Forward, only), step(K::X, only)}
                                       << "~D, >F, >x" << 7;
        QTest::newRow("start button") << "command = a+s" << L{step(K::A | K::Start)} << "a+s" << 1;
        QTest::newRow("hold any direction") << "command = /$D" << L{step(K::Down, hold | any)} << "/$D" << 1;
        // Modifiers are bits, so the order they were typed in is lost on parsing. The writer puts
        // them out as / ~ $ >, which turns >$~/F into /~$>F.
        QTest::newRow("modifiers are written in a fixed order")
            << "command = >$~/F" << L{step(K::Forward, hold | release | any | only)} << "/~$>F" << 3;
        QTest::newRow("charge time before buttons") << "command = ~30a" << L{step(K::A, release, 30)} << "~30a" << 1;
        QTest::newRow("charge time apart from its tilde")
            << "command = ~ 45 a" << L{step(K::A, release, 45)} << "~45a" << 1;
        QTest::newRow("zero charge time is not written") << "command = ~0a" << L{step(K::A, release)} << "~a" << 1;
        // The charge time is a 16-bit field. A larger number is held at its maximum, so 70000
        // becomes 65535 and does not wrap around to 4464.
        QTest::newRow("charge time above the field's range")
            << "command = ~70000a" << L{step(K::A, release, 65535)} << "~65535a" << 1;
        // This number does not fit a 64-bit integer either, so the limit has to hold even where a
        // plain conversion would overflow.
        QTest::newRow("charge time of many digits")
            << "command = ~99999999999999999999999a" << L{step(K::A, release, 65535)} << "~65535a" << 1;
        // The number is dropped but the step survives: the release modifier and the key after the
        // number are still read, and the charge time stays 0.
        QTest::newRow("negative charge time") << "command = ~-5a" << L{step(K::A, release)} << "~a" << 1;
        QTest::newRow("a real after the tilde is no charge time")
            << "command = ~3.5a" << L{step(K::A, release)} << "~a" << 1;
        // A modifier without a key still makes a step, which is written back as the modifier alone
        // and counts 1.
        QTest::newRow("tilde alone") << "command = ~" << L{step(0, release)} << "~" << 1;
        QTest::newRow("diagonals") << "command = UB, UF, DB, DF, U, B"
                                   << L{step(K::Up | K::Back), step(K::Up | K::Forward), step(K::Down | K::Back),
                                        step(K::Down | K::Forward), step(K::Up), step(K::Back)}
                                   << "UB, UF, DB, DF, U, B" << 6;
        QTest::newRow("every button") << "command = a+b+c+x+y+z+s"
                                      << L{step(K::A | K::B | K::C | K::X | K::Y | K::Z | K::Start)}
                                      << "a+b+c+x+y+z+s" << 1;
        // Keys inside one step need no plus sign to be joined. The writer puts a plus between
        // buttons, so a b comes back as a+b.
        QTest::newRow("keys joined by blanks") << "command = a b" << L{step(K::A | K::B)} << "a+b" << 1;
        // No plus is written between a direction and a button, so F+a comes back as Fa.
        QTest::newRow("direction and button") << "command = F+a" << L{step(K::Forward | K::A)} << "Fa" << 1;
        QTest::newRow("no blanks after commas") << "command = x,$F" << L{step(K::X), step(K::Forward, any)}
                                                << "x, $F" << 2;
        // Words are matched whole: ab is not read as a and b. The unknown word leaves a step
        // without keys, which is written as nothing but still counts 1.
        QTest::newRow("one word is no key") << "command = ab" << L{step(0)} << "" << 1;
        // Empty steps at the start leave no separator in the written text, so two of them give an
        // empty string although the length is 2. An empty step that follows written text does keep
        // its comma, as the rows with a double and a trailing comma show.
        QTest::newRow("keys are case-sensitive") << "command = d, X" << L{step(0), step(0)} << "" << 2;
        QTest::newRow("empty notation") << "command =" << L{step(0)} << "" << 1;
        QTest::newRow("empty step between commas")
            << "command = ~D,, x" << L{step(K::Down, release), step(0), step(K::X)} << "~D, , x" << 3;
        QTest::newRow("trailing comma") << "command = a," << L{step(K::A), step(0)} << "a, " << 2;
        // The one comma makes two steps. The first holds just a number and stays empty; in the
        // second, the signs, the real number and the string are skipped and the key a remains.
        QTest::newRow("numbers and signs are passed over")
            << "command = 1, = a - 2.5 * \"b\"" << L{step(0), step(K::A)} << "a" << 2;
        // The open string swallows the rest of the line without giving a key, but the comma before
        // it has already begun a second, empty step.
        QTest::newRow("unterminated string") << "command = a, \"b" << L{step(K::A), step(0)} << "a, " << 2;
        // The comma after the semicolon belongs to the comment, so it starts no third step and the
        // length stays 2.
        QTest::newRow("comment ends the notation")
            << "command = ~D, DF ; , x" << L{step(K::Down, release), step(K::Down | K::Forward)} << "~D, DF" << 2;
        QTest::newRow("upper-case parameter name") << "COMMAND = x" << L{step(K::X)} << "x" << 1;
        // The text is decoded from UTF-8 explicitly. A letter that is no key does not spoil its
        // step: the first step stays empty, while the second skips its first letter and still
        // picks up a.
        QTest::newRow("letters of other scripts")
            << QString::fromUtf8("command = é, ß+a") << L{step(0), step(K::A)} << "a" << 2;
    }

    void notation()
    {
        QFETCH(QString, line);
        QFETCH(QList<QCommandStep>, steps);
        QFETCH(QString, written);
        QFETCH(int, length);

        QCommands cmds(nullptr);
        setText(cmds, QStringLiteral("[Command]\nname = \"t\"\n") + line + QStringLiteral("\ntime = 15\n"));
        // A line with empty or unusable notation must still leave one command with a parameter, so
        // the count and the pointer are checked before the steps are read.
        QCOMPARE(cmds.count(), 1u);
        QCommand *command = cmds.at(0);
        QCommandParam *param = command->commandParam();
        QVERIFY(param);
        QCOMPARE(param->steps, steps);
        // The parameter's text, its value and the command's own accessor are compared separately,
        // so they cannot drift apart. The same holds for the two lengths.
        QCOMPARE(param->toString(), written);
        QCOMPARE(param->value().toString(), written);
        QCOMPARE(command->command(), written);
        QCOMPARE(param->length(), length);
        QCOMPARE(command->length(), length);
    }

    void editReplacesSteps()
    {
        QCommands cmds(nullptr);
        setText(cmds, group("qcf", "~D, DF, F, x"));
        QCOMPARE(cmds.at(0)->command(), QStringLiteral("~D, DF, F, x"));
        setLine(cmds, 2, QStringLiteral("command = a"));
        QCOMPARE(cmds.at(0)->commandParam()->steps, QList<QCommandStep>{step(K::A)});
        QCOMPARE(cmds.at(0)->command(), QStringLiteral("a"));

        // A line that stops being the command line takes the notation with it.
        setLine(cmds, 2, QStringLiteral("commands = a"));
        QVERIFY(!cmds.at(0)->commandParam());
        QVERIFY(cmds.at(0)->command().isEmpty());
        QCOMPARE(cmds.at(0)->length(), 0);
    }

    // The header is matched without regard to case and text behind the closing bracket is ignored,
    // but the bracket has to be there and the words inside it must match as a whole.
    void recognition_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("isCommand");
        QTest::newRow("exact") << "[Command]" << true;
        QTest::newRow("lower case") << "[command]" << true;
        QTest::newRow("upper case") << "[COMMAND]" << true;
        QTest::newRow("comment after") << "[Command] ; x" << true;
        QTest::newRow("anything after") << "[Command] x" << true;
        QTest::newRow("second word") << "[Command x]" << false;
        QTest::newRow("unclosed") << "[Command" << false;
        QTest::newRow("other group") << "[Commands]" << false;
        QTest::newRow("state") << "[Statedef -1]" << false;
        QTest::newRow("parameter") << "command = x" << false;
    }

    void recognition()
    {
        QFETCH(QString, header);
        QFETCH(bool, isCommand);
        QCommands cmds(nullptr);
        setText(cmds, header + QStringLiteral("\nname = \"n\"\n"));
        QCOMPARE(cmds.count(), isCommand ? 1u : 0u);
        if (isCommand)
            QCOMPARE(cmds.at(0)->name(false), QStringLiteral("n"));
    }

    void bareCommand()
    {
        QCommands cmds(nullptr);
        setText(cmds, QStringLiteral("[Command]\n"));
        QCOMPARE(cmds.count(), 1u);
        QCommand *command = cmds.at(0);
        QCOMPARE(command->type(), Command);
        // Flags are compared as an exact value, so a bit added to or taken from a command element
        // changes this result.
        QCOMPARE(command->flags(), 4096u | 6u);
        QVERIFY(command->name(false).isEmpty());
        QVERIFY(command->name(true).isEmpty());
        QVERIFY(command->command().isEmpty());
        QCOMPARE(command->length(), 0);
        // Without a "name" line there is nothing to rewrite.
        command->setName(QStringLiteral("x"), false);
        QCOMPARE(cmds.text(), QStringLiteral("[Command]\n"));
    }

    void parametersOfOtherGroups()
    {
        // Only a "command" line below a [Command] header belongs to a command.
        // Hold and buffer times stay plain text.
        QCommands cmds(nullptr);
        setText(cmds, QStringLiteral("command = a\n[Defaults]\ncommand.time = 15\ncommand.buffer.time = 1\n"
                                     "command = b\n[Command]\nname = \"c\"\ntime = 20\nbuffer.time = 2\n"
                                     "command = ~20x\ncommand = y\n"));
        QCOMPARE(cmds.count(), 1u);
        QCommand *command = cmds.at(0);
        QCOMPARE(command->command(), QStringLiteral("~20x"));
        QCOMPARE(command->name(false), QStringLiteral("c"));
        // The hold time, the buffer time and the second "command" line are not counted, which
        // leaves two parameters. When "command" appears twice, the first one in the text supplies
        // the notation.
        QCOMPARE(command->count(), 2);
        QCOMPARE(command->at(0)->id, ParamName);
        QCOMPARE(command->at(1)->id, ParamCommand);

        // The second "command" line moves in when the first one goes.
        QTextCursor cursor(cmds.document->findBlockByNumber(9));
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.removeSelectedText();
        QCOMPARE(cmds.at(0)->command(), QStringLiteral("y"));
    }

    void naming()
    {
        QCommands cmds(nullptr);
        setText(cmds, QStringLiteral("; Throw\n[Command]\nname = \"throw_f\"\ncommand = /F, y\n\n")
                          + QStringLiteral("[Command]\nname = \"b\"\ncommand = b\n"));
        QCommand *throwCommand = cmds.at(0);
        QCOMPARE(throwCommand->name(true), QStringLiteral("Throw"));
        QCOMPARE(throwCommand->name(false), QStringLiteral("throw_f"));
        // Without a naming comment, name(true) falls back to the value of the "name" line.
        QCOMPARE(cmds.at(1)->name(true), QStringLiteral("b"));

        throwCommand->setName(QStringLiteral("Grab"), true);
        QCOMPARE(cmds.document->findBlockByNumber(0).text(), QStringLiteral("; Grab"));
        QCOMPARE(throwCommand->name(true), QStringLiteral("Grab"));

        throwCommand->setName(QStringLiteral("grab_f"), false);
        QCOMPARE(cmds.document->findBlockByNumber(2).text(), QStringLiteral("name = \"grab_f\""));
        QCOMPARE(throwCommand->name(false), QStringLiteral("grab_f"));

        // A name goes on one line, and a quote would end the string early.
        throwCommand->setName(QStringLiteral("two\nlines \"quoted\""), false);
        // The line break becomes a blank and the quotes are dropped. The unchanged block count of
        // 9 proves that the name did not spill over onto a new line.
        QCOMPARE(cmds.document->findBlockByNumber(2).text(), QStringLiteral("name = \"two lines quoted\""));
        QCOMPARE(cmds.document->blockCount(), 9);
        QCOMPARE(throwCommand->name(false), QStringLiteral("two lines quoted"));
        throwCommand->setName(QStringLiteral("Grab\r\nhold"), true);
        // The carriage return and the line feed are replaced one by one, which explains the two
        // blanks between the words.
        QCOMPARE(cmds.document->findBlockByNumber(0).text(), QStringLiteral("; Grab  hold"));
        QCOMPARE(cmds.document->blockCount(), 9);

        // A new naming comment goes directly above the header.
        QCommand *b = cmds.at(1);
        b->setName(QStringLiteral("Button b"), true);
        QCOMPARE(b->name(true), QStringLiteral("Button b"));
        QCOMPARE(cmds.document->findBlockByNumber(5).text(), QStringLiteral("; Button b"));
        QCOMPARE(b->name(false), QStringLiteral("b"));
        verifyList(cmds);

        // Typing over the "name" value is seen at once.
        setLine(cmds, 7, QStringLiteral("name = \"bb\""));
        QCOMPARE(cmds.at(1)->name(false), QStringLiteral("bb"));
    }

    void find()
    {
        QCommands cmds(nullptr);
        setText(cmds, group("a", "a") + group("b", "b") + group("a", "x") + group("A", "y"));
        // The search starts at the given index and includes it, so starting at 1 skips the first
        // match and finds index 2. Names are compared with regard to case.
        QCOMPARE(cmds.find(0, QStringLiteral("a")), 0);
        QCOMPARE(cmds.find(1, QStringLiteral("a")), 2);
        QCOMPARE(cmds.find(3, QStringLiteral("a")), -1);
        QCOMPARE(cmds.find(0, QStringLiteral("A")), 3);
        QCOMPARE(cmds.find(0, QStringLiteral("c")), -1);
        QCOMPARE(cmds.find(4, QStringLiteral("a")), -1);
        // uint(-1) is the largest unsigned value. It must be treated as out of range and must not
        // wrap round to the first command when an index is added to it.
        QCOMPARE(cmds.find(uint(-1), QStringLiteral("a")), -1);
        QVERIFY(!cmds.at(4));
        QVERIFY(!cmds.at(uint(-1)));
    }

    void add()
    {
        QCommands cmds(nullptr);
        QCommand *first = cmds.add();
        QVERIFY(first);
        QCOMPARE(cmds.count(), 1u);
        QCOMPARE(cmds.at(0), first);
        // Even in an empty document the new header is preceded by an empty line. The returned
        // pointer is the element the analysis made for that header, so it is already in the list.
        QCOMPARE(cmds.text(), QStringLiteral("\n[Command]\n"));

        setText(cmds, group("a", "a"));
        QCommand *added = cmds.add();
        QCOMPARE(cmds.count(), 2u);
        QCOMPARE(cmds.at(1), added);
        QCOMPARE(cmds.text(), group("a", "a") + QStringLiteral("\n[Command]\n"));
        QVERIFY(added->name(false).isEmpty());
        verifyList(cmds);
    }

    void insert()
    {
        QCommands cmds(nullptr);
        const QString a = group("a", "a"), b = QStringLiteral("; B\n") + group("b", "b");
        setText(cmds, a + b);

        // At the very start, the old first command stays as it was.
        QCommand *inserted = cmds.insert(0);
        QCOMPARE(cmds.count(), 3u);
        QCOMPARE(cmds.at(0), inserted);
        // An inserted command brings an empty line below its header, which separates it from the
        // command that follows; add() places its empty line above instead.
        QCOMPARE(cmds.text(), QStringLiteral("[Command]\n\n") + a + b);
        QCOMPARE(commandNames(cmds), QStringList({"", "a", "b"}));

        // Above a naming comment, which stays with its command.
        setText(cmds, a + b);
        inserted = cmds.insert(1);
        QCOMPARE(cmds.at(1), inserted);
        QCOMPARE(cmds.text(), a + QStringLiteral("[Command]\n\n") + b);
        QCOMPARE(cmds.at(2)->name(true), QStringLiteral("B"));
        verifyList(cmds);

        // Out of range appends.
        setText(cmds, a);
        inserted = cmds.insert(7);
        QCOMPARE(cmds.count(), 2u);
        QCOMPARE(cmds.at(1), inserted);
        QCOMPARE(cmds.text(), a + QStringLiteral("\n[Command]\n"));
    }

    void remove()
    {
        QCommands cmds(nullptr);
        const QString a = group("a", "a"), b = QStringLiteral("; B\n") + group("b", "b"), c = group("c", "c");
        setText(cmds, a + b + c);
        // With three commands, index 3 is the first one out of range. Such calls must leave the
        // text untouched.
        cmds.remove(3);
        cmds.remove(uint(-1));
        QCOMPARE(cmds.text(), a + b + c);
        cmds.remove(1);
        // The naming comment above the header goes together with its command. If it stayed behind,
        // it would stand directly above the next header and name that command.
        QCOMPARE(cmds.text(), a + c);
        QCOMPARE(commandNames(cmds), QStringList({"a", "c"}));
        cmds.remove(1);
        cmds.remove(0);
        QCOMPARE(cmds.count(), 0u);
        QVERIFY(cmds.text().isEmpty());
    }

    void duplicate()
    {
        QCommands cmds(nullptr);
        const QString a = group("a", "a"), b = QStringLiteral("; B\n") + group("b", "b");
        const QString tail = QStringLiteral("\n[Statedef -1]\n");

        // The copy goes above the next command.
        setText(cmds, a + b + tail);
        cmds.duplicate(0);
        // The copy stops before the naming comment of the next command, so that comment is neither
        // copied nor separated from its header.
        QCOMPARE(cmds.text(), a + a + b + tail);
        QCOMPARE(commandNames(cmds), QStringList({"a", "a", "b"}));

        // The last command is copied with its naming comment and the empty
        // line it owns, above the group that follows it.
        setText(cmds, a + b + tail);
        cmds.duplicate(1);
        QCOMPARE(cmds.text(), a + b + QLatin1Char('\n') + b + tail);
        QCOMPARE(cmds.at(2)->name(true), QStringLiteral("B"));

        // At the end of a text that ends with a line break.
        setText(cmds, a + b);
        cmds.duplicate(1);
        QCOMPARE(cmds.text(), a + b + b);

        // At the end of a text without a final line break: still a line of
        // its own, and the text still ends as it did.
        QString open = a + b;
        // Cuts the final line break, so the last line of the second command is also the last line
        // of the text. A plain append would join the copied comment to that line.
        open.chop(1);
        setText(cmds, open);
        cmds.duplicate(1);
        QCOMPARE(cmds.text(), a + b + b.chopped(1));
        QCOMPARE(cmds.count(), 3u);
        verifyList(cmds);

        setText(cmds, a);
        cmds.duplicate(1);
        QCOMPARE(cmds.text(), a);
    }

    void move_data()
    {
        QTest::addColumn<uint>("from");
        QTest::addColumn<uint>("to");
        QTest::addColumn<bool>("finalBreak");
        QTest::addColumn<QString>("order");
        // The target is the index the command has after the move: taking A from 0 to 2 gives B, C,
        // A. If either index is out of range, nothing moves.
        QTest::newRow("first to last") << 0u << 2u << true << "BCA";
        QTest::newRow("last to first") << 2u << 0u << true << "CAB";
        QTest::newRow("first to middle") << 0u << 1u << true << "BAC";
        QTest::newRow("middle to last") << 1u << 2u << true << "ACB";
        QTest::newRow("first to last, open end") << 0u << 2u << false << "BCA";
        QTest::newRow("last to first, open end") << 2u << 0u << false << "CAB";
        QTest::newRow("same place") << 1u << 1u << true << "ABC";
        QTest::newRow("from out of range") << 3u << 0u << true << "ABC";
        QTest::newRow("to out of range") << 0u << 3u << true << "ABC";
    }

    void move()
    {
        QFETCH(uint, from);
        QFETCH(uint, to);
        QFETCH(bool, finalBreak);
        QFETCH(QString, order);

        // Each command with a naming comment and an empty line of its own.
        auto text = [](const QString &letters) {
            QString t;
            for (const QChar c : letters)
                t += QStringLiteral("; %1\n").arg(c) + group(c, c.toLower()) + QLatin1Char('\n');
            return t;
        };
        const QString head = QStringLiteral("[Defaults]\ncommand.time = 15\n\n");
        QString before = head + text(QStringLiteral("ABC"));
        QString after = head + text(order);
        if (!finalBreak) {
            // Two characters have to go: the break that ends the empty line and the one before it.
            // The last command then ends on its "time" line with no break after it.
            before.chop(2);
            after.chop(2);
        }
        QCommands cmds(nullptr);
        setText(cmds, before);
        cmds.move(from, to);
        if (finalBreak) {
            QCOMPARE(cmds.text(), after);
        } else {
            // Where the text ends without a line break, the moved lines still
            // stand on lines of their own, and no line is lost or joined.
            auto nonEmptyLines = [](const QString &t) {
                QStringList lines = t.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                // Sorting makes the comparison independent of order. It shows that the same lines
                // are present in the same numbers, and the joined naming comments check the order
                // itself.
                lines.sort();
                return lines;
            };
            QCOMPARE(nonEmptyLines(cmds.text()), nonEmptyLines(before));
            QVERIFY(!cmds.text().endsWith(QLatin1String("\n\n")));
        }
        QString joined;
        for (uint i = 0; i < cmds.count(); ++i)
            joined += cmds.at(i)->name(true);
        QCOMPARE(joined, order);
        verifyList(cmds);

        // One undo step.
        if (order != QLatin1String("ABC")) {
            // A move takes text out in one place and puts it in at another, but a single undo has
            // to revert both. Rows that leave the order as it was are skipped, since there is no
            // move to take back.
            cmds.document->undo();
            QCOMPARE(cmds.text(), before);
            verifyList(cmds);
        }
    }

    void autoOrganize()
    {
        QCommands cmds(nullptr);
        const QString text = group("one", "x") + group("three", ">a") + group("two", "a, b")
            + group("three too", "F, F, F") + QStringLiteral("[Command]\nname = \"none\"\n\n[Statedef -1]\n");
        setText(cmds, text);
        // The weights are 1 for x, 3 for >a, 2 for a, b, 3 for F, F, F and 0 for the command
        // without notation.
        QCOMPARE(lengths(cmds), QList<int>({1, 3, 2, 3, 0}));
        QSignalSpy updated(&cmds, &QElementTextEditor::updated);
        cmds.autoOrganize();
        // Longer commands come first. The two with weight 3 keep their relative order, so the sort
        // has to be stable: "three" stood before "three too" and still does.
        QCOMPARE(commandNames(cmds), QStringList({"three", "three too", "two", "one", "none"}));
        QCOMPARE(lengths(cmds), QList<int>({3, 3, 2, 1, 0}));
        // However many commands change places, listeners get one update. The spy is made after the
        // text is set, so loading is not counted.
        QCOMPARE(updated.count(), 1);
        QVERIFY(cmds.text().endsWith(QStringLiteral("[Statedef -1]\n")));
        verifyList(cmds);

        // Already in order: nothing moves.
        const QString sorted = cmds.text();
        cmds.autoOrganize();
        QCOMPARE(cmds.text(), sorted);

        // The second autoOrganize() moved nothing and so must add no undo step; otherwise this
        // undo would not bring back the text from before the first call.
        cmds.document->undo();
        QCOMPARE(cmds.text(), text);
        QCOMPARE(commandNames(cmds), QStringList({"one", "three", "two", "three too", "none"}));

        setText(cmds, group("a", "a"));
        cmds.autoOrganize();
        QCOMPARE(cmds.text(), group("a", "a"));
    }

    void listModel()
    {
        QCommands cmds(nullptr);
        // The tester checks the model's consistency on its signals, so it is attached before the
        // first text arrives. Being declared after cmds, it is destroyed before the model it
        // watches.
        QAbstractItemModelTester tester(&cmds.organizer, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCommandsOrg &org = cmds.organizer;
        QCOMPARE(org.owner(), &cmds);

        setText(cmds, group("a", "a") + group("b", ">b") + group("c", "c"));
        QCOMPARE(org.rowCount(), 3);
        QCOMPARE(org.data(org.index(1, 0)).toString(), QStringLiteral("b"));
        QVERIFY(!org.data(org.index(1, 0), Qt::EditRole).isValid());
        QVERIFY(!org.data(QModelIndex()).isValid());
        QCOMPARE(org.rowCount(org.index(0, 0)), 0);

        // The spies start after the initial text, so the counts below belong to the single edits
        // that follow.
        QSignalSpy inserted(&org, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&org, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&org, &QAbstractItemModel::dataChanged);

        setLine(cmds, 5, QStringLiteral("name = \"bee\""));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(org.data(org.index(1, 0)).toString(), QStringLiteral("bee"));

        cmds.insert(1);
        QCOMPARE(inserted.count(), 1);
        // Argument 1 of rowsInserted is the first new row. An insertion in the middle has to
        // report its true position, or attached views would show the wrong rows.
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        org.remove(1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 1);

        org.move(0, 2);
        QCOMPARE(commandNames(cmds), QStringList({"bee", "c", "a"}));
        org.autoOrganize();
        // "bee" has the notation >b and weighs 3, the other two weigh 1, so the list is already
        // sorted and stays as it is.
        QCOMPARE(commandNames(cmds), QStringList({"bee", "c", "a"}));

        org.beginMacro();
        cmds.add();
        cmds.add();
        org.endMacro();
        QCOMPARE(org.rowCount(), 5);
        // Both additions fall into the macro, so one undo takes the row count from 5 back to 3.
        cmds.document->undo();
        QCOMPARE(org.rowCount(), 3);
        org.endMacro(); // unmatched: nothing to close
        verifyList(cmds);
    }

    void pasteKeepsDocumentOrder()
    {
        // Several commands arriving in one edit are listed in the order of
        // the text, wherever they land.
        QCommands cmds(nullptr);
        setText(cmds, group("a", "a") + group("d", "d"));
        QTextCursor cursor(cmds.document->findBlockByNumber(4));
        cursor.insertText(group("b", "b") + group("c", "c"));
        QCOMPARE(commandNames(cmds), QStringList({"a", "b", "c", "d"}));
        verifyList(cmds);

        cursor = QTextCursor(cmds.document);
        cursor.insertText(group("0", "x") + group("1", "y"));
        QCOMPARE(commandNames(cmds), QStringList({"0", "1", "a", "b", "c", "d"}));
        verifyList(cmds);

        // Turning one header into another kind and another line into a
        // header in a single edit.
        cursor = QTextCursor(cmds.document);
        cursor.setPosition(cmds.document->findBlockByNumber(4).position());
        cursor.setPosition(cmds.document->findBlockByNumber(9).position(), QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("[State]\nname = \"s\"\ncommand = a\ntime = 1\n[command]\n"));
        QCOMPARE(commandNames(cmds), QStringList({"0", "a", "b", "c", "d"}));
        verifyList(cmds);
    }

    // A reference must let go of its command when the line goes, even after
    // the pool hands the same object to a new command.
    void referencesNoticeReuse_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("remove") << "remove";
        QTest::newRow("clear") << "clear";
        QTest::newRow("reload") << "reload";
        QTest::newRow("retyped") << "retyped";
        QTest::newRow("destroyed") << "destroyed";
    }

    void referencesNoticeReuse()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("other.cmd"));
        QVERIFY(writeAll(path, group("x", "x").toUtf8()));

        // Held by pointer so that the "destroyed" row can end the object while the references
        // below are still alive.
        auto cmds = std::make_unique<QCommands>(nullptr);
        setText(*cmds, group("a", "a") + group("b", "b"));
        QCommand *first = cmds->at(0);
        QTextElementRef<QCommand> command(first);
        // References a parameter as well as its command, because the two come from separate pools
        // and both must be noticed as gone.
        QTextElementRef<QGroupParam> param(first->findByName(QStringLiteral("name")));
        QTextElementRef<QCommand> other(cmds->at(1));
        QCOMPARE(command.get(), first);
        QVERIFY(param.get());

        // An edit that keeps the line's kind keeps the element.
        first->setName(QStringLiteral("renamed"), false);
        QCOMPARE(command.get(), first);
        QVERIFY(param.get());

        if (how == "remove") {
            cmds->remove(0);
            // Removing the first command must not disturb a reference to the second, which now
            // stands at index 0.
            QCOMPARE(other.get(), cmds->at(0));
        } else if (how == "clear") {
            cmds->clear();
        } else if (how == "reload") {
            QVERIFY(cmds->load(path, 0, false));
        } else if (how == "retyped") {
            // Both lines become comments. The line numbers do not change, yet the header no longer
            // makes a command and the second line no longer makes a parameter.
            setLine(*cmds, 0, QStringLiteral("; a"));
            setLine(*cmds, 1, QStringLiteral("; name"));
        } else if (how == "destroyed") {
            // The last command file going trims the pools: the objects are deleted.
            cmds.reset();
        }
        QCOMPARE(command.get(), nullptr);
        QCOMPARE(param.get(), nullptr);
        if (how == "clear" || how == "reload" || how == "destroyed")
            QCOMPARE(other.get(), nullptr);
        // Once the object is destroyed there is nothing left to add to, so the reuse check below
        // is left out for that row.
        if (!cmds)
            return;

        // The freed command is the next one handed out; the old reference
        // still refuses it.
        QCommand *added = cmds->add();
        QVERIFY(added);
        // Getting the same address again is expected after removing or clearing. In the other rows
        // it is not required, since a reloaded file, for instance, needs a command of its own
        // first.
        if (how == "remove" || how == "clear")
            QCOMPARE(added, first);
        QCOMPARE(command.get(), nullptr);
        QCOMPARE(QTextElementRef<QCommand>(added).get(), added);
    }

    void destructionReturnsCommands()
    {
        // No other command file exists here, so every pooled object is one
        // of this file's.
        {
            QCommands cmds(nullptr);
            setText(cmds, group("a", "a") + group("b", "b"));
            // The difference between all pooled objects and the free ones is the number in use,
            // here one per group. The inner scope ends the QCommands, after which both pools must
            // be empty. A QCommands object kept alive elsewhere in the program would break these
            // counts.
            QCOMPARE(QCommand::pool().count() - QCommand::pool().freeCount(), 2);
            QCOMPARE(QCommandParam::pool().count() - QCommandParam::pool().freeCount(), 2);
        }
        QCOMPARE(QCommand::pool().count(), 0);
        QCOMPARE(QCommandParam::pool().count(), 0);
    }

    void corpus_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("kfm") << "kfm/kfm.cmd";
        QTest::newRow("catwalk") << "catwalk/Command.cmd";
    }

    void corpus()
    {
        REQUIRE_CORPUS();
        QFETCH(QString, path);
        QProject project;
        // The project is declared first, so it outlives the commands that hold on to it.
        QCommands cmds(&project);
        QAbstractItemModelTester tester(&cmds.organizer, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(cmds.load(corpusPath(path), 0, false));
        QCOMPARE(cmds.fileType(), FileCMD);
        const QString original = cmds.text();

        // Every [Command] header of the text, and each one's own lines.
        static const QRegularExpression header(QStringLiteral("^\\s*\\[command\\]"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression nameLine(QStringLiteral("^name\\s*=\\s*\"([^\"]*)\""));
        // The equals sign must follow the word, apart from blanks, so lines such as command.time
        // do not match. The capture ends at a semicolon, which keeps comments out.
        static const QRegularExpression commandLine(QStringLiteral("^command\\s*=([^;]*)"));
        QStringList expectedNames, expectedCommands;
        const QStringList lines = original.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (!header.match(lines.at(i)).hasMatch())
                continue;
            QString name, command;
            // A group reaches to the next line that starts with a bracket. The isNull() tests keep
            // the first match, in line with the rule that the first "command" line counts.
            for (int j = i + 1; j < lines.size() && !lines.at(j).trimmed().startsWith(QLatin1Char('[')); ++j) {
                const QRegularExpressionMatch n = nameLine.match(lines.at(j));
                if (n.hasMatch() && name.isNull())
                    name = n.captured(1);
                const QRegularExpressionMatch c = commandLine.match(lines.at(j));
                if (c.hasMatch() && command.isNull())
                    command = c.captured(1).remove(QRegularExpression(QStringLiteral("\\s")));
            }
            expectedNames.append(name);
            expectedCommands.append(command);
        }
        QCOMPARE(int(cmds.count()), expectedNames.size());
        // Keeps the loops below from passing on an empty list, and makes count() - 1 a usable
        // index, since on an unsigned zero it would wrap.
        QVERIFY(cmds.count() > 10);
        QCOMPARE(commandNames(cmds), expectedNames);
        for (uint i = 0; i < cmds.count(); ++i) {
            // The engine's files put no blanks where the writer does not
            // write them, so without blanks both must agree.
            QString written = cmds.at(i)->command();
            QCOMPARE(written.remove(QLatin1Char(' ')), expectedCommands.at(int(i)));
            // A length of 0 would mean that the command has no notation line.
            QVERIFY(cmds.at(i)->length() >= 1);
        }
        QCOMPARE(cmds.organizer.rowCount(), int(cmds.count()));

        // Edits that change nothing leave the text as it was.
        const QStringList loadedNames = commandNames(cmds);
        // Tries the first, a middle and the last command, because the ends of the list are where
        // neighbouring text is missing. Each pair of calls has to cancel out exactly: a copy
        // appears at i + 1, so removing that index must restore the text to the character.
        for (uint i : {0u, cmds.count() / 2, cmds.count() - 1}) {
            cmds.move(i, i);
            QCOMPARE(cmds.text(), original);
            cmds.insert(i);
            cmds.remove(i);
            QCOMPARE(cmds.text(), original);
            cmds.duplicate(i);
            QCOMPARE(cmds.count(), uint(expectedNames.size() + 1));
            cmds.remove(i + 1);
            QCOMPARE(cmds.text(), original);
        }
        cmds.autoOrganize();
        const QList<int> sorted = lengths(cmds);
        // With std::greater the test accepts equal neighbours and fails only where a longer
        // command follows a shorter one.
        QVERIFY(std::is_sorted(sorted.cbegin(), sorted.cend(), std::greater<int>()));
        QCOMPARE(int(cmds.count()), expectedNames.size());
        cmds.document->undo();
        QCOMPARE(cmds.text(), original);
        QCOMPARE(commandNames(cmds), loadedNames);
        verifyList(cmds);
    }

private:
    // Declared before m_model, so it would be destroyed after it even if cleanupTestCase() had not
    // run.
    QTemporaryDir m_dir;
    std::unique_ptr<QModelStartup> m_model;
};

// Supplies main(), which creates the application object and runs the private slots. The moc output
// has to be included below because the class with Q_OBJECT is defined in a source file and not in
// a header.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
