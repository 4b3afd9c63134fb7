/*
 * Tests the parts that syntax highlighters build on: version numbers, text formats, per-line block
 * data, packed colour ranges, the do-nothing processor and outline, and the running error count.
 * The slots build their own documents and processors, and MarkingProcessor supplies predictable
 * diagnostics. blockData and countedErrors read those back from the document, which gives a count
 * independent of the one the processor keeps. A slot ending in _data fills the table for the slot
 * of the same name, which QtTest then runs once per row. The program-wide format set and the
 * layout factory outlive a slot, so the slots that touch them must leave them as they found them.
 */
#include "core/qengineversion.h"
#include "text/qnullsyntaxhierarchy.h"
#include "text/qnullsyntaxprocessor.h"
#include "text/qsyntaxformats.h"
#include "text/qsyntaxprocessor.h"
#include "text/qtextdoclayout.h"
#include "text/qtexteditorblockdata.h"

#include <QAbstractItemModelTester>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

// The order matters: position i is compared with formatName(i), so a new format has to be added
// here at its own index. Where a test needs alphabetical order it sorts a copy.
const QStringList formatNames = {"comment", "number", "string", "keyword", "block",
                                 "controller", "trigger", "const", "value"};

// Marks "bad" as an error and "old" as deprecated wherever they stand.
class MarkingProcessor : public QSyntaxProcessor
{
public:
    explicit MarkingProcessor(QTextDocument *document)
        : QSyntaxProcessor(document, EngineLanguage, nullptr)
    {
    }

    // The outline is a member, so the returned pointer lasts as long as the processor and must not
    // be deleted by the caller.
    QSyntaxHierarchy *hierarchy() override { return &outline; }
    // Records the flags as they stand during the call, which lets setFlagsRefreshes prove that the
    // new value is stored before refresh runs.
    void refresh() override
    {
        ++refreshes;
        flagsSeenByRefresh = flags();
    }

    int refreshes = 0;
    uint flagsSeenByRefresh = 0;
    QNullSyntaxHierarchy outline;

protected:
    // Errors are listed before deprecations, not by position in the line. "old and bad and bad"
    // gives errors at 8 and 16, then the deprecation at 0.
    void highlightBlock(const QString &text) override
    {
        // The base class goes first because the data fetched next is used without a null check,
        // and a line that was never highlighted has none.
        QSyntaxProcessor::highlightBlock(text);
        QTextEditorBlockData *data = currentBlockData();
        // Drops what an earlier run left on the line; without this a second rehighlight would
        // append the same words again and double the count.
        data->setDiagnostics({});
        mark(data, text, QStringLiteral("bad"), QSyntaxDiagnostic::Error);
        mark(data, text, QStringLiteral("old"), QSyntaxDiagnostic::Deprecated);
    }

private:
    // Matches plain substrings, case-sensitively, so "bad" inside a longer word counts too. The
    // end is exclusive: "bad" found at 8 is stored as 8 to 11.
    static void mark(QTextEditorBlockData *data, const QString &text, const QString &word, int kind)
    {
        for (int at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1))
            data->appendDiagnostic({kind, int(at), int(at + word.size()), word});
    }
};

QTextEditorBlockData *blockData(const QTextBlock &block)
{
    // Gives null both for a line without user data and for a line whose user data is of another
    // type, so callers have to check the result.
    return dynamic_cast<QTextEditorBlockData *>(block.userData());
}

// The errors of document's lines that processor highlighted, counted line by line.
int countedErrors(const QTextDocument &document, const QSyntaxProcessor &processor)
{
    int errors = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextEditorBlockData *data = blockData(block);
        // A line belongs to the processor whose index its data carries. Lines taken over by
        // another processor on the same document are left out, as the processor's own count is
        // expected to leave them out.
        if (!data || data->index() != processor.diagnosticIndex())
            continue;
        // The comparison adds 1 for an error and 0 for other kinds, so warnings and deprecations
        // don't count.
        for (const QSyntaxDiagnostic &diagnostic : data->diagnostics())
            errors += diagnostic.kind == QSyntaxDiagnostic::Error;
    }
    return errors;
}

}

