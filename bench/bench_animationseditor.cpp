// One playback tick of the animations editor as the user sees it: the frame
// clock advances over a 100-frame animation with collision boxes, and the
// canvas shows the frame it lands on (a new frame every tick, the worst case)
// and draws it.

#include "benchmain.h"
#include "animations/qanimationplayer.h"
#include "canvas/qrenderwidget.h"
#include "canvas/qsprrender.h"
#include "enginetext/qanimations.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "qmodelstartup.h"
#include "sprites/qsprite.h"
#include "sprites/qsprites.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// Builds one animation whose frames each declare their own boxes, two Clsn2 and one Clsn1, ahead
// of the frame line.
QString playbackAir(int frames, bool interpolate)
{
    QString text = QStringLiteral("[Begin Action 0]\n");
    for (int i = 0; i < frames; ++i) {
        text += QStringLiteral("Clsn2: 2\n  Clsn2[0] = -13, 0, 16, -79\n  Clsn2[1] = 5, -79, -7, -93\n"
                               "Clsn1: 1\n  Clsn1[0] = 10, -70, 50, -60\n");
        if (interpolate && i % 2 == 1)
            text += QStringLiteral("Interpolate Offset\n");
        // The second field runs through the sprite indices and the third cycles 0 to 6: frame 9
        // gives "0,9, 2,0, 1", or with interpolate "Interpolate Offset" and then "0,9, 2,0, 4".
        text += QStringLiteral("0,%1, %2,0, %3\n").arg(i).arg(i % 7).arg(interpolate ? 4 : 1);
    }
    return text;
}

// All setup stands before the loop and is not timed. Locals are destroyed in reverse order, so the
// sprites and animations outlive the render object that is handed their addresses.
void BM_PlaybackTick(benchmark::State &state)
{
    const bool interpolate = state.range(0) != 0;
    QSprites sprites(nullptr, 0, false);
    {
        QSprites::SuspendUndo suspend(&sprites);
        QRGBPal colours;
        // The casts wrap modulo 256: entry 100 has blue 300 - 256 = 44. Only entry 0 has zero
        // alpha.
        for (int c = 0; c < 256; ++c)
            colours[c] = QRGBA(uchar(c), uchar(255 - c), uchar(c * 3), c == 0 ? 0 : 255);
        QSpritePalette *palette = sprites.addPalette(colours, NewPalette, 1, 1);
        for (int i = 0; i < 100; ++i) {
            QImage image(80, 100, QImage::Format_Indexed8);
            // Each sprite's pattern is shifted by one index from the one before, so no two
            // neighbouring frames show the same picture.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.scanLine(y)[x] = uchar((x + y + i) & 255);
            QSprite *s = sprites.add();
            // Group 0 with index i matches the first two fields of the frame lines.
            s->setSubItem(QSubItem(0, uint(i)));
            s->setImage(image, Share, false, Ignore, QSubItem());
            s->setPalette(palette);
            s->setOffset(QPoint(40, 100));
        }
    }
    QSyntaxTextEditor text(nullptr, FileAIR, true, 0x1010000, false);
    QAnimations animations(nullptr, &text);
    text.document->setPlainText(playbackAir(100, interpolate));

    QSprRender r;
    QRenderWidget host(&r);
    host.resize(640, 480);
    r.setSprites(&sprites);
    r.setAnimations(&animations);
    r.setMode(1);
    r.setClsnVisible(true, true, true, true, false);
    r.setSprite(0);
    r.setFrame(0);
    QImage target(host.size(), QImage::Format_ARGB32_Premultiplied);
    QAnimationPlayer player;
    player.start(animations.at(0), 0);
    // A tick that brings neither a new frame nor an interpolated offset still draws, so the mean
    // covers every tick.
    for (auto _ : state) {
        if (player.advance())
            r.setFrame(uint(player.frame()));
        else if (player.drawn().interpolated)
            r.showAtOffset(player.drawn().offset);
        // QWidget::render() paints synchronously, so no event loop is needed.
        host.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PlaybackTick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

// Widgets need a QApplication, hence the template argument.
int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
