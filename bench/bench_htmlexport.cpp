// The HTML export of kfm through the shipped layout (page, pictures of the
// notation, portraits and the palettes' animated previews), against writing
// those previews alone, the same way the export does.
#include "benchmain.h"
#include "enginetext/qanimations.h"
#include "htmlexport/exphtmldlg.h"
#include "qproject.h"
#include "saveanimationgif.h"
#include "sprites/qremapmodel.h"
#include "sprites/qsprites.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QProject *kfm()
{
    static QProject *project = [] {
        auto *p = new QProject;
        if (!p->fromFile(QStringLiteral(ZANDREL_CORPUS_DIR "/kfm/kfm.def"), 0, false, false)) {
            delete p;
            return static_cast<QProject *>(nullptr);
        }
        return p;
    }();
    return project;
}

// Arguments: page 0 the palettes' previews alone, 1 the whole export;
// fresh 1 writes into a new, empty folder each time (a first export), 0
// into the folder of the last run (an export done again).
void BM_ExportKfm(benchmark::State &state)
{
    QProject *project = kfm();
    if (!project) {
        state.SkipWithError("the corpus is not beside this checkout");
        return;
    }
    QTemporaryDir dir;
    ExpHtmlDlg dialog(nullptr, project, QStringLiteral(ZANDREL_DATA_DIR "/layouts"));
    int run = 0;
    QString folder = dir.filePath(QStringLiteral("0"));
    QDir().mkpath(folder + QStringLiteral("/images"));
    const int animation = project->animations->findByName(0, QStringLiteral("0"));
    QRemapModel *remap = project->sprites->remapModel();
    int gifs = 0;
    for (auto _ : state) {
        if (state.range(1) != 0) {
            state.PauseTiming();
            folder = dir.filePath(QString::number(++run));
            QDir().mkpath(folder + QStringLiteral("/images"));
            state.ResumeTiming();
        }
        if (state.range(0) == 0) {
            remap->insertRemap(0);
            gifs = 0;
            for (int n = 1; n <= 12; ++n) {
                if (project->sprites->findPalette(0, 1, uint(n)) < 0)
                    continue;
                remap->setRemap(0, QSubItem(1, 1), QSubItem(1, uint(n)));
                saveAnimationGif(folder + QStringLiteral("/images/anim_%1.gif").arg(n), project, animation);
                ++gifs;
            }
            remap->removeRemap(0);
        } else if (!dialog.exportPage(folder + QStringLiteral("/kfm.html"), nullptr, nullptr)) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    if (state.range(0) == 0)
        state.counters["gifs"] = gifs;
    else
        state.counters["files"] = double(QDir(folder + QStringLiteral("/images")).entryList(QDir::Files).size());
}
BENCHMARK(BM_ExportKfm)
    ->ArgNames({"page", "fresh"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