class TestSyntaxBases : public QObject
{
    Q_OBJECT
private slots:
    void engineVersionValue()
    {
        // The major number sits in the top byte and the minor in the next one, so 1.1 is
        // 0x01000000 + 0x00010000 = 0x01010000. Reading the minor of 1.0 must give 0, with nothing
        // of the major left in it.
        QCOMPARE(engineVersion(1, 0), 0x01000000u);
        QCOMPARE(engineVersion(1, 1), 0x01010000u);
        QCOMPARE(engineVersionMajor(0x01010000u), 1u);
        QCOMPARE(engineVersionMinor(0x01010000u), 1u);
        QCOMPARE(engineVersionMinor(0x01000000u), 0u);
    }

    void newFormats()
    {
        QSyntaxFormats formats;
        const QFont font = formats.font();
        QCOMPARE(font.family(), QStringLiteral("Courier"));
        QCOMPARE(font.pointSize(), 10);
        QVERIFY(font.fixedPitch());
        for (int i = 0; i < QSyntaxFormats::FormatCount; ++i) {
            QCOMPARE(QSyntaxFormats::formatName(i), formatNames.at(i));
            // Only the position, so that text painted with it can be told apart.
            QCOMPARE(formats.format(i).properties().keys(), QList<int>({QSyntaxFormats::PositionProperty}));
            QCOMPARE(formats.format(i).intProperty(QSyntaxFormats::PositionProperty), i);
        }
        // Valid indexes run from 0 to 8. One past the end and -1 must both give empty results
        // instead of failing.
        QVERIFY(QSyntaxFormats::formatName(9).isEmpty());
        QVERIFY(formats.format(-1).properties().isEmpty());
        QVERIFY(formats.format(9).properties().isEmpty());
    }

    void colorsFromAnEmptySet()
    {
        QSyntaxFormats formats;
        QMap<QString, QColorsetEntry> colors;
        // setColors also writes to the map it is given: names that are missing come back with a
        // default entry. That is why the map is a named variable and its keys are checked
        // afterwards.
        formats.setColors(colors);
        // QMap hands out its keys in ascending order, so the expected names must be sorted before
        // they are compared.
        QStringList sorted = formatNames;
        sorted.sort();
        QCOMPARE(QStringList(colors.keys()), sorted);
        QCOMPARE(colors.size(), 9);
        for (int i = 0; i < QSyntaxFormats::FormatCount; ++i) {
            const QTextCharFormat format = formats.format(i);
            QCOMPARE(format.foreground().color(), QColor(Qt::black));
            QCOMPARE(format.fontWeight(), int(QFont::Normal));
            QVERIFY(!format.fontItalic());
            QCOMPARE(format.fontFamilies().toStringList(), QStringList({"Courier"}));
            QCOMPARE(format.fontPointSize(), 10.0);
            QVERIFY(colors.contains(formatNames.at(i)));
        }
    }

    void colorsFromASet()
    {
        QSyntaxFormats formats;
        QMap<QString, QColorsetEntry> colors;
        // The two flags after the colour are bold, then italic, as the keyword and comment checks
        // below show.
        colors.insert("comment", {QColor(0, 128, 0), false, true});
        colors.insert("keyword", {QColor(0, 0, 255), true, false});
        colors.insert("value", {QColor(128, 0, 128), true, true});
        // A name that is not among the nine. Four entries go in, the six missing format names are
        // added, and ten come out, with this one unchanged.
        colors.insert("selection", {QColor(200, 200, 255), true, true});
        formats.setColors(colors);

        QCOMPARE(formats[QSyntaxFormats::Comment].foreground().color(), QColor(0, 128, 0));
        QVERIFY(formats[QSyntaxFormats::Comment].fontItalic());
        QCOMPARE(formats[QSyntaxFormats::Comment].fontWeight(), int(QFont::Normal));
        QCOMPARE(formats[QSyntaxFormats::Keyword].fontWeight(), int(QFont::Bold));
        QVERIFY(!formats[QSyntaxFormats::Keyword].fontItalic());
        QCOMPARE(formats[QSyntaxFormats::Value].foreground().color(), QColor(128, 0, 128));
        QVERIFY(formats[QSyntaxFormats::Value].fontItalic());
        // "number" was not in the map, so it falls back to black even though other entries were
        // given.
        QCOMPARE(formats[QSyntaxFormats::Number].foreground().color(), QColor(Qt::black));
        // Roles of the code editor beyond the nine stay as they are.
        QCOMPARE(colors.size(), 10);
        QCOMPARE(colors.value("selection").color, QColor(200, 200, 255));
    }

