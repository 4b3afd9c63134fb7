/*
 * Checks how lines of an animation text are recognised, read into elements and written back.
 * Reading tests put text into a new document, fetch the element on a line and compare its getters;
 * writing tests call setters and compare the line that results. A slot ending in _data fills the
 * table whose rows Qt Test feeds one by one to the slot of the same name. Tests share no document,
 * only the vocabulary that is registered before the first test and unregistered after the last.
 */
#include "animationfixture.h"

#include <QtTest>

namespace {

// The initial values are what the bare line "0,0, 0,0, 5" reads as, so a row sets only the fields
// in which it differs. Scales start at 1 and both blend weights at 256, not at 0.
struct FrameFields
{
    int group = 0, index = 0, x = 0, y = 0, time = 5, flip = 0, blend = 0;
    int source = 256, destination = 256;
    double scaleX = 1, scaleY = 1, angle = 0;
};

} // namespace

// Lets FrameFields travel through addColumn and QFETCH as a QVariant. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(FrameFields)

class TestAirText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test; the tests after it count on the registered
    // kinds.
    void initTestCase() { registerAnimationVocabulary(); }
    void cleanupTestCase() { unregisterAnimationVocabulary(); }

    // A type of 0 stands for a line that yields no element at all, which differs from
    // UnknownGroup, where an element exists but is no animation.
    void recognition_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("type");
        QTest::newRow("header") << "[Begin Action 200]" << int(Animation);
        QTest::newRow("header lower case, negative") << "[begin action -1]" << int(Animation);
        QTest::newRow("header upper case") << "[BEGIN ACTION 5]" << int(Animation);
        QTest::newRow("header with text after ]") << "[Begin Action 10] x y z" << int(Animation);
        // A header that lacks its bracket or holds a real number still opens a group, only one of
        // unknown type. Malformed frame, declaration and box lines below give no element instead.
        QTest::newRow("header without ]") << "[Begin Action 10" << int(UnknownGroup);
        QTest::newRow("header with a real") << "[Begin Action 1.5]" << int(UnknownGroup);
        QTest::newRow("frame") << "0,0, 0,0, 5" << int(AnimationFrame);
        QTest::newRow("frame without blanks") << "0,0,0,0,5" << int(AnimationFrame);
        QTest::newRow("frame, negative group") << "-1,0, 0,0, 10" << int(AnimationFrame);
        QTest::newRow("frame with anything after the time") << "0,0, 0,0, 5, H, A ; x" << int(AnimationFrame);
        // The time is the fifth field and is required; whatever follows it does not affect
        // recognition, as the row above shows.
        QTest::newRow("four fields") << "0,0, 0,0" << 0;
        QTest::newRow("real group") << "0.5,0, 0,0, 5" << 0;
        QTest::newRow("loop start with comment") << "LoopStart ; comment" << int(InterFrame);
        // After LoopStart a comment is accepted, but a further token makes the line no element.
        QTest::newRow("loop start with more") << "LoopStart 1" << 0;
        QTest::newRow("interpolate alone") << "Interpolate" << 0;
        QTest::newRow("interpolate twice") << "Interpolate Offset Blend" << 0;
        QTest::newRow("interpolate upper case") << "interpolate BLEND" << int(InterFrame);
        QTest::newRow("interpolate angle") << "Interpolate Angle" << int(InterFrame);
        QTest::newRow("interpolate other") << "Interpolate Colour" << 0;
        QTest::newRow("declaration") << "Clsn1: 2" << int(CollisionBoxes);
        QTest::newRow("declaration without blank") << "Clsn1:2" << int(CollisionBoxes);
        QTest::newRow("default declaration") << "clsn2default: 1" << int(CollisionBoxes);
        QTest::newRow("declaration with more") << "Clsn1: 2 x" << 0;
        QTest::newRow("declaration with a real") << "Clsn1: 2.0" << 0;
        QTest::newRow("declaration of another keyword") << "Clsn3: 1" << 0;
        QTest::newRow("box") << "  Clsn1[0] = -10, 0, 10, -80" << int(CollisionBox);
        QTest::newRow("box of a default keyword") << "Clsn2Default[0] = 1,2,3,4" << int(CollisionBox);
        // Box lines accept a keyword such as clsnX, whereas declarations are strict: "Clsn3: 1"
        // above is refused.
        QTest::newRow("box of any clsn keyword") << "clsnX[0] = 1,2,3,4" << int(CollisionBox);
        QTest::newRow("box with three numbers") << "Clsn1[0] = 1, 2, 3" << 0;
        QTest::newRow("box with a real") << "Clsn1[0] = 1.5, 2, 3, 4" << 0;
        QTest::newRow("box with more") << "Clsn1[0] = 1, 2, 3, 4, 5" << 0;
        QTest::newRow("box with comment") << "Clsn1[0] = 1, 2, 3, 4 ; x" << int(CollisionBox);
    }

    void recognition()
    {
        QFETCH(QString, line);
        QFETCH(int, type);
        AirDocument doc;
        doc.setText(line);
        QTextElement *e = doc.elementOnLine(0);
        // elementOnLine may return null; mapping that to 0 lets one comparison serve both
        // recognised and refused lines.
        QCOMPARE(e ? int(e->type()) : 0, type);
    }

    void frameReading_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<FrameFields>("fields");
        FrameFields f;
        QTest::newRow("plain") << "0,0, 0,0, 5" << f;
        f = FrameFields{};
        f.group = 12; f.index = 3; f.x = -4; f.y = 7; f.time = -1;
        QTest::newRow("numbers") << "12,3, -4,7, -1" << f;
        f = FrameFields{};
        f.group = 0; f.index = 3;
        // 40000 is above 32767, the largest signed 16-bit value, so the group reads as 0 while the
        // index 3 beside it is still taken.
        QTest::newRow("group out of 16 bits") << "40000,3, 0,0, 5" << f;
        f = FrameFields{};
        // Flip is a bit set: V is 1, H is 2, both give 3. Case does not matter and a repeated
        // letter counts once, so "vv" is 1.
        f.flip = 1;
        QTest::newRow("flip vv") << "0,0, 0,0, 5, vv" << f;
        f.flip = 3;
        QTest::newRow("flip HhVv") << "0,0, 0,0, 5, HhVv" << f;
        f.flip = 2;
        QTest::newRow("flip H") << "0,0, 0,0, 5, H" << f;
        f = FrameFields{};
        f.blend = 1;
        QTest::newRow("blend A") << "0,0, 0,0, 5, , A" << f;
        // Blend 1 carries over from the row before. A alone means 256 and 256; A1 halves the
        // destination to 128.
        f.destination = 128;
        QTest::newRow("blend A1") << "0,0, 0,0, 5, , A1" << f;
        QTest::newRow("blend A1 without blank") << "0,0, 0,0, 5, ,A1" << f;
        // Weights above 256 are kept as written, not clamped.
        f.source = 300; f.destination = 300;
        QTest::newRow("blend AS300D300") << "0,0, 0,0, 5, , AS300D300" << f;
        f.source = 128; f.destination = 64;
        QTest::newRow("blend as128d64") << "0,0, 0,0, 5, , as128d64" << f;
        f = FrameFields{};
        f.blend = 2;
        QTest::newRow("blend S") << "0,0, 0,0, 5, , S" << f;
        f = FrameFields{};
        // Only the bare S was read as subtraction above; "sub" leaves the blend at 0.
        QTest::newRow("blend sub is none") << "0,0, 0,0, 5, , sub" << f;
        // A number in the flip place leaves flip at 0 and also keeps the A after it from being
        // read as blend. With a letter there, as in the next row, the blend is read.
        QTest::newRow("numeric flip moves the blend") << "0,0, 0,0, 5, 0, A" << f;
        f.flip = 2; f.blend = 1; f.destination = 128;
        QTest::newRow("flip and blend") << "0,0, 0,0, 5, H, A1" << f;
        f = FrameFields{};
        f.scaleX = 2;
        QTest::newRow("scale x") << "0,0, 0,0, 5, , , 2" << f;
        f = FrameFields{};
        // An empty field keeps its default: in ", , ,,0.5" flip, blend and x scale are blank, so
        // only the y scale changes.
        f.scaleY = 0.5;
        QTest::newRow("scale y") << "0,0, 0,0, 5, , ,,0.5" << f;
        f.scaleX = 2; f.scaleY = 3;
        QTest::newRow("both scales") << "0,0, 0,0, 5, , , 2,3" << f;
        f = FrameFields{};
        // The angle is the fifth field after the time, behind flip, blend and the two scales, so
        // four blanks precede it here.
        f.angle = 45;
        QTest::newRow("angle") << "0,0, 0,0, 5, , ,, , 45" << f;
        f.scaleX = 2;
        QTest::newRow("scale x and angle") << "0,0, 0,0, 5, , , 2, , 45" << f;
        f = FrameFields{};
        f.angle = 0;
        QTest::newRow("angle not a number") << "0,0, 0,0, 5, , ,, , x" << f;
    }

    void frameReading()
    {
        QFETCH(QString, line);
        QFETCH(FrameFields, fields);
        AirDocument doc;
        doc.setText(line);
        auto *f = doc.on<QAnimationFrame>(0);
        // QVERIFY leaves the function on failure, so the null pointer is never dereferenced below.
        QVERIFY(f);
        QCOMPARE(f->spriteGroup(), fields.group);
        QCOMPARE(f->spriteIndex(), fields.index);
        QCOMPARE(f->offsetX(), fields.x);
        QCOMPARE(f->offsetY(), fields.y);
        QCOMPARE(f->time(), fields.time);
        QCOMPARE(f->flip(), fields.flip);
        QCOMPARE(f->blendMode(), fields.blend);
        QCOMPARE(int(f->blendSource()), fields.source);
        QCOMPARE(int(f->blendDestination()), fields.destination);
        // QCOMPARE compares doubles with a small relative tolerance, not bit for bit.
        QCOMPARE(f->scaleX(), fields.scaleX);
        QCOMPARE(f->scaleY(), fields.scaleY);
        QCOMPARE(f->angle(), fields.angle);
    }

    // An additive blend that names no known target keeps the one the element
    // read before.
    void unknownAdditiveKeepsTarget()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("0,0, 0,0, 5, , A1"));
        auto *f = doc.on<QAnimationFrame>(0);
        QVERIFY(f);
        // Columns 15 to 17 hold "A1". Replacing just these keeps the element alive, and with it
        // the target 256, 128 that A1 had set; setting the whole text anew would not test this.
        doc.edit(doc.pos(0, 15), doc.pos(0, 17), QStringLiteral("ADD"));
        QCOMPARE(doc.on<QAnimationFrame>(0), f);
        QCOMPARE(f->blendMode(), int(QAnimationFrameBlend::Addition));
        QCOMPARE(f->blendTarget(), (QBlendTarget{256, 128}));
    }

    // The expected lines are the shortest form: default fields at the end are dropped, and default
    // fields before a set one are left blank to hold their place.
    void frameWriting_data()
    {
        QTest::addColumn<FrameFields>("fields");
        QTest::addColumn<QString>("line");
        FrameFields f;
        QTest::newRow("defaults") << f << "0,0, 0,0, 5";
        f.flip = 2;
        QTest::newRow("flip horizontal") << f << "0,0, 0,0, 5, H";
        f = FrameFields{};
        f.flip = 3;
        QTest::newRow("flip both") << f << "0,0, 0,0, 5, HV";
        f = FrameFields{};
        f.blend = 1;
        QTest::newRow("blend A") << f << "0,0, 0,0, 5, , A";
        f.flip = 1; f.destination = 128;
        QTest::newRow("flip vertical, A1") << f << "0,0, 0,0, 5, V, A1";
        f = FrameFields{};
        // Weights with no short name are spelled out: 256 and 256 give A, 256 and 128 give A1, and
        // 128 and 64 give AS128D64.
        f.blend = 1; f.source = 128; f.destination = 64;
        QTest::newRow("blend AS128D64") << f << "0,0, 0,0, 5, , AS128D64";
        f = FrameFields{};
        f.blend = 2;
        QTest::newRow("subtraction") << f << "0,0, 0,0, 5, , S";
        f = FrameFields{};
        f.scaleX = 2;
        QTest::newRow("scale x") << f << "0,0, 0,0, 5, , , 2";
        f = FrameFields{};
        f.scaleY = 0.5;
        QTest::newRow("scale y") << f << "0,0, 0,0, 5, , ,,0.5";
        f.scaleX = 2; f.scaleY = 3;
        QTest::newRow("both scales") << f << "0,0, 0,0, 5, , , 2,3";
        f = FrameFields{};
        f.angle = 45;
        QTest::newRow("angle") << f << "0,0, 0,0, 5, , ,, , 45";
        f.scaleX = 2;
        QTest::newRow("scale x, angle") << f << "0,0, 0,0, 5, , , 2, , 45";
        f = FrameFields{};
        f.scaleX = 1000000;
        // Numbers are written without an exponent, which the reader would
        // take for further fields.
        QTest::newRow("large scale") << f << "0,0, 0,0, 5, , , 1000000";
        // Six significant digits are written, so 1234567 becomes 1234570 in the line while the
        // element keeps the exact value.
        f.scaleX = 1234567;
        QTest::newRow("large scale, six digits") << f << "0,0, 0,0, 5, , , 1234570";
        f = FrameFields{};
        // Small numbers need the same care: in exponent form this would be 1e-05.
        f.scaleY = 0.00001;
        QTest::newRow("small scale") << f << "0,0, 0,0, 5, , ,,0.00001";
        f = FrameFields{};
        f.angle = 0.5;
        QTest::newRow("fraction") << f << "0,0, 0,0, 5, , ,, , 0.5";
        f = FrameFields{};
        f.group = -1; f.index = 2; f.x = 10; f.y = -20; f.time = 7;
        QTest::newRow("numbers") << f << "-1,2, 10,-20, 7";
    }

    void frameWriting()
    {
        QFETCH(FrameFields, fields);
        QFETCH(QString, line);
        AirDocument doc;
        // The starting line has every optional field filled in, so setFrame must also remove what
        // returns to its default. The row "defaults" shrinks it to "0,0, 0,0, 5".
        doc.setText(QStringLiteral("[Begin Action 1]\n9,9, 9,9, 9, HV, S, 3,3, 90\n"));
        auto *f = doc.on<QAnimationFrame>(1);
        QVERIFY(f);
        f->setFrame(QPoint(fields.group, fields.index), QPoint(fields.x, fields.y), fields.time,
                    fields.flip, fields.blend,
                    QBlendTarget{quint16(fields.source), quint16(fields.destination)},
                    QPointF(fields.scaleX, fields.scaleY), fields.angle);
        QCOMPARE(doc.line(1), line);
        // The line is not read again: the element is the same and so are its fields.
        QCOMPARE(doc.on<QAnimationFrame>(1), f);
        QCOMPARE(f->scaleX(), fields.scaleX);

        // Each written line reads back to the same fields.
        AirDocument fresh;
        fresh.setText(line);
        auto *g = fresh.on<QAnimationFrame>(0);
        QVERIFY(g);
        QCOMPARE(describeFrame(g), describeFrame(f));
    }

    // Each setter changes one part and the line must keep the rest, so the calls build on each
    // other and their order matters to the expected lines.
    void frameSetters()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\n0,0, 0,0, 5\n"));
        auto *f = doc.on<QAnimationFrame>(1);
        QVERIFY(f);
        f->setSpriteGroup(3);
        f->setSpriteIndex(4);
        f->setOffset(QPoint(-5, 6));
        f->setTime(8);
        QCOMPARE(doc.line(1), QStringLiteral("3,4, -5,6, 8"));
        f->setOffsetX(1);
        f->setOffsetY(2);
        f->setFlip(1);
        f->setBlendMode(1);
        QCOMPARE(doc.line(1), QStringLiteral("3,4, 1,2, 8, V, A"));
        f->setBlendSource(10);
        f->setBlendDestination(20);
        QCOMPARE(doc.line(1), QStringLiteral("3,4, 1,2, 8, V, AS10D20"));
        // Subtraction is written as S alone; the target 10 and 20 set before no longer shows.
        f->setBlend(2, QBlendTarget{});
        f->setScaleX(1.5);
        f->setScaleY(2.5);
        f->setAngle(-30);
        QCOMPARE(doc.line(1), QStringLiteral("3,4, 1,2, 8, V, S, 1.5,2.5, -30"));
        // Replaces the first five fields only; flip, blend, scales and angle stay.
        f->setSpriteOffsetTime(QPoint(7, 7), QPoint(0, 0), 1);
        QCOMPARE(doc.line(1), QStringLiteral("7,7, 0,0, 1, V, S, 1.5,2.5, -30"));
        // Fields beyond what the line can hold are kept as written.
        f->setSpriteGroup(40000);
        // Reading 40000 from text gives 0, so getting 40000 back shows that the setter did not
        // read its own line again. Only the first eight characters are compared.
        QCOMPARE(f->spriteGroup(), 40000);
        QCOMPARE(doc.line(1).left(8), QStringLiteral("40000,7,"));
    }

    // The line is written without blanks on purpose: any rewrite would turn it into "0,0, 0,0, 5",
    // so unchanged text proves that nothing was written.
    void scaleTolerance()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\n0,0,0,0,5\n"));
        auto *f = doc.on<QAnimationFrame>(1);
        QVERIFY(f);
        // Cleared after the text is set, so that a later modified flag can only come from the
        // setter.
        doc.document()->setModified(false);
        f->setScaleX(1.0000000000001);
        QCOMPARE(doc.line(1), QStringLiteral("0,0,0,0,5"));
        QVERIFY(!doc.document()->isModified());
        // Setting the time it already has must not rewrite the line either.
        f->setTime(5);
        QCOMPARE(doc.line(1), QStringLiteral("0,0,0,0,5"));
        // The stored value is the one given: the next rewrite writes it.
        QCOMPARE(f->scaleX(), 1.0000000000001);
        // A real change rewrites the line. The stored scale is not exactly 1, so its field
        // appears, and six digits round it to "1".
        f->setTime(6);
        QCOMPARE(doc.line(1), QStringLiteral("0,0, 0,0, 6, , , 1"));
    }

    void boxReading()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("Clsn1: 1\n Clsn1[0] = 10, 20, -10, -20\n"));
        auto *b = doc.on<QCollisionBox>(1);
        QVERIFY(b);
        // Reading sorts the corners: 10, 20, -10, -20 becomes top left -10, -20 and bottom right
        // 10, 20.
        QCOMPARE(b->rect(), QRect(QPoint(-10, -20), QPoint(10, 20)));
    }

    void boxWriting()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 1]\nClsn2Default: 2\n Clsn2[0] = 1,2,3,4\n Clsn2[1] = 5,6,7,8\n0,0, 0,0, 5\n"));
        auto *b = doc.on<QCollisionBox>(3);
        QVERIFY(b && b->declaration);
        QCOMPARE(b->index(), 1);
        // Stored as given; the line is not read again.
        b->setRect(QRect(QPoint(10, 0), QPoint(-10, -80)));
        QCOMPARE(doc.line(3), QStringLiteral("  Clsn2[1] = 10, 0, -10, -80"));
        QCOMPARE(b->rect().left(), 10);
        QCOMPARE(doc.on<QCollisionBox>(3), b);
        // Box lines say Clsn2 under a Clsn2Default declaration, yet the declaration keeps its full
        // keyword when written.
        b->declaration->writeLine();
        QCOMPARE(doc.line(1), QStringLiteral("Clsn2Default: 2"));
    }

    // Keywords match in any case but are written back in one fixed spelling.
    void declarationKinds_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("written");
        QTest::newRow("Clsn1") << "Clsn1" << int(Attack) << "Clsn1: 1";
        QTest::newRow("clsn2") << "clsn2" << int(Collision) << "Clsn2: 1";
        QTest::newRow("CLSN1DEFAULT") << "CLSN1DEFAULT" << int(AttackDefault) << "Clsn1Default: 1";
        QTest::newRow("Clsn2Default") << "Clsn2Default" << int(CollisionDefault) << "Clsn2Default: 1";
    }

    void declarationKinds()
    {
        QFETCH(QString, keyword);
        QFETCH(int, kind);
        QFETCH(QString, written);
        AirDocument doc;
        // The declared count 7 is wrong by intent, as one box line follows. That line says just
        // "clsn", so the digit written later must come from the declaration.
        doc.setText(QStringLiteral("[Begin Action 1]\n%1: 7\n clsn[0] = 0,0,1,1\n0,0, 0,0, 5\n").arg(keyword));
        auto *d = doc.on<QCollisionBoxes>(1);
        QVERIFY(d);
        QCOMPARE(int(d->kind()), kind);
        // The line was bound with updates on: its count is the real one.
        QCOMPARE(doc.line(1), written);
        // The frame below hands out the very same declaration for its kind, default or not.
        QCOMPARE(doc.on<QAnimationFrame>(3)->boxes(kind), d);
        // Box lines of default declarations are written Clsn1 or Clsn2.
        d->at(0)->writeLine();
        // The low bit of the kind picks the digit: an even kind gives Clsn1, an odd one Clsn2.
        QCOMPARE(doc.line(2), QStringLiteral("  Clsn%1[0] = 0, 0, 1, 1").arg((kind & 1) + 1));
    }

    void interFrameKinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("loop start") << "loopstart\n0,0,0,0,1" << int(LoopStart);
        QTest::newRow("blend") << "Interpolate Blend\n0,0,0,0,1" << int(InterpolateBlend);
        QTest::newRow("angle") << "interpolate ANGLE\n0,0,0,0,1" << int(InterpolateAngle);
        QTest::newRow("scale") << "Interpolate Scale\n0,0,0,0,1" << int(InterpolateScale);
        QTest::newRow("offset") << "Interpolate Offset\n0,0,0,0,1" << int(InterpolateOffset);
        // A trailing comment above a header joins the line's tokens; it is
        // still no part of the kind.
        QTest::newRow("blend with a comment above a header")
            << "Interpolate Blend ; fade\n\n[Begin Action 2]" << int(InterpolateBlend);
    }

    void interFrameKinds()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        AirDocument doc;
        doc.setText(text);
        auto *l = doc.on<QInterFrameElement>(0);
        QVERIFY(l);
        QCOMPARE(int(l->kind()), kind);
        QCOMPARE(interFrameName(kind).isEmpty(), false);
    }

    // Pins the number of each kind to its text. Numbers outside the range give a null string, not
    // merely an empty one.
    void interFrameNames()
    {
        QCOMPARE(interFrameName(0), QStringLiteral("LoopStart"));
        QCOMPARE(interFrameName(1), QStringLiteral("Interpolate Blend"));
        QCOMPARE(interFrameName(2), QStringLiteral("Interpolate Offset"));
        QCOMPARE(interFrameName(3), QStringLiteral("Interpolate Scale"));
        QCOMPARE(interFrameName(4), QStringLiteral("Interpolate Angle"));
        QVERIFY(interFrameName(7).isNull());
        QVERIFY(interFrameName(-1).isNull());
    }

    void headerNumber()
    {
        AirDocument doc;
        doc.setText(QStringLiteral("[Begin Action 200] ; jump\n0,0, 0,0, 5\n"));
        QAnimation *a = doc.at(0);
        QVERIFY(a);
        QCOMPARE(a->number(), 200);
        // Setting the number writes the header anew, so the comment "; jump" after it is gone,
        // while the element stays the same object.
        a->setNumber(201);
        QCOMPARE(doc.line(0), QStringLiteral("[Begin Action 201]"));
        QCOMPARE(doc.at(0), a);
        QCOMPARE(a->number(), 201);
    }

    // Recognition keeps to the kinds the document enabled.
    void kindsOnlyWhereEnabled()
    {
        // This editor is built directly, not through AirDocument. Although the vocabulary is
        // registered, the header here is only an unknown group and the frame line gets no element.
        QSyntaxTextEditor plain(nullptr, FileST, true, 0x1010000, false);
        plain.document->setPlainText(QStringLiteral("[Begin Action 1]\n0,0, 0,0, 5\n"));
        QTextElement *e = QElementTextEditor::elementAt(plain.document->firstBlock());
        QVERIFY(e);
        QCOMPARE(int(e->type()), int(UnknownGroup));
        QVERIFY(!QElementTextEditor::elementAt(plain.document->findBlockByNumber(1)));
    }
};

// Supplies main(), which runs the private slots. The moc output is included after it because a
// Q_OBJECT class declared in a .cpp file needs its meta-object code in the same unit.
QTEST_MAIN(TestAirText)
#include "tst_airtext.moc"
