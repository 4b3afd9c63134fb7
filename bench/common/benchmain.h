#ifndef BENCHMAIN_H
#define BENCHMAIN_H

#include "qmodelstartup.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Runs the benchmarks of one program inside the model's start-up, with empty
// language tables, on the offscreen platform unless another one is asked for.
// Benchmarks of widgets name QApplication.
template <class Application = QGuiApplication>
int runBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    QTemporaryDir tables;
    QModelStartup model(tables.path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#endif // BENCHMAIN_H