    void fontAloneLeavesTheFormats()
    {
        QSyntaxFormats formats;
        QMap<QString, QColorsetEntry> colors;
        colors.insert("keyword", {QColor(Qt::blue), true, false});
        formats.setColors(colors);

        QFont mono(QStringLiteral("Monospace"), 12);
        // Without a second argument the font is stored but not yet applied: font() reports
        // Monospace while the keyword format stays Courier until the next setColors.
        formats.setFont(mono);
        QCOMPARE(formats.font().family(), QStringLiteral("Monospace"));
        QCOMPARE(formats.font().pointSize(), 12);
        QCOMPARE(formats[QSyntaxFormats::Keyword].fontFamilies().toStringList(), QStringList({"Courier"}));

        formats.setColors(colors);
        QCOMPARE(formats[QSyntaxFormats::Keyword].fontFamilies().toStringList(), QStringList({"Monospace"}));
        QCOMPARE(formats[QSyntaxFormats::Keyword].fontPointSize(), 12.0);

        // Handed to the formats at once, each keeps its weight and slant.
        colors["comment"] = {QColor(Qt::gray), false, true};
        formats.setColors(colors);
        // With true as second argument the font reaches the formats at once, without another
        // setColors. Family and size change; weight, slant and colour must survive.
        formats.setFont(QFont(QStringLiteral("Serif"), 9), true);
        QCOMPARE(formats[QSyntaxFormats::Keyword].fontFamilies().toStringList(), QStringList({"Serif"}));
        QCOMPARE(formats[QSyntaxFormats::Keyword].fontWeight(), int(QFont::Bold));
        QVERIFY(formats[QSyntaxFormats::Comment].fontItalic());
        QCOMPARE(formats[QSyntaxFormats::Comment].fontWeight(), int(QFont::Normal));
        QCOMPARE(formats[QSyntaxFormats::Comment].foreground().color(), QColor(Qt::gray));
    }

    void programWideSet()
    {
        // Asked for while no other set is alive, so this is the fallback object. Repeated calls
        // must return the same one.
        QSyntaxFormats *standIn = QSyntaxFormats::instance();
        QVERIFY(standIn);
        QCOMPARE(QSyntaxFormats::instance(), standIn);
        {
            auto *program = new QSyntaxFormats;
            QCOMPARE(QSyntaxFormats::instance(), program);
            // The set built first holds the place, so a later one does not displace it.
            QSyntaxFormats second;
            QCOMPARE(QSyntaxFormats::instance(), program);
            delete program;
            QCOMPARE(QSyntaxFormats::instance(), standIn);
        }
        QCOMPARE(QSyntaxFormats::instance(), standIn);
    }

