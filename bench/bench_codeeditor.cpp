// The code editor as users run it: a state file of the project model with
// the engine-language processor and the shipped vocabulary tables, shown in
// the editor widget with the code editor's layout and completion lists.
//
// - a keystroke at the end and in the middle (key handling, completion
//   look-up, highlighting and checking, layout and the repaint of the view);
// - typing a section header inside a state definition, key by key;
// - the work that follows a pause in typing (outline and messages), as far as
//   it runs on the window's thread;
// - the copy of the text the outline is read from, whole and after a key;
// - a keystroke and a click on a very long line (a one-line DEF);
// - typing in and deleting from the widest line of a long text;
// - scrolling from top to bottom page by page.
// Every key has to stay well under one frame (16 ms); "max_ms" is the worst
// key of a run by the wall clock, "max_cpu_ms" by the window thread's own
// processor time (which other work on a shared machine does not inflate).

#include "benchmain.h"
#include "editor/codeeditorinstall.h"
#include "editor/qtextdoclayout.h"
#include "editor/qtexteditor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "outline/qmugenoutlinereader.h"
#include "qmodelstartup.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "text/qsyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>

namespace {

constexpr int MB = 1024 * 1024;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// head, then unit again and again until the text reaches size characters.
QString repeated(QString head, const QString &unit, int size)
{
    head.reserve(size + unit.size());
    while (head.size() < size)
        head += unit;
    return head;
}

// size bytes of state file: the sample character's states repeated, or
// states of the same shape built here when the corpus is not at hand.
QString stateText(int size)
{
    QString unit;
    QFile file(QStringLiteral(ZANDREL_CORPUS_DIR "/kfm/kfm.cns"));
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        unit = QString::fromLatin1(bytes).remove(QLatin1Char('\r'));
    }
    if (unit.isEmpty()) {
        for (int i = 0; i < 200; ++i) {
            unit += QStringLiteral("; State %1\n[Statedef %1]\ntype = S\nphysics = S\nanim = %1\n"
                                   "velset = 0,0\nctrl = 1\n\n[State %1, 1]\ntype = ChangeState\n"
                                   "trigger1 = Time = 0 && (vel x < -.5 || AnimElemTime(2) >= 10)\n"
                                   "value = %1 ; back\nsparkxy = -10, -70\n\n")
                        .arg(i);
        }
    }
    return repeated(QString(), unit, size);
}

// A DEF whose whole text stands on one line of about size bytes.
QString oneLineDef(int size)
{
    return repeated(QStringLiteral("[Info]"),
                    QStringLiteral(" name = \"Kung Fu Man\" displayname = \"Kung Fu Man\" versiondate = 04,14,2002"),
                    size);
}

