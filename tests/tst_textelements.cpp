/*
 * Runs a document's element analysis through Qt Test and checks what it reports and leaves behind.
 * A test typically builds a TestDocument, enables the kinds it needs, sets a text, edits it, and
 * then looks at the element on a line, at the logged runs of change records and at the logged
 * update flags. The widest check compares the state reached by incremental edits with a fresh
 * analysis of the same text, which must be equal. The vocabulary has to be registered before the
 * first test; the registry and the element pools are shared by the tests, while documents are
 * local to them.
 */
#include "elementfixture.h"

#include "text/qtokenizer.h"

#include <QRandomGenerator>
#include <QtTest>

using Kind = QTextElementChangeKind;

namespace {

// Turns one run of change records into a short string such as "R16 A32 U16", so that a single
// QCOMPARE checks kind, type and order together. The number is the element type: in the
// expectations below 8 is a name comment, 16 a parameter, 32 an unknown group and 64 a singleton
// group. A kind that is neither Removed nor Added prints as U.
QString kinds(const QList<TestDocument::Record> &run)
{
    QStringList out;
    for (const TestDocument::Record &r : run) {
        const char *k = r.kind == Kind::Removed ? "R" : r.kind == Kind::Added ? "A" : "U";
        out << QStringLiteral("%1%2").arg(QLatin1String(k)).arg(r.type);
    }
    return out.join(QLatin1Char(' '));
}

const QString kDef = QStringLiteral(
    "[Info]\n"                  // 0
    "name = \"Kung Fu Man\"\n"  // 1
    "mugenversion = 1.0\n"      // 2
    "localcoord = 320, 240\n"   // 3
    "\n"                        // 4
    "[Files]\n"                 // 5
    "sprite = kfm.sff\n"        // 6
    "anim = kfm.air\n"          // 7
    "st = kfm.cns\n");          // 8

} // namespace

// Has to be a macro: a failing QCOMPARE returns from the function it stands in, and here that must
// be the test itself. The first check wants no broken rule, the second wants the description
// reached by edits to equal that of a new analysis of the same text. The argument is evaluated
// several times, so pass a plain variable.
#define VERIFY_CONSISTENT(doc)                                                   \
    do {                                                                         \
        QCOMPARE(brokenRule(doc), QString());                                    \
        QCOMPARE((doc).describe(), freshDescription((doc).text()));              \
    } while (0)

