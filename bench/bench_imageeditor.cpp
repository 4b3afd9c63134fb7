// The image editor's canvas as a user paints: one pen-stroke event on a large
// layer at a high zoom, with the re-composition and the repaint it causes.
#include "benchmain.h"
#include "canvas/qrenderwidget.h"
#include "document/qimagecanvas.h"
#include "window/imgedit.h"
#include "window/qimagerender.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

namespace {

void send(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Each iteration is one move of a held pen: a short line painted on the
// layer, the picture re-composed, the view repainted at once.
void BM_PenStrokeEvent(benchmark::State &state)
{
    ImgEdit edit;
    edit.show();
    // A view that is not exposed yet skips its repaints; wait until it is.
    for (int i = 0; i < 200 && !(edit.windowHandle() && edit.windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!edit.windowHandle() || !edit.windowHandle()->isExposed()) {
        state.SkipWithError("the window was never exposed");
        return;
    }
    QImage picture(1024, 1024, QImage::Format_Indexed8);
    picture.fill(0);
    edit.loadImage(picture, QStringLiteral("Big"));
    edit.canvas()->setZoom(8.0);
    edit.action("imgedit_pen")->trigger();
    QWidget *view = edit.view();
    const QPoint centre = view->rect().center();
    send(view, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Back and forth over a few canvas pixels, so every event paints.
        const QPoint at = centre + QPoint((step % 8) * 8, (step % 5) * 8);
        ++step;
        send(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    send(view, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    // What the strokes painted, so a run that painted nothing shows.
    const QImage painted = edit.canvas()->compose();
    int count = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            count += painted.constScanLine(y)[x] != 0;
    state.counters["painted_pixels"] = count;
    state.counters["view_width"] = view->width();
}
BENCHMARK(BM_PenStrokeEvent)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
