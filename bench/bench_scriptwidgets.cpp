// A script's dialog of 200 widgets built from tables: building and showing
// it, then closing the state, which must free every widget it made.

#include "benchapplication.h"
#include "engine/qscriptstate.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <QWidget>

#include <memory>
#include <stdexcept>

namespace {

// 50 rows of a label, a line edit, a check box and a button: 200 widgets.
const char dialogScript[] = "local rows = {}\n"
                            "for i = 1, 50 do\n"
                            "  rows[#rows + 1] = HBoxLayout{ Label{ text = 'Row ' .. i }, LineEdit{ text = 'x' },\n"
                            "    CheckBox{ checkable = true, checked = true, text = 'on' },\n"
                            "    PushButton{ text = 'Go', clicked = function() end } }\n"
                            "end\n"
                            "d = Dialog{ windowTitle = 'Big', modal = true }\n"
                            "d.layout = VBoxLayout(rows)\n"
                            "d:show()\n";

// Times opening the state and building and showing the dialog. The close is untimed, but a widget
// left behind by it turns the run into an error.
void BM_DialogOf200WidgetsFromTables(benchmark::State &state)
{
    benchApplication("bench_scriptwidgets");
    // Widgets alive before the first round are subtracted from both counts below, so that these
    // cover the script's own widgets only.
    const int before = QApplication::allWidgets().size();
    for (auto _ : state) {
        auto script = std::make_unique<QScriptState>();
        script->runString(QString::fromUtf8(dialogScript));
        state.PauseTiming();
        // Must be counted before the reset. The 50 rows of 4 and the dialog itself come to 201, so
        // 200 is a lower bound, while the count after the close must be exactly 0.
        const int made = QApplication::allWidgets().size() - before;
        script.reset();
        const int left = QApplication::allWidgets().size() - before;
        state.counters["widgets made"] = made;
        state.counters["widgets left after close"] = left;
        if (made < 200 || left != 0)
            state.SkipWithError("the dialog was not built or not freed");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DialogOf200WidgetsFromTables)->Unit(benchmark::kMillisecond)->Iterations(20);

// The other half of the benchmark above: the build is untimed and only the close is measured, with
// the dialog still shown.
void BM_CloseStateWithDialogOf200Widgets(benchmark::State &state)
{
    benchApplication("bench_scriptwidgets");
    for (auto _ : state) {
        state.PauseTiming();
        auto script = std::make_unique<QScriptState>();
        script->runString(QString::fromUtf8(dialogScript));
        state.ResumeTiming();
        script.reset();
    }
}
// With a fixed count the library does not add rounds to gather enough timed work, each of which
// would repeat the untimed build.
BENCHMARK(BM_CloseStateWithDialogOf200Widgets)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
