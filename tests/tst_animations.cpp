/*
 * Checks that the animation model follows its text, whether the text is loaded, typed into,
 * undone, replaced by another or destroyed. Most tests edit lines directly and then ask the
 * elements, the list model and its signals what became of them. Two independent readings serve as
 * reference: regular expressions that count lines without the model, and a second model built from
 * the same text. Element pointers are often taken before an edit, to show that the same objects
 * are linked anew and not replaced. The last tests apply random edits to a real file with fixed
 * seeds, so that a failure can be repeated.
 */
#include "animationfixture.h"
#include "scriptedprompt.h"
#include "testpaths.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Filled once from the text and once from the model, so the two ways of counting can be compared
// field by field.
struct TextCounts
{
    int animations = 0;
    int frames = 0;
    int boxes = 0;
};

// What the lines of a text say, counted without the model.
TextCounts countLines(const QString &text)
{
    // The patterns are static so that they are compiled once and not on each call. This one allows
    // a negative number and extra spaces, and accepts text after the closing bracket.
    static const QRegularExpression header(QStringLiteral("^\\s*\\[begin\\s+action\\s+-?\\d+\\s*\\]"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Five integers separated by commas make a frame line. What follows the fifth is not looked
    // at, so "200,1, 0,0, 3, H" counts.
    static const QRegularExpression frame(
        QStringLiteral("^\\s*-?\\d+\\s*,\\s*-?\\d+\\s*,\\s*-?\\d+\\s*,\\s*-?\\d+\\s*,\\s*-?\\d+"));
    // The bracketed index is what tells a box from its declaration: " Clsn2[0] = ..." matches,
    // "Clsn2Default: 1" does not.
    static const QRegularExpression box(QStringLiteral("^\\s*clsn\\w*\\s*\\[\\s*-?\\d+\\s*\\]\\s*="),
                                        QRegularExpression::CaseInsensitiveOption);
    TextCounts counts;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // hasMatch() is a bool and adds 1 or 0.
        counts.animations += header.match(line).hasMatch();
        counts.frames += frame.match(line).hasMatch();
        counts.boxes += box.match(line).hasMatch();
    }
    return counts;
}

// Reaches boxes only by way of animations and their frames. A frame above the first header, or a
// declaration that no frame has, is therefore not counted, and a difference from countLines shows
// it.
TextCounts countModel(const QAnimations &model)
{
    TextCounts counts;
    // A set, so that a declaration reached through more than one frame adds its boxes once.
    QSet<const QCollisionBoxes *> declarations;
    for (const QAnimation *a : model.animations()) {
        ++counts.animations;
        for (const QAnimationFrame *f : a->frames) {
            ++counts.frames;
            for (const QCollisionBoxes *d : f->declarations) {
                // The slot of a kind that the frame does not declare is null.
                if (d)
                    declarations.insert(d);
            }
        }
    }
    // std::as_const keeps the range loop from detaching the container.
    for (const QCollisionBoxes *d : std::as_const(declarations))
        counts.boxes += d->count();
    return counts;
}

// Every box line with a declaration above it, counted through the elements.
int linkedBoxes(const QSyntaxTextEditor &text)
{
    // Walks the chain of text elements instead of the frames, so boxes whose declaration has no
    // frame are included.
    int n = 0;
    for (QTextElement *e = text.firstElement; e; e = e->next) {
        if (auto *b = qobject_cast<QCollisionBox *>(e))
            n += b->declaration != nullptr;
    }
    return n;
}

// Tests address these lines by number, for instance 7 for the header of 200 and 16 for the comment
// of 40. Adding or removing a line here means changing those numbers as well.
const QString kSample = QStringLiteral(
    "; Stand\n"                       // 0
    "[Begin Action 0]\n"              // 1
    "Clsn2Default: 1\n"               // 2
    " Clsn2[0] = -10, 0, 10, -80\n"   // 3
    "0,0, 0,0, 10\n"                  // 4
    "0,1, 0,0, 10\n"                  // 5
    "\n"                              // 6
    "[Begin Action 200]\n"            // 7
    "Clsn1: 1\n"                      // 8
    " Clsn1[0] = 5, -60, 40, -70\n"   // 9
    "Clsn2: 1\n"                      // 10
    " Clsn2[0] = -10, 0, 10, -80\n"   // 11
    "LoopStart\n"                     // 12
    "200,0, 0,0, 3\n"                 // 13
    "200,1, 0,0, 3, H\n"              // 14
    "\n"                              // 15
    "; Jump\n"                        // 16
    "[Begin Action 40]\n"             // 17
    "40,0, 0,0, 4\n");                // 18

} // namespace

// The first check looks for broken links inside the model, the second for a model that is
// consistent in itself but does not match its text. Both are needed, since either can pass while
// the other fails.
#define VERIFY_MODEL(doc)                                                      \
    do {                                                                       \
        QCOMPARE(brokenAnimationRule(doc), QString());                         \
        QCOMPARE(describeModel((doc).animations), freshModel((doc).plain()));  \
    } while (0)

