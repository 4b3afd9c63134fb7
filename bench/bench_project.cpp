// Opening whole projects from their DEF files, and, for the character, the
// parts alone, so that the open can be set against reading its SFF and SND.
// The texts are highlighted and checked as in the program: its own
// engine-language processor with the shipped vocabulary.
// Peak memory is the process's resident high-water mark after the runs.
#include "qmodelstartup.h"
#include "sfffloor.h"
#include "syntax/installmugensyntax.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "text/qparamgroup.h"
#include "qproject.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "text/qsyntaxformats.h"
#include "text/qsyntaxprocessor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "core/qtextcodeclist.h"
#include "text/qtextelementreg.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

const char *const Projects[] = {"/kfm/kfm.def", "/catwalk/Catwalk.def", "/stage0/stage0.def", "/fight/fight.def",
                                "/storyboard/intro.def"};

QString corpus(const char *relative)
{
    return QStringLiteral(ZANDREL_CORPUS_DIR) + QLatin1String(relative);
}

double peakResidentMiB()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Arguments: the project (0 kfm, 1 catwalk, 2 stage0, 3 fight, 4 storyboard),
// the store type (0 memory, 1 temporary file, packed as the defaults have it).
void BM_OpenProject(benchmark::State &state)
{
    const QString path = corpus(Projects[state.range(0)]);
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("the shared corpus is not beside this checkout");
        return;
    }
    const uint store = uint(state.range(1));
    int sprites = 0;
    int states = 0;
    int errors = 0;
    for (auto _ : state) {
        auto project = std::make_unique<QProject>(store, store != 0);
        if (!project->fromFile(path, 0, false, false)) {
            state.SkipWithError("the project does not open");
            return;
        }
        sprites = int(project->sprites->count());
        states = project->stateCount();
        state.PauseTiming();
        // What the checker found, to show that it ran.
        errors = 0;
        QList<QSyntaxTextEditor *> texts = {project->definitions, project->commands, project->airText};
        texts.append(project->states);
        for (QSyntaxTextEditor *text : std::as_const(texts))
            errors += text && text->processor() ? text->processor()->errorCount() : 0;
        project.reset();
        state.ResumeTiming();
    }
    state.counters["sprites"] = sprites;
    state.counters["states"] = states;
    state.counters["errors"] = errors;
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_OpenProject)
    ->ArgNames({"project", "store"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Unit(benchmark::kMillisecond);

// The character's parts one at a time, into a project of their own:
// 0 the SFF, 1 the SND, 2 the texts (DEF, AIR, CMD, both state files).
void BM_OpenKfmPart(benchmark::State &state)
{
    const QString folder = corpus("/kfm/");
    if (!QFileInfo::exists(folder + QStringLiteral("kfm.def"))) {
        state.SkipWithError("the shared corpus is not beside this checkout");
        return;
    }
    const int part = int(state.range(0));
    for (auto _ : state) {
        auto project = std::make_unique<QProject>(0, false);
        switch (part) {
        case 0:
            project->sprites->fromFile(folder + QStringLiteral("kfm.sff"), false);
            break;
        case 1:
            project->sounds->fromFile(folder + QStringLiteral("kfm.snd"), false);
            break;
        default:
            project->definitions->load(folder + QStringLiteral("kfm.def"), 0, false);
            project->animations->fromFile(folder + QStringLiteral("kfm.air"), 0, false);
            project->commands->load(folder + QStringLiteral("kfm.cmd"), 0, false);
            for (const char *name : {"kfm.cns", "common1.cns"})
                project->addState(QString())->load(folder + QLatin1String(name), 0, false);
            break;
        }
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_OpenKfmPart)->ArgNames({"part"})->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Opening the character against its floor, measured in the same rounds with the
// same clock (the thread's processor time): the bare C reader decoding its SFF
// once, plus filling plain text documents with its texts (DEF, AIR, CMD and
// both state files). "ratio" is the open's time over the floor's.
void BM_OpenKfmAgainstFloor(benchmark::State &state)
{
    const QString folder = corpus("/kfm/");
    if (!QFileInfo::exists(folder + QStringLiteral("kfm.def"))) {
        state.SkipWithError("the shared corpus is not beside this checkout");
        return;
    }
    QStringList texts;
    for (const char *name : {"kfm.def", "kfm.air", "kfm.cmd", "kfm.cns", "common1.cns"}) {
        QFile file(folder + QLatin1String(name));
        if (file.open(QIODevice::ReadOnly))
            texts.append(QString::fromUtf8(file.readAll()));
    }
    double floor = 0;
    double open = 0;
    double sff = 0;
    for (auto _ : state) {
        const double sffFloor = sffFloorSeconds(folder + QStringLiteral("kfm.sff"));
        double start = threadSeconds();
        for (const QString &text : std::as_const(texts)) {
            QTextDocument document;
            document.setPlainText(text);
            benchmark::DoNotOptimize(document.blockCount());
        }
        const double documents = threadSeconds() - start;
        start = threadSeconds();
        auto project = std::make_unique<QProject>(0, true);
        benchmark::DoNotOptimize(project->fromFile(folder + QStringLiteral("kfm.def"), 0, false, false));
        const double opened = threadSeconds() - start;
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
        floor += sffFloor + documents;
        sff += sffFloor;
        open += opened;
        state.SetIterationTime(opened);
    }
    if (sff > 0) {
        state.counters["floor_ms"] = 1e3 * floor / double(state.iterations());
        state.counters["sff_floor_ms"] = 1e3 * sff / double(state.iterations());
        state.counters["ratio"] = open / floor;
    }
}
BENCHMARK(BM_OpenKfmAgainstFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

// Save as of the character into a fresh folder, every part under its own name.
void BM_SaveKfmAs(benchmark::State &state)
{
    const QString def = corpus("/kfm/kfm.def");
    QProject project(0, false);
    if (!QFileInfo::exists(def) || !project.fromFile(def, 0, false, false)) {
        state.SkipWithError("the shared corpus is not beside this checkout");
        return;
    }
    QTemporaryDir dir;
    QStringList names;
    QObject::connect(&project, &QProject::saveFileName, [&](QProjectFileType, QString) {
        names.append(dir.filePath(QString::number(names.size())));
        return names.last();
    });
    for (auto _ : state) {
        names.clear();
        const bool ok = project.toFile(dir.filePath(QStringLiteral("kfm.def")), false);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_SaveKfmAs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installMugenSyntax();
    int result = 0;
    {
        QModelStartup model(QStringLiteral(ZANDREL_DATA_DIR));
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    uninstallMugenSyntax();
    return result;
}
