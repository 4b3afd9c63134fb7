// The sprite archive's check runs after every single edit, so its cost is
// paid on each keystroke of the sprites editor: it should stay linear in the
// number of sprites. Sizes up to the largest archives in use (a few thousand
// sprites).
#include "benchmain.h"
#include "imaging/spritecodecs.h"
#include "sprites/qsprites.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// sameNumber: every sprite takes group 0, index 0 (an archive whose numbers
// were never set, or a list imported without them).
void fill(QSprites &sprites, int count, bool sameNumber = false)
{
    QSprites::SuspendUndo suspend(&sprites);
    sprites.setMacroOpen(true);
    QRGBPal colours;
    QSpritePalette *palette = sprites.addPalette(colours, NewPalette, 1, 1);
    for (int i = 0; i < count; ++i) {
        QImage image(8, 8, QImage::Format_Indexed8);
        image.fill(uint(i % 251));
        QSprite *sprite = sprites.add();
        sprite->setImage(image, Share, false, Ignore, QSubItem());
        sprite->setSubItem(sameNumber ? QSubItem(0, 0) : QSubItem(uint(i / 10), uint(i % 10)));
        sprite->setPalette(palette);
    }
    sprites.setMacroOpen(false);
}

void BM_Check(benchmark::State &state)
{
    QSprites sprites(nullptr, 0, false);
    fill(sprites, int(state.range(0)));
    for (auto _ : state)
        sprites.check();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Check)->Arg(500)->Arg(2000)->Arg(8000)->Complexity();

// Every sprite repeats one number: the check must not list every pair.
void BM_CheckSameNumber(benchmark::State &state)
{
    QSprites sprites(nullptr, 0, false);
    fill(sprites, int(state.range(0)), true);
    for (auto _ : state)
        sprites.check();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckSameNumber)->Arg(500)->Arg(2000)->Arg(6000)->Complexity();

// A sprite list whose entries share one number, imported whole: one change
// and one check at the end, so linear in the entries.
void BM_ImportSameNumber(benchmark::State &state)
{
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_Indexed8);
    image.fill(1);
    image.setColorCount(256);
    saveImageFile(dir.filePath(QStringLiteral("a.png")), image);
    QByteArray text;
    for (int i = 0; i < state.range(0); ++i)
        text += "[SpriteDef]\ngroup = 0\nimage = 0\nfile = a.png\n";
    QFile list(dir.filePath(QStringLiteral("same.zde")));
    list.open(QIODevice::WriteOnly);
    list.write(text);
    list.close();
    for (auto _ : state) {
        QSprites sprites(nullptr, 0, false);
        sprites.importDef(list.fileName(), -1);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImportSameNumber)->Arg(250)->Arg(1000)->Complexity();

// One recorded edit: the undo step, the notification and the check.
void BM_EditSprite(benchmark::State &state)
{
    QSprites sprites(nullptr, 0, false);
    fill(sprites, int(state.range(0)));
    QSprite *sprite = sprites.at(sprites.count() / 2);
    int x = 0;
    for (auto _ : state)
        sprite->setOffsetX(++x);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EditSprite)->Arg(500)->Arg(2000)->Arg(8000)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