    void nullProcessorGivesEveryLineItsData()
    {
        // Four lines, one of them empty and one in brackets. The null processor must treat the
        // bracketed line as plain text, so it gets no section header.
        QTextDocument document(QStringLiteral("first line\n[Statedef 200]\n\nlast"));
        // Highlighters hear of edits only on a document with a layout.
        installTextDocLayout(&document);
        QNullSyntaxProcessor processor(&document);
        QCOMPARE(processor.language(), int(QSyntaxProcessor::PlainText));
        QCOMPARE(processor.properties(), nullptr);
        QCOMPARE(processor.flags(), 0x01010000u);
        // A highlighter attached to a document puts its first pass off until the event loop runs.
        // Calling this directly fills in the data before the loop below reads it.
        processor.rehighlight();

        int blocks = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++blocks) {
            QTextEditorBlockData *data = blockData(block);
            QVERIFY(data);
            QCOMPARE(data->element(), nullptr);
            QVERIFY(!data->sectionHeader);
            QVERIFY(!data->sectionEnd);
            QVERIFY(!data->folded);
            QCOMPARE(data->foldingIndent, 0);
            QVERIFY(data->diagnostics().isEmpty());
            QVERIFY(data->parentheses().isEmpty());
            // A QTextBlock starts with user state -1, so 0 shows that highlighting has visited the
            // line.
            QCOMPARE(block.userState(), 0);
            QVERIFY(block.layout()->formats().isEmpty());
        }
        // Guards the loop above, whose checks would pass unnoticed if it ran over too few lines.
        QCOMPARE(blocks, 4);
        QCOMPARE(processor.errorCount(), 0);

