/*
 * Runs the editing operations of the animation list, its frames and its collision boxes, and
 * compares the resulting text line by line with what is expected. A test fills an AirDocument
 * through setText, calls one operation on the model or on an element reached from it, then looks
 * at both the text and the elements. The text is the state the two sides share: the model kept up
 * to date during the edit has to describe the same thing as a model read anew from that text. Undo
 * checks come last in their stretch of a test, because they take the operation back and leave the
 * document as it was before.
 */
#include "animationfixture.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Joins the numbers in list order, so that one comparison covers both how many animations there
// are and how they are ordered.
QString numbers(const QAnimations &model)
{
    QStringList out;
    for (const QAnimation *a : model.animations())
        out << QString::number(a->number());
    return out.join(QLatin1Char(' '));
}

// An animation without a name adds an empty piece, which shows up as an extra space instead of
// being dropped.
QString names(const QAnimations &model)
{
    QStringList out;
    for (const QAnimation *a : model.animations())
        out << a->name();
    return out.join(QLatin1Char(' '));
}

// The sprite group of each frame equals the number of its animation, so a test can tell whether a
// frame travelled with its header. Only the middle animation has a naming comment, and the text
// ends with a line break.
const QString kThree = QStringLiteral("[Begin Action 10]\n10,0, 0,0, 1\n\n"
                                      "; twenty\n[Begin Action 20]\n20,0, 0,0, 2\n\n"
                                      "[Begin Action 30]\n30,0, 0,0, 3\n");

} // namespace

// Compares the model that lived through the edits with one built from the resulting text, which
// exposes links that were not updated. QCOMPARE returns from the enclosing function on failure, so
// the macro belongs directly in a test function; inside a helper it would end only the helper.
#define VERIFY_MODEL(doc)                                                      \
    do {                                                                       \
        QCOMPARE(brokenAnimationRule(doc), QString());                         \
        QCOMPARE(describeModel((doc).animations), freshModel((doc).plain()));  \
    } while (0)

// One operation is one step of the text's undo history.
#define VERIFY_ONE_UNDO_STEP(doc, before)                                      \
    do {                                                                       \
        (doc).document()->undo();                                              \
        QCOMPARE((doc).plain(), before);                                       \
        QCOMPARE(brokenAnimationRule(doc, false), QString());                  \
    } while (0)

