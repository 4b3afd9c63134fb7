// Item views filled and driven from Lua: 10,000 table rows made by a
// script, repainting a list whose items answer "data" in Lua, and sorting
// 10,000 items through a Lua "__lt" (each comparison also copies the other
// item for Lua).

#include "benchapplication.h"
#include "engine/qscriptstate.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <QListWidget>
#include <QPixmap>

#include <memory>

namespace {

// Each benchmark runs a Lua script in a script state and times a different part of the work. The
// fill times opening the state and running the script; the repaint builds its list once and times
// only the rendering; the sort rebuilds its list untimed before each timed sort. The repaint finds
// the script's widget among the live widgets, while the sort reaches it through the Lua global
// list, which therefore cannot become a local.
const char fillScript[] = "local t = TableWidget{ rowCount = 10000, columnCount = 3 }\n"
                          "for i = 0, 9999 do\n"
                          "  t:setItem(i, 0, TableWidgetItem{ text = tostring(math.floor(i / 100)), flags = 33 })\n"
                          "  t:setItem(i, 1, TableWidgetItem{ text = tostring(i % 100), flags = 33 })\n"
                          "  t:setItem(i, 2, TableWidgetItem(tostring(i % 37)))\n"
                          "end\n"
                          "assert(t:item(9999, 2).text == tostring(9999 % 37))\n";

void BM_Fill10000TableRowsFromLua(benchmark::State &state)
{
    benchApplication("bench_scriptitems");
    for (auto _ : state) {
        auto script = std::make_unique<QScriptState>();
        script->runString(QString::fromUtf8(fillScript));
        state.PauseTiming();
        // Closing the state is kept out of the figure; the unique_ptr lets it happen here, inside
        // the pause.
        script.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Fill10000TableRowsFromLua)->Unit(benchmark::kMillisecond)->Iterations(5);

// 7919 and 10000 share no factor, so n takes each value from 0 to 9999 once, out of order: 7919,
// 5838, 3757 and so on. __lt calls the larger n the lesser, so an ascending sort puts 9999 first
// and 0 last.
const char luaItemsScript[] = "class 'Shown' (ListWidgetItem)\n"
                              "function Shown:__init(n)\n"
                              "  ListWidgetItem.__init(self, 'item'); self.n = n; self:setData(32, n)\n"
                              "end\n"
                              "function Shown:data(role)\n"
                              "  if role == 0 then return 'Row ' .. self.n end\n"
                              "  return ListWidgetItem.data(self, role)\n"
                              "end\n"
                              "function Shown:__lt(o) return self.n > o:data(32) end\n"
                              "list = ListWidget()\n"
                              "for i = 1, 10000 do list:addItem(Shown((i * 7919) % 10000)) end\n"
                              "list:resize(400, 800)\n";

// Returns the first list widget found, so the result is certain only while a single QListWidget is
// alive; null when there is none.
QListWidget *scriptList()
{
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *list = qobject_cast<QListWidget *>(widget))
            return list;
    return nullptr;
}

void BM_RepaintListOfLuaItems(benchmark::State &state)
{
    benchApplication("bench_scriptitems");
    QScriptState script;
    script.runString(QString::fromUtf8(luaItemsScript));
    QListWidget *list = scriptList();
    if (!list) {
        state.SkipWithError("no list");
        return;
    }
    list->show();
    QPixmap frame(list->size());
    for (auto _ : state)
        list->render(&frame);
    // This counts the whole list, not the rows painted: the view draws only those that fit.
    state.counters["items"] = list->count();
}
BENCHMARK(BM_RepaintListOfLuaItems)->Unit(benchmark::kMillisecond);

void BM_Sort10000ItemsWithLuaLessThan(benchmark::State &state)
{
    benchApplication("bench_scriptitems");
    for (auto _ : state) {
        state.PauseTiming();
        // A new list each round, since sorting one already in order would be different work.
        auto script = std::make_unique<QScriptState>();
        script->runString(QString::fromUtf8(luaItemsScript));
        state.ResumeTiming();
        script->runString(QStringLiteral("list:sortItems()"));
        state.PauseTiming();
        script->runString(QStringLiteral("assert(list:item(0).n == 9999 and list:item(9999).n == 0)"));
        script.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Sort10000ItemsWithLuaLessThan)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
