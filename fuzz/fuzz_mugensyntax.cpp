// Highlights and checks arbitrary text with the engine-language processor,
// then edits one line and checks that the document reads as a fresh pass over
// the edited text would read it (states, folding, diagnostics, brackets).
// The first byte chooses the decoding (UTF-8 or raw UTF-16 code units) and
// the line that is edited; the vocabulary covers every value form.
#include "syntax/qmugensyntaxprocessor.h"
#include "syntax/qmugensyntaxproperties.h"
#include "text/qtexteditorblockdata.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Aborts rather than using assert, so a failed check ends the run even in a build with NDEBUG, and
// the fuzzer keeps the input as a crash.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A layout that lays out nothing: the document reports its changes once it
// has one, and this one needs no fonts.
class NullLayout : public QAbstractTextDocumentLayout
{
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
    // This and the overrides below implement the base's pure virtual functions, without which the
    // class could not be instantiated. Their answers are empty ones: -1 is Qt's value for a point
    // that hits nothing.
    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return QSizeF(); }
    QRectF frameBoundingRect(QTextFrame *) const override { return QRectF(); }
    QRectF blockBoundingRect(const QTextBlock &) const override { return QRectF(); }

protected:
    void documentChanged(int, int, int) override {}
};

const char vocabulary[] = R"xml(<syntax>
<consts name="const"><const name="size.height"/><const name="data.life"/></consts>
<state_controller name="null"/>
<state_controller name="All" minver="1.1" deprecated="1.0">
 <param name="i" type="int"/><param name="i2" type="int2"/><param name="i3" type="int3"/>
 <param name="in" type="intn" max="3"/><param name="if3" type="intfloat3"/><param name="if3o" type="intfloat3opt"/>
 <param name="f" type="float"/><param name="f2" type="float2"/><param name="f2o" type="float2opt"/>
 <param name="f3" type="float3"/><param name="e" type="exp"/><param name="e2" type="exp2"/>
 <param name="e2v" type="exp2value" reg_exp="(a|b)"/><param name="e3" type="exp3"/><param name="e4" type="exp4"/>
 <param name="en" type="expn"/><param name="e2o" type="exp2opt"/><param name="e3n" type="exp3nil"/>
 <param name="s" type="string"/><param name="se" type="strexp" reg_exp="s"/><param name="se2" type="strexp2" reg_exp="s"/>
 <param name="se2n" type="strexp2nil" reg_exp="[fs]"/><param name="es" type="expstr" reg_exp="(hit|miss)"/>
 <param name="ese2" type="expstrexp2" reg_exp="(foot|head)"/><param name="v" type="value" reg_exp="[sca]*(,[nsha][atp])*"/>
 <param name="var" type="exp" format="idexp"/><param name="r" type="int" format="regexp" fmt_reg_exp="r\d+"/>
 <param name="n" deprecated="1.1"/>
</state_controller>
<bg_controller name="normal"><param name="start" type="float2opt"/></bg_controller>
<bg_control name="null"/><bg_control name="Visible"><param name="value" type="int"/></bg_control>
<fnt_def name="bitmap"><param name="size" type="int2"/></fnt_def>
<trigger name="Time"/><trigger name="Var" type="exp"/><trigger name="Log" type="exp2"/>
<trigger name="Cond" type="exp3"/><trigger name="NumHelper" type="nilexp"/><trigger name="X" type="expopt"/>
<trigger name="AnimElem" type="opint"/><trigger name="TimeMod" type="opint2" deprecated="1.0"/>
<trigger name="ProjHit" type="op2int2" format="regexp" fmt_reg_exp="projhit\d*"/>
<trigger name="Command" type="opStr"/><trigger name="MoveType" type="valueeq" reg_exp="(a|i|h)"/>
<trigger name="HitDefAttr" type="valueeq" reg_exp="[sca]*(,[nsha][atp])*"/>
<trigger name="Pos" type="value" reg_exp="(x|y)"/><trigger name="Const" type="const"/>
<trigger name="CameraZoom" minver="1.1"/><trigger name="IdExp" type="exp" format="idexp"/>
<data name="life" type="int"/><files name="sprite" type="value" reg_exp=".*"/>
<scene name="layer.anim" type="int" format="regexp" fmt_reg_exp="layer\d{1,2}\.anim"/>
</syntax>)xml";

// The tables are loaded on the first call and shared by every later input, since parsing the
// vocabulary each time would slow the fuzzing. The static pointer keeps ownership, so callers must
// not delete the result.
QMugenSyntaxProperties *tables()
{
    static std::unique_ptr<QMugenSyntaxProperties> loaded = [] {
        auto t = std::make_unique<QMugenSyntaxProperties>();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("syntax.xml"));
        QFile file(path);
        // The array's size counts its terminating zero, which write() stops at and does not write,
        // hence the minus one.
        check(file.open(QIODevice::WriteOnly) && file.write(vocabulary) == qint64(sizeof(vocabulary) - 1));
        file.close();
        // Loading has to finish inside this lambda: the temporary directory and the file in it are
        // removed when it returns.
        check(t->load(path));
        return t;
    }();
    return loaded.get();
}

