// Highlighting and checking engine-language text: a whole state file, one
// edit inside a state of files of growing size, and the shared corpus, each
// beside the cost of filling the same text into a plain document. Every
// document gets the layout the program gives its texts (the code editor's).
#include "editor/qtextdoclayout.h"
#include "qmodelstartup.h"
#include "syntax/installmugensyntax.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "syntax/qmugensyntaxproperties.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "text/qsyntaxformats.h"
#include "text/qtextdoclayout.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromLatin1(bytes);
}

// A state file of about `bytes` characters: the corpus's states repeated,
// or states built here when the corpus is not beside the checkout.
QString stateText(int bytes)
{
    static const QString unit = [] {
        QString text = readText(QStringLiteral(ZANDREL_CORPUS_DIR "/kfm/kfm.cns"));
        if (!text.isEmpty())
            return text;
        for (int i = 0; i < 1000; ++i) {
            text += QStringLiteral("; State %1\n[Statedef %1]\ntype = S\nphysics = S\nanim = %1\n"
                                   "velset = 0,0\nctrl = 1\n\n[State %1, 1]\ntype = ChangeState\n"
                                   "trigger1 = Time = 0 && vel x < -.5 || AnimElemTime(2) >= 10\n"
                                   "value = %1 ; back\n\n")
                        .arg(i);
        }
        return text;
    }();
    QString text;
    while (text.size() < bytes)
        text += unit + QLatin1Char('\n');
    return text;
}

QMugenSyntaxProperties *tables()
{
    return dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties());
}

// A document with its processor, the text highlighted as it arrives.
// As a project's text holds it: the processor is the document's child and
// goes with it when the text is closed.
struct Highlighted
{
    explicit Highlighted(const QString &text)
    {
        installTextDocLayout(&document);
        processor = new QMugenSyntaxProcessor(&document, tables(), true);
        processor->setParent(&document);
        document.setPlainText(text);
    }
    QTextDocument document;
    QMugenSyntaxProcessor *processor = nullptr;
};

constexpr int stateFileSize = 250 * 1024;

void BM_FillPlainDocument(benchmark::State &state)
{
    const QString text = stateText(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument document;
        installTextDocLayout(&document);
        document.setPlainText(text);
        benchmark::DoNotOptimize(document.blockCount());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_FillPlainDocument)->Arg(stateFileSize)->Unit(benchmark::kMillisecond);

// The same keystroke in a document without a processor.
void BM_EditPlainDocument(benchmark::State &state)
{
    QTextDocument document;
    installTextDocLayout(&document);
    document.setPlainText(stateText(int(state.range(0))));
    QTextCursor cursor(document.findBlockByNumber(document.blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral(" "));
        cursor.deletePreviousChar();
    }
}
BENCHMARK(BM_EditPlainDocument)->Arg(stateFileSize / 4)->Arg(stateFileSize)->Arg(stateFileSize * 4)->Unit(benchmark::kMicrosecond);

// Filling, highlighting and checking every line once.
void BM_HighlightStateFile(benchmark::State &state)
{
    const QString text = stateText(int(state.range(0)));
    for (auto _ : state) {
        Highlighted highlighted(text);
        benchmark::DoNotOptimize(highlighted.processor->errorCount());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_HighlightStateFile)->Arg(stateFileSize)->Unit(benchmark::kMillisecond);

// The same, in its parts: "read_ms" fills the document, which the processor
// reads and checks as the text arrives; "show_ms" lays out the first 60
// lines as a view showing the text does, which gives them their colours;
// "close_ms" is the document going, and the processor with it.
void BM_HighlightStateFileParts(benchmark::State &state)
{
    const QString text = stateText(int(state.range(0)));
    qint64 read = 0;
    qint64 show = 0;
    qint64 close = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto highlighted = std::make_unique<Highlighted>(text);
        read += timer.nsecsElapsed();
        timer.restart();
        QAbstractTextDocumentLayout *layout = highlighted->document.documentLayout();
        QTextBlock block = highlighted->document.firstBlock();
        for (int i = 0; i < 60 && block.isValid(); ++i, block = block.next())
            benchmark::DoNotOptimize(layout->blockBoundingRect(block));
        show += timer.nsecsElapsed();
        timer.restart();
        highlighted.reset();
        close += timer.nsecsElapsed();
    }
    const double iterations = double(state.iterations()) * 1e6;
    state.counters["read_ms"] = double(read) / iterations;
    state.counters["show_ms"] = double(show) / iterations;
    state.counters["close_ms"] = double(close) / iterations;
}
BENCHMARK(BM_HighlightStateFileParts)->Arg(stateFileSize)->Unit(benchmark::kMillisecond);

// The line of the middle state's first parameter after its "type" line.
QTextBlock lineInsideState(QTextDocument &document)
{
    QTextBlock block = document.findBlockByNumber(document.blockCount() / 2);
    while (block.isValid() && !block.text().startsWith(QLatin1String("type"), Qt::CaseInsensitive))
        block = block.next();
    return block.isValid() ? block.next() : document.firstBlock();
}

// One keystroke inside a state: the state of the lines below does not change,
// so the cost must not grow with the file.
void BM_RecheckAfterLineEdit(benchmark::State &state)
{
    Highlighted highlighted(stateText(int(state.range(0))));
    QTextCursor cursor(lineInsideState(highlighted.document));
    cursor.movePosition(QTextCursor::EndOfBlock);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral(" "));
        cursor.deletePreviousChar();
    }
    state.counters["lines"] = highlighted.document.blockCount();
}
BENCHMARK(BM_RecheckAfterLineEdit)
    ->Arg(stateFileSize / 4)
    ->Arg(stateFileSize)
    ->Arg(stateFileSize * 4)
    ->Unit(benchmark::kMicrosecond);