class TestAnimationOps : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function and cleanupTestCase once after the
    // last, so each AirDocument below is created and destroyed while the vocabulary is registered.
    void initTestCase() { registerAnimationVocabulary(); }
    void cleanupTestCase() { unregisterAnimationVocabulary(); }

    // Both columns are rows of the list, and "to" is the row the animation has after the move.
    // Rows whose order column still reads "10 20 30" are the ones where nothing may happen.
    void move_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        // Taking 10 out leaves 20 30, and putting it at row 2 gives 20 30 10. If "to" meant the
        // row to insert before, the result would be 20 10 30.
        QTest::newRow("first to last") << 0 << 2 << "20 30 10";
        QTest::newRow("last to first") << 2 << 0 << "30 10 20";
        QTest::newRow("first to middle") << 0 << 1 << "20 10 30";
        QTest::newRow("middle to first") << 1 << 0 << "20 10 30";
        QTest::newRow("same place") << 1 << 1 << "10 20 30";
        QTest::newRow("from past the end") << 3 << 0 << "10 20 30";
        QTest::newRow("to past the end") << 0 << 3 << "10 20 30";
        // The cast to uint in the test turns -1 into 4294967295, so this is one more index past
        // the end.
        QTest::newRow("negative") << -1 << 0 << "10 20 30";
    }

    // Checks a move in four places: the order in the list, the frame and name that go with the
    // header, the text, and the undo history.
    void move()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        // The last animation's line has no line break of its own.
        const QString text = kThree.chopped(1);
        AirDocument doc;
        // Created before the text is set, so that it watches the rows arrive as well as the move.
        // It checks the model's signals against its contents and reports a mismatch as a test
        // failure.
        QAbstractItemModelTester tester(&doc.animations, QAbstractItemModelTester::FailureReportingMode::QtTest);
        doc.setText(text);
        // Created after setText, so the signals of filling the document are not counted.
        QSignalSpy updated(&doc.animations, &QAnimations::updated);
        doc.animations.move(uint(from), uint(to));
        QCOMPARE(numbers(doc.animations), order);
        // The expected order doubles as the mark of a refused move. Such a move must leave the
        // text alone and emit nothing, and there is no step to undo, hence the early return.
        if (order == QStringLiteral("10 20 30")) {
            QCOMPARE(doc.plain(), text);
            QCOMPARE(updated.size(), 0);
            return;
        }
        QCOMPARE(updated.size(), 1);
        QCOMPARE(doc.at(to)->frames.size(), 1);
        // Frame group and animation number are equal in kThree, so a mismatch means that the
        // header moved without its frame.
        QCOMPARE(doc.at(to)->frames.at(0)->spriteGroup(), doc.at(to)->number());
        // The naming comment stands above the header and has to move with it: 20 keeps "twenty",
        // while 10 and 30 must not pick it up.
        QCOMPARE(doc.animations.at(uint(to))->name(), QString(doc.at(to)->number() == 20 ? "twenty" : ""));
        VERIFY_MODEL(doc);
        VERIFY_ONE_UNDO_STEP(doc, text);
    }

    // Sorting by number has to be stable. The two animations numbered 10 are told apart by their
    // names: b stands before d in the text and must still do so afterwards, giving b d c a.
    void autoOrganize()
    {
        AirDocument doc;
        QAbstractItemModelTester tester(&doc.animations, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString text = QStringLiteral("; a\n[Begin Action 30]\n1,0, 0,0, 1\n"
                                            "; b\n[Begin Action 10]\n2,0, 0,0, 1\n"
                                            "; c\n[Begin Action 20]\n3,0, 0,0, 1\n"
                                            "; d\n[Begin Action 10]\n4,0, 0,0, 1\n");
        doc.setText(text);
        doc.animations.autoOrganize();
        QCOMPARE(numbers(doc.animations), QStringLiteral("10 10 20 30"));
        QCOMPARE(names(doc.animations), QStringLiteral("b d c a"));
        VERIFY_MODEL(doc);
        VERIFY_ONE_UNDO_STEP(doc, text);

        // With a single animation there is nothing to reorder, and the text must come out
        // unchanged, without added blank lines.
        AirDocument one;
        one.setText(QStringLiteral("[Begin Action 3]\n"));
        one.animations.autoOrganize();
        QCOMPARE(one.plain(), QStringLiteral("[Begin Action 3]\n"));
    }

    // Index 3 is one past the last of three rows and is ignored. Removing row 1 takes its naming
    // comment along; left behind, "; twenty" would end up directly above the header of 30 and name
    // it.
    void remove()
    {
        AirDocument doc;
        doc.setText(kThree);
        doc.animations.remove(3);
        QCOMPARE(doc.plain(), kThree);
        doc.animations.remove(1);
        QCOMPARE(numbers(doc.animations), QStringLiteral("10 30"));
        QVERIFY(!doc.plain().contains(QStringLiteral("twenty")));
        VERIFY_MODEL(doc);
        VERIFY_ONE_UNDO_STEP(doc, kThree);
    }

    // Adds at the end, first to an empty text and then after existing animations, and expects the
    // returned animation to be the one the list holds.
    void add()
    {
        AirDocument doc;
        QAnimation *a = doc.animations.add(5);
        QVERIFY(a);
        QCOMPARE(a->number(), 5);
        // An empty text still has one empty line. The header goes below it, which is where the
        // leading line break comes from.
        QCOMPARE(doc.plain(), QStringLiteral("\n[Begin Action 5]\n"));
        doc.setText(kThree);
        // The pointer is assigned again because setText has replaced the text that the earlier
        // animation belonged to.
        a = doc.animations.add(40);
        QCOMPARE(doc.animations.at(3), a);
        // The last frame line and the new header are kept apart by one blank line.
        QVERIFY(doc.plain().endsWith(QStringLiteral("30,0, 0,0, 3\n\n[Begin Action 40]\n")));
        VERIFY_MODEL(doc);
    }

    // Puts new animations in the middle, at the front and past the end. An index past the end
    // appends here, whereas move and remove ignore one.
    void insert()
    {
        AirDocument doc;
        doc.setText(kThree);
        QAnimation *a = doc.animations.insert(1, 15);
        QCOMPARE(doc.animations.at(1), a);
        QCOMPARE(a->number(), 15);
        // Above the naming comment of the animation that was at the index.
        QCOMPARE(doc.line(3), QStringLiteral("[Begin Action 15]"));
        QCOMPARE(doc.line(4), QString());
        QCOMPARE(doc.line(5), QStringLiteral("; twenty"));
        QCOMPARE(doc.at(2)->name(), QStringLiteral("twenty"));

        a = doc.animations.insert(0, 1);
        QCOMPARE(doc.line(0), QStringLiteral("[Begin Action 1]"));
        QCOMPARE(doc.animations.at(0), a);
        // The list has five rows at this point, so index 99 is cut to the end and the new
        // animation becomes row 5.
        a = doc.animations.insert(99, 99);
        QCOMPARE(doc.animations.at(5), a);
        QCOMPARE(numbers(doc.animations), QStringLiteral("1 10 15 20 30 99"));
        VERIFY_MODEL(doc);
    }

    // The first argument is the row to copy, the second the number for the copy. The copy goes
    // right below its source, and the undo check requires copying and renumbering to be one step.
    void duplicate()
    {
        AirDocument doc;
        const QString text = QStringLiteral("[Begin Action 5]\n5,0, 0,0, 1\n; note [begin action 5]\n\n"
                                            "; seven\n[Begin Action 7]\n7,0, 0,0, 1\n");
        doc.setText(text);
        doc.animations.duplicate(0, 6);
        QCOMPARE(numbers(doc.animations), QStringLiteral("5 6 7"));
        // Right after animation 5, before the naming comment of the next one;
        // every spelling of the old header in the copy is renumbered.
        QCOMPARE(doc.plain(), QStringLiteral("[Begin Action 5]\n5,0, 0,0, 1\n; note [begin action 5]\n\n"
                                             "[Begin Action 6]\n5,0, 0,0, 1\n; note [Begin Action 6]\n\n"
                                             "; seven\n[Begin Action 7]\n7,0, 0,0, 1\n"));
        QCOMPARE(doc.at(2)->name(), QStringLiteral("seven"));
        VERIFY_MODEL(doc);
        VERIFY_ONE_UNDO_STEP(doc, text);

        // The last animation, in a text without a final line break.
        doc.setText(QStringLiteral("[begin  action 5]\n5,0, 0,0, 1"));
        // The text has no final line break, so one has to be put between source and copy; the
        // result again ends without one.
        doc.animations.duplicate(0, 6);
        QCOMPARE(doc.plain(), QStringLiteral("[begin  action 5]\n5,0, 0,0, 1\n[begin  action 5]\n5,0, 0,0, 1"));
        doc.animations.duplicate(1, -1);
        QCOMPARE(numbers(doc.animations), QStringLiteral("5 5 5"));
        // Row 3 does not exist in a list of three, so nothing is copied.
        doc.animations.duplicate(3, 1);
        QCOMPARE(doc.animations.rowCount(), 3);
    }

    // Uses the system clipboard, which other tests and programs share; it is cleared first so that
    // the refused paste does not depend on what was there before.
    void copyAndPaste()
    {
        AirDocument doc;
        doc.setText(kThree);
        QClipboard *board = QGuiApplication::clipboard();
        board->clear();
        QVERIFY(!doc.animations.paste(0));
        QCOMPARE(doc.plain(), kThree);

        doc.animations.copy(1);
        // The copied text starts at the naming comment and stops at the last frame line, without
        // the blank line that separates the animation from the next.
        QCOMPARE(board->text(), QStringLiteral("; twenty\n[Begin Action 20]\n20,0, 0,0, 2"));
        QVERIFY(doc.animations.paste(0));
        // The header pasted is the copied one, not the placeholder's 0.
        QCOMPARE(numbers(doc.animations), QStringLiteral("20 10 20 30"));
        QCOMPARE(doc.at(0)->name(), QStringLiteral("twenty"));
        QCOMPARE(doc.at(0)->frames.size(), 1);
        VERIFY_MODEL(doc);
        VERIFY_ONE_UNDO_STEP(doc, kThree);

        doc.setText(kThree);
        // Text from elsewhere may have carriage returns, indentation and blank lines around it.
        // The paste must still give one animation with one frame, and row 9 of a list of three
        // means the end.
        board->setText(QStringLiteral("  [Begin Action 50]\r\n50,0, 0,0, 5\r\n\r\n"));
        QVERIFY(doc.animations.paste(9));
        QCOMPARE(numbers(doc.animations), QStringLiteral("10 20 30 50"));
        QCOMPARE(doc.at(3)->frames.size(), 1);
        VERIFY_MODEL(doc);
        // Copying a row that does not exist leaves the clipboard as it was, so the text set above
        // is still there.
        doc.animations.copy(9);
        QCOMPARE(board->text(), QStringLiteral("  [Begin Action 50]\r\n50,0, 0,0, 5\r\n\r\n"));
    }

    void animationText()
    {
        AirDocument doc;
        doc.setText(kThree);
        // Lines are separated by U+2029, as QTextCursor::selectedText gives them, not by a line
        // feed. A comparison with plain text has to allow for that.
        QCOMPARE(doc.at(1)->text(), QStringLiteral("; twenty\u2029[Begin Action 20]\u202920,0, 0,0, 2"));
        // Replaces what text() returned, naming comment included, so "; twenty" is gone
        // afterwards. The spaces at both ends are trimmed, and the blank line before animation 30
        // stays because it is not part of the text.
        doc.at(1)->setText(QStringLiteral("  [Begin Action 21]\n21,0, 0,0, 1\n21,1, 0,0, 1  "));
        QCOMPARE(numbers(doc.animations), QStringLiteral("10 21 30"));
        QCOMPARE(doc.at(1)->frames.size(), 2);
        QCOMPARE(doc.plain(), QStringLiteral("[Begin Action 10]\n10,0, 0,0, 1\n\n"
                                             "[Begin Action 21]\n21,0, 0,0, 1\n21,1, 0,0, 1\n\n"
                                             "[Begin Action 30]\n30,0, 0,0, 3\n"));
    }

    // A new frame gets the line "-1,0, 0,0, 10" and goes after the last line of its animation, but
    // before the blank line that ends it.
    void frameAdd()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\nClsn2Default: 1\n  Clsn2[0] = 0, 0, 1, 1\n\n[Begin Action 2]\n"));
        QAnimationFrame *f = doc.at(0)->frameAdd();
        QVERIFY(f);
        QCOMPARE(doc.line(3), QStringLiteral("-1,0, 0,0, 10"));
        QCOMPARE(doc.at(0)->frames, QList<QAnimationFrame *>({f}));
        QCOMPARE(f->boxes(CollisionDefault), doc.on<QCollisionBoxes>(1));
        QAnimationFrame *g = doc.at(0)->frameAdd();
        QCOMPARE(doc.line(4), QStringLiteral("-1,0, 0,0, 10"));
        QCOMPARE(g->index(), 1);

        // Right below a header without lines.
        QAnimationFrame *h = doc.at(1)->frameAdd();
        QVERIFY(h);
        QCOMPARE(h->animation, doc.at(1));
        // The frame must land below the header of animation 2. One line higher and it would belong
        // to animation 1.
        QCOMPARE(doc.line(h->firstBlock.blockNumber() - 1), QStringLiteral("[Begin Action 2]"));
        VERIFY_MODEL(doc);
    }

    void frameInsert()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\n1,0, 0,0, 1\nLoopStart\nClsn1: 1\n  Clsn1[0] = 0, 0, 1, 1\n1,1, 0,0, 1\n"));
        QAnimationFrame *old = doc.at(0)->frameAt(1);
        QAnimationFrame *f = doc.at(0)->frameInsert(1);
        QCOMPARE(doc.at(0)->frameAt(1), f);
        QCOMPARE(doc.line(2), QStringLiteral("-1,0, 0,0, 10"));
        // The loop and box lines stay with the frame they belonged to.
        QVERIFY(old->checkInterFrame(LoopStart));
        QVERIFY(old->boxes(Attack));
        QVERIFY(!f->checkInterFrame(LoopStart));
        // Index 7 is past the three frames present, so the frame is appended and there are four.
        QAnimationFrame *last = doc.at(0)->frameInsert(7);
        QCOMPARE(doc.at(0)->frames.last(), last);
        QCOMPARE(doc.at(0)->frames.size(), 4);
        VERIFY_MODEL(doc);
    }

    void insertBox()
    {
        AirDocument doc;
        const QString text = QStringLiteral("[Begin Action 1]\n1,0, 0,0, 1\n");
        doc.setText(text);
        QAnimationFrame *f = doc.at(0)->frameAt(0);
        // This constructor keeps the corners as given, here with the bottom above the top. The
        // text is written in that order, while rect() returns them sorted: from (-10, -80) to (10,
        // 0).
        QCollisionBox *b = f->insertBox(Collision, QRect(QPoint(-10, 0), QPoint(10, -80)));
        QVERIFY(b);
        QCOMPARE(doc.plain(), QStringLiteral("[Begin Action 1]\nClsn2: 1\n  Clsn2[0] = -10, 0, 10, -80\n1,0, 0,0, 1\n"));
        QCOMPARE(b->declaration, f->boxes(Collision));
        QCOMPARE(b->rect(), QRect(QPoint(-10, -80), QPoint(10, 0)));
        VERIFY_ONE_UNDO_STEP(doc, text);

        doc.setText(text);
        // The frame is fetched again because setText has replaced the lines it stood for.
        f = doc.at(0)->frameAt(0);
        // Box kinds run from 0 to 3. The values on both sides of that range return null and leave
        // the text untouched.
        QVERIFY(!f->insertBox(4, QRect()));
        QVERIFY(!f->insertBox(-1, QRect()));
        QCOMPARE(doc.plain(), text);
        f->insertBox(Collision, QRect(QPoint(0, 0), QPoint(1, 1)));
        f->insertBox(Attack, QRect(QPoint(0, 0), QPoint(2, 2)));
        f->insertBox(CollisionDefault, QRect(QPoint(0, 0), QPoint(3, 3)));
        f->insertBox(AttackDefault, QRect(QPoint(0, 0), QPoint(4, 4)));
        f->insertBox(Attack, QRect(QPoint(0, 0), QPoint(5, 5)));
        // The declarations stand in a fixed order, Clsn1Default, Clsn2Default, Clsn1, Clsn2,
        // although they were inserted in another. The second Attack box joins the existing Clsn1
        // block: its count goes from 1 to 2 and the box gets index 1.
        QCOMPARE(doc.plain(), QStringLiteral("[Begin Action 1]\n"
                                             "Clsn1Default: 1\n  Clsn1[0] = 0, 0, 4, 4\n"
                                             "Clsn2Default: 1\n  Clsn2[0] = 0, 0, 3, 3\n"
                                             "Clsn1: 2\n  Clsn1[0] = 0, 0, 2, 2\n  Clsn1[1] = 0, 0, 5, 5\n"
                                             "Clsn2: 1\n  Clsn2[0] = 0, 0, 1, 1\n"
                                             "1,0, 0,0, 1\n"));
        VERIFY_MODEL(doc);
    }

    void removeBox()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\nClsn1: 2\n  Clsn1[0] = 0, 0, 1, 1\n  Clsn1[1] = 2, 2, 3, 3\n"
                                   "Clsn2: 1\n  Clsn2[0] = 0, 0, 1, 1\n1,0, 0,0, 1\n"));
        QAnimationFrame *f = doc.at(0)->frameAt(0);
        // Removing box 0 of two lowers the count from 2 to 1 and renumbers the remaining box from
        // 1 to 0.
        f->boxes(Attack)->at(0)->remove(true);
        QCOMPARE(doc.plain(), QStringLiteral("[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 2, 2, 3, 3\n"
                                             "Clsn2: 1\n  Clsn2[0] = 0, 0, 1, 1\n1,0, 0,0, 1\n"));
        const QString before = doc.plain();
        // This is the last box of its block, so the declaration line goes as well and the frame's
        // link to it becomes null.
        f->boxes(Collision)->at(0)->remove(true);
        QCOMPARE(doc.plain(), QStringLiteral("[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 2, 2, 3, 3\n1,0, 0,0, 1\n"));
        QVERIFY(!f->boxes(Collision));
        VERIFY_MODEL(doc);
        VERIFY_ONE_UNDO_STEP(doc, before);
    }

    // Unlike removing the last box singly, clear keeps the declaration line with a count of 0. The
    // declaration object survives too, so a pointer to it stays usable, and clearing it again
    // changes nothing.
    void clearBoxes()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\nClsn1: 3\n  Clsn1[0] = 0, 0, 1, 1\n  Clsn1[1] = 2, 2, 3, 3\n"
                                   "  Clsn1[2] = 4, 4, 5, 5\n1,0, 0,0, 1\n"));
        QCollisionBoxes *d = doc.at(0)->frameAt(0)->boxes(Attack);
        d->clear();
        QCOMPARE(doc.plain(), QStringLiteral("[Begin Action 1]\nClsn1: 0\n1,0, 0,0, 1\n"));
        QCOMPARE(d->count(), 0);
        QCOMPARE(doc.at(0)->frameAt(0)->boxes(Attack), d);
        d->clear();
        QCOMPARE(doc.plain(), QStringLiteral("[Begin Action 1]\nClsn1: 0\n1,0, 0,0, 1\n"));
        VERIFY_MODEL(doc);
    }

    // The result column holds the lines expected between the header and the frame line; an empty
    // one means that the paste is refused.
    void pasteBoxes_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("result");
        QTest::newRow("one box") << "Clsn2: 1\n  Clsn2[0] = -10, 0, 10, -80\n"
                                 << "Clsn2: 1\n  Clsn2[0] = -10, 0, 10, -80\n";
        QTest::newRow("the copy format")
            << "Clsn1Default: 1\n  Clsn1[0] = 1, 1, 2, 2\nClsn2: 2\n  Clsn2[0] = 3, 3, 4, 4\n  Clsn2[1] = 5, 5, 6, 6\n"
            << "Clsn1Default: 1\n  Clsn1[0] = 1, 1, 2, 2\nClsn2: 2\n  Clsn2[0] = 3, 3, 4, 4\n  Clsn2[1] = 5, 5, 6, 6\n";
        // A declared count is a claim: only the box lines that follow count.
        QTest::newRow("count past the text") << "Clsn1: 1000000\n  Clsn1[0] = 1, 1, 2, 2\n"
                                             << "Clsn1: 1\n  Clsn1[0] = 1, 1, 2, 2\n";
        // The block ends at the next declaration even though 99 boxes were announced, so the Clsn2
        // box is not counted to Clsn1.
        QTest::newRow("count past the block")
            << "Clsn1: 99\n  Clsn1[0] = 1, 1, 2, 2\nClsn2: 1\n  Clsn2[0] = 3, 3, 4, 4\n"
            << "Clsn1: 1\n  Clsn1[0] = 1, 1, 2, 2\nClsn2: 1\n  Clsn2[0] = 3, 3, 4, 4\n";
        // The count also limits in the other direction: of two box lines under a count of 1, the
        // second is dropped.
        QTest::newRow("count below the lines")
            << "Clsn1: 1\n  Clsn1[0] = 1, 1, 2, 2\n  Clsn1[1] = 3, 3, 4, 4\nClsn2: 1\n  Clsn2[0] = 5, 5, 6, 6\n"
            << "Clsn1: 1\n  Clsn1[0] = 1, 1, 2, 2\nClsn2: 1\n  Clsn2[0] = 5, 5, 6, 6\n";
        QTest::newRow("coordinates that are no integers") << "Clsn1: 1\n  Clsn1[0] = a, 1, b\n"
                                                           << "Clsn1: 1\n  Clsn1[0] = 0, 1, -1, -1\n";
        QTest::newRow("negative count") << "Clsn1: -2\n  Clsn1[0] = 1, 1, 2, 2\n" << "";
        // The clip has a valid box block, but it starts with a frame line, and so the whole of it
        // is refused.
        QTest::newRow("not a box text") << "10,0, 0,0, 5\nClsn1: 1\n  Clsn1[0] = 1, 1, 2, 2\n" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("paragraph separators") << "Clsn2: 1\u2029  Clsn2[0] = 1, 2, 3, 4" << "Clsn2: 1\n  Clsn2[0] = 1, 2, 3, 4\n";
    }

    void pasteBoxes()
    {
        QFETCH(QString, clip);
        QFETCH(QString, result);
        AirDocument doc;
        const QString text = QStringLiteral("[Begin Action 1]\n1,0, 0,0, 1\n");
        doc.setText(text);
        doc.at(0)->frameAt(0)->pasteBoxes(clip);
        QCOMPARE(doc.plain(), QStringLiteral("[Begin Action 1]\n") + result + QStringLiteral("1,0, 0,0, 1\n"));
        VERIFY_MODEL(doc);
        // A refused paste makes no edit, so there is no step of its own that an undo could take
        // back.
        if (!result.isEmpty())
            VERIFY_ONE_UNDO_STEP(doc, text);
    }

    void selectBoxes()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\nLoopStart\nClsn1: 1\n  Clsn1[0] = 0, 0, 1, 1\n"
                                   "Clsn2: 1\n  Clsn2[0] = 2, 2, 3, 3\nInterpolate Offset\n1,0, 0,0, 1\n1,1, 0,0, 1\n"));
        // The selection runs from the first declaration to the last box line and leaves out
        // LoopStart above and Interpolate Offset below.
        QElementCursor c = doc.at(0)->frameAt(0)->selectBoxes();
        QCOMPARE(c.editor, &doc.text);
        QCOMPARE(c.cursor.selectedText(),
                 QStringLiteral("Clsn1: 1\u2029  Clsn1[0] = 0, 0, 1, 1\u2029Clsn2: 1\u2029  Clsn2[0] = 2, 2, 3, 3"));
        c = doc.at(0)->frameAt(1)->selectBoxes();
        QVERIFY(!c.cursor.hasSelection());
        QCOMPARE(c.cursor.position(), doc.pos(8));
    }

    void interFrameSwitch()
    {
        AirDocument doc;
        const QString text = QStringLiteral("[Begin Action 1]\n1,0, 0,0, 1\nClsn1: 1\n  Clsn1[0] = 0, 0, 1, 1\n1,1, 0,0, 1\n");
        doc.setText(text);
        QAnimationFrame *f = doc.at(0)->frameAt(1);
        // The line goes directly below the previous frame, above the box lines. Switching on what
        // is already on must not write a second line.
        f->setInterFrame(LoopStart, true);
        QCOMPARE(doc.line(2), QStringLiteral("LoopStart"));
        QVERIFY(f->checkInterFrame(LoopStart));
        const QString once = doc.plain();
        f->setInterFrame(LoopStart, true);
        QCOMPARE(doc.plain(), once);
        f->setInterFrame(InterpolateScale, true);
        QCOMPARE(doc.line(2), QStringLiteral("Interpolate Scale"));
        QVERIFY(f->checkInterFrame(InterpolateScale));
        // Kinds outside the known range are ignored, so the list still holds the two lines set
        // before.
        f->setInterFrame(9, true);
        f->setInterFrame(-1, true);
        QCOMPARE(f->interFrames.size(), 2);
        f->setInterFrame(LoopStart, false);
        f->setInterFrame(InterpolateScale, false);
        // Switching both off removes exactly the lines that were added and gives the original text
        // back.
        QCOMPARE(doc.plain(), text);
        QVERIFY(!f->checkInterFrame(LoopStart));
        VERIFY_MODEL(doc);
    }
};

// Supplies main() and the application object that the clipboard needs. The moc include below is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestAnimationOps)
#include "tst_animationops.moc"