// What one text block looks like after highlighting, copied out so that two documents can be
// compared line by line.
struct Line
{
    int state;
    bool header;
    bool sectionEnd;
    int indent;
    QString diagnostics;
    int brackets;
};

// Takes the snapshot and also checks each block on the way, so calling it is useful even if the
// result is dropped.
QList<Line> lines(const QTextDocument &document)
{
    QList<Line> list;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        // The cast gives null both for a block without data and for data of another type, so
        // either one ends the run.
        const auto *data = dynamic_cast<const QTextEditorBlockData *>(b.userData());
        check(data != nullptr);
        // Negative states all become -1, Qt's value for a block whose state was never set. In the
        // others bit 30 is cleared, so it cannot make two lines differ: 0x40000005 and 5 both
        // compare as 5.
        Line line{b.userState() < 0 ? -1 : (b.userState() & ~(1 << 30)), data->sectionHeader, data->sectionEnd,
                  data->foldingIndent, QString(), int(data->parentheses().size())};
        for (const QSyntaxDiagnostic &d : data->diagnostics()) {
            // A block's length() counts its separator, so for the text "abc" it is 4: a diagnostic
            // may end at 4, while a bracket below must lie at 3 or less.
            check(d.start >= 0 && d.start <= d.end && d.end <= b.length());
            // Joined in order into one string, so a missing, extra or reordered diagnostic makes
            // the lines differ. The message is filled in last, so a "%1" within it is not taken
            // for a placeholder.
            line.diagnostics += QStringLiteral("%1:%2:%3:%4;").arg(d.kind).arg(d.start).arg(d.end).arg(d.message);
        }
        for (const Parenthesis &p : data->parentheses())
            check(p.position >= 0 && p.position < b.length());
        list.append(line);
    }
    return list;
}

bool same(const QList<Line> &a, const QList<Line> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const Line &x = a.at(i);
        const Line &y = b.at(i);
        if (x.state != y.state || x.header != y.header || x.sectionEnd != y.sectionEnd || x.indent != y.indent
            || x.diagnostics != y.diagnostics || x.brackets != y.brackets)
            return false;
    }
    return true;
}

// A document with its processor, highlighted once.
struct Highlighted
{
    // The version is set before the text because setPlainText() is what sets off the highlighting.
    // The document owns the layout.
    explicit Highlighted(const QString &text, qint32 version)
    {
        // Made on the empty document, the processor highlights the text as it
        // arrives, without waiting for an event loop.
        document.setDocumentLayout(new NullLayout(&document));
        processor = std::make_unique<QMugenSyntaxProcessor>(&document, tables(), true);
        processor->setVersion(version);
        document.setPlainText(text);
    }
    QTextDocument document;
    // Declared after the document so that it is destroyed first, while the document it was made on
    // still exists.
    std::unique_ptr<QMugenSyntaxProcessor> processor;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    QString text;
    // Halving the size drops an odd last byte. Raw code units also let unpaired surrogates through
    // to the processor.
    if (mode & 1)
        text = QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    else
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qint32 version = (mode & 2) ? 0x01000000 : 0x01010000;

    Highlighted edited(text, version);
    // Called only for its checks on the first pass, before the edit.
    lines(edited.document);
    // The edit: the chosen line is replaced by a header, a comment or nothing,
    // the kinds of change whose effect reaches the lines above and below.
    const int count = edited.document.blockCount();
    // The shifted value is at most 63, so the edit falls within the first 64 lines. The count is
    // never zero, as even an empty document has one block.
    const int line = (mode >> 2) % count;
    static const char *const replacements[] = {"[State 0]", "; x", "", "[Statedef 1]", "type = All", "x"};
    QTextCursor cursor(edited.document.findBlockByNumber(line));
    // Selects the line's text without its separator, so the insertion replaces the text and leaves
    // the number of blocks as it was.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromLatin1(replacements[(mode >> 5) % 6]));
    // The blocks' own texts: toPlainText() would turn no-break spaces into spaces.
    QStringList texts;
    for (QTextBlock b = edited.document.begin(); b.isValid(); b = b.next())
        texts.append(b.text());
    // Built with the same version as the edited document, so that only the way the text arrived
    // can make the two differ.
    const Highlighted fresh(texts.join(QLatin1Char('\n')), version);
    const QList<Line> incremental = lines(edited.document);
    const QList<Line> whole = lines(fresh.document);
    if (!same(incremental, whole)) {
        // What differs, for whoever replays the input.
        for (int i = 0; i < incremental.size() && i < whole.size(); ++i) {
            // Prints each pair of lines, equal or not, before the check below aborts. States are
            // in hexadecimal, so -1 shows as ffffffff.
            const Line &a = incremental.at(i);
            const Line &b = whole.at(i);
            std::fprintf(stderr, "%d: %x %d %d %d %s | %x %d %d %d %s\n", i, a.state, a.header, a.sectionEnd,
                         a.indent, qPrintable(a.diagnostics), b.state, b.header, b.sectionEnd, b.indent,
                         qPrintable(b.diagnostics));
        }
    }
    check(same(incremental, whole));
    return 0;
}
