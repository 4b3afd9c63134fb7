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

// Argument: 0 the palettes' previews alone, 1 the whole export.
void BM_ExportKfm(benchmark::State &state)
{
    QProject *project = kfm();
    if (!project) {
        state.SkipWithError("the corpus is not beside this checkout");
        return;
    }
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("kfm.html"));
    ExpHtmlDlg dialog(nullptr, project, QStringLiteral(ZANDREL_DATA_DIR "/layouts"));
    QDir().mkpath(dir.filePath(QStringLiteral("images")));
    const int animation = project->animations->findByName(0, QStringLiteral("0"));
    QRemapModel *remap = project->sprites->remapModel();
    int gifs = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            remap->insertRemap(0);
            gifs = 0;
            for (int n = 1; n <= 12; ++n) {
                if (project->sprites->findPalette(0, 1, uint(n)) < 0)
                    continue;
                remap->setRemap(0, QSubItem(1, 1), QSubItem(1, uint(n)));
                saveAnimationGif(dir.filePath(QStringLiteral("images/anim_%1.gif").arg(n)), project, animation);
                ++gifs;
            }
            remap->removeRemap(0);
        } else if (!dialog.exportPage(page, nullptr, nullptr)) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    if (state.range(0) == 0)
        state.counters["gifs"] = gifs;
    else
        state.counters["files"] = double(QDir(dir.filePath(QStringLiteral("images"))).entryList(QDir::Files).size());
}
BENCHMARK(BM_ExportKfm)->ArgNames({"page"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