        // Lines typed later get their data as they are highlighted.
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        // No rehighlight follows: the edit itself must trigger highlighting of the new line, which
        // is why the document was given a layout.
        cursor.insertText(QStringLiteral("\nnew"));
        QVERIFY(blockData(document.lastBlock()));
    }

    void nullOutlineIsEmpty()
    {
        QNullSyntaxHierarchy outline;
        // The tester checks the model's answers for consistency when it is attached and again on
        // the model's signals, and reports failures through QtTest.
        QAbstractItemModelTester tester(&outline, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy updated(&outline, &QSyntaxHierarchy::updated);
        // The text holds a real section and value, so the empty answers below come from the
        // outline ignoring its input, not from having none. It must not announce an update either.
        outline.rebuild(QStringLiteral("[Data]\nlife = 1000\n"));
        QCOMPARE(updated.count(), 0);
        QCOMPARE(outline.rowCount(), 0);
        QCOMPARE(outline.columnCount(), 0);
        QVERIFY(!outline.index(0, 0).isValid());
        QVERIFY(!outline.parent(QModelIndex()).isValid());
        QVERIFY(!outline.data(QModelIndex()).isValid());
        QCOMPARE(outline.lineNumber(QModelIndex()), 0);
        QVERIFY(!outline.indexForLine(1).isValid());
        QVERIFY(!outline.sectionExists(QStringLiteral("Data")));
        QVERIFY(outline.findValue(QStringLiteral("Data"), QStringLiteral("life")).isEmpty());
        QCOMPARE(outline.mode(), 0);
        // The mode is remembered even though there are no rows it could affect.
        outline.setMode(2);
        QCOMPARE(outline.mode(), 2);

        QTextDocument document;
        QNullSyntaxProcessor processor(&document);
        QVERIFY(processor.hierarchy());
        QCOMPARE(processor.hierarchy()->rowCount(), 0);
    }

    void errorCountCountsErrorsOnly()
    {
        QTextDocument document(QStringLiteral("bad line\nold and bad and bad\nfine\nold"));
        QVERIFY(!blockData(document.begin()));
        {
            // Not highlighted yet: no block data, no errors.
            MarkingProcessor processor(&document);
            // Attaching a processor does not highlight at once, so the count starts at 0 although
            // the text contains errors.
            QCOMPARE(processor.errorCount(), 0);
            processor.rehighlight();
            // One error on the first line and two on the second. The two "old" words are
            // deprecations and stay out of the count.
            QCOMPARE(processor.errorCount(), 3);
            const QList<QSyntaxDiagnostic> second = blockData(document.findBlockByNumber(1))->diagnostics();
            QCOMPARE(second.size(), 3);
            QCOMPARE(second.at(0).kind, int(QSyntaxDiagnostic::Error));
            QCOMPARE(second.at(0).start, 8);
            QCOMPARE(second.at(0).end, 11);
            QCOMPARE(second.at(2).kind, int(QSyntaxDiagnostic::Deprecated));
        }
        // Block data that some other user data stands in for is skipped.
        QTextDocument other(QStringLiteral("bad"));
        // The block takes ownership of the object, so it is not deleted here.
        other.begin().setUserData(new QTextBlockUserData);
        MarkingProcessor processor(&other);
        QCOMPARE(processor.errorCount(), 0);
    }

    void errorCountFollowsEdits()
    {
        // The count is kept as lines change, not recounted: every kind of
        // edit must leave it what the lines hold.
        QTextDocument document(QStringLiteral("bad\nbad old bad\nfine\nold\nbad"));
        // Highlighters hear of edits only on a document with a layout.
        installTextDocLayout(&document);
        MarkingProcessor processor(&document);
        processor.rehighlight();
        QCOMPARE(processor.errorCount(), 4);
        // Selects removed characters from the given column and replaces them with added. A line
        // break counts as one character, so a removal can join lines or run across several; an
        // empty added just deletes.
        const auto edit = [&document](int line, int column, int removed, const QString &added) {
            QTextCursor cursor(document.findBlockByNumber(line));
            cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
            cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, removed);
            cursor.insertText(added);
        };
        // errors is the total for the whole document after the step, not the change it makes.
        struct Step
        {
            const char *what;
            int line, column, removed;
            QString added;
            int errors;
        };
        // The steps build on one another, so their order and positions can't be changed singly.
        // Removing 12 characters takes "bad old bad" (11) and its line break. The removal of 16
        // takes "bad fine" and its break (9), "old" and its break (4), and "bad" (3), which drops
        // two errors and leaves an empty line.
        const Step steps[] = {
            {"an error typed into a fine line", 2, 0, 0, QStringLiteral("bad "), 5},
            {"an error made fine", 0, 0, 1, QString(), 4},
            {"a line with two errors removed whole", 1, 0, 12, QString(), 2},
            {"lines with errors pasted", 0, 0, 0, QStringLiteral("bad\nbad bad\n"), 5},
            {"lines with errors removed by a deletion across lines", 3, 0, 16, QString(), 3},
            {"a character of an error replaced", 0, 1, 1, QStringLiteral("o"), 2},
        };
        for (const Step &step : steps) {
            edit(step.line, step.column, step.removed, step.added);
            // First the kept count against a fresh recount, then against the expected number, so
            // that a mistake shared by both counts still shows up.
            QVERIFY2(processor.errorCount() == countedErrors(document, processor), step.what);
            QVERIFY2(processor.errorCount() == step.errors, step.what);
        }
        // Replaces the whole text at once: the errors of the lines that vanish must leave the
        // count, and the new ones must enter it.
        document.setPlainText(QStringLiteral("fine\nbad"));
        QCOMPARE(processor.errorCount(), 1);
        QCOMPARE(countedErrors(document, processor), 1);

        // Lines another processor highlights leave this one's count.
        document.setPlainText(QStringLiteral("bad\nbad"));
        processor.rehighlight();
        QCOMPARE(processor.errorCount(), 2);
        {
            MarkingProcessor other(&document);
            // Highlighting with the second processor takes the lines over: its count rises to 2
            // and the first one's falls to 0. The first gets them back by highlighting again.
            other.rehighlight();
            QCOMPARE(other.errorCount(), 2);
            QCOMPARE(processor.errorCount(), 0);
        }
        processor.rehighlight();
        QCOMPARE(processor.errorCount(), 2);
    }

    void linePartsKeepEachPartApart_data()
    {
        // QFETCH looks columns up by these names and types, so they have to match the slot below
        // exactly.
        QTest::addColumn<bool>("withIndex");
        QTest::addColumn<QList<QSyntaxDiagnostic>>("diagnostics");
        QTest::addColumn<QList<Parenthesis>>("parentheses");
        using D = QList<QSyntaxDiagnostic>;
        using P = QList<Parenthesis>;
        const D two{{QSyntaxDiagnostic::Error, 0, 3, QStringLiteral("bad")},
                    {QSyntaxDiagnostic::Warning, 4, 7, QStringLiteral("a message longer than a short string")}};
        const P pair{{Parenthesis::Opened, QLatin1Char('('), 2}, {Parenthesis::Closed, QLatin1Char(')'), 9}};
        // Five brackets with alternating types at columns 0, 4, 8, 12 and 16.
        P odd;
        for (int i = 0; i < 5; ++i)
            odd.append({i % 2, QLatin1Char(i % 2 ? ']' : '['), i * 4});
        QTest::newRow("nothing") << false << D{} << P{};
        QTest::newRow("an index only") << true << D{} << P{};
        QTest::newRow("brackets only") << false << D{} << pair;
        QTest::newRow("problems only") << false << two << P{};
        QTest::newRow("problems and brackets") << false << two << pair;
        QTest::newRow("an index and brackets") << true << D{} << pair;
        QTest::newRow("an index and a problem") << true << D{two.first()} << P{};
        QTest::newRow("all three, an odd number of brackets") << true << two << odd;
    }

    void linePartsKeepEachPartApart()
    {
        // A line's index, problems and brackets share one word, which holds
        // the index alone or a piece of memory with all three: whatever the
        // line holds, each part must read as it was set, through every
        // change of the others, and copies must stay apart.
        QFETCH(bool, withIndex);
        QFETCH(QList<QSyntaxDiagnostic>, diagnostics);
        QFETCH(QList<Parenthesis>, parentheses);
        const QExplicitlySharedDataPointer<QDiagnosticIndex> index(new QDiagnosticIndex);
        // With an index this is a second reference to the same object, so held is 2 for those rows
        // and 1 for the others. The later checks are measured from that number.
        const QExplicitlySharedDataPointer<QDiagnosticIndex> given =
            withIndex ? index : QExplicitlySharedDataPointer<QDiagnosticIndex>();
        // The references the test itself holds.
        const int held = index->ref.loadRelaxed();
        auto sameDiagnostics = [](const QList<QSyntaxDiagnostic> &a, const QList<QSyntaxDiagnostic> &b) {
            // Given both ends of both lists, std::equal also returns false when the lengths
            // differ.
            return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const auto &x, const auto &y) {
                return x.kind == y.kind && x.start == y.start && x.end == y.end && x.message == y.message;
            });
        };
        auto sameParentheses = [](const QList<Parenthesis> &a, const QList<Parenthesis> &b) {
            return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const auto &x, const auto &y) {
                return x.type == y.type && x.character == y.character && x.position == y.position;
            });
        };
        // The index is compared by address: the line must hold the very object it was given, not
        // an equal one.
        auto holds = [&](const QTextEditorBlockData &data, const QExplicitlySharedDataPointer<QDiagnosticIndex> &i,
                         const QList<QSyntaxDiagnostic> &d, const QList<Parenthesis> &p) {
            return data.index() == i.data() && data.diagnostics().size() == d.size()
                && data.diagnostics().isEmpty() == d.isEmpty() && sameDiagnostics(data.diagnostics(), d)
                && data.parentheses().size() == p.size() && sameParentheses(data.parentheses(), p);
        };

        // Set in either order: the index before the items, or after them.
        for (const bool indexFirst : {true, false}) {
            // Held by pointer so that the line can be destroyed inside the loop while index lives
            // on, which makes its last reference visible.
            auto data = std::make_unique<QTextEditorBlockData>();
            QVERIFY(holds(*data, {}, {}, {}));
            if (indexFirst)
                data->setIndex(given.data());
            data->setParentheses(parentheses);
            data->setDiagnostics(diagnostics);
            if (!indexFirst)
                data->setIndex(given.data());
            QVERIFY(holds(*data, given, diagnostics, parentheses));
            // The line takes exactly one reference, however often its other parts were set before
            // or after the index.
            QCOMPARE(index->ref.loadRelaxed(), held + (withIndex ? 1 : 0));

            // Each part rewritten, and from the line's own items.
            data->setDiagnostics(data->diagnostics());
            data->setParentheses(data->parentheses());
            QVERIFY(holds(*data, given, diagnostics, parentheses));
            if (!diagnostics.isEmpty()) {
                // The item comes from the very list that grows, so appending must not lose it
                // while making room.
                data->appendDiagnostic(data->diagnostics().first());
                QList<QSyntaxDiagnostic> more = diagnostics;
                more.append(diagnostics.first());
                QVERIFY(holds(*data, given, more, parentheses));
                data->setDiagnostics(diagnostics);
            }

            // Copies and moves of the parts take their own items and a
            // reference of their own to the index.
            {
                auto copy = data->parts;
                // One reference for the line and one for the copy. Clearing the line's brackets
                // next must leave the copy's in place.
                QCOMPARE(index->ref.loadRelaxed(), held + (withIndex ? 2 : 0));
                data->setParentheses({});
                QCOMPARE(copy.count<1>(), parentheses.size());
                auto moved = std::move(copy);
                QCOMPARE(moved.index(), given.data());
                QCOMPARE(moved.count<0>(), diagnostics.size());
                // Reads the source after the move on purpose: it must be empty, with its index
                // handed over and not shared. count<0> is the number of diagnostics and count<1>
                // the number of brackets.
                QVERIFY(copy.index() == nullptr && copy.count<0>() == 0 && copy.count<1>() == 0);
                // Assigns over parts that already hold the index. The old reference has to be
                // dropped, or the count after this scope would be one too high.
                data->parts = moved;
                QVERIFY(holds(*data, given, diagnostics, parentheses));
            }
            QCOMPARE(index->ref.loadRelaxed(), held + (withIndex ? 1 : 0));

            // Each part cleared in turn leaves the others as they were.
            data->setDiagnostics({});
            QVERIFY(holds(*data, given, {}, parentheses));
            data->setIndex(nullptr);
            QVERIFY(holds(*data, {}, {}, parentheses));
            QCOMPARE(index->ref.loadRelaxed(), held);
            // Uses index and not given, so rows without an index also go through setting one late,
            // with brackets already present.
            data->setIndex(index.data());
            data->setParentheses({});
            QVERIFY(holds(*data, index, {}, {}));
            data->setDiagnostics(diagnostics);
            QVERIFY(holds(*data, index, diagnostics, {}));

            // A line that goes lets go of its index.
            data.reset();
            QCOMPARE(index->ref.loadRelaxed(), held);
        }
    }

    void lineColoursKeepEveryRange_data()
    {
        QTest::addColumn<QList<QLineColour>>("ranges");
        // The expected answer of isInline(). The rows that expect true have one or two ranges
        // whose gap, length and format each lie between 0 and 255; the empty row expects false.
        QTest::addColumn<bool>("inPlace");
        using R = QList<QLineColour>;
        QTest::newRow("none") << R{} << false;
        QTest::newRow("one") << R{{0, 8, 3}} << true;
        QTest::newRow("two, a gap between") << R{{2, 5, 0}, {9, 1, 7}} << true;
        QTest::newRow("three of bytes") << R{{0, 1, 1}, {1, 1, 2}, {4, 9, 3}} << false;
        // A gap is measured from the end of the range before. The first range ends at 255 + 255 =
        // 510, and 765 - 510 = 255, the largest gap still kept in place; the next row's 257 - 1 =
        // 256 is one too many.
        QTest::newRow("gap, length and format of 255") << R{{255, 255, 255}, {765, 255, 255}} << true;
        QTest::newRow("a gap of 256") << R{{0, 1, 0}, {257, 1, 0}} << false;
        QTest::newRow("a length of 256") << R{{0, 256, 0}} << false;
        QTest::newRow("format 256") << R{{0, 1, 256}} << false;
        // The second range starts before the first, so its gap is negative: 10 - 55 = -45. Order
        // must be kept, not sorted.
        QTest::newRow("a range before the one above") << R{{50, 5, 1}, {10, 5, 2}} << false;
        // A range of length 0 must come back as well, not be dropped. Its end is 4, so the gap to
        // the second range is 0.
        QTest::newRow("an empty range") << R{{4, 0, 1}, {4, 3, 2}} << true;
        QTest::newRow("column 65535") << R{{65535, 1, 0}} << false;
        QTest::newRow("column 65536") << R{{0, 1, 0}, {65536, 2, 1}} << false;
        QTest::newRow("length 70000") << R{{3, 70000, 1}} << false;
        QTest::newRow("format 70000") << R{{3, 1, 70000}} << false;
        // The end, 2147483000 + 600 = 2147483600, is still below the largest 32-bit int,
        // 2147483647.
        QTest::newRow("columns near the largest") << R{{0, 1, 0}, {2147483000, 600, 2}} << false;
        R many;
        // Small numbers throughout, with gaps of at most 1, so it is the number of ranges that
        // keeps this row from being stored in place.
        for (int i = 0; i < 40; ++i)
            many.append({i * 3, 2, i % 5});
        QTest::newRow("forty") << many << false;
    }

    void lineColoursKeepEveryRange()
    {
        // Each line's ranges are packed as tight as their numbers allow:
        // whatever the packing, the same ranges must come back.
        QFETCH(QList<QLineColour>, ranges);
        QFETCH(bool, inPlace);
        const std::vector<QLineColour> given(ranges.cbegin(), ranges.cend());
        QLineColours colours;
        colours.assign(given);
        QCOMPARE(colours.size(), ranges.size());
        QCOMPARE(colours.isEmpty(), ranges.isEmpty());
        QCOMPARE(colours.isInline(), inPlace);
        QVERIFY(colours.toVector() == given);

        QLineColours copy = colours;
        // The source gets new ranges with numbers above 255, so a copy that shared its storage
        // would show the change.
        colours.assign(std::vector<QLineColour>{{1, 2, 3}, {600, 2, 400}});
        QVERIFY(copy.toVector() == given);
        QLineColours moved = std::move(copy);
        QVERIFY(copy.isEmpty());
        QVERIFY(moved.toVector() == given);
        // A moved-from object must be usable again as the target of an assignment, and clearing
        // the source afterwards must not reach it.
        copy = moved;
        moved.clear();
        QVERIFY(moved.isEmpty());
        QVERIFY(copy.toVector() == given);
        QCOMPARE(colours.size(), 2);
    }

    void setFlagsRefreshes()
    {
        QTextDocument document(QStringLiteral("bad"));
        MarkingProcessor processor(&document);
        QCOMPARE(processor.language(), int(QSyntaxProcessor::EngineLanguage));
        QCOMPARE(processor.flags(), engineVersion(1, 1));
        processor.setFlags(engineVersion(1, 0));
        QCOMPARE(processor.flags(), 0x01000000u);
        QCOMPARE(processor.refreshes, 1);
        QCOMPARE(processor.flagsSeenByRefresh, 0x01000000u);
        // Zero is taken as given, not replaced by the starting value of 1.1, and triggers a
        // refresh like other values.
        processor.setFlags(0);
        QCOMPARE(processor.refreshes, 2);
        QCOMPARE(processor.flags(), 0u);
    }

    void processorBelongsToItsHolder()
    {
        // The document does not take the processor with it.
        QPointer<QSyntaxProcessor> processor;
        {
            QTextDocument document(QStringLiteral("text"));
            processor = new QNullSyntaxProcessor(&document);
        }
        QVERIFY(processor);
        // The processor must have let go of the dead document, and errorCount must still answer
        // without one.
        QCOMPARE(processor->document(), nullptr);
        QCOMPARE(processor->errorCount(), 0);
        delete processor.data();
    }

    void layoutFactoryIsUsedWhenInstalled()
    {
        // Static so that the lambda can reach it without a capture.
        static QTextDocument *seen = nullptr;
        setTextDocLayoutFactory([](QTextDocument *document) -> QAbstractTextDocumentLayout * {
            seen = document;
            return nullptr; // falls back to the default layout
        });
        QTextDocument document;
        installTextDocLayout(&document);
        // The factory applies to the whole program, so it is taken out again before other
        // documents get a layout.
        setTextDocLayoutFactory(nullptr);
        QCOMPARE(seen, &document);
        QVERIFY(document.documentLayout());
    }
};

// Creates the application object that fonts and text layouts need before the slots run. The moc
// output is included below because the Q_OBJECT class is declared in a source file, not in a
// header.
QTEST_MAIN(TestSyntaxBases)
#include "tst_syntaxbases.moc"
