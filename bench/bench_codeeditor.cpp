// The code editor on a large state file: a keystroke at the end and in the
// middle (key handling, completion look-up, highlighting of the line, layout
// and the repaint of the view), and scrolling from top to bottom page by page.
// A keystroke has to stay well under one frame (16 ms).

#include "../tests/common/foldingtestprocessor.h"

#include "editor/codeeditorinstall.h"
#include "editor/qtextdoclayout.h"
#include "editor/qtexteditor.h"
#include "qmodelstartup.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int TargetSize = 250 * 1024;

// About 250 KB of state file: the sample character's states repeated, or
// states of the same shape built here when the corpus is not at hand.
QString largeStateText()
{
    QString unit;
    QFile file(QStringLiteral(ZANDREL_CORPUS_DIR "/kfm/kfm.cns"));
    if (file.open(QIODevice::ReadOnly))
        unit = QString::fromUtf8(file.readAll()).remove(QLatin1Char('\r'));
    if (unit.isEmpty()) {
        for (int i = 0; i < 200; ++i) {
            unit += QStringLiteral("; State %1\n[Statedef %1]\ntype = S\nphysics = S\nanim = %1\n"
                                   "velset = 0,0\nctrl = 1\n\n[State %1, 1]\ntype = ChangeState\n"
                                   "trigger1 = Time = 0 && (vel x < -.5 || AnimElemTime(2) >= 10)\n"
                                   "value = %1 ; back\nsparkxy = -10, -70\n\n")
                        .arg(i);
        }
    }
    QString text;
    while (text.size() < TargetSize)
        text += unit;
    return text;
}

struct EditorFixture
{
    EditorFixture()
    {
        document.setDocumentLayout(new QTextDocLayout(&document));
        document.setPlainText(largeStateText());
        processor = std::make_unique<FoldingTestProcessor>(&document);
        editor.setDocument(&document);
        editor.highlightBlocks = true;
        // The lists of the program, laid beside the executable by the build.
        editor.loadCompleter(QCoreApplication::applicationDirPath() + QStringLiteral("/completer.xml"));
        editor.resize(1000, 800);
        editor.show();
        QApplication::processEvents();
    }

    void type(QChar c)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&editor, &release);
        editor.viewport()->repaint();
        editor.extraArea()->repaint();
    }

    QTextDocument document;
    std::unique_ptr<FoldingTestProcessor> processor;
    QTextEditor editor;
};

void typeAt(benchmark::State &state, bool middle)
{
    EditorFixture f;
    QTextCursor cursor(&f.document);
    if (middle) {
        const QTextBlock block = f.document.findBlockByNumber(f.document.blockCount() / 2);
        cursor.setPosition(block.position() + block.length() - 1);
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    f.editor.setTextCursor(cursor);
    f.editor.ensureCursorVisible();
    QApplication::processEvents();
    state.counters["bytes"] = double(f.document.characterCount());
    int typed = 0;
    for (auto _ : state) {
        f.type(QLatin1Char("abc; "[typed % 5]));
        ++typed;
    }
    // One keystroke per iteration: the time per iteration is the cost of a key.
    state.SetItemsProcessed(typed);
}

void BM_TypeAtEnd(benchmark::State &state)
{
    typeAt(state, false);
}

void BM_TypeInMiddle(benchmark::State &state)
{
    typeAt(state, true);
}

void BM_ScrollTopToBottom(benchmark::State &state)
{
    EditorFixture f;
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

BENCHMARK(BM_TypeAtEnd)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_TypeInMiddle)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ScrollTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tables;
    QModelStartup model(tables.path());
    installCodeEditor();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
