// The palette views and the advanced palette editor on kfm's palettes and
// sprites: a full repaint of the palette grid (the panel repaints it whole on
// every edit and drag step; under 2 ms), and a hue/saturation preview step or
// an effect over all 256 colours with the image preview and both grids
// repainted (under one 16 ms frame).

#include "benchmain.h"
#include "image/qimagewidget.h"
#include "imaging/qrgbpalette.h"
#include "palette/qpalettewidget.h"
#include "paleditor/paleditor.h"
#include "qmodelstartup.h"
#include "sprites/qsprites.h"

#include <QApplication>
#include <QComboBox>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// kfm's first full palette and its largest sprite; a made-up palette and
// picture of the same sizes when the corpus is not at hand.
struct Sample
{
    QRGBPal colours;
    QImage image;

    Sample()
    {
        QSprites sprites(nullptr, 0, false);
        if (sprites.fromFile(QStringLiteral(ZANDREL_CORPUS_DIR "/kfm/kfm.sff"), false)) {
            for (uint i = 0; i < sprites.paletteCount(); ++i) {
                if (sprites.paletteAt(i)->hasColors()) {
                    colours = *sprites.paletteAt(i)->colorData();
                    break;
                }
            }
            for (uint i = 0; i < sprites.count(); ++i) {
                const QImage candidate = sprites.at(i)->image(Default);
                if (candidate.width() * candidate.height() > image.width() * image.height())
                    image = candidate;
            }
        }
        if (image.isNull()) {
            for (int i = 0; i < 256; ++i)
                colours[i] = QRGBA(uchar(i), uchar(255 - i), uchar(i * 7));
            image = QImage(120, 140, QImage::Format_Indexed8);
            image.setColorCount(256);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.scanLine(y)[x] = uchar(x + y);
        }
    }
};

const Sample &sample()
{
    static const Sample s;
    return s;
}

void BM_GridRepaint(benchmark::State &state)
{
    QPaletteWidget grid;
    grid.resize(192, 192);
    grid.palette()->setColors(sample().colours);
    grid.clearHistory();
    for (int i = 0; i < 256; i += 3)
        grid.selection()[i] = 1;
    grid.show();
    QApplication::processEvents();
    for (auto _ : state)
        grid.repaint();
}
BENCHMARK(BM_GridRepaint)->Unit(benchmark::kMicrosecond);

struct EditorFixture
{
    QMap<QString, QString> folders;
    PalEditor editor{nullptr, &folders, nullptr};

    EditorFixture()
    {
        editor.setImage(&sample().colours, sample().image);
        std::fill(editor.leftPalette()->selection(), editor.leftPalette()->selection() + 256, uchar(1));
        editor.zoomIn();
        editor.resize(900, 620);
        editor.show();
        QApplication::processEvents();
    }

    void repaintPreview()
    {
        editor.leftImage()->repaint();
        editor.leftPalette()->repaint();
    }
};

void BM_HueSaturationPreview(benchmark::State &state)
{
    EditorFixture f;
    auto *hue = f.editor.findChild<QSlider *>(QStringLiteral("hueHue"));
    auto *saturation = f.editor.findChild<QSlider *>(QStringLiteral("hueSat"));
    int step = 0;
    for (auto _ : state) {
        ++step;
        hue->setValue(step % 2 ? 40 : -40);
        saturation->setValue(step % 2 ? -20 : 20);
        f.repaintPreview();
    }
}
BENCHMARK(BM_HueSaturationPreview)->Unit(benchmark::kMillisecond);

void BM_EffectWithPreview(benchmark::State &state)
{
    EditorFixture f;
    f.editor.findChild<QComboBox *>(QStringLiteral("effects"))->setCurrentIndex(int(state.range(0)));
    for (auto _ : state) {
        f.editor.effectApply();
        f.repaintPreview();
    }
}
BENCHMARK(BM_EffectWithPreview)->ArgName("effect")->Arg(6)->Arg(9)->Arg(11)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