class TestAnimations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerAnimationVocabulary(); }
    void cleanupTestCase() { unregisterAnimationVocabulary(); }

    void sampleModel()
    {
        AirDocument doc;
        QAbstractItemModelTester tester(&doc.animations, QAbstractItemModelTester::FailureReportingMode::QtTest);
        doc.setText(kSample);
        QCOMPARE(doc.animations.rowCount(), 3);
        QCOMPARE(describeModel(doc.animations),
                 QStringList({QStringLiteral("A0 'Stand'"),
                              QStringLiteral("  F 0,0 0,0 t10 f0 b0/256/256 s1,1 r0 D3[(-10,-80,10,0)]"),
                              QStringLiteral("  F 0,1 0,0 t10 f0 b0/256/256 s1,1 r0"),
                              QStringLiteral("A200 ''"),
                              QStringLiteral("  F 200,0 0,0 t3 f0 b0/256/256 s1,1 r0 D0[(5,-70,40,-60)] D1[(-10,-80,10,0)] I0"),
                              QStringLiteral("  F 200,1 0,0 t3 f2 b0/256/256 s1,1 r0"),
                              QStringLiteral("A40 'Jump'"),
                              QStringLiteral("  F 40,0 0,0 t4 f0 b0/256/256 s1,1 r0")}));
        QCOMPARE(brokenAnimationRule(doc), QString());
        QAnimation *a = doc.at(1);
        QCOMPARE(a->frameAt(1)->index(), 1);
        // Lookups outside the range return null at each level: frame, box, box kind and animation.
        // Callers have to test the result.
        QVERIFY(!a->frameAt(2));
        QCOMPARE(a->frameAt(0)->boxes(Attack)->at(0)->index(), 0);
        QVERIFY(!a->frameAt(0)->boxes(Attack)->at(1));
        QVERIFY(!a->frameAt(0)->boxes(4));
        QVERIFY(!a->frameAt(0)->boxes(-1));
        QVERIFY(!doc.animations.at(3));
        // As an unsigned value -1 is 4294967295, so the check against the upper end also catches
        // negative rows.
        QVERIFY(!doc.animations.at(uint(-1)));
    }

    void display()
    {
        AirDocument doc;
        doc.setText(kSample);
        // For row 3 of three, index() gives an invalid index, so data() is also tried with one of
        // those.
        const auto show = [&doc](int row) { return doc.animations.data(doc.animations.index(row), Qt::DisplayRole); };
        QCOMPARE(show(0).toString(), QStringLiteral("0 - Stand"));
        // Without a name the separator is left out too, so the text is just the number.
        QCOMPARE(show(1).toString(), QStringLiteral("200"));
        QCOMPARE(show(2).toString(), QStringLiteral("40 - Jump"));
        QVERIFY(!show(3).isValid());
        QVERIFY(!doc.animations.data(doc.animations.index(1), Qt::EditRole).isValid());
        QVERIFY(!doc.animations.data(QModelIndex(), Qt::DisplayRole).isValid());
    }

    void find()
    {
        AirDocument doc;
        // Gives five rows: 0, 200, 40, 7 named "200", and a second 200. Number and name searches
        // can thus hit different rows for the same word.
        doc.setText(kSample + QStringLiteral("\n; 200\n[Begin Action 7]\n7,0, 0,0, 1\n[Begin Action 200]\n"));
        QCOMPARE(doc.animations.findByNumber(0, 200), 1);
        // The search starts at the row given and goes towards the end: from row 2 the match at row
        // 1 is passed over and row 4 is found.
        QCOMPARE(doc.animations.findByNumber(2, 200), 4);
        QCOMPARE(doc.animations.findByNumber(0, 99), -1);
        // A start before the first or past the last row finds nothing; it is not moved into the
        // range.
        QCOMPARE(doc.animations.findByNumber(-1, 200), -1);
        QCOMPARE(doc.animations.findByNumber(5, 200), -1);
        QCOMPARE(doc.animations.findByName(0, QStringLiteral("Jump")), 2);
        // Names are compared with regard to case.
        QCOMPARE(doc.animations.findByName(0, QStringLiteral("jump")), -1);
        // An animation's number is tried before its name: animation 7 is
        // named "200", yet the one numbered 200 comes first.
        QCOMPARE(doc.animations.findByName(0, QStringLiteral("200")), 1);
        // Number and name are tried row by row, not in two passes over the list. From row 2, row 3
        // matches by its name before row 4 is reached, which would match by its number.
        QCOMPARE(doc.animations.findByName(2, QStringLiteral("200")), 3);
        QCOMPARE(doc.animations.findByName(5, QStringLiteral("200")), -1);
    }

    // The first four arguments are the axis x and y and the width and height; the last is a pair
    // of flags. With 2 set, x becomes 64 - 10 - 1 = 53, and with 1 set, y becomes 80 - 20 - 1 =
    // 59. The 1 is taken off because pixels are counted from 0.
    void flippedAxisPoint()
    {
        QCOMPARE(flippedAxis(10, 20, 64, 80, 3), QPoint(53, 59));
        QCOMPARE(flippedAxis(10, 20, 64, 80, 2), QPoint(53, 20));
        QCOMPARE(flippedAxis(10, 20, 64, 80, 1), QPoint(10, 59));
        QCOMPARE(flippedAxis(10, 20, 64, 80, 0), QPoint(10, 20));
    }

    // The scripted prompt records each message and answers it, so the test can count how often the
    // user would be asked. An empty list gives a warning on saving, and unsaved changes give a
    // question on discarding.
    void saveCheckAndDiscard()
    {
        ScriptedPrompt prompt;
        AirDocument doc;
        QVERIFY(doc.animations.isEmpty());
        QVERIFY(!doc.animations.canSave(0));
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.at(0).kind, QStringLiteral("warning"));
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("Save AIR"));
        QCOMPARE(prompt.shown.at(0).text,
                 QStringLiteral("You can't save an empty AIR because M.U.G.E.N. will not open it."));

        doc.setText(QStringLiteral("[Begin Action 1]\n1,0, 0,0, 1\n"));
        QVERIFY(doc.animations.canSave(0));
        QCOMPARE(prompt.shown.size(), 1);

        // Filling the document may count as a change, so the flag is reset to get a known starting
        // point. Discarding then needs no question, and the number of prompts stays at 1.
        doc.document()->setModified(false);
        QVERIFY(!doc.animations.isModified());
        QVERIFY(doc.animations.confirmDiscard());
        QCOMPARE(prompt.shown.size(), 1);

        doc.at(0)->setNumber(2);
        QVERIFY(doc.animations.isModified());
        QVERIFY(!doc.animations.confirmDiscard()); // No is the default
        // Queued answers replace the default for the next question, so the same call now succeeds.
        prompt.answers << QUserPrompt::Yes;
        QVERIFY(doc.animations.confirmDiscard());
        // Two questions for three calls of confirmDiscard: the one on the unmodified document
        // asked nothing.
        QCOMPARE(prompt.count(QStringLiteral("question")), 2);
        QCOMPARE(prompt.shown.last().title, QStringLiteral("Discard changes"));
        QCOMPARE(prompt.shown.last().text,
                 QStringLiteral("Do you really want to discard the changes made in the animations?"));
    }

    void corpusAir()
    {
        REQUIRE_CORPUS();
        const QString path = corpusPath(QStringLiteral("kfm/kfm.air"));
        // A second editor without a model reads the same file and gives the reference text. Any
        // line the model writes while loading shows as a difference from it.
        QSyntaxTextEditor plain(nullptr, FileAIR, true, 0x1010000, false);
        QVERIFY(plain.load(path, 0, false));

        AirDocument doc;
        QAbstractItemModelTester tester(&doc.animations, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(doc.animations.fromFile(path, 0, false));
        // Updates have to be back on after loading, or later edits would not reach the model.
        QVERIFY(doc.animations.updatesOn());
        // Loading writes nothing: the counts and indexes stay as the file has them.
        QCOMPARE(doc.plain(), plain.document->toPlainText());
        QVERIFY(!doc.animations.isModified());

        const TextCounts lines = countLines(doc.plain());
        const TextCounts model = countModel(doc.animations);
        // Guards the comparisons that follow, which would also hold if nothing had been read and
        // both sides were 0.
        QVERIFY(lines.animations > 100);
        QCOMPARE(model.animations, lines.animations);
        QCOMPARE(model.frames, lines.frames);
        QCOMPARE(model.boxes, lines.boxes);
        // The frames account for all box lines, and so does the chain of elements, which means
        // that no box lacks its declaration.
        QCOMPARE(linkedBoxes(doc.text), lines.boxes);
        QCOMPARE(brokenAnimationRule(doc, false), QString());
        QCOMPARE(describeModel(doc.animations), freshModel(doc.plain()));

        // Writing every frame back with its own fields changes nothing.
        for (QAnimation *a : doc.animations.animations()) {
            for (QAnimationFrame *f : a->frames) {
                f->setFrame(f->sprite(), f->offset(), f->time(), f->flip(), f->blendMode(),
                            f->blendTarget(), f->scale(), f->angle());
            }
        }
        QCOMPARE(doc.plain(), plain.document->toPlainText());
        // The flag is checked besides the text, since rewriting a line with the same characters
        // would still mark the document as modified.
        QVERIFY(!doc.animations.isModified());

        // Typing a character and taking it away again leaves text and model as they were.
        const QStringList before = describeModel(doc.animations);
        const int at = doc.pos(60, 2);
        doc.edit(at, at, QStringLiteral("7"));
        // Deletes the one character typed just before, at the same position, so the line passes
        // through a changed state and back.
        doc.edit(at, at + 1, QString());
        QCOMPARE(doc.plain(), plain.document->toPlainText());
        QCOMPARE(describeModel(doc.animations), before);
        QCOMPARE(brokenAnimationRule(doc, false), QString());
    }

    // A count of -1 means that no fixed number is expected, only at least one animation. The stage
    // has none, which covers a text where the model finds nothing.
    void corpusDefTexts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("animations");
        QTest::newRow("stage") << "stage0/stage0.def" << 0;
        QTest::newRow("fight") << "fight/fight.def" << -1;
        QTest::newRow("storyboard") << "storyboard/intro.def" << -1;
    }

    void corpusDefTexts()
    {
        REQUIRE_CORPUS();
        QFETCH(QString, file);
        QFETCH(int, animations);
        QSyntaxTextEditor def(nullptr, FileDEF, true, 0, true);
        QVERIFY(def.load(corpusPath(file), 0, false));
        const QString original = def.document->toPlainText();

        QAnimations model(nullptr, nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The model starts without a text and is bound to one that is already loaded, so it has to
        // read the existing lines instead of following edits.
        model.setSource(&def);
        const TextCounts lines = countLines(original);
        const TextCounts counts = countModel(model);
        if (animations >= 0)
            QCOMPARE(counts.animations, animations);
        else
            QVERIFY(counts.animations > 0);
        QCOMPARE(counts.animations, lines.animations);
        QCOMPARE(counts.frames, lines.frames);
        QCOMPARE(counts.boxes, lines.boxes);
        // Binding must not write to the text, even where its counts or indexes are not what the
        // model itself would write.
        QCOMPARE(def.document->toPlainText(), original);

        // Unbinding leaves the text without animation elements.
        model.setSource(nullptr);
        QCOMPARE(model.rowCount(), 0);
        for (QTextElement *e = def.firstElement; e; e = e->next)
            QVERIFY(e->type() != Animation && e->type() != AnimationFrame);
        QCOMPARE(def.document->toPlainText(), original);
    }

    // A project whose kind turns from stage to character moves the model from
    // the DEF text to the AIR text; nothing of the DEF text stays in it.
    void sourceSwitch()
    {
        QSyntaxTextEditor def(nullptr, FileDEF, true, 0, true);
        def.document->setPlainText(QStringLiteral("[Info]\nname = \"x\"\n\n[Begin Action 5]\n5,0, 0,0, 1\n5,1, 0,0, 1\n"));
        QSyntaxTextEditor air(nullptr, FileAIR, true, 0x1010000, true);
        air.document->setPlainText(kSample);

        // A text passed to the constructor is read at once; no later setSource is needed.
        QAnimations model(nullptr, &def);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 1);
        // Created after the model has read the DEF text, so just the switch is counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        model.setSource(&air);
        // The change of text is announced as one reset and not as rows removed and inserted. Views
        // drop their indexes once.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.source(), &air);
        QCOMPARE(model.rowCount(), 3);
        for (QAnimation *a : model.animations())
            QCOMPARE(a->owner, &air);
        QCOMPARE(model.at(1)->number(), 200);
        // The DEF text holds no animation element any more and no longer
        // drives the model.
        QCOMPARE(int(QElementTextEditor::elementAt(def.document->findBlockByNumber(3))->type()),
                 int(UnknownGroup));
        // Typing a header into the old text shows that its signals are no longer connected: the
        // count stays at the three animations of the AIR text.
        QTextCursor c(def.document);
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("[Begin Action 9]\n"));
        QCOMPARE(model.rowCount(), 3);
        // Setting the same text again does nothing.
        model.setSource(&air);
        QCOMPARE(resets.size(), 1);
    }

    void sourceDestroyed()
    {
        // Allocated on the heap so that it can be deleted while the model is still alive, which is
        // the order under test.
        auto *air = new QSyntaxTextEditor(nullptr, FileAIR, true, 0x1010000, true);
        air->document->setPlainText(kSample);
        QAnimations model(nullptr, air);
        QCOMPARE(model.rowCount(), 3);
        delete air;
        // The model has to let go of its animations when their text dies, since the elements go
        // with it. Afterwards it behaves like a model without a text: no rows, a null source,
        // nothing modified.
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.source());
        QVERIFY(!model.isModified());
    }

    void frameDeletedHandsLinesOver()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\n"  // 0
                                   "Clsn2: 1\n"          // 1
                                   " Clsn2[0] = 0,0,1,1\n" // 2
                                   "LoopStart\n"         // 3
                                   "1,0, 0,0, 5\n"       // 4
                                   "1,1, 0,0, 5\n"));    // 5
        // Taken before the edit, so the comparisons below show that the same objects are linked to
        // another frame.
        QCollisionBoxes *d = doc.on<QCollisionBoxes>(1);
        QInterFrameElement *loop = doc.on<QInterFrameElement>(3);
        doc.removeLines(4, 1);
        QAnimationFrame *f = doc.on<QAnimationFrame>(4);
        QVERIFY(f);
        QCOMPARE(f->spriteIndex(), 1);
        QCOMPARE(f->declarations[Collision], d);
        // The link is kept on both sides, in the frame's slot and in the declaration. Changing one
        // without the other would leave a pointer to a frame that no longer exists.
        QCOMPARE(d->frame, f);
        QCOMPARE(f->interFrames, QList<QInterFrameElement *>({loop}));
        QCOMPARE(doc.at(0)->frames.size(), 1);
        VERIFY_MODEL(doc);
    }

    void frameDeletedNextHasItsOwn()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\n"    // 0
                                   "Clsn2: 1\n"            // 1
                                   " Clsn2[0] = 0,0,1,1\n" // 2
                                   "1,0, 0,0, 5\n"         // 3
                                   "Clsn2: 1\n"            // 4
                                   " Clsn2[0] = 2,2,3,3\n" // 5
                                   "1,1, 0,0, 5\n"));      // 6
        QCollisionBoxes *first = doc.on<QCollisionBoxes>(1);
        QCollisionBoxes *second = doc.on<QCollisionBoxes>(4);
        doc.removeLines(3, 1);
        QAnimationFrame *f = doc.on<QAnimationFrame>(5);
        // A frame has one slot for each kind, and the nearer declaration keeps it. The farther one
        // stays in the text with a null frame.
        QCOMPARE(f->declarations[Collision], second);
        QVERIFY(!first->frame);
        QCOMPARE(brokenAnimationRule(doc), QString());
    }

    void lastFrameDeleted()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\n1,0, 0,0, 5\nClsn1: 1\n Clsn1[0] = 0,0,1,1\nLoopStart\n1,1, 0,0, 5\n[Begin Action 2]\n2,0, 0,0, 5\n"));
        QCollisionBoxes *d = doc.on<QCollisionBoxes>(2);
        QInterFrameElement *loop = doc.on<QInterFrameElement>(4);
        // The next frame in the text belongs to animation 2. Box and loop lines are not handed
        // over across a header, so they are left without a frame.
        doc.removeLines(5, 1);
        QVERIFY(!d->frame);
        QVERIFY(!loop->frame);
        QCOMPARE(doc.at(0)->frames.size(), 1);
        QCOMPARE(doc.at(1)->frames.size(), 1);
        VERIFY_MODEL(doc);
    }

    void headerDeleted()
    {
        AirDocument doc;
        QAbstractItemModelTester tester(&doc.animations, QAbstractItemModelTester::FailureReportingMode::QtTest);
        doc.setText(kSample);
        QSignalSpy removed(&doc.animations, &QAbstractItemModel::rowsRemoved);
        doc.removeLines(7, 1); // [Begin Action 200]
        QCOMPARE(removed.size(), 1);
        // Argument 1 of rowsRemoved is the first row removed.
        QCOMPARE(removed.at(0).at(1).toInt(), 1);
        QCOMPARE(doc.animations.rowCount(), 2);
        // The two frames of 200 go to the animation above and are appended to its own two, which
        // keeps them in text order.
        QCOMPARE(doc.at(0)->frames.size(), 4);
        QCOMPARE(doc.at(0)->frames.at(2)->spriteGroup(), 200);
        VERIFY_MODEL(doc);

        // Without a header above, the frames belong to none.
        doc.removeLines(1, 1); // [Begin Action 0]
        QCOMPARE(doc.animations.rowCount(), 1);
        QCOMPARE(doc.at(0)->number(), 40);
        QVERIFY(!doc.on<QAnimationFrame>(3)->animation);
        VERIFY_MODEL(doc);
    }

    // A header that turns into another kind of group leaves its frames
    // without animation, as a fresh reading of the text has them.
    void headerBecomesOtherGroup()
    {
        AirDocument doc;
        doc.setText(kSample);
        // Columns 1 to 5 hold "Begin", so the line stays a group header but no longer starts an
        // animation.
        doc.edit(doc.pos(7, 1), doc.pos(7, 6), QStringLiteral("Stop"));
        QCOMPARE(doc.line(7), QStringLiteral("[Stop Action 200]"));
        QCOMPARE(doc.animations.rowCount(), 2);
        QVERIFY(!doc.on<QAnimationFrame>(13)->animation);
        // Still two, unlike after deleting the header: the group line remains as a border, and the
        // frames below it do not fall back to animation 0.
        QCOMPARE(doc.at(0)->frames.size(), 2);
        VERIFY_MODEL(doc);
        // Restores the word, now four letters long, and expects the animation and its frames to
        // return.
        doc.edit(doc.pos(7, 1), doc.pos(7, 5), QStringLiteral("Begin"));
        QCOMPARE(doc.animations.rowCount(), 3);
        VERIFY_MODEL(doc);
    }

    void headerTypedInside()
    {
        AirDocument doc;
        QAbstractItemModelTester tester(&doc.animations, QAbstractItemModelTester::FailureReportingMode::QtTest);
        doc.setText(kSample);
        QSignalSpy inserted(&doc.animations, &QAbstractItemModel::rowsInserted);
        // Between the two frames of animation 200, Clsn and loop lines notwithstanding.
        doc.insertLine(14, QStringLiteral("[Begin Action 201]"));
        QCOMPARE(inserted.size(), 1);
        // Argument 1 of rowsInserted is the first new row. The header stands between animations
        // 200 at row 1 and 40 at row 2, so it becomes row 2 and moves 40 down.
        QCOMPARE(inserted.at(0).at(1).toInt(), 2);
        QCOMPARE(doc.animations.rowCount(), 4);
        QCOMPARE(doc.at(1)->frames.size(), 1);
        QCOMPARE(doc.at(2)->number(), 201);
        QCOMPARE(doc.at(2)->frames.size(), 1);
        // A flip of 2 comes from the H in "200,1, 0,0, 3, H", which shows that the right frame
        // went to the new header.
        QCOMPARE(doc.at(2)->frames.at(0)->flip(), 2);
        VERIFY_MODEL(doc);
    }

    // Headers that arrive in one edit keep the list in text order.
    void headersPastedTogether()
    {
        AirDocument doc;
        QAbstractItemModelTester tester(&doc.animations, QAbstractItemModelTester::FailureReportingMode::QtTest);
        doc.setText(kSample);
        doc.edit(doc.pos(7), doc.pos(7),
                 QStringLiteral("[Begin Action 101]\n1,0, 0,0, 1\n[Begin Action 102]\n2,0, 0,0, 1\n"));
        QStringList numbers;
        for (QAnimation *a : doc.animations.animations())
            numbers << QString::number(a->number());
        QCOMPARE(numbers.join(QLatin1Char(' ')), QStringLiteral("0 101 102 200 40"));
        VERIFY_MODEL(doc);
    }

    void boxDeletedRecounts()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\nClsn1: 3\n  Clsn1[0] = 0, 0, 1, 1\n  Clsn1[1] = 2, 2, 3, 3\n  Clsn1[2] = 4, 4, 5, 5\n1,0, 0,0, 5\n"));
        QSignalSpy updated(&doc.animations, &QAnimations::updated);
        // Removes the middle one of three boxes. The model then lowers the count from 3 to 2 and
        // renumbers the last box from 2 to 1.
        doc.removeLines(3, 1);
        QCOMPARE(doc.line(1), QStringLiteral("Clsn1: 2"));
        QCOMPARE(doc.line(3), QStringLiteral("  Clsn1[1] = 4, 4, 5, 5"));
        QCOMPARE(doc.on<QCollisionBoxes>(1)->count(), 2);
        QVERIFY(!updated.isEmpty());
        QCOMPARE(updated.last().at(0).toBool(), true);
        VERIFY_MODEL(doc);

        // The rewrite is an edit of its own in the same text: undo takes it back first.
        const QString deleted = doc.plain();
        doc.document()->undo();
        QCOMPARE(doc.line(1), QStringLiteral("Clsn1: 3"));
        // At this point the line says 3 above two boxes, a state that exists only between two undo
        // steps. The check is therefore made with false.
        QCOMPARE(brokenAnimationRule(doc, false), QString());
        // The box line comes back with the count it needs: nothing is
        // rewritten, and both steps can be redone.
        doc.document()->undo();
        QCOMPARE(doc.line(3), QStringLiteral("  Clsn1[1] = 2, 2, 3, 3"));
        VERIFY_MODEL(doc);
        // A new edit during an undo would discard the redo steps. That the redo is still available
        // shows that the model did not write while following the undo.
        QVERIFY(doc.document()->isRedoAvailable());
        doc.document()->redo();
        doc.document()->redo();
        QCOMPARE(doc.plain(), deleted);
        VERIFY_MODEL(doc);
    }

    // The same box is taken away by deleting its line and by calling remove; both ways have to end
    // in the same text.
    void boxRemovalUndoneExactly_data()
    {
        QTest::addColumn<bool>("byOperation");
        QTest::newRow("line deleted") << false;
        QTest::newRow("box removed") << true;
    }

    void boxRemovalUndoneExactly()
    {
        // Box lines as real files write them: corners in any order, other
        // spacing than the program's own.
        QFETCH(bool, byOperation);
        const QString file = QStringLiteral("[Begin Action 1]\nClsn2:3\n Clsn2[0] =   0,-79, -7,-93\n"
                                            " Clsn2[1] =   5,-79, -7,-93\n Clsn2[2] = 1,1,2,2\n1,0, 0,0, 5\n");
        AirDocument doc;
        doc.setText(file);
        QCOMPARE(doc.plain(), file);
        if (byOperation)
            doc.on<QCollisionBox>(2)->remove(true);
        else
            doc.removeLines(2, 1);
        // The boxes after the removed one are rewritten in the program's own spelling. "5,-79,
        // -7,-93" becomes "-7, -93, 5, -79" with sorted corners, and its index goes from 1 to 0.
        // Undo has to bring the old spelling back, not just the old values.
        QCOMPARE(doc.line(1), QStringLiteral("Clsn2: 2"));
        QCOMPARE(doc.line(2), QStringLiteral("  Clsn2[0] = -7, -93, 5, -79"));
        QCOMPARE(doc.line(3), QStringLiteral("  Clsn2[1] = 1, 1, 2, 2"));
        const QString removed = doc.plain();

        // The two ways may take a different number of steps, so the loop goes on until the text
        // matches. Stopping there also keeps it from undoing the filling of the document.
        while (doc.document()->isUndoAvailable() && doc.plain() != file)
            doc.document()->undo();
        QCOMPARE(doc.plain(), file);
        // The line says 3 in its own spelling, and there are three boxes.
        QCOMPARE(doc.on<QCollisionBoxes>(1)->count(), 3);
        QCOMPARE(brokenAnimationRule(doc, false), QString());
        QCOMPARE(describeModel(doc.animations), freshModel(doc.plain()));
        // Bringing the box back rewrote nothing, so the removal can be redone.
        QVERIFY(doc.document()->isRedoAvailable());
        while (doc.document()->isRedoAvailable())
            doc.document()->redo();
        QCOMPARE(doc.plain(), removed);
        VERIFY_MODEL(doc);
    }

    void boxTypedRecounts()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\nClsn1: 2\n  Clsn1[0] = 0, 0, 1, 1\n  Clsn1[1] = 2, 2, 3, 3\n1,0, 0,0, 5\n"));
        // A box typed in the middle of the list: the count and the boxes
        // after it are rewritten, its own line keeps what was typed.
        doc.edit(doc.pos(2, 23), doc.pos(2, 23), QStringLiteral("\n  Clsn1[7] = 9, 9, 9, 9"));
        QCOMPARE(doc.line(1), QStringLiteral("Clsn1: 3"));
        QCOMPARE(doc.line(3), QStringLiteral("  Clsn1[7] = 9, 9, 9, 9"));
        QCOMPARE(doc.line(4), QStringLiteral("  Clsn1[2] = 2, 2, 3, 3"));
        // The index is the box's place in its list, here 1, and not the 7 written in the line.
        QCOMPARE(doc.on<QCollisionBox>(3)->index(), 1);
        VERIFY_MODEL(doc);
    }

    void loadedCountsKept()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("a.air"));
        {
            // The inner scope closes the file, and so flushes it, before the model loads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The declaration says 5 but three box lines follow, which a load has to accept
            // without correcting it.
            f.write("[Begin Action 1]\r\nClsn1: 5\r\n  Clsn1[0] = 0, 0, 1, 1\r\n  Clsn1[1] = 0, 0, 1, 1\r\n"
                    "  Clsn1[2] = 0, 0, 1, 1\r\n1,0, 0,0, 5\r\n");
        }
        AirDocument doc;
        QVERIFY(doc.animations.fromFile(path, 0, false));
        QCOMPARE(doc.line(1), QStringLiteral("Clsn1: 5"));
        QAnimationFrame *f = doc.at(0)->frameAt(0);
        // count() gives the boxes that are there, 3, and not the 5 that the line claims.
        QCOMPARE(f->boxes(Attack)->count(), 3);
        QVERIFY(f->insertBox(Attack, QRect(QPoint(1, 2), QPoint(3, 4))));
        // The first change made through the model writes the real count: three boxes plus the new
        // one, not 5 + 1.
        QCOMPARE(doc.line(1), QStringLiteral("Clsn1: 4"));
        QCOMPARE(doc.line(5), QStringLiteral("  Clsn1[3] = 1, 2, 3, 4"));

        // A file that cannot be read leaves the text and its animations alone.
        QVERIFY(!doc.animations.fromFile(dir.filePath(QStringLiteral("missing.air")), 0, false));
        // Updates must be switched on again on the failing path too, or the document would stop
        // following edits after one bad file name.
        QVERIFY(doc.animations.updatesOn());
        QCOMPARE(doc.line(5), QStringLiteral("  Clsn1[3] = 1, 2, 3, 4"));
        QCOMPARE(doc.animations.count(), 1);
    }

    void saveAndToFile()
    {
        QTemporaryDir dir;
        AirDocument doc;
        QVERIFY(!doc.animations.save()); // no file of its own yet
        doc.setText(QStringLiteral("[Begin Action 1]\n1,0, 0,0, 5\n"));
        const QString path = dir.filePath(QStringLiteral("b.air"));
        // Writing to a path also makes it the document's own file, which is why save() works below
        // and was refused above.
        QVERIFY(doc.animations.toFile(path, false, false));
        QVERIFY(!doc.animations.isModified());
        doc.at(0)->setNumber(3);
        QVERIFY(doc.animations.save());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file was opened without text translation, so the carriage return is seen as written:
        // lines are saved with CR and LF.
        QVERIFY(f.readAll().startsWith("[Begin Action 3]\r\n"));
        doc.animations.clear();
        QCOMPARE(doc.animations.rowCount(), 0);
        QCOMPARE(doc.plain(), QString());
    }

    void namingCommentEdited()
    {
        AirDocument doc;
        doc.setText(kSample);
        QSignalSpy changed(&doc.animations, &QAbstractItemModel::dataChanged);
        // Replaces columns 2 to 5, the word after "; ". The edit is in the comment, yet the
        // changed row is that of the animation below it, and it is reported once.
        doc.edit(doc.pos(16, 2), doc.pos(16, 6), QStringLiteral("Hop"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
        QCOMPARE(doc.animations.data(doc.animations.index(2)).toString(), QStringLiteral("40 - Hop"));
        // The name is set through the header too.
        doc.at(1)->setName(QStringLiteral("Kick"));
        QCOMPARE(doc.line(7), QStringLiteral("; Kick"));
        QCOMPARE(doc.at(1)->name(), QStringLiteral("Kick"));
        QCOMPARE(doc.animations.findByName(0, QStringLiteral("Kick")), 1);
    }

    void declarationKindChanged()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\nClsn1: 1\n  Clsn1[0] = 0, 0, 1, 1\n1,0, 0,0, 5\n"));
        QAnimationFrame *f = doc.at(0)->frameAt(0);
        QCollisionBoxes *d = f->boxes(Attack);
        // Column 4 is the digit in "Clsn1:". The edit changes the kind of an existing declaration,
        // which must move from one slot of its frame to the other and free the first.
        doc.edit(doc.pos(1, 4), doc.pos(1, 5), QStringLiteral("2"));
        QCOMPARE(doc.on<QCollisionBoxes>(1), d);
        QVERIFY(!f->boxes(Attack));
        QCOMPARE(f->boxes(Collision), d);
        VERIFY_MODEL(doc);
    }

    // Random edits of a real file: after each, the model holds only live
    // elements, linked both ways, and the same animations and frames as a
    // fresh reading of the text.
    void randomEdits()
    {
        REQUIRE_CORPUS();
        QSyntaxTextEditor source(nullptr, FileAIR, true, 0x1010000, false);
        QVERIFY(source.load(corpusPath(QStringLiteral("kfm/kfm.air")), 0, false));
        const QStringList all = source.document->toPlainText().split(QLatin1Char('\n'));
        AirDocument doc;
        QAbstractItemModelTester tester(&doc.animations, QAbstractItemModelTester::FailureReportingMode::QtTest);
        doc.setText(all.mid(0, 250).join(QLatin1Char('\n')));

        // A fixed seed gives the same edits on each run, so a failing step can be reached again.
        QRandomGenerator random(20261213);
        for (int step = 0; step < 120; ++step) {
            const int lines = doc.document()->blockCount();
            const int line = int(random.bounded(lines));
            switch (random.bounded(5)) {
            case 0:
                // Removes one to three lines, from any place in the text including the last line.
                doc.removeLines(line, 1 + int(random.bounded(3)));
                break;
            case 1:
                // Copies a random line to a random place, which puts headers, counts and boxes
                // where they do not fit.
                doc.insertLine(line, doc.line(int(random.bounded(lines))));
                break;
            case 2: {
                // Move a line elsewhere.
                const QString text = doc.line(line);
                doc.removeLines(line, 1);
                // The target is drawn after the removal, from the current number of lines, so it
                // cannot lie past the end.
                doc.insertLine(int(random.bounded(doc.document()->blockCount())), text);
                break;
            }
            case 3: {
                // Change a digit.
                const QString text = doc.line(line);
                // Gives -1 for a line without a digit, and the step then changes nothing.
                const int digit = int(text.indexOf(QRegularExpression(QStringLiteral("\\d"))));
                if (digit >= 0)
                    doc.edit(doc.pos(line, digit), doc.pos(line, digit + 1),
                             QString::number(random.bounded(10)));
                break;
            }
            default:
                // The step number goes into the new header or frame, which makes the line easy to
                // find when a comparison fails.
                doc.insertLine(line, random.bounded(2) ? QStringLiteral("[Begin Action %1]").arg(step)
                                                       : QStringLiteral("%1,0, 0,0, 3").arg(step));
                break;
            }
            // Checked after each step and not just at the end, so a failure points at the edit
            // that caused it.
            QCOMPARE(brokenAnimationRule(doc, false), QString());
            QCOMPARE(describeModel(doc.animations, false), freshModel(doc.plain(), false));
        }
    }

    // Any edit at all, down to single characters of every kind: the model
    // never holds an element that is gone, and its links stay two-way.
    void randomCharacterEdits()
    {
        REQUIRE_CORPUS();
        QSyntaxTextEditor source(nullptr, FileAIR, true, 0x1010000, false);
        QVERIFY(source.load(corpusPath(QStringLiteral("kfm/kfm.air")), 0, false));
        AirDocument doc;
        QAbstractItemModelTester tester(&doc.animations, QAbstractItemModelTester::FailureReportingMode::QtTest);
        doc.setText(source.document->toPlainText().split(QLatin1Char('\n')).mid(0, 200).join(QLatin1Char('\n')));

        // Holds the signs that give lines their meaning, the digits, a line break and letters from
        // "Clsn" and "Begin Action", so random typing often makes or breaks a header, count or
        // box.
        const QString alphabet = QStringLiteral("[]:;,=-0123456789 \nClsnBeginActo");
        QRandomGenerator random(77);
        for (int step = 0; step < 300; ++step) {
            // characterCount() includes the separator that ends the last paragraph, which cannot
            // be edited, so 1 is taken off.
            const int size = doc.document()->characterCount() - 1;
            const int from = int(random.bounded(size + 1));
            // Covers up to three characters and is cut at the end of the text.
            const int to = qMin(size, from + int(random.bounded(4)));
            QString typed;
            for (int n = int(random.bounded(3)); n > 0; --n)
                typed += alphabet.at(int(random.bounded(int(alphabet.size()))));
            // About half of the steps only insert at "from"; the others also replace the
            // characters up to "to". With nothing typed, a step may delete or do nothing.
            doc.edit(from, random.bounded(2) ? to : from, typed);
            QCOMPARE(brokenAnimationRule(doc, false), QString());
            // Undoes one step after each run of 50 edits, so the random edits that follow also
            // start from a text reached by undo.
            if (step % 50 == 49)
                doc.document()->undo();
        }
    }
};

QTEST_MAIN(TestAnimations)
#include "tst_animations.moc"
