// The sprite archive's check runs after every single edit, so its cost is
// paid on each keystroke of the sprites editor: it should stay linear in the
// number of sprites. Sizes up to the largest archives in use (a few thousand
// sprites).
#include "benchmain.h"
#include "sprites/qsprites.h"

#include <QCoreApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

void fill(QSprites &sprites, int count)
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
        sprite->setSubItem(QSubItem(uint(i / 10), uint(i % 10)));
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
