// A script moving the axis of every sprite of a large archive: one run is one
// undo step and one check at its end, where the model on its own pays an undo
// step, a notification and a check for every edit. Beside it, the Lua heap
// that references to every sprite take.

#include "benchmain.h"
#include "engine/qscriptstate.h"
#include "project/projectbinding.h"
#include "qproject.h"
#include "sprites/qsprite.h"
#include "sprites/qsprites.h"

#include <lua.hpp>

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

class OneProject : public ScriptProjects
{
public:
    int count() const override { return 1; }
    QProject *project(int) const override { return p; }
    QProject *p = nullptr;
};

struct Fixture
{
    explicit Fixture(int count)
    {
        QSprites &sprites = *project.sprites;
        QSprites::SuspendUndo suspend(&sprites);
        sprites.setMacroOpen(true);
        QRGBPal colours;
        QSpritePalette *palette = sprites.addPalette(colours, NewPalette, 1, 1);
        for (int i = 0; i < count; ++i) {
            QImage image(8, 8, QImage::Format_Indexed8);
            image.fill(uint(i % 251));
            QSprite *sprite = sprites.add();
            sprite->setImage(image, Share, false, Ignore, QSubItem());
            sprite->setSubItem(QSubItem(uint(i / 10), uint(i % 10)));
            sprite->setPalette(palette);
        }
        sprites.setMacroOpen(false);
        source.p = &project;
        setScriptProjects(&source);
    }
    ~Fixture() { setScriptProjects(nullptr); }

    QProject project;
    OneProject source;
};

// One whole run: the state opens, the loop edits, the state closes and the
// archive checks itself.
void BM_LuaMoveEveryAxis(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    for (auto _ : state) {
        QScriptState script;
        script.runString(QStringLiteral("local sp = project().sprites\n"
                                        "for i = 0, sp.count - 1 do local s = sp:at(i); s.offsetX = s.offsetX + 2 end"));
    }
    state.counters["sprites"] = double(fixture.project.sprites->count());
}
BENCHMARK(BM_LuaMoveEveryAxis)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// What the Lua heap grows by while a script holds a reference to every sprite.
void BM_LuaHoldEverySprite(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    double kilobytes = 0;
    for (auto _ : state) {
        QScriptState script;
        script.runString(QStringLiteral("collectgarbage(); collectgarbage()\n"
                                        "local before = collectgarbage('count')\n"
                                        "local sp = project().sprites; held = {}\n"
                                        "for i = 0, sp.count - 1 do held[i + 1] = sp:at(i) end\n"
                                        "collectgarbage(); collectgarbage()\n"
                                        "heldKb = collectgarbage('count') - before"));
        lua_getglobal(script.state(), "heldKb");
        kilobytes = lua_tonumber(script.state(), -1);
        lua_pop(script.state(), 1);
    }
    state.counters["heap_kb"] = kilobytes;
    state.counters["bytes_per_ref"] = kilobytes * 1024 / double(state.range(0));
}
BENCHMARK(BM_LuaHoldEverySprite)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, QString());
}
