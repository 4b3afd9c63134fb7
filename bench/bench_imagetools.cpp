// The image editor's tools on a 1024 x 1024 (one megapixel) indexed layer, as
// the user drives them: the paint bucket filling the whole layer, or the
// background around drawn shapes, through the tool's press and release (its
// undo step included); and the undo and redo of such a full-layer edit.
#include "benchmain.h"
#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"
#include "painting/qbasicimagepalette.h"
#include "tools/qfloodfilltool.h"

#include <QApplication>
#include <QCursor>

#include <benchmark/benchmark.h>

namespace {

QRGBPal benchPalette()
{
    QRGBPal pal;
    pal[0] = QRGBA(0, 0, 0, 0);
    for (int i = 1; i < 256; ++i)
        pal[i] = QRGBA(uchar((i * 37) & 255), uchar((i * 91) & 255), uchar((i & 7) * 32), 255);
    return pal;
}

struct Document
{
    QBasicImagePalette palette{benchPalette()};
    QImageCanvas canvas{&palette};

    // range 0: a blank layer; 1: outlined round shapes on it, so that the
    // fill runs around them through many short columns.
    explicit Document(bool shapes)
    {
        canvas.setFormat(0, false);
        canvas.setSize(QSize(1024, 1024), QPoint(), false);
        canvas.setCurrentLayer(canvas.addLayer());
        canvas.undoStack()->clear();
        // Enough steps to undo, without keeping a megabyte for each run.
        canvas.undoStack()->setUndoLimit(4);
        if (!shapes)
            return;
        QImage *image = canvas.currentLayer()->imagePointer();
        for (int y = 0; y < 1024; ++y) {
            uchar *row = image->scanLine(y);
            for (int x = 0; x < 1024; ++x) {
                const int cx = x % 64 - 32, cy = y % 48 - 24;
                const int d = cx * cx + cy * cy;
                if (d < 300)
                    row[x] = uchar(10 + (x / 64 + y / 48) % 30);
                else if (d < 400)
                    row[x] = 255;
            }
        }
    }
};

void click(QImageTool &tool, QPoint p)
{
    QImageToolEvent event;
    event.button = Qt::LeftButton;
    event.pos = event.imagePos = p;
    QCursor cursor;
    tool.mousePress(event, cursor);
    tool.mouseRelease(event, cursor);
}

// Each run fills the same region with the other of two colours, so every run
// fills it whole.
void BM_FloodFillMegapixel(benchmark::State &state)
{
    Document doc(state.range(0) != 0);
    QFloodFillTool bucket(&doc.canvas);
    uchar colour = 1;
    for (auto _ : state) {
        colour = colour == 1 ? 2 : 1;
        doc.palette.setForeground(colour);
        click(bucket, QPoint(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_FloodFillMegapixel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Undoes and redoes, by turns, a fill of the whole layer; compose: the
// picture is composed again after each step.
void undoFullLayerFill(benchmark::State &state, bool compose)
{
    Document doc(true);
    QFloodFillTool bucket(&doc.canvas);
    click(bucket, QPoint(0, 0));
    QUndoStack *stack = doc.canvas.undoStack();
    bool undone = false;
    for (auto _ : state) {
        if (undone)
            stack->redo();
        else
            stack->undo();
        undone = !undone;
        if (compose) {
            QImage composed = doc.canvas.compose();
            benchmark::DoNotOptimize(composed.constBits());
        }
    }
}

// Undoing (and redoing) a fill of the whole layer.
void BM_UndoFullLayerEdit(benchmark::State &state)
{
    undoFullLayerFill(state, false);
}
BENCHMARK(BM_UndoFullLayerEdit)->Unit(benchmark::kMicrosecond);

// The undo as the user sees it: the step, then the picture composed again.
void BM_UndoFullLayerEditAndCompose(benchmark::State &state)
{
    undoFullLayerFill(state, true);
}
BENCHMARK(BM_UndoFullLayerEditAndCompose)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