struct EditorFixture
{
    explicit EditorFixture(const QString &content, QProjectFileType type = FileST)
        : text(nullptr, type, type != FileST, 0x01010000, true)
    {
        const QString path = dir.filePath(type == FileST ? QStringLiteral("big.cns") : QStringLiteral("big.def"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content.toUtf8());
        file.close();
        text.load(path, uint(text.codePage()), false);
        editor.setDocument(text.document);
        // As the program's text workspace shows every text.
        editor.setLineWrapMode(QPlainTextEdit::NoWrap);
        editor.highlightBlocks = true;
        // The lists the program ships.
        editor.loadCompleter(QStringLiteral(ZANDREL_DATA_DIR "/completer.xml"));
        editor.resize(1000, 800);
        editor.show();
        QApplication::processEvents();
    }

    QTextDocument *document() const { return text.document; }

    void placeAt(int position)
    {
        QTextCursor cursor(document());
        cursor.setPosition(position);
        editor.setTextCursor(cursor);
        editor.ensureCursorVisible();
        QApplication::processEvents();
    }

    // One key, with the repaint it causes; the time in milliseconds, and
    // the thread's processor time in cpu when given.
    double type(QChar c, double *cpu = nullptr)
    {
        const double cpuStart = threadCpuMs();
        QElapsedTimer clock;
        clock.start();
        const int key = c == QLatin1Char('\n') ? int(Qt::Key_Return)
            : c == QLatin1Char('\b')           ? int(Qt::Key_Backspace)
                                               : int(Qt::Key_A);
        const QString typed = c == QLatin1Char('\n') ? QStringLiteral("\r")
            : c == QLatin1Char('\b')                 ? QString()
                                                     : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QApplication::sendEvent(&editor, &release);
        editor.viewport()->repaint();
        editor.extraArea()->repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (cpu)
            *cpu = threadCpuMs() - cpuStart;
        return ms;
    }

    QTemporaryDir dir;
    QSyntaxTextEditor text;
    QTextEditor editor;
};

// Keys typed one per iteration; the time per iteration is the cost of a key.
void typeKeys(benchmark::State &state, EditorFixture &f, const QString &keys)
{
    state.counters["bytes"] = double(f.document()->characterCount());
    int typed = 0;
    double worst = 0;
    double worstCpu = 0;
    for (auto _ : state) {
        double cpu = 0;
        worst = std::max(worst, f.type(keys.at(typed % keys.size()), &cpu));
        worstCpu = std::max(worstCpu, cpu);
        ++typed;
    }
    state.counters["max_ms"] = worst;
    state.counters["max_cpu_ms"] = worstCpu;
    state.counters["errors"] = f.text.processor() ? f.text.processor()->errorCount() : -1;
    state.SetItemsProcessed(typed);
}

void BM_TypeAtEnd(benchmark::State &state)
{
    EditorFixture f(stateText(int(state.range(0))));
    f.placeAt(f.document()->characterCount() - 1);
    typeKeys(state, f, QStringLiteral("abc; "));
}

void BM_TypeInMiddle(benchmark::State &state)
{
    EditorFixture f(stateText(int(state.range(0))));
    const QTextBlock block = f.document()->findBlockByNumber(f.document()->blockCount() / 2);
    f.placeAt(block.position() + block.length() - 1);
    typeKeys(state, f, QStringLiteral("abc; "));
}

// Headers typed right below the first parameter of a state definition in
// the middle of the file, so that every key of a header changes the section
// of the lines below it.
void BM_TypeHeaderInStatedef(benchmark::State &state)
{
    EditorFixture f(stateText(int(state.range(0))));
    QTextBlock block = f.document()->findBlockByNumber(f.document()->blockCount() / 2);
    while (block.isValid() && !block.text().startsWith(QLatin1String("[Statedef"), Qt::CaseInsensitive))
        block = block.next();
    if (block.isValid())
        block = block.next();
    f.placeAt(block.isValid() ? block.position() + block.length() - 1 : 0);
    typeKeys(state, f, QStringLiteral("\n[State 9, x]\ntype = Null\ntrigger1 = 1\n[Statedef 9]\nanim = 0"));
}

// What runs on the window's thread after a pause in typing, after one key:
// the start of the outline's rebuild and the message list, then taking the
// outline once another thread has read it.
void BM_PauseWork(benchmark::State &state)
{
    EditorFixture f(stateText(int(state.range(0))));
    const QTextBlock block = f.document()->findBlockByNumber(f.document()->blockCount() / 2);
    f.placeAt(block.position() + block.length() - 1);
    QSyntaxHierarchy *outline = f.text.processor()->hierarchy();
    int typed = 0;
    double worst = 0;
    for (auto _ : state) {
        f.type(QLatin1Char("ab; "[typed++ % 4]));
        // The paints the key asked for are the key's time, not the pause's.
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        f.text.updateHierarchyLater();
        double ms = double(clock.nsecsElapsed()) / 1e6;
        // The wait for the other thread is not the window's time; taking
        // its outline is.
        while (outline && outline->rebuildPending() && !outline->rebuildReady())
            QThread::usleep(200);
        clock.restart();
        if (outline)
            outline->finishRebuild();
        const double take = double(clock.nsecsElapsed()) / 1e6;
        ms += take;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["max_ms"] = worst;
}

// The copy of the text that the outline is read from, as the window's
// thread takes it when an outline first reads a document.
void BM_OutlineTextOfDocument(benchmark::State &state)
{
    EditorFixture f(stateText(int(state.range(0))));
    for (auto _ : state) {
        const QMugenOutlineText text = QMugenOutlineText::of(*f.document());
        benchmark::DoNotOptimize(text.empty);
    }
}

// The copy an outline keeps between rebuilds, brought up to date after one
// key in the middle of the text: what the window's thread takes at each pause
// in typing once the document has been read.
void BM_OutlineTextAfterKey(benchmark::State &state)
{
    EditorFixture f(stateText(int(state.range(0))));
    const QTextBlock block = f.document()->findBlockByNumber(f.document()->blockCount() / 2);
    f.placeAt(block.position() + block.length() - 1);
    QMugenOutlineCopy copy;
    (void)copy.of(*f.document());
    int typed = 0;
    for (auto _ : state) {
        f.type(QLatin1Char("ab; "[typed++ % 4]));
        QElapsedTimer clock;
        clock.start();
        const QMugenOutlineText text = copy.of(*f.document());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(text.empty);
    }
}

// All the outline's work after a key and a pause, on every thread, in the
// middle of a 4 MB state file: a digit typed in a controller's value, which
// the outline takes nothing from (0), or in a state's header, which it
// reads whole again (1).
void BM_OutlineAfterKey(benchmark::State &state)
{
    EditorFixture f(stateText(4 * MB));
    const bool header = state.range(0) != 0;
    QTextBlock block = f.document()->findBlockByNumber(f.document()->blockCount() / 2);
    while (block.isValid()
           && !(header ? block.text().startsWith(QLatin1String("[State "))
                       : block.text().startsWith(QLatin1String("trigger1 = ")) && !block.text().contains(QLatin1Char(';'))))
        block = block.next();
    if (!block.isValid()) {
        state.SkipWithError("no such line in the text");
        return;
    }
    const int column = header ? int(block.text().indexOf(QLatin1Char(']'))) : block.length() - 1;
    f.placeAt(block.position() + column);
    QSyntaxHierarchy *outline = f.text.processor()->hierarchy();
    outline->rebuildLaterFromDocument(*f.document());
    outline->finishRebuild();
    for (auto _ : state) {
        f.type(QLatin1Char('1'));
        QElapsedTimer clock;
        clock.start();
        outline->rebuildLaterFromDocument(*f.document());
        outline->finishRebuild();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

// A letter typed at the end of the widest line of the text, then taken
// back: each Backspace narrows the widest line.
void BM_TypeInWidestLine(benchmark::State &state)
{
    EditorFixture f(stateText(int(state.range(0))));
    QTextBlock widest = f.document()->firstBlock();
    for (QTextBlock b = widest; b.isValid(); b = b.next()) {
        if (b.length() > widest.length())
            widest = b;
    }
    f.placeAt(widest.position() + widest.length() - 1);
    typeKeys(state, f, QStringLiteral("x\b"));
}

// A state controller whose trigger is one expression of about size
// characters, coloured token by token.
QString longTriggerState(int size)
{
    return repeated(QStringLiteral("[Statedef 200]\ntype = S\n\n[State 200, 1]\ntype = Null\ntrigger1 = "),
                    QStringLiteral("var(1) = 1 && time > 2 && command = \"x\" && "), size)
        + QStringLiteral("1\n");
}

// Keys in the middle of a line of size characters: a DEF of one line
// (range 1 is 0), or a trigger of one line in a state file (range 1 is 1).
void BM_LongLineKey(benchmark::State &state)
{
    const int size = int(state.range(0));
    const bool trigger = state.range(1) == 1;
    EditorFixture f(trigger ? longTriggerState(size) : oneLineDef(size), trigger ? FileST : FileDEF);
    QTextBlock line = f.document()->firstBlock();
    while (line.isValid() && line.length() < size / 2)
        line = line.next();
    f.placeAt(line.position() + line.length() / 2);
    typeKeys(state, f, QStringLiteral("ab "));
    state.counters["colours"] = double(QMugenSyntaxProcessor::lineFormats(line).size());
    state.counters["laid_out_colours"] = double(line.layout()->formats().size());
}

void BM_LongLineClick(benchmark::State &state)
{
    EditorFixture f(oneLineDef(int(state.range(0))), FileDEF);
    int clicks = 0;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QPointF at(40.0 + 10 * (clicks % 50), 10.0 + 15 * (clicks % 20));
        const QPointF global = f.editor.viewport()->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.editor.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(f.editor.viewport(), &release);
        f.editor.viewport()->repaint();
        f.editor.extraArea()->repaint();
        worst = std::max(worst, double(clock.nsecsElapsed()) / 1e6);
        ++clicks;
    }
    state.counters["max_ms"] = worst;
}

void BM_ScrollTopToBottom(benchmark::State &state)
{
    EditorFixture f(stateText(int(state.range(0))));
    QScrollBar *bar = f.editor.verticalScrollBar();
    int pages = 0;
    double seconds = 0;
    for (auto _ : state) {
        bar->setValue(0);
        const auto start = std::chrono::steady_clock::now();
        while (bar->value() < bar->maximum()) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            f.editor.viewport()->repaint();
            f.editor.extraArea()->repaint();
            ++pages;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["pages"] = double(pages) / double(state.iterations());
    state.counters["ms_per_page"] = pages ? seconds * 1000.0 / pages : 0.0;
}

} // namespace

BENCHMARK(BM_TypeAtEnd)->Arg(1 * MB)->Arg(4 * MB)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_TypeInMiddle)->Arg(1 * MB)->Arg(4 * MB)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_TypeHeaderInStatedef)->Arg(1 * MB)->Arg(4 * MB)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_PauseWork)->Arg(1 * MB)->Arg(4 * MB)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(BM_OutlineTextOfDocument)->Arg(1 * MB)->Arg(4 * MB)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_OutlineTextAfterKey)->Arg(4 * MB)->Unit(benchmark::kMillisecond)->Iterations(30)->UseManualTime();
BENCHMARK(BM_OutlineAfterKey)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_TypeInWidestLine)->Arg(4 * MB)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_LongLineKey)->Args({1 * MB, 0})->Args({1 * MB, 1})->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LongLineClick)->Arg(1 * MB)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ScrollTopToBottom)->Arg(1 * MB)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // The tables the program ships.
    return runBenchmarks<QApplication>(argc, argv, QStringLiteral(ZANDREL_DATA_DIR), installCodeEditor);
}
