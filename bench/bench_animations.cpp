// Loading an AIR text into its animation model grows with the text; editing
// one line must not: the re-analysis reads only the lines the edit touched.
// The edits are timed in texts of 250, 1000 and 4000 animations (about 29 KB,
// 118 KB and 484 KB).

#include "benchmain.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcollisionbox.h"
#include "enginetext/qcollisionboxes.h"
#include "text/qparamgroup.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "text/qtextelementreg.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// About 117 bytes per animation, as in a character's AIR file.
QString makeAir(int animations)
{
    QString text;
    text.reserve(animations * 130);
    for (int n = 0; n < animations; ++n) {
        text += QStringLiteral("; Anim %1\n[Begin Action %1]\n").arg(n);
        if (n % 2 == 0)
            text += QStringLiteral("Clsn2Default: 2\n Clsn2[0] = -13,0,16,-79\n Clsn2[1] = 5,-79,-7,-93\n");
        else
            text += QStringLiteral("Clsn2Default: 1\n Clsn2[0] = -13,0,16,-79\n");
        if (n % 3 == 0) {
            text += QStringLiteral("Clsn1: 1\n Clsn1[0] = 10,-70,50,-60\n%1,0, 0,0, 3, H\n").arg(n);
        } else {
            text += QStringLiteral("%1,0, 0,0, 10\n%1,1, 0,0, 7\n").arg(n);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

struct Loaded
{
    Loaded()
        : text(nullptr, FileAIR, true, 0x1010000, true)
        , animations(nullptr, &text)
    {
    }
    QSyntaxTextEditor text;
    QAnimations animations;
};

std::unique_ptr<Loaded> load(int count, QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("bench.air"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(makeAir(count).toUtf8());
    file.close();
    auto loaded = std::make_unique<Loaded>();
    loaded->animations.fromFile(path, 0, false);
    return loaded;
}

void editAt(QTextDocument *doc, int from, int to, const QString &text)
{
    QTextCursor c(doc);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.insertText(text);
}

// The animation in the middle of the text.
QAnimation *middle(const Loaded &l)
{
    return l.animations.at(uint(l.animations.count() / 2 + 1));
}

void BM_LoadAirFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.air"));
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(makeAir(int(state.range(0))).toUtf8());
    }
    Loaded l;
    for (auto _ : state) {
        l.animations.fromFile(path, 0, false);
        benchmark::DoNotOptimize(l.animations.count());
    }
    state.counters["bytes"] = l.text.document->characterCount();
    state.counters["animations"] = l.animations.count();
}

// Typing a digit into the time field of a frame line and deleting it.
void BM_TypeInFrameLine(benchmark::State &state)
{
    QTemporaryDir dir;
    auto l = load(int(state.range(0)), dir);
    const QAnimationFrame *f = middle(*l)->frameAt(0);
    const int at = f->firstBlock.position() + f->firstBlock.length() - 1;
    QTextDocument *doc = l->text.document;
    for (auto _ : state) {
        editAt(doc, at, at, QStringLiteral("7"));
        editAt(doc, at, at + 1, QString());
    }
    state.counters["bytes"] = doc->characterCount();
}

// A field written through the model: the frame's line is rewritten, not read.
void BM_SetFrameTime(benchmark::State &state)
{
    QTemporaryDir dir;
    auto l = load(int(state.range(0)), dir);
    QAnimationFrame *f = middle(*l)->frameAt(0);
    int time = 0;
    for (auto _ : state)
        f->setTime(++time % 50);
    state.counters["bytes"] = l->text.document->characterCount();
}

// Deleting a box line, which rewrites its declaration's count and the index
// of the box after it, then undoing both steps.
void BM_DeleteBoxLineAndUndo(benchmark::State &state)
{
    QTemporaryDir dir;
    auto l = load(int(state.range(0)), dir);
    const QCollisionBox *box = middle(*l)->frameAt(0)->boxes(CollisionDefault)->at(0);
    const int from = box->firstBlock.position();
    const int to = from + box->firstBlock.length();
    QTextDocument *doc = l->text.document;
    for (auto _ : state) {
        editAt(doc, from, to, QString());
        doc->undo();
        doc->undo();
    }
    state.counters["bytes"] = doc->characterCount();
}

// A header typed between the declarations and the frames of an animation
// takes its frames; deleting it hands them back. One row in, one row out.
void BM_HeaderInAndOut(benchmark::State &state)
{
    QTemporaryDir dir;
    auto l = load(int(state.range(0)), dir);
    const int at = middle(*l)->frameAt(0)->firstBlock.position();
    QTextDocument *doc = l->text.document;
    const QString header = QStringLiteral("[Begin Action 99999]\n");
    for (auto _ : state) {
        editAt(doc, at, at, header);
        editAt(doc, at, at + int(header.size()), QString());
    }
    state.counters["bytes"] = doc->characterCount();
}

// Adding a frame and a box through the operations, then undoing them.
void BM_FrameAndBoxOperations(benchmark::State &state)
{
    QTemporaryDir dir;
    auto l = load(int(state.range(0)), dir);
    QAnimation *a = middle(*l);
    QTextDocument *doc = l->text.document;
    for (auto _ : state) {
        QAnimationFrame *f = a->frameAdd();
        f->insertBox(Attack, QRect(QPoint(0, 0), QPoint(10, 10)));
        doc->undo();
        doc->undo();
    }
    state.counters["bytes"] = doc->characterCount();
}

} // namespace

BENCHMARK(BM_LoadAirFile)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeInFrameLine)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetFrameTime)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteBoxLineAndUndo)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeaderInAndOut)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameAndBoxOperations)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
