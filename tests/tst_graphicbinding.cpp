// Lua snippets on a copy of a real character reaching its animations and
// sprites, each in a fresh state, the way a Tools script does.

#include "engine/qscriptstate.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimations.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "project/projectbinding.h"
#include "kfmscriptfixture.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "sprites/qsprite.h"
#include "sprites/qspritepalette.h"
#include "sprites/qsprites.h"
#include "testpaths.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTextDocument>
#include <QUndoStack>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Everything the archive holds that a script may change, as one text.
QString archiveState(const QSprites *sprites)
{
    // One line per sprite in list order, then one per palette. Sprites that change places alter
    // the text as much as edited ones do, so comparing two of these texts also checks the order.
    QString out;
    for (const QSprite *s : sprites->sprites()) {
        const QImage image = s->image(Default);
        // The rows are hashed over bytesPerLine, so padding bytes after the last pixel count too.
        // A null image adds nothing and leaves the digest of empty input.
        QCryptographicHash hash(QCryptographicHash::Sha1);
        if (!image.isNull()) {
            for (int y = 0; y < image.height(); ++y)
                hash.addData(QByteArrayView(reinterpret_cast<const char *>(image.constScanLine(y)),
                                            image.bytesPerLine()));
        }
        // The palette is given by its position in the archive and not by its colours, so the text
        // tells two sprites that share one palette from two that have equal copies.
        out += QStringLiteral("%1,%2 %3,%4 f%5 p%6 %7\n")
                   .arg(s->itemGroup())
                   .arg(s->itemIndex())
                   .arg(s->offsetX())
                   .arg(s->offsetY())
                   .arg(s->flags())
                   .arg(sprites->paletteIndexOf(s->palette()))
                   .arg(QString::fromLatin1(hash.result().toHex()));
    }
    // The scan lines of an indexed image hold colour indices, so a recoloured palette would go
    // unnoticed if the colours were not listed here.
    for (const QSpritePalette *p : sprites->palettes()) {
        out += QStringLiteral("pal %1,%2 %3:").arg(p->itemGroup()).arg(p->itemIndex()).arg(p->colorCount());
        for (QRgb c : p->colors())
            out += QString::number(c, 16) + QLatin1Char(' ');
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace

// runSnippet gives back the error text of the script, empty when it ran through. A failed assert
// inside a snippet therefore becomes a failed check in C++, and the Lua code can test the binding
// from its own side.
class TestGraphicBinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_kfm.start(); }

    void cleanupTestCase() { m_kfm.stop(); }

    // Runs before every test function and every data row. When a check fails here, Qt Test does
    // not run the test that would have followed.
    void init()
    {
        REQUIRE_CORPUS();
        QVERIFY(m_kfm.open());
    }

    // A failed check returns from its test function at once, so the project is closed here and not
    // at the end of each test.
    void cleanup() { m_kfm.close(); }

    // The tool script of the issue: every change shows in the model, reaches
    // the saved files, and one Undo of each file takes the run back.
    void toolScript()
    {
        // These pointers are used again after the run and after the undo, so the script has to
        // change the open objects in place and not put others in their stead.
        QSprites *sprites = m_kfm.project->sprites;
        QAnimations *animations = m_kfm.project->animations;
        QSyntaxTextEditor *air = animations->source();
        const QString archiveBefore = archiveState(sprites);
        const QString airBefore = air->text();
        const uint spriteCount = sprites->count();
        const int firstX = sprites->at(0)->offsetX();
        const int undoBefore = sprites->undoStack()->count();
        QSignalSpy changed(sprites, &QSprites::changed);

        // Lua lists begin at 1, so c[2] is the colour with index 1. Rect takes a width and a
        // height: -20 with a height of 40 ends at -20 + 40 - 1 = 19. The image has format 3, Qt's
        // Indexed8, and uses the changed colour table, so the red diagonal through (7, 7) must
        // come out as index 1.
        const QString error = runSnippet(QStringLiteral(R"(
_SCRIPT = "tool/Fix/Shift axes"
local p = project(); local sp = p.sprites
for i = 0, sp.count - 1 do local s = sp:at(i); s.offsetX = s.offsetX + 2; s.offsetY = s.offsetY + 2 end
local pal = sp:paletteAt(0); local c = pal.colors; assert(#c == 256)
c[2] = 0xffff0000; pal:setColors(c, SpritePalette.NoShare)
assert(pal.colors[2] == 0xffff0000)
local a = p.animations:add(9999); assert(a.number == 9999 and a.frameCount == 0)
local f = a:frameAdd(); f.spriteGroup = 9000; f.spriteIndex = 0; f.time = 4
assert(f.parent.number == 9999 and f.index == 0 and f:hitBoxes(HitBoxes.Collision) == nil)
local box = f:insertBox(HitBoxes.Collision, Rect(-10, -20, 20, 40))
assert(box.rect.left == -10 and box.rect.bottom == 19 and box.parent.count == 1 and box.parent.type == 1)
local img = Image(32, 32, 3); img.colorTable = pal.colors
local painter = Painter(img); painter:setPen(Color(255, 0, 0)); painter:drawLine(0, 0, 31, 31); assert(painter:done())
local s = sp:add(); s.itemGroup = 9999; s.itemIndex = 0
s:setImage(img, Sprite.NoShare, false, Sprite.Ignore, 0, 0)
assert(s.imageProperties.width == 32 and s:image(Sprite.Default):pixelIndex(7, 7) == 1)
)"));
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // Checked and announced once, at the end of the run.
        QCOMPARE(changed.count(), 1);
        // The loop over all sprites, the palette edit and the added sprite together make this
        // single step, which is named after the last part of the path in _SCRIPT.
        QCOMPARE(sprites->undoStack()->count(), undoBefore + 1);
        QCOMPARE(sprites->undoStack()->undoText(), QStringLiteral("Shift axes"));
        QCOMPARE(sprites->count(), spriteCount + 1);
        QCOMPARE(sprites->at(0)->offsetX(), firstX + 2);
        // The colour the script set as c[2]. qRgb fills in an alpha of 255, which matches
        // 0xffff0000.
        QCOMPARE(sprites->paletteAt(0)->colors().at(1), qRgb(255, 0, 0));
        const QString airText = air->text();
        QVERIFY(airText.contains(QStringLiteral("[Begin Action 9999]")));
        // The text holds corners and not sizes: the box from -10, -20 with 20 by 40 pixels ends at
        // 9, 19.
        QVERIFY2(airText.contains(QStringLiteral("Clsn2[0] = -10, -20, 9, 19")), qPrintable(airText.right(200)));
        QVERIFY(airText.contains(QStringLiteral("9000,0, 0,0, 4")));
        // findByNumber gives a position in the list, or -1 when the number is not there. That must
        // be ruled out before the cast to uint below, which would turn -1 into a huge index.
        const int found = animations->findByNumber(0, 9999);
        QVERIFY(found >= 0);
        QCOMPARE(animations->at(uint(found))->frameCount(), 1);

        // The saved files hold the changes.
        ScriptedPrompt prompt;
        QVERIFY(sprites->toFile(m_kfm.copy->filePath(QStringLiteral("kfm.sff")), 0, false));
        QVERIFY(animations->toFile(m_kfm.copy->filePath(QStringLiteral("kfm.air")), false, false));
        {
            // A second project reads the files just written and is compared with the open one.
            // Anything lost or reordered on the way to disk and back shows here.
            QProject reread;
            QVERIFY(reread.fromFile(m_kfm.copy->filePath(QStringLiteral("kfm.def")), 0, false, false));
            QCOMPARE(archiveState(reread.sprites), archiveState(sprites));
            QCOMPARE(reread.animations->source()->text(), airText);
        }

        // One step each takes the whole run back.
        sprites->undo();
        QCOMPARE(archiveState(sprites), archiveBefore);
        // The animations are undone through their text document, which has a history apart from
        // the undo stack of the sprites, hence the two calls. The last check shows that the parsed
        // list follows the text back.
        air->document->undo();
        QCOMPARE(air->text(), airBefore);
        QCOMPARE(animations->findByNumber(0, 9999), -1);
    }

    // A reference outlives its frame, box, sprite or palette: using it fails
    // and never reaches what takes the place.
    void staleReferences_data()
    {
        // Each setup leaves x pointing at something that is gone, and most of them put a new
        // object in its place. The second column is what is then tried on x.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("use");
        // Here x is the first of two frames, so the action still has a frame of its own until the
        // whole action goes.
        const QString frame = QStringLiteral("local a = an:add(777); local x = a:frameAdd(); a:frameAdd()\n");
        QTest::newRow("removed frame") << frame + "an:remove(an.count - 1); an:add(778):frameAdd()" << "x.time = 1";
        QTest::newRow("removed box") << "local f = an:at(0):frameAt(0); local x = f:insertBox(0, Rect(0, 0, 4, 4))\n"
                                        "x:remove(true); f:insertBox(0, Rect(1, 1, 4, 4))"
                                     << "x.rect";
        QTest::newRow("cleared boxes") << "local f = an:at(0):frameAt(0); local x = f:insertBox(1, Rect(0, 0, 4, 4))\n"
                                          "x.parent:clear()"
                                       << "x.rect = Rect(0, 0, 1, 1)";
        // After the removal the next sprite moves to position 0. A reference that went by position
        // would write the 99 into that one.
        QTest::newRow("removed sprite") << "local x = sp:at(0); sp:remove(0); sp:add()" << "x.offsetX = 99";
        QTest::newRow("cleared sprites") << "local x = sp:at(3); sp:clear()" << "x.offsetX";
        QTest::newRow("removed palette") << "local x = sp:paletteAt(0); sp:removePalette(0)" << "x.colors";
    }

    void staleReferences()
    {
        QFETCH(QString, setup);
        QFETCH(QString, use);
        ScriptedPrompt prompt;
        // 4294967295 is -1 as an unsigned 32-bit number, the index of an object that is no longer
        // in a list. A bare expression is no statement in Lua, so a use without an equals sign
        // gets a "return" in front, while an assignment is taken as it is.
        const QString code = QStringLiteral(R"(
local an, sp = project().animations, project().sprites
%1
assert(x.index == 4294967295, "index " .. tostring(x.index))
local ok, err = pcall(function() %2 end)
assert(not ok, "the stale reference still works")
assert(err:find("object no longer exists", 1, true), err)
)").arg(setup, use.contains(QLatin1Char('=')) ? use : QStringLiteral("return ") + use);
        const QString error = runSnippet(code);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The write of 99 must not have reached another sprite either, even though the script saw
        // an error.
        for (const QSprite *s : m_kfm.project->sprites->sprites())
            QVERIFY(s->offsetX() != 99);
    }

    // Members on their own, each with what it must leave behind.
    void members_data()
    {
        // An empty second column means that the snippet must run through. Otherwise the text must
        // occur in the error, and the archive must stay unchanged.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        // u.source is changed after setBlend, and the frame must still say 128: it holds values of
        // its own and no link to the script's object.
        QTest::newRow("blend target") << R"(
local t = BlendTarget(); assert(t.source == 256 and t.destination == 256)
local f = project().animations:at(0):frameAt(0)
local u = BlendTarget(128, 64); f:setBlend(AnimationFrame.Addition, u); u.source = 1
assert(f.blend == 1 and f.blendTarget.source == 128 and f.blendTarget.destination == 64)
)" << "";
        QTest::newRow("frame fields") << R"(
local f = project().animations:at(0):frameAt(0)
f.offsetX = 5; f.flip = AnimationFrame.Both; f.scaleX = 1.5; f.angle = 45
assert(f.offsetX == 5 and f.flip == 3 and f.scaleX == 1.5 and f.angle == 45)
f:setInterFrame(AnimationFrame.LoopStart, true); assert(f:checkInterFrame(0))
assert(f:hitBoxes(7) == nil and f.Vertically == 1)
)" << "";
        // The first position past the end is count itself, so at(count) has to give nil just like
        // -1. 33554688 is 0x02000100.
        QTest::newRow("lists at their edges") << R"(
local an, sp = project().animations, project().sprites
assert(an:at(-1) == nil and an:at(an.count) == nil and sp:at(-1) == nil and sp:paletteAt(sp.paletteCount) == nil)
assert(an:at(0):frameAt(-1) == nil and an:findByNumber(0, 0) == 0 and sp:find(0, 0, 0) >= 0)
sp.version = Sprites.Version_201; assert(sp.version == 33554688)
)" << "";
        // The string in the middle is left out and the colour after it moves up, so colors[2] is
        // the third value given. The table is filled up to 256 entries.
        QTest::newRow("colour table from mixed values") << R"(
local sp = project().sprites; local n = sp.paletteCount
local p = sp:addPalette({0xff000000, "x", 0xffffffff}, 0, 5, -1)
assert(sp.paletteCount == n + 1 and p.colors[2] == 0xffffffff and #p.colors == 256)
)" << "";
        // One add and one duplicate give n + 2. The move to position 1000 lies outside the list
        // and must not raise an error.
        QTest::newRow("animations organise") << R"(
local an = project().animations; local n = an.count
an:add(5); an:duplicate(an.count - 1, 6); assert(an.count == n + 2 and an:at(an.count - 1).number == 6)
an:autoOrganize(); an:move(0, 1000); an:clear(); assert(an.count == 0)
)" << "";
        QTest::newRow("bad version") << "project().sprites.version = 5" << "unknown sprite file version";
        QTest::newRow("indexed image without colours")
            << "project().sprites:at(0):setImage(Image(4, 4, 3), 0, false, 1, 0, 0)"
            << "the indexed image has no colours";
        // The pixels are 0 and 9 while the table has one colour: 0 is valid, 9 is not.
        QTest::newRow("index past the colour table")
            << "local i = Image({0, 9}, 2, 1, 3); i.colorTable = {0xff000000}\n"
               "project().sprites:at(0):setImage(i, 0, false, 1, 0, 0)"
            << "colour index its colour table does not have";
        QTest::newRow("image too large") << "project().sprites:at(0):setImage(Image(70000, 1, 3), 0, false, 0, 0, 0)"
                                         << "larger than 65535 pixels";
        QTest::newRow("bad box kind") << "project().animations:at(0):frameAt(0):insertBox(4, Rect(0, 0, 1, 1))"
                                      << "unknown collision box kind";
    }

    void members()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        ScriptedPrompt prompt;
        const QString archiveBefore = archiveState(m_kfm.project->sprites);
        const QString result = runSnippet(code);
        if (error.isEmpty())
            QVERIFY2(result.isEmpty(), qPrintable(result));
        else
            QVERIFY2(result.contains(error), qPrintable(result));
        // A refused edit leaves the archive as it was.
        if (!error.isEmpty())
            QCOMPARE(archiveState(m_kfm.project->sprites), archiveBefore);
    }

    // Past the archive's 64 undo steps, and with organizer moves among the
    // edits: the run is still one step, and the archive checks itself once.
    void longRunIsOneStep()
    {
        QSprites *sprites = m_kfm.project->sprites;
        const QString before = archiveState(sprites);
        QSignalSpy changed(sprites, &QSprites::changed);
        // The three rounds change every remaining sprite three times, on top of a move, a removal
        // and a new index.
        const QString error = runSnippet(QStringLiteral(
            "local sp = project().sprites\n"
            "sp:move(0, 2); sp:remove(sp.count - 1); sp:at(0).itemIndex = 77\n"
            "for k = 1, 3 do for i = 0, sp.count - 1 do sp:at(i).offsetY = sp:at(i).offsetY - 1 end end"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Guards the test itself: with fewer sprites the run would stay within 64 edits and prove
        // nothing about the limit.
        QVERIFY(sprites->count() * 3 > 64);
        QVERIFY(archiveState(sprites) != before);
        QCOMPARE(changed.count(), 1);
        // A single undo has to bring back the removed sprite and the old order as well as the
        // offsets.
        sprites->undo();
        QCOMPARE(archiveState(sprites), before);
    }

private:
    KfmScriptFixture m_kfm;
};

QTEST_MAIN(TestGraphicBinding)
#include "tst_graphicbinding.moc"
