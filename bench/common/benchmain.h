#ifndef BENCHMAIN_H
#define BENCHMAIN_H

#include "qmodelstartup.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Runs the benchmarks of one program inside the model's start-up with the
// language tables of `tables` (an empty path: empty tables), on the offscreen
// platform unless another one is asked for; `prepare`, when given, runs once
// the model has started (the code editor's set-up, say). Benchmarks of
// widgets name QApplication.
template <class Application = QGuiApplication>
int runBenchmarks(int argc, char **argv, const QString &tables, void (*prepare)() = nullptr)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    QTemporaryDir empty;
    QModelStartup model(tables.isEmpty() ? empty.path() : tables);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

template <class Application = QGuiApplication>
int runBenchmarks(int argc, char **argv)
{
    return runBenchmarks<Application>(argc, argv, QString());
}

#endif // BENCHMAIN_H