// Qt Test runs the private slots as tests in the order of their declaration. A slot ending in
// "_data" fills the table for the slot of the same name, which then runs once for each row.
class TestTextElements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTestVocabulary(); }

    // The registry and the pools outlive the single documents, so they are emptied once, after the
    // last test has destroyed its own.
    void cleanupTestCase()
    {
        clearElementRegistry();
        releaseTextElementPools();
    }

    void firstCharTest_data()
    {
        // The low byte of a descriptor is the kind, the bytes above it are the characters to
        // match, lowest first. So 0x425B04 is kind 4 with '[' (0x5B) and 'B' (0x42). Kinds 3 to 5
        // compare one, two or three characters exactly; kinds 6 to 8 do the same but take either
        // case of a letter.
        QTest::addColumn<quint32>("descriptor");
        QTest::addColumn<QString>("ch");
        QTest::addColumn<bool>("passes");
        // Kinds 0 and 9 lie on both sides of the range in use. They must refuse even the character
        // that their own second byte holds.
        QTest::newRow("kind 0 never") << quint32(0x5B00) << "[" << false;
        QTest::newRow("kind 9 never") << quint32(0x5B09) << "[" << false;
        QTest::newRow("kind 1 any") << quint32(1) << "x" << true;
        QTest::newRow("kind 1 nul") << quint32(1) << QString() << true;
        QTest::newRow("kind 2 digit") << quint32(2) << "7" << true;
        QTest::newRow("kind 2 minus") << quint32(2) << "-" << true;
        QTest::newRow("kind 2 letter") << quint32(2) << "a" << false;
        QTest::newRow("kind 3 bracket") << quint32(0x5B03) << "[" << true;
        QTest::newRow("kind 3 other") << quint32(0x5B03) << "]" << false;
        QTest::newRow("kind 4 second") << quint32(0x425B04) << "B" << true;
        QTest::newRow("kind 5 third") << quint32(0x43425B05) << "C" << true;
        QTest::newRow("kind 5 none") << quint32(0x43425B05) << "D" << false;
        QTest::newRow("kind 6 upper") << quint32(0x4E06) << "N" << true;
        QTest::newRow("kind 6 lower") << quint32(0x4E06) << "n" << true;
        QTest::newRow("kind 6 other") << quint32(0x4E06) << "m" << false;
        QTest::newRow("kind 7 second lower") << quint32(0x534E07) << "s" << true;
        QTest::newRow("kind 8 third lower") << quint32(0x41534E08) << "a" << true;
        QTest::newRow("kind 8 none") << quint32(0x41534E08) << "b" << false;
    }

    void firstCharTest()
    {
        QFETCH(quint32, descriptor);
        QFETCH(QString, ch);
        QFETCH(bool, passes);
        // An empty string stands for the null character, since at(0) must not be called on an
        // empty string.
        QCOMPARE(QTextElementReg::firstCharPasses(descriptor, ch.isEmpty() ? QChar() : ch.at(0)), passes);
    }

    void tokensCarryTheirPlaceOnTheLine()
    {
        TestDocument doc;
        doc.enableVocabulary();
        // The line mixes tabs, a quoted string and a number without a leading digit, so that a
        // column counted after skipping blanks, or taken from the text of a token, would show up
        // as wrong.
        const QString line = QStringLiteral("\tsprite =\t\"a b\"  .5 ; c");
        doc.setText(line + QStringLiteral("\n[x]"));
        QTokenizer tok(line);
        // The caller reads the first token and hands its code on; recognizeLine() continues from
        // the tokenizer's current place.
        const int code = tok.next();
        QList<QElementToken> tokens;
        doc.recognizeLine(doc.document->firstBlock(), tok, code, tokens);
        QCOMPARE(tokens.size(), 5); // the last one is the comment: a "[" line follows
        // Column and end are offsets in the raw line, with the end exclusive. The string takes 10
        // to 15 with its quotes although its text is just "a b", and ".5" takes 17 to 19 although
        // its text becomes "0.5". The comment has no place and gives -1 for both.
        const int columns[] = {1, 8, 10, 17, -1};
        const int ends[] = {7, 9, 15, 19, -1};
        const char *texts[] = {"sprite", "=", "a b", "0.5", " c"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(tokens.at(i).column, columns[i]);
            QCOMPARE(tokens.at(i).end, ends[i]);
            QCOMPARE(tokens.at(i).text, QString::fromLatin1(texts[i]));
        }
        QCOMPARE(tokens.at(4).code, 1);
    }

    // A long line is read only as far as its kind is decided: whatever the
    // rest of it holds, each line gets the element that reading all of it
    // gives, before and after edits in its tail and in its head.
    void longLinesGetTheKindTheWholeLineGives_data()
    {
        // The heads cover lines whose kind is settled by the first few tokens, lines that need a
        // closing bracket which may come only in the tail, and lines that match nothing.
        QTest::addColumn<QString>("head");
        QTest::newRow("header") << QStringLiteral("[Info] ");
        QTest::newRow("header, no blank") << QStringLiteral("[Info]");
        QTest::newRow("two-word header") << QStringLiteral("[Scene Def] ");
        QTest::newRow("two-word header, wrong second") << QStringLiteral("[Scene Foo] ");
        QTest::newRow("unknown header") << QStringLiteral("[Statedef 200, x] ");
        QTest::newRow("header without bracket") << QStringLiteral("[Files ");
        QTest::newRow("bracket alone") << QStringLiteral("[ ");
        QTest::newRow("file parameter") << QStringLiteral("sprite = ");
        QTest::newRow("string parameter") << QStringLiteral("name = \"x\" ");
    }

    void longLinesGetTheKindTheWholeLineGives()
    {
        QFETCH(QString, head);
        QString tail;
        // Each round adds 26 characters, so the tail ends at 20020. It holds a ']' inside a string
        // as well as one outside, which must not be taken for each other when a header is still
        // open.
        while (tail.size() < 20000)
            tail += QStringLiteral("name = \"a ] b\" [x] 1, 2.5 ");
        TestDocument doc;
        doc.enableVocabulary();
        auto whole = [&doc]() {
            const QTextBlock block = doc.document->firstBlock();
            const QString line = block.text();
            QTokenizer tok(line);
            const int code = tok.next();
            QList<QElementToken> tokens;
            const QTextElementReg *reg = doc.recognizeLine(block, tok, code, tokens);
            return reg ? QStringLiteral("%1:%2").arg(int(reg->type())).arg(int(reg->subType())) : QString();
        };
        auto read = [&doc]() {
            const QTextElement *e = doc.elementOnLine(0);
            return e ? QStringLiteral("%1:%2").arg(int(e->type())).arg(int(e->subType())) : QString();
        };
        // A comment at the end, and a header below that makes it a token of its own.
        doc.setText(head + tail + QStringLiteral("; end\n[Files]\nsprite = a.sff"));
        QCOMPARE(read(), whole());
        // Position 15000 lies deep in the tail, far behind the tokens that decide most of the
        // heads.
        doc.edit(doc.pos(0, 15000), doc.pos(0, 15000), QStringLiteral("]"));
        QCOMPARE(read(), whole());
        // Overwrites the second character, which changes the word or the bracket that decides the
        // kind. The next edit puts the character back, so the line has to regain its first kind.
        doc.edit(doc.pos(0, 1), doc.pos(0, 2), QStringLiteral("X"));
        QCOMPARE(read(), whole());
        doc.edit(doc.pos(0, 1), doc.pos(0, 2), head.mid(1, 1));
        QCOMPARE(read(), whole());
        VERIFY_CONSISTENT(doc);
    }

    void emptyDocumentReportsNothing()
    {
        TestDocument doc;
        doc.enableVocabulary();
        // Calls the change handler directly on an empty document, with nothing changed and then
        // with one character removed, to see that it copes with there being no element to start
        // from.
        doc.contentsChanged(0, 0, 0);
        doc.contentsChanged(0, 1, 0);
        doc.setText(QString());
        // Lines that are empty or blank give no element, so even a text with several lines leaves
        // the list, the runs and the updates empty.
        doc.setText(QStringLiteral("\n\n   \n"));
        QVERIFY(!doc.firstElement);
        QVERIFY(doc.runs.isEmpty());
        QVERIFY(doc.updates.isEmpty());
    }

    void nameCommentNeedsGroupBelow()
    {
        TestDocument doc;
        doc.enableVocabulary();
        // Empty lines between the comment and the header do not separate them. The name is the
        // comment's text without the ';' and the blank after it.
        doc.setText(QStringLiteral("; Jump\n\n\n[Begin Action 200]\n"));
        auto *comment = doc.on<QNameComment>(0);
        QVERIFY(comment);
        QCOMPARE(comment->name(), QStringLiteral("Jump"));
        QCOMPARE(doc.elementOnLine(3)->type(), UnknownGroup);

        // Any other text between the two does separate them, so the comment loses its element. "x
        // = 1" has none either, as the vocabulary does not know that name.
        doc.setText(QStringLiteral("; Jump\nx = 1\n[Begin Action 200]\n"));
        QVERIFY(!doc.elementOnLine(0));
        QVERIFY(!doc.elementOnLine(1));

        // Without name comments enabled the line is plain text.
        TestDocument plain;
        plain.enableElements(true, UnknownGroup, 0);
        plain.setText(QStringLiteral("; Jump\n[Begin Action 200]\n"));
        QVERIFY(!plain.elementOnLine(0));
        QVERIFY(plain.elementOnLine(1));
    }

    void editInsideLineUpdatesOrReplaces()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(kDef);
        QTextElement *param = doc.elementOnLine(1);
        doc.clearLog();

        // Typing inside the value keeps the kind: one Updated record.
        doc.edit(doc.pos(1, 9), doc.pos(1, 9), QStringLiteral("x"));
        QCOMPARE(doc.runs.size(), 1);
        QCOMPARE(kinds(doc.runs.first()), QStringLiteral("U16"));
        // The record must point at the same object as before: an edit that keeps the kind updates
        // the element in place, so pointers held elsewhere stay good.
        QCOMPARE(doc.runs.first().first().element, param);
        // The flag is false when elements were only updated and true as soon as one was added or
        // removed.
        QCOMPARE(doc.updates, QList<bool>{false});
        QCOMPARE(doc.on<QStringParam>(1)->text(), QStringLiteral("Kxung Fu Man"));

        // Making the line a header gives a group: Removed, then Added; the
        // line after a change is always read again too.
        doc.clearLog();
        doc.edit(doc.pos(1, 0), doc.pos(2, 0) - 1, QStringLiteral("[Other]"));
        QCOMPARE(doc.runs.size(), 1);
        QCOMPARE(kinds(doc.runs.first()), QStringLiteral("R16 A32 U16"));
        QCOMPARE(doc.updates, QList<bool>{true});
        VERIFY_CONSISTENT(doc);

        // A line that no recogniser takes loses its element.
        doc.clearLog();
        // Turns "mugenversion" into "zzgenversion". The edit ends inside the line, and the run
        // holds the removal alone.
        doc.edit(doc.pos(2, 0), doc.pos(2, 2), QStringLiteral("zz"));
        QCOMPARE(kinds(doc.runs.first()), QStringLiteral("R16"));
        QVERIFY(!doc.elementOnLine(2));
        VERIFY_CONSISTENT(doc);
    }

    void deletedLinesAreReportedBottomUp()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(kDef);
        // Listed from the bottom up, in the order in which the records must arrive. The pointers
        // are taken before the edit because afterwards no line leads to them.
        const QList<QTextElement *> gone{doc.elementOnLine(5), doc.elementOnLine(3), doc.elementOnLine(2)};
        QTextElement *name = doc.elementOnLine(1);
        doc.clearLog();

        // From the middle of line 1 to the middle of line 5: the lines of the
        // three elements 2, 3 and 5 go, line 1 becomes "name les]".
        doc.edit(doc.pos(1, 5), doc.pos(5, 3), QString());
        QCOMPARE(doc.runs.size(), 1);
        const QList<TestDocument::Record> run = doc.runs.first();
        QCOMPARE(kinds(run), QStringLiteral("R64 R16 R16 R16"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(run.at(i).element, gone.at(i));
            // A line of -1 tells the receiver that the line itself is gone. It differs from the
            // last record, whose line still exists but no longer holds an element.
            QCOMPARE(run.at(i).line, -1);
        }
        QCOMPARE(run.at(3).element, name);
        QCOMPARE(run.at(3).line, 1); // its line stays, read as nothing
        for (const TestDocument::Record &r : run) {
            // While a removal is delivered the element is already marked not valid but is still
            // linked to its neighbours, so a receiver can look around from it. Only after the
            // delivery does it lose its owner.
            QVERIFY(!r.validDuringDelivery);
            QVERIFY(r.linkedDuringDelivery);
            QVERIFY(!r.element->owner); // released after the delivery
        }
        QCOMPARE(doc.updates, QList<bool>{true});
        VERIFY_CONSISTENT(doc);
    }

    void joiningAndSplittingLines()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(kDef);
        QTextElement *info = doc.elementOnLine(0);
        doc.clearLog();

        // "[Info]name = ..." is still the Info group; the parameter goes.
        doc.edit(doc.pos(1) - 1, doc.pos(1), QString());
        QCOMPARE(kinds(doc.runs.last()), QStringLiteral("R16 U64"));
        QCOMPARE(doc.elementOnLine(0), info);
        VERIFY_CONSISTENT(doc);

        // Splitting it again brings a new parameter on the lower line.
        doc.edit(doc.pos(0, 6), doc.pos(0, 6), QStringLiteral("\n"));
        QCOMPARE(kinds(doc.runs.last()), QStringLiteral("U64 A16"));
        QCOMPARE(doc.elementOnLine(0), info);
        QVERIFY(doc.on<QStringParam>(1));
        VERIFY_CONSISTENT(doc);

        // Splitting a parameter line in the middle leaves two plain lines.
        doc.edit(doc.pos(3, 12), doc.pos(3, 12), QStringLiteral("\n"));
        QVERIFY(!doc.elementOnLine(3));
        QVERIFY(!doc.elementOnLine(4));
        VERIFY_CONSISTENT(doc);
    }

    void editsMatchFullAnalysis_data()
    {
        // "from" and "to" are character positions in the document. They can be computed with
        // indexOf() on the string because a line break counts as one character in both.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("insert");
        const int size = kDef.size();
        QTest::newRow("insert line at top") << kDef << 0 << 0 << "[Top]\n";
        QTest::newRow("insert header in group") << kDef << kDef.indexOf("mugen") << kDef.indexOf("mugen") << "[Files]\n";
        QTest::newRow("delete across groups") << kDef << kDef.indexOf("version") << kDef.indexOf("anim") << QString();
        QTest::newRow("replace across groups") << kDef << 3 << kDef.indexOf("kfm.air") << "x]\n; c\n[Files]\nanim = ";
        QTest::newRow("delete everything") << kDef << 0 << size << QString();
        QTest::newRow("delete last line break") << kDef << size - 1 << size << QString();
        QTest::newRow("append at end") << kDef << size << size << "[BGdef]\n; n\n[x]";
        QTest::newRow("blank the first line") << kDef << 0 << 6 << "   ";
        QTest::newRow("comment above header") << kDef << kDef.indexOf("[Files]") << kDef.indexOf("[Files]") << "; named\n";
        // Position 4 is the '[' of the second line. The edit does not touch the comment above, yet
        // that comment loses the header it depends on, so the analysis has to look upwards from
        // the changed line too.
        QTest::newRow("break the comment's header") << QStringLiteral("; a\n[G]\nx") << 4 << 5 << "(";
        QTest::newRow("multi line paste") << kDef << kDef.indexOf("anim") << kDef.indexOf("anim") << "\n\n[Info]\nname = \"b\"\n;x\n";
    }

    void editsMatchFullAnalysis()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, insert);
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(text);
        VERIFY_CONSISTENT(doc);
        doc.edit(from, to, insert);
        VERIFY_CONSISTENT(doc);
        // Undo and redo change the text without going through the test's edit(), and must be
        // followed by the analysis just as well.
        doc.document->undo();
        QCOMPARE(doc.text(), text);
        VERIFY_CONSISTENT(doc);
        doc.document->redo();
        VERIFY_CONSISTENT(doc);
    }

    void undoRedoOfEditSequence()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(kDef);
        // Drops the steps made by setting the text, so that the first entry of texts is the state
        // with nothing left to undo.
        doc.document->clearUndoRedoStacks();
        QStringList texts{doc.text()};

        // From here on texts.at(i) is the document after i steps. Each edit must therefore be
        // exactly one undo step, or the comparisons in the loops below get out of line.
        doc.edit(doc.pos(0), doc.pos(0), QStringLiteral("; header\n"));
        texts << doc.text();
        doc.edit(doc.pos(3, 0), doc.pos(5, 0), QString());
        texts << doc.text();
        doc.edit(doc.pos(4, 0), doc.pos(4, 0), QStringLiteral("[Info]\nname = \"b\"\n"));
        texts << doc.text();
        // Replaces "Info" between the brackets, which gives "[BGdef]".
        doc.edit(doc.pos(1, 1), doc.pos(1, 5), QStringLiteral("BGdef"));
        texts << doc.text();
        // An edit block is one undo step.
        QTextCursor c(doc.document);
        c.beginEditBlock();
        c.setPosition(0);
        c.insertText(QStringLiteral("[A]\n"));
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("\nst0 = a.cns"));
        c.endEditBlock();
        texts << doc.text();
        VERIFY_CONSISTENT(doc);

        // Starts at the last but one text, because the last is the state the document is in now.
        for (int i = texts.size() - 2; i >= 0; --i) {
            doc.document->undo();
            QCOMPARE(doc.text(), texts.at(i));
            VERIFY_CONSISTENT(doc);
        }
        for (int i = 1; i < texts.size(); ++i) {
            doc.document->redo();
            QCOMPARE(doc.text(), texts.at(i));
            VERIFY_CONSISTENT(doc);
        }
    }

    // Random edits built from pieces of the vocabulary's lines and of text
    // that no recogniser takes; after each one the document must look as if
    // it had been analysed from scratch.
    void randomEditsMatchFullAnalysis()
    {
        static const QStringList pieces{
            QStringLiteral("[Info]"), QStringLiteral("[files]"), QStringLiteral("[Begin Action 1]"),
            QStringLiteral("name = \"x\""), QStringLiteral("localcoord = 1, 2"), QStringLiteral("mugenversion = 1.1"),
            QStringLiteral("sprite = a b.sff"), QStringLiteral("st1 = c.st"), QStringLiteral("; note"),
            QStringLiteral("\n"), QStringLiteral("\n\n"), QStringLiteral("x"), QStringLiteral("["), QStringLiteral("\""),
            QStringLiteral("="), QStringLiteral(" "), QStringLiteral("; a ; b"), QStringLiteral("name"),
        };
        // An unset SEED counts as 0, so a plain run always makes the same edits and a failure can
        // be repeated. Setting SEED gives another sequence, and STEPS can raise the number of
        // steps but not lower it below 400.
        QRandomGenerator rng(qEnvironmentVariableIntValue("SEED") + 20240601);
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(kDef);
        const int steps = qMax(400, qEnvironmentVariableIntValue("STEPS"));
        for (int step = 0; step < steps; ++step) {
            // Qt counts the final paragraph separator as a character, so the last position that
            // can be edited is one less than characterCount().
            const int size = doc.document->characterCount() - 1;
            const int from = int(rng.bounded(size + 1));
            // About one edit in four may span up to 59 characters and so cross several lines; the
            // others take at most 5. An end beyond the document is cut to its size.
            const int to = qMin(size, from + int(rng.bounded(rng.bounded(4) == 0 ? 60 : 6)));
            QString insert;
            // With n at 0 the step only deletes, and with an empty range as well it changes
            // nothing.
            const int n = int(rng.bounded(3));
            for (int i = 0; i < n; ++i)
                insert += pieces.at(int(rng.bounded(int(pieces.size()))));
            doc.edit(from, to, insert);
            const QString broken = brokenRule(doc);
            // Written out instead of using the macro, so that the message can name the step, the
            // range, the inserted text and the resulting document, which is what is needed to
            // repeat the case by hand.
            if (!broken.isEmpty() || doc.describe() != freshDescription(doc.text()))
                QFAIL(qPrintable(QStringLiteral("step %1 (%2..%3 <- %4): %5\n%6")
                                     .arg(step).arg(from).arg(to).arg(insert, broken, doc.text())));
            // Every 50th step takes back ten undo steps, so that undo is also tried on states
            // reached by random edits. The edits that follow then build on the older text.
            if (step % 50 == 49) {
                for (int u = 0; u < 10; ++u)
                    doc.document->undo();
                VERIFY_CONSISTENT(doc);
            }
        }
    }

    // The same for the framework's own edit operations, single and in blocks.
    void randomFrameworkEditsMatchFullAnalysis()
    {
        static const QStringList lines{
            QStringLiteral("[Info]"), QStringLiteral("[Files]"), QStringLiteral("[Begin Action 1]"),
            QStringLiteral("name = \"x\""), QStringLiteral("localcoord = 1, 2"), QStringLiteral("sprite = a b.sff"),
            QStringLiteral("; note"), QStringLiteral(""), QStringLiteral("x = 1"), QStringLiteral("st = s ; c"),
            QStringLiteral("[Info]\nname = \"y\""),
        };
        QRandomGenerator rng(qEnvironmentVariableIntValue("SEED") + 7);
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(kDef);
        const int steps = qMax(300, qEnvironmentVariableIntValue("STEPS"));
        for (int step = 0; step < steps; ++step) {
            const QList<QTextElement *> elements = doc.elements();
            // The element is null when the document has none, and the operations below that need
            // one are skipped.
            QTextElement *e = elements.isEmpty() ? nullptr : elements.at(int(rng.bounded(int(elements.size()))));
            const QString line = lines.at(int(rng.bounded(int(lines.size()))));
            const bool flag = rng.bounded(2) == 1;
            // In about one step of four the operation runs inside an edit block, and must give the
            // same result as outside one.
            const bool block = rng.bounded(4) == 0;
            if (block)
                doc.beginEdit();
            const int op = int(rng.bounded(8));
            // Text and description are kept from before the operation, since the failure message
            // shows both states.
            const QString before = doc.text();
            const QStringList describedBefore = doc.describe();
            switch (op) {
            case 0:
                doc.insertLineBefore(e, line, flag);
                break;
            case 1:
                doc.insertLineAfter(e, line, flag);
                break;
            case 2:
                if (e)
                    e->remove(flag);
                break;
            case 3:
                // Only single lines are given to setLineText(); the one entry that holds a line
                // break is left to the other operations.
                if (e && !line.contains(QLatin1Char('\n')))
                    e->setLineText(line, true);
                break;
            case 4:
                // Applies to group headers only. The new name is either made from the step number
                // or empty, so a known header can turn into an unknown one.
                if (auto *g = qobject_cast<QGroupHeader *>(e))
                    g->setName(flag ? QStringLiteral("n%1").arg(step) : QString());
                break;
            case 5:
                doc.appendLine(line);
                break;
            case 6:
                // Inside an edit block only the framework's own edits are
                // analysed; the document's undo is not one of them.
                if (!block)
                    doc.document->undo();
                break;
            default: {
                QElementCursor c(&doc);
                const int size = doc.document->characterCount() - 1;
                c.cursor.setPosition(int(rng.bounded(size + 1)));
                // Selects up to 19 characters from a random position, cut at the end of the
                // document. The selection may be empty.
                c.cursor.setPosition(qMin(size, c.cursor.position() + int(rng.bounded(20))), QTextCursor::KeepAnchor);
                if (flag)
                    doc.removeText(c);
                else
                    doc.insertText(c, line);
                break;
            }
            }
            if (block)
                doc.endEdit();
            const QString broken = brokenRule(doc);
            if (!broken.isEmpty() || doc.describe() != freshDescription(doc.text()))
                QFAIL(qPrintable(QStringLiteral("step %1 op %2 flag %3 block %4 line '%5' element %6: %7\nBEFORE:\n%8\n%9\nAFTER:\n%10\n%11\nFRESH:\n%12")
                                     .arg(step).arg(op).arg(flag).arg(block).arg(line)
                                     .arg(e ? e->firstBlock.blockNumber() : -1)
                                     .arg(broken, before, describedBefore.join(' '), doc.text(), doc.describe().join(' '),
                                          freshDescription(doc.text()).join(' '))));
        }
        // Both counters must be back at zero. A leftover editDepth or suppressCount would mean
        // that some operation did not close what it had opened.
        QCOMPARE(doc.editDepth, 0);
        QCOMPARE(doc.suppressCount, 0);
    }

    void groupCoversCommentsAndFollowingLines()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("; one\n;two\n[Info]\nname = \"a\"\n\n; lead\n[Files]\nsprite = s\n\n"));
        auto *info = doc.on<QGroupHeader>(2);
        auto *files = doc.on<QGroupHeader>(6);
        QCOMPARE(info->firstBlockNumber(), 0);
        QCOMPARE(info->lastBlockNumber(), 4);
        QCOMPARE(files->firstBlockNumber(), 5);
        // For the last group the result equals the block count, here 10, although the lines are
        // numbered 0 to 9. Callers must not take it for the number of an existing line.
        QCOMPARE(files->lastBlockNumber(), doc.document->blockCount());
        QCOMPARE(files->endPosition(), doc.document->characterCount() - 1);
        QCOMPARE(info->startPosition(), 0);
        // The end is exclusive: it is the position where the next group's leading comment starts.
        QCOMPARE(info->endPosition(), doc.pos(5));

        QElementCursor c(&doc);
        files->select(c);
        // Qt gives line breaks in selectedText() as U+2029 and not as '\n'.
        QCOMPARE(c.cursor.selectedText(), QStringLiteral("; lead\u2029[Files]\u2029sprite = s\u2029\u2029"));

        // An empty line or a blank before the ';' ends the run of comments.
        doc.setText(QStringLiteral("; one\n\n[Info]\n"));
        QCOMPARE(doc.elementOnLine(2)->firstBlockNumber(), 2);
        doc.setText(QStringLiteral("x ; one\n[Info]\n"));
        QCOMPARE(doc.elementOnLine(1)->firstBlockNumber(), 1);
        // A ';' directly after other text still makes a comment line, whereas a blank before the
        // ';' does not.
        QVERIFY(QGroupHeader::isCommentLine(QStringLiteral("x;y")));
        QVERIFY(!QGroupHeader::isCommentLine(QStringLiteral("x ;y")));
    }

    void searchesSkipInvalidAndStop()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("; n\n[Info]\nname = \"a\"\nsprite = s\n[x]\nanim = b\n"));
        QTextElement *comment = doc.elementOnLine(0);
        QTextElement *info = doc.elementOnLine(1);
        QTextElement *name = doc.elementOnLine(2);
        QTextElement *sprite = doc.elementOnLine(3);
        QTextElement *unknown = doc.elementOnLine(4);
        QTextElement *anim = doc.elementOnLine(5);

        // The first argument is the type looked for, the second the types at which the search
        // gives up, with 0 for no stop. The unknown header "[x]" is a group header but not a
        // parameter group, so the next search passes it and reaches Info.
        QCOMPARE(anim->findPrevious(GroupHeader, 0), unknown);
        QCOMPARE(anim->findPrevious(ParamGroup, 0), info);
        // Stop at any header (all stop bits) or at any of the bits (high bit).
        QCOMPARE(anim->findPrevious(ParamGroup, GroupHeader), nullptr);
        QCOMPARE(anim->findPrevious(NameComment, GroupHeader | 0x80000000u), nullptr);
        // Without the high bit an element stops the search only if it has all the stop bits. No
        // element on the way has both, so the comment at the top is found.
        QCOMPARE(anim->findPrevious(NameComment, GroupHeader | LineElement), comment);
        QCOMPARE(info->findNext(Parameter, GroupHeader), name);
        // There is a parameter further down, but "[x]" lies between and ends the search.
        QCOMPARE(sprite->findNext(Parameter, GroupHeader), nullptr);
        QCOMPARE(info->findNextOf(Parameter, int(Sub::ValueFile)), sprite);
        QCOMPARE(anim->findPreviousOf(SingletonGroup, int(Sub::Info)), info);
        QCOMPARE(info->findNextOf(SingletonGroup, int(Sub::Files)), nullptr);

        // Elements that are not valid are passed over.
        sprite->valid = false;
        name->valid = false;
        QCOMPARE(info->nextValid(), unknown);
        QCOMPARE(unknown->previousValid(), info);
        // With both parameters of Info passed over, the search meets "[x]" and stops. findNextOf()
        // in the next check takes no stop and so goes on to "anim".
        QCOMPARE(info->findNext(Parameter, GroupHeader), nullptr);
        QCOMPARE(info->findNextOf(Parameter, int(Sub::ValueFile)), anim);
        // The flags were changed by hand, without any removal behind them, so they are set back by
        // hand before the other checks.
        sprite->valid = true;
        name->valid = true;
        QCOMPARE(comment->previousValid(), nullptr);
        QCOMPARE(anim->nextValid(), nullptr);
    }

    void insertLineBeforeFirstLine()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("[Info]\nname = \"a\""));
        QTextElement *info = doc.elementOnLine(0);
        // The flag chooses the place: true is directly above the element's own line, false is
        // above the comments that lead its group.
        doc.insertLineBefore(info, QStringLiteral("[Top]"), true);
        QCOMPARE(doc.text(), QStringLiteral("[Top]\n[Info]\nname = \"a\""));
        // The element has moved down one line but is the same object.
        QCOMPARE(doc.elementOnLine(1), info);
        QCOMPARE(doc.elementOnLine(0)->type(), UnknownGroup);
        VERIFY_CONSISTENT(doc);

        // Before the group's leading comments, or before its own line.
        doc.setText(QStringLiteral("[A]\n; c\n[Info]\n"));
        QTextElement *group = doc.elementOnLine(2);
        doc.insertLineBefore(group, QStringLiteral("x = 1"), false);
        QCOMPARE(doc.text(), QStringLiteral("[A]\nx = 1\n; c\n[Info]\n"));
        doc.insertLineBefore(group, QStringLiteral("y = 2"), true);
        QCOMPARE(doc.text(), QStringLiteral("[A]\nx = 1\n; c\ny = 2\n[Info]\n"));
        // Without an element the line goes to the top of the document.
        doc.insertLineBefore(nullptr, QStringLiteral("z"), true);
        QCOMPARE(doc.text(), QStringLiteral("z\n[A]\nx = 1\n; c\ny = 2\n[Info]\n"));
        VERIFY_CONSISTENT(doc);
    }

    void insertLineAfterAndAppend()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("[Info]\nname = \"a\"\n[Files]\nsprite = s"));
        QTextElement *last = doc.elementOnLine(3);
        // The last line has no line break, so one has to be added in front of the new line.
        doc.insertLineAfter(last, QStringLiteral("anim = a"), true);
        QCOMPARE(doc.text(), QStringLiteral("[Info]\nname = \"a\"\n[Files]\nsprite = s\nanim = a"));
        // With true the line goes directly below the header, with false behind the last line of
        // the group. Hence "; first" lands above the parameter and "; last" below it.
        doc.insertLineAfter(doc.elementOnLine(0), QStringLiteral("; first"), true);
        doc.insertLineAfter(doc.elementOnLine(0), QStringLiteral("; last"), false);
        QCOMPARE(doc.text(), QStringLiteral("[Info]\n; first\nname = \"a\"\n; last\n[Files]\nsprite = s\nanim = a"));
        // The last group reaches to the end: after it is after everything.
        doc.insertLineAfter(doc.elementOnLine(4), QStringLiteral("cmd = c"), false);
        doc.appendLine(QStringLiteral("st = s"));
        QVERIFY(doc.text().endsWith(QStringLiteral("anim = a\ncmd = c\nst = s")));
        QCOMPARE(doc.on<QFileParam>(8)->text(), QStringLiteral("s"));
        VERIFY_CONSISTENT(doc);
    }

    void editBlocksEmitOnce()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(kDef);
        doc.clearLog();
        QElementCursor c(&doc);

        doc.beginEdit();
        c.cursor.setPosition(doc.pos(1, 9));
        doc.insertText(c, QStringLiteral("x"));
        // A nested block: its end must not emit anything while the outer one is open.
        doc.beginEdit();
        c.cursor.movePosition(QTextCursor::End);
        doc.insertText(c, QStringLiteral("[Added]"));
        doc.endEdit();
        // Positions are asked for again after each insertion, because the text in front has grown.
        // Column 16 is between "1" and ".", giving "12.0".
        c.cursor.setPosition(doc.pos(2, 16));
        doc.insertText(c, QStringLiteral("2"));
        QVERIFY(doc.updates.isEmpty());
        QCOMPARE(doc.runs.size(), 3); // the analysis itself runs inside the block
        doc.endEdit();
        // One flag for the whole block, and it is true because "[Added]" brought a new element
        // even though the other two insertions were only updates.
        QCOMPARE(doc.updates, QList<bool>{true});
        QCOMPARE(doc.editDepth, 0);
        VERIFY_CONSISTENT(doc);

        // Only updates inside the block: false; the block is one undo step.
        doc.clearLog();
        doc.beginEdit();
        c.cursor.setPosition(doc.pos(1, 9));
        doc.insertText(c, QStringLiteral("y"));
        c.cursor.setPosition(doc.pos(1, 9));
        doc.insertText(c, QStringLiteral("z"));
        doc.endEdit();
        QCOMPARE(doc.updates, QList<bool>{false});
        // A single undo takes back both the "y" and the "z", leaving the "x" from the block
        // before.
        doc.document->undo();
        QCOMPARE(doc.on<QStringParam>(1)->text(), QStringLiteral("Kxung Fu Man"));
        VERIFY_CONSISTENT(doc);

        doc.endEdit(); // unbalanced: ignored
        QCOMPARE(doc.editDepth, 0);
    }

    void enabledKindsAreCounted()
    {
        TestDocument doc;
        // Enabling is counted: two calls with true and one with false leave a count of one, so the
        // kind is still enabled.
        doc.enableElements(true, UnknownGroup, 0);
        doc.enableElements(true, UnknownGroup, 0);
        doc.enableElements(false, UnknownGroup, 0);
        QVERIFY(doc.isEnabled(UnknownGroup, 0));
        doc.setText(QStringLiteral("[Info]\nname = \"a\"\n"));
        // Info is not enabled as a singleton group yet, so the header falls to the unknown group,
        // and the parameter line gets no element.
        QCOMPARE(doc.elementOnLine(0)->type(), UnknownGroup);
        QVERIFY(!doc.elementOnLine(1));

        // Enabling changes nothing until the whole text is analysed again.
        doc.enableElements(true, SingletonGroup, Sub::Info);
        doc.enableElements(true, Parameter, Sub::ValueString);
        QCOMPARE(doc.elementOnLine(0)->type(), UnknownGroup);
        doc.clearLog();
        doc.analyseAll();
        // The unknown group is replaced, not updated, because the header now has another type. The
        // parameter then appears in the new group, where it can be found by its id.
        QCOMPARE(kinds(doc.runs.first()), QStringLiteral("R32 A64 A16"));
        QCOMPARE(doc.updates, QList<bool>{true});
        QCOMPARE(doc.on<QSingletonParamGroup>(0)->findById(ParamName), doc.elementOnLine(1));

        // A second full analysis finds nothing to do and reports nothing.
        doc.clearLog();
        doc.analyseAll();
        QVERIFY(doc.runs.isEmpty());
        QVERIFY(doc.updates.isEmpty());

        doc.enableElements(false, Parameter, Sub::ValueString);
        QVERIFY(!doc.isEnabled(Parameter, int(Sub::ValueString)));
        doc.analyseAll();
        QVERIFY(!doc.elementOnLine(1));
        QCOMPARE(doc.on<QSingletonParamGroup>(0)->count(), 0);
        // Only the rules are checked here. freshDescription() is given nothing but the text, so it
        // cannot know that this document has a smaller set of kinds enabled.
        QCOMPARE(brokenRule(doc), QString());
    }

    void documentWithoutConnectionAnalysesOnRequest()
    {
        // With false, setting the text does not start an analysis, so the document stays without
        // elements until analyseAll() is called.
        TestDocument doc(false);
        doc.enableVocabulary();
        doc.setText(kDef);
        QVERIFY(!doc.firstElement);
        doc.analyseAll();
        QCOMPARE(doc.describe(), freshDescription(kDef));
        // The framework's own edits analyse themselves.
        doc.appendLine(QStringLiteral("[BGdef]"));
        QCOMPARE(doc.describe(), freshDescription(doc.text()));
    }

    void removedElementsGoBackToTheirPool()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(kDef);
        auto *sprite = doc.on<QFileParam>(6);
        doc.edit(doc.pos(6), doc.pos(7), QString());
        // A released element is cleared: no owner, group, neighbours or text. Its valid flag,
        // which is false during delivery, is true again so that the element is ready for its next
        // use.
        QVERIFY(!sprite->owner);
        QVERIFY(!sprite->group);
        QVERIFY(!sprite->previous && !sprite->next);
        QVERIFY(sprite->valid);
        QVERIFY(sprite->text().isEmpty());
        // The next file parameter made is that same object.
        doc.appendLine(QStringLiteral("cmd = k.cmd"));
        // Elements released by earlier tests may lie in the same pool, so this expects the one
        // released last to be handed out first.
        QCOMPARE(doc.elementOnLine(doc.document->blockCount() - 1), static_cast<QTextElement *>(sprite));
        QCOMPARE(sprite->text(), QStringLiteral("k.cmd"));
        QCOMPARE(sprite->name(), QStringLiteral("cmd"));
    }

    void lineTextWithAndWithoutAnalysis()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(kDef);
        auto *name = doc.on<QStringParam>(1);
        doc.clearLog();
        // Rewrites the value in the document but must not start an analysis, since the element
        // already knows its new text. The suppression has to be undone afterwards, or later edits
        // would go unread.
        name->setText(QStringLiteral("Other"));
        QCOMPARE(doc.document->findBlockByNumber(1).text(), QStringLiteral("name = \"Other\""));
        QVERIFY(doc.runs.isEmpty());
        QCOMPARE(doc.suppressCount, 0);

        auto *sprite = doc.on<QFileParam>(6);
        sprite->setLineText(QStringLiteral("sprite = new dir/k.sff"), true);
        // With true the change is analysed. The second record is for the line below, which is read
        // again as well.
        QCOMPARE(kinds(doc.runs.last()), QStringLiteral("U16 U16"));
        QCOMPARE(sprite->text(), QStringLiteral("new dir/k.sff"));
        VERIFY_CONSISTENT(doc);
    }

    void elementRemoveDeletesItsLines()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("[Info]\nname = \"a\"\n; files\n[Files]\nsprite = s\nanim = a\n[BGdef]\n"));
        doc.clearLog();
        doc.elementOnLine(3)->remove(true);
        QCOMPARE(doc.text(), QStringLiteral("[Info]\nname = \"a\"\n[BGdef]\n"));
        // From the bottom up: two parameters, the header, its name comment. Last comes "[BGdef]",
        // which is read again because it now follows the gap.
        QCOMPARE(kinds(doc.runs.first()), QStringLiteral("R16 R16 R64 R8 U64"));
        QCOMPARE(doc.updates, QList<bool>{true});
        VERIFY_CONSISTENT(doc);

        // The last group takes the rest of the document.
        doc.elementOnLine(2)->remove(true);
        QCOMPARE(doc.text(), QStringLiteral("[Info]\nname = \"a\"\n"));
        doc.elementOnLine(1)->remove(true);
        QCOMPARE(doc.text(), QStringLiteral("[Info]\n"));
        VERIFY_CONSISTENT(doc);

        // On the last line without a line break, the break above stays.
        doc.setText(QStringLiteral("[Info]\nname = \"a\""));
        doc.elementOnLine(1)->remove(true);
        QCOMPARE(doc.text(), QStringLiteral("[Info]\n"));
        QCOMPARE(doc.elements().size(), 1);
        VERIFY_CONSISTENT(doc);
    }

    // Whatever a line holds, recognition ends at the end of the line.
    void anyTextIsAnalysed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("nul inside") << QStringLiteral("[Info]\nname = \"a") + QChar(0) + QStringLiteral("b\"\n[x") + QChar(0);
        QTest::newRow("open string") << QStringLiteral("[Info]\nname = \"never closed\n; c\n[Files]");
        QTest::newRow("long line") << QStringLiteral("[Info]\nname = \"") + QString(5000, QLatin1Char('w')) + QStringLiteral("\"\n");
        QTest::newRow("long header") << QStringLiteral("[") + QString(3000, QLatin1Char('a')) + QStringLiteral("]\nsprite = ") + QString(700, QLatin1Char('b'));
        QTest::newRow("punctuation") << QStringLiteral("[]]][[\n==,,;\n,\n-\n.\n[\n]\n;\n; \n\r\n\t\n");
        // Gives 201 numbers on one line, far more than the two that a coordinate in kDef has.
        QTest::newRow("many numbers") << QStringLiteral("[Info]\nlocalcoord = ") + QStringLiteral("1,").repeated(200) + QStringLiteral("2\n");
        QTest::newRow("unicode") << QStringLiteral("[Ïnfo]\nnäme = \"ü\"\n; \u263A\n[\u4E2D]\nsprite = \u00E9/\u00E8.sff\n");
        QTest::newRow("carriage returns") << QStringLiteral("[Info]\r\nname = \"a\"\r\n;x\r\n[Files]\r\n");
    }

    void anyTextIsAnalysed()
    {
        QFETCH(QString, text);
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(text);
        QCOMPARE(brokenRule(doc), QString());
        // Edit every line once; each edit must leave a consistent document.
        for (int line = 0; line < doc.document->blockCount(); ++line) {
            // An "x" in front turns headers and comments into other text, and each line is tried
            // while those above it are already changed. No breaks are inserted, so the line count
            // stays fixed during the loop.
            doc.edit(doc.pos(line), doc.pos(line), QStringLiteral("x"));
            VERIFY_CONSISTENT(doc);
        }
        doc.edit(0, doc.document->characterCount() - 1, QString());
        QVERIFY(!doc.firstElement);
    }

    void outsidePositionsDoNothing()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(kDef);
        doc.clearLog();
        // A start behind the end of the document, or a negative one, must be ignored and not moved
        // into range.
        doc.contentsChanged(100000, 3, 3);
        doc.contentsChanged(-5, 3, 3);
        QVERIFY(doc.runs.isEmpty());
        // Sizes larger than the document are cut to it.
        doc.contentsChanged(0, 100000, 2000000000);
        QCOMPARE(doc.describe(), freshDescription(kDef));
        QCOMPARE(brokenRule(doc), QString());
    }

    void destructionReleasesWithoutReporting()
    {
        // The pointers are kept outside the inner block so that the elements can be looked at
        // after their document is gone. This works because releasing puts them into pools and does
        // not delete them.
        QList<QTextElement *> elements;
        {
            TestDocument doc;
            doc.enableVocabulary();
            doc.setText(kDef);
            elements = doc.elements();
            QCOMPARE(elements.size(), 8);
            doc.clearLog();
        }
        for (QTextElement *e : elements) {
            QVERIFY(!e->owner);
            QVERIFY(e->valid);
            QVERIFY(!e->previous && !e->next);
        }
        // From here on the pointers in the list are dangling and must not be used. The second
        // document shows that analysis also works when its elements have to be made anew.
        trimTextElementPools(); // the released elements are deleted here
        TestDocument again;
        again.enableVocabulary();
        again.setText(kDef);
        QCOMPARE(again.describe(), freshDescription(kDef));
    }
};

// Provides main(). The .moc file has to be included below because the class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_MAIN(TestTextElements)
#include "tst_textelements.moc"
