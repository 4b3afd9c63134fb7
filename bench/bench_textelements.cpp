// Re-analysing an edited line must cost work proportional to the lines the
// edit touched, not to the size of the text: compare the timings of the same
// edits in a text of about 250 KB and in one twice as large.
//
// The documents get a layout that does nothing, as the code editor's
// plain-text layout does nothing for a text nobody shows; the toolkit's
// default layout would add its own work on the whole text to every edit.

#include "text/qelementtexteditor.h"
#include "text/qfileparam.h"
#include "text/qintnparam.h"
#include "text/qparamgroup.h"
#include "text/qsingletonparamgroup.h"
#include "text/qstringparam.h"
#include "text/qtextelementreg.h"
#include "text/qversionparam.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchDocument : public QElementTextEditor
{
public:
    BenchDocument()
        : QElementTextEditor(true)
    {
        enableElements(true, NameComment, 0);
        enableElements(true, UnknownGroup, 0);
        enableElements(true, SingletonGroup, QTextElementSubType::Info);
        for (int k = 1; k <= 9; ++k)
            enableElements(true, Parameter, k);
    }
    QString fileName() const override { return QString(); }
    void reload(const QString &) override {}
    void elementsChanged(QList<QTextElementChange> &changes) override
    {
        linkParameterGroups(changes);
        QElementTextEditor::elementsChanged(changes);
    }
};

void registerVocabulary()
{
    registerTextElement(new SingletonGroupReg("info", nullptr, QTextElementSubType::Info));
    registerTextElement(new ParamReg<QStringParam>("name", ParamName, QTextElementSubType::ValueString));
    registerTextElement(new ParamReg<QIntNParam>("localcoord", ParamLocalCoord, QTextElementSubType::ValueIntegerList));
    registerTextElement(new ParamReg<QVersionParam>("mugenversion", ParamMugenVersion, QTextElementSubType::ValueVersion));
    registerTextElement(new ParamReg<QFileParam>("type", QGroupParamID(100), QTextElementSubType::ValueFile));
    registerTextElement(new ParamReg<QFileParam>("trigger1", QGroupParamID(101), QTextElementSubType::ValueFile));
    registerTextElement(new ParamReg<QFileParam>("value", QGroupParamID(102), QTextElementSubType::ValueFile));
    registerCommonElements();
}

// A state-file-like text of at least the given size: named groups of
// parameters, comments and empty lines, with an '[Info]' group now and then.
QString makeText(int bytes)
{
    QString text;
    text.reserve(bytes + 512);
    for (int n = 0; text.size() < bytes; ++n) {
        if (n % 10 == 0) {
            text += QStringLiteral("[Info]\nname = \"Group %1\"\nlocalcoord = 320, 240\nmugenversion = 1.1\n\n").arg(n);
            continue;
        }
        text += QStringLiteral("; State %1\n[State %1, %2]\ntype = ChangeAnim\ntrigger1 = Time = 0\n"
                               "value = %1\nctrl = 1 ; not in the vocabulary\n\n").arg(200 + n).arg(n % 7);
    }
    return text;
}

struct Loaded
{
    std::unique_ptr<BenchDocument> doc;
    int editPosition = 0; // inside a parameter line in the middle of the text
};

Loaded load(int kilobytes)
{
    Loaded l;
    l.doc = std::make_unique<BenchDocument>();
    l.doc->document->setPlainText(makeText(kilobytes * 1024));
    QTextBlock b = l.doc->document->findBlockByNumber(l.doc->document->blockCount() / 2);
    while (!b.text().startsWith(QLatin1String("value = ")))
        b = b.next();
    l.editPosition = b.position() + 8;
    return l;
}

void editAt(QTextDocument *doc, int from, int to, const QString &text)
{
    QTextCursor c(doc);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.insertText(text);
}

// Typing one character into a parameter line and deleting it again.
void BM_TypeInLine(benchmark::State &state)
{
    Loaded l = load(int(state.range(0)));
    QTextDocument *doc = l.doc->document;
    for (auto _ : state) {
        editAt(doc, l.editPosition, l.editPosition, QStringLiteral("7"));
        editAt(doc, l.editPosition, l.editPosition + 1, QString());
    }
    state.counters["bytes"] = doc->characterCount();
}

// Turning a line into a group header and back: elements removed and added,
// parameters moving between groups.
void BM_HeaderInAndOut(benchmark::State &state)
{
    Loaded l = load(int(state.range(0)));
    QTextDocument *doc = l.doc->document;
    const int lineStart = l.editPosition - 8;
    for (auto _ : state) {
        editAt(doc, lineStart, lineStart, QStringLiteral("[Info]\n"));
        editAt(doc, lineStart, lineStart + 7, QString());
    }
    state.counters["bytes"] = doc->characterCount();
}

// Deleting a whole group of lines and undoing it: the search for deleted
// elements and the pools at work.
void BM_DeleteGroupAndUndo(benchmark::State &state)
{
    Loaded l = load(int(state.range(0)));
    QTextDocument *doc = l.doc->document;
    QTextBlock header = doc->findBlock(l.editPosition);
    while (!header.text().startsWith(QLatin1Char('[')))
        header = header.previous();
    const int from = header.previous().position();
    QTextBlock end = header.next();
    while (!end.text().isEmpty())
        end = end.next();
    const int to = end.position();
    for (auto _ : state) {
        editAt(doc, from, to, QString());
        doc->undo();
    }
    state.counters["bytes"] = doc->characterCount();
}

// For comparison: the analysis of the whole text, which grows with its size.
void BM_LoadWholeText(benchmark::State &state)
{
    const QString text = makeText(int(state.range(0)) * 1024);
    BenchDocument doc;
    for (auto _ : state) {
        doc.document->setPlainText(text);
        doc.document->clear();
    }
    state.counters["bytes"] = text.size();
}

} // namespace

BENCHMARK(BM_TypeInLine)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeaderInAndOut)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteGroupAndUndo)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadWholeText)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerVocabulary();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    clearElementRegistry();
    releaseTextElementPools();
    return 0;
}
