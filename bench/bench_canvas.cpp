// The sprite canvas repaints on every pointer move of a drag and on every
// tick of animation playback (60 a second): a frame must take well under
// half of 16 ms on either host. Stepping through an archive decodes one
// sprite and draws it; its cost must not grow with the archive's size.
//
// The OpenGL host needs a display with OpenGL; run under a virtual X server:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build/release/bin/bench_canvas
#include "benchmain.h"
#include "canvas/qrenderwidget.h"
#include "canvas/qsprrender.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "qmodelstartup.h"
#include "sprites/qsprites.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString corpus(const QString &relative)
{
    return QStringLiteral(ZANDREL_CORPUS_DIR "/") + relative;
}

// kfm's archive and animations, its stand animation on the canvas at zoom 4
// (row 1, step 5) in a 640 x 480 view, with the onion skin and every box kind.
struct KfmCanvas
{
    KfmCanvas()
        : sprites(nullptr, 0, false)
        , text(nullptr, FileAIR, true, 0x1010000, false)
        , animations(nullptr, &text)
        , host(&render)
    {
        ok = sprites.fromFile(corpus(QStringLiteral("kfm/kfm.sff")), true);
        QFile air(corpus(QStringLiteral("kfm/kfm.air")));
        ok = ok && air.open(QIODevice::ReadOnly);
        text.document->setPlainText(QString::fromLatin1(air.readAll()));
        host.resize(640, 480);
        render.setBackground(QColor(192, 192, 192), QColor(255, 255, 255), 2, -426, -360, QString());
        render.setClsnVisible(true, true, true, true, true);
        render.setCrossVisible(true, true);
        render.setSprites(&sprites);
        render.setAnimations(&animations);
        render.setMode(1);
        render.axis = QPoint(320, 440);
        render.setZoomStep(5);
        const int stand = animations.findByNumber(0, 0);
        ok = ok && stand >= 0;
        render.setSprite(uint(qMax(0, stand)));
        const QAnimation *a = render.animation();
        ok = ok && a && a->frameCount() > 1;
        if (ok) {
            const QAnimationFrame *before = a->frameAt(0);
            render.setOnionSkin(true, 1, 50);
            render.setOnionSprite(uint(sprites.find(0, uint(before->spriteGroup()), uint(before->spriteIndex()))));
            render.setFrame(1);
            render.selectClsn(0, false);
            ok = !render.clsnEntries().empty();
        }
        render.refresh();
    }

    bool ok = false;
    QSprites sprites;
    QSyntaxTextEditor text;
    QAnimations animations;
    QSprRender render;
    QRenderWidget host;
};

void BM_FrameRaster(benchmark::State &state)
{
    KfmCanvas canvas;
    if (!canvas.ok) {
        state.SkipWithError("kfm is not beside the checkout");
        return;
    }
    // The raster host paints into the window's backing store: an image of
    // the view's size.
    QImage target(640, 480, QImage::Format_ARGB32_Premultiplied);
    QPaintEvent event(QRect(0, 0, 640, 480));
    for (auto _ : state) {
        QPainter painter(&target);
        canvas.render.paint(painter, &event);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_FrameRaster)->Unit(benchmark::kMillisecond);

void BM_FrameOpenGL(benchmark::State &state)
{
    KfmCanvas canvas;
    if (!canvas.ok) {
        state.SkipWithError("kfm is not beside the checkout");
        return;
    }
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || !context.create()
        || !context.makeCurrent(&surface)) {
        state.SkipWithError("no OpenGL here: run under xvfb-run with QT_QPA_PLATFORM=xcb");
        return;
    }
    // The OpenGL host paints through the OpenGL paint engine into the
    // widget's framebuffer object; glFinish makes the time the GPU's too.
    QOpenGLFramebufferObject fbo(640, 480, QOpenGLFramebufferObject::CombinedDepthStencil);
    fbo.bind();
    QOpenGLPaintDevice device(640, 480);
    QPaintEvent event(QRect(0, 0, 640, 480));
    for (auto _ : state) {
        QPainter painter(&device);
        canvas.render.paint(painter, &event);
        painter.end();
        context.functions()->glFinish();
    }
    fbo.release();
    context.doneCurrent();
}
BENCHMARK(BM_FrameOpenGL)->Unit(benchmark::kMillisecond);

// kfm's sprites, repeated under new numbers up to the given count.
std::unique_ptr<QSprites> archiveOf(uint count)
{
    auto sprites = std::make_unique<QSprites>(nullptr, 0, false);
    if (!sprites->fromFile(corpus(QStringLiteral("kfm/kfm.sff")), true) || sprites->count() == 0)
        return nullptr;
    const uint own = sprites->count();
    QSprites::SuspendUndo suspend(sprites.get());
    sprites->setMacroOpen(true);
    for (uint i = own; i < count; ++i) {
        const QSprite *model = sprites->at(i % own);
        QSprite *copy = sprites->add();
        copy->setImage(model->image(0), NoShare, false, Ignore, QSubItem());
        copy->setInfo(QSubItem(10000 + i / 100, i % 100), model->offset(), model->palette(), model->flags());
    }
    sprites->setMacroOpen(false);
    return sprites;
}

void BM_NextSprite(benchmark::State &state)
{
    const auto sprites = archiveOf(uint(state.range(0)));
    if (!sprites) {
        state.SkipWithError("kfm is not beside the checkout");
        return;
    }
    QSprRender render;
    QRenderWidget host(&render);
    host.resize(640, 480);
    render.setBackground(QColor(192, 192, 192), QColor(255, 255, 255), 2, -426, -360, QString());
    render.setSprites(sprites.get());
    render.axis = QPoint(320, 440);
    render.setZoomStep(3);
    QImage target(640, 480, QImage::Format_ARGB32_Premultiplied);
    QPaintEvent event(QRect(0, 0, 640, 480));
    // Steps through the last thousand sprites, where the copies lie.
    const uint first = sprites->count() > 1000 ? sprites->count() - 1000 : 0;
    uint n = first;
    for (auto _ : state) {
        render.setSprite(n);
        render.setPalette(-1);
        render.refresh();
        QPainter painter(&target);
        render.paint(painter, &event);
        painter.end();
        n = n + 1 < sprites->count() ? n + 1 : first;
    }
    state.counters["sprites"] = double(sprites->count());
}
BENCHMARK(BM_NextSprite)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