// An edit that changes the section of the lines below it (a header made and
// unmade): the lines up to the next header are checked again, no more.
void BM_RecheckAfterHeaderEdit(benchmark::State &state)
{
    Highlighted highlighted(stateText(int(state.range(0))));
    QTextCursor cursor(lineInsideState(highlighted.document));
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("[State 0]\n"));
        cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}
BENCHMARK(BM_RecheckAfterHeaderEdit)->Arg(stateFileSize / 4)->Arg(stateFileSize)->Arg(stateFileSize * 4)->Unit(benchmark::kMicrosecond);

const QStringList &corpusTexts()
{
    static const QStringList texts = [] {
        QStringList list;
        for (const char *name : {"kfm/kfm.cns", "kfm/kfm.cmd", "kfm/kfm.air", "kfm/kfm.def", "kfm/common1.cns",
                                 "catwalk/Catwalk.def", "catwalk/Anim.air", "catwalk/Command.cmd",
                                 "catwalk/Constants.cns", "catwalk/States.st", "catwalk/CONFIG.txt",
                                 "stage0/stage0.def", "fight/fight.def", "storyboard/intro.def"}) {
            const QString text = readText(QStringLiteral(ZANDREL_CORPUS_DIR "/") + QLatin1String(name));
            if (!text.isEmpty())
                list.append(text);
        }
        return list;
    }();
    return texts;
}

void BM_FillCorpus(benchmark::State &state)
{
    if (corpusTexts().isEmpty())
        state.SkipWithError("no corpus beside the checkout");
    qsizetype size = 0;
    for (auto _ : state) {
        for (const QString &text : corpusTexts()) {
            QTextDocument document;
            installTextDocLayout(&document);
            document.setPlainText(text);
            benchmark::DoNotOptimize(document.blockCount());
            size += text.size();
        }
    }
    state.SetBytesProcessed(size * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_FillCorpus)->Unit(benchmark::kMillisecond);

void BM_CheckCorpus(benchmark::State &state)
{
    if (corpusTexts().isEmpty())
        state.SkipWithError("no corpus beside the checkout");
    qsizetype size = 0;
    for (auto _ : state) {
        for (const QString &text : corpusTexts()) {
            Highlighted highlighted(text);
            benchmark::DoNotOptimize(highlighted.processor->errorCount());
            size += text.size();
        }
    }
    state.SetBytesProcessed(size * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_CheckCorpus)->Unit(benchmark::kMillisecond);

} // namespace

// The model's start-up with the shipped vocabulary, and coloured formats as
// the editor has them.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installMugenSyntax();
    installCodeEditorLayout();
    QModelStartup model(QStringLiteral(ZANDREL_DATA_DIR));
    QMap<QString, QColorsetEntry> colors;
    for (int i = 0; i < QSyntaxFormats::FormatCount; ++i)
        colors[QSyntaxFormats::formatName(i)].color = QColor(40 + i * 20, 0, 0);
    QSyntaxFormats::instance()->setColors(colors);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    uninstallMugenSyntax();
    return 0;
}
