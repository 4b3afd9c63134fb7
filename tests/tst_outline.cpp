// The engine-language outline: sections, controllers, commands, the tree of
// variable use, and the questions the rest of the program asks of it.

#include "testpaths.h"

#include "outline/qmugenoutlinenode.h"
#include "outline/qmugenoutlinereader.h"
#include "outline/qmugensyntaxhierarchy.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QPlainTextDocumentLayout>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace {

QStringList titles(const QSyntaxHierarchy &outline, const QModelIndex &parent = QModelIndex())
{
    QStringList list;
    for (int row = 0; row < outline.rowCount(parent); ++row)
        list.append(outline.data(outline.index(row, 0, parent)).toString());
    return list;
}

// The state definitions using one variable, by group (0 integer, 1 float).
QStringList usesOf(QMugenSyntaxHierarchy &outline, int group, int variable)
{
    outline.setMode(1);
    const QModelIndex index = outline.index(variable, 0, outline.index(group, 0));
    const QStringList list = titles(outline, index);
    outline.setMode(0);
    return list;
}

// Every row of both trees with what the program reads of it, and the
// command count: two outlines read the same when their dumps are equal.
QStringList dump(const QMugenSyntaxHierarchy &outline)
{
    QStringList rows;
    QList<const QMugenOutlineNode *> sections{outline.sectionRoot()};
    while (!sections.isEmpty()) {
        const QMugenOutlineNode *node = sections.takeFirst();
        rows.append(QStringLiteral("%1:%2:%3:%4=%5")
                        .arg(node->line).arg(node->row).arg(node->type, node->title, node->value));
        for (const QMugenOutlineNode *child : node->children)
            sections.append(child);
    }
    QList<const QMugenVarNode *> vars{outline.varRoot()};
    while (!vars.isEmpty()) {
        const QMugenVarNode *node = vars.takeFirst();
        rows.append(QStringLiteral("v%1:%2:%3").arg(node->index).arg(node->row)
                        .arg(node->stateDef ? node->stateDef->line : -1));
        for (const QMugenVarNode *child : node->children)
            vars.append(child);
    }
    rows.append(QString::number(outline.uniqueCommands()));
    return rows;
}

// The UTF-8 pieces of an outline's text in one array, packed ones unpacked.
QByteArray joined(const QMugenOutlineText &text)
{
    QByteArray all;
    for (const QMugenOutlinePiece &piece : text.pieces) {
        bool ok = false;
        all += piece.utf8(&ok);
        if (!ok)
            return QByteArrayLiteral("(a piece that cannot be unpacked)");
    }
    return all;
}

QString repeated(const QString &unit, qsizetype size)
{
    QString text;
    while (text.size() < size)
        text += unit;
    return text;
}

} // namespace

class TestOutline : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase()
    {
        releaseSyntaxNodePools();
    }

    void sectionsAndTitles()
    {
        QMugenSyntaxHierarchy outline;
        QAbstractItemModelTester tester(&outline, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy updated(&outline, &QSyntaxHierarchy::updated);
        outline.rebuild(QStringLiteral(
            "; header comment\n"
            "[State -1, early]\n"          // line 2: before any state definition
            "type = Null\n"
            "[Statedef 200]\n"             // line 4
            "type = A\n"
            "anim = 200\n"
            "; strong punch\n"
            "[State 200, Punch]\n"         // line 8
            "type = ChangeState\n"
            "value = 0\n"
            "\n"
            "; kick\n"
            "\n"
            "[State 200, Kick]\n"          // line 14: blank line between comment and header
            "type = Null\n"
            "; ---------------\n"
            "; third one\n"
            "[State 200, third]\n"         // line 18: the separator gives no suffix, the next line does
            "[State 200, a - x]\n"         // line 19
            "[Data]\n"                     // line 20
            "life = 1000\n"
            "attack\n"
            "100 5\n"
            "[State 200, after data]\n"    // line 24: still under the last state definition
            "type = Null\n"
            "[Begin Action 200]\n"
            "200,0, 0,0, 5\n"
            "[Info]\n"
            "Name = \"Kung Fu Man\"\n"
            "author = Elecbyte ; the team\n"
            "flag\n"
            "[VictoryQuotes]\n"
            "victory1 = \"You lose\"\n"
            "victory2 = nothing\n"));
        QCOMPARE(updated.count(), 1);
        QCOMPARE(titles(outline), (QStringList{"-1, early - header comment", "200", "Data", "Begin Action 200", "Info",
                                               "VictoryQuotes"}));
        const QModelIndex statedef = outline.index(1, 0);
        QCOMPARE(titles(outline, statedef),
                 (QStringList{"200, Punch - strong punch", "200, Kick", "200, third - third one", "200, a - x",
                              "200, after data"}));
        QCOMPARE(outline.lineNumber(statedef), 4);
        QCOMPARE(outline.lineNumber(outline.index(0, 0, statedef)), 8);
        QCOMPARE(outline.sectionRoot()->children.at(1)->type, QStringLiteral("a"));
        QCOMPARE(outline.sectionRoot()->children.at(1)->children.at(0)->type, QStringLiteral("changestate"));

        // Key rows and their values.
        QCOMPARE(outline.findValue("data", "LIFE"), QStringLiteral("1000"));
        QCOMPARE(outline.findValue("Data", "attack"), QStringLiteral("100 5"));
        QCOMPARE(titles(outline, outline.index(2, 0)), (QStringList{"life", "attack"}));
        QCOMPARE(outline.findValue("info", "name"), QStringLiteral("Kung Fu Man"));
        QCOMPARE(outline.findValue("info", "author"), QStringLiteral("Elecbyte"));
        QVERIFY(outline.findValue("info", "flag").isEmpty());
        QVERIFY(outline.findValue("info", "missing").isNull());
        QCOMPARE(titles(outline, outline.index(5, 0)), QStringList{"You lose"});
        QVERIFY(outline.sectionExists("VICTORYQUOTES"));
        QVERIFY(!outline.sectionExists("Statedef 200"));

        // Lines map to the deepest row that starts at or before them.
        QVERIFY(!outline.indexForLine(0).isValid());
        QCOMPARE(outline.indexForLine(9).data().toString(), QStringLiteral("200, Punch - strong punch"));
        QCOMPARE(outline.indexForLine(4).data().toString(), QStringLiteral("200"));
        QCOMPARE(outline.indexForLine(20).data().toString(), QStringLiteral("life"));
        QCOMPARE(outline.indexForLine(22).data().toString(), QStringLiteral("attack"));
        QCOMPARE(outline.indexForLine(1).data().toString(), QStringLiteral("-1, early - header comment"));
    }

    void commands()
    {
        QMugenSyntaxHierarchy outline;
        outline.rebuild(QStringLiteral("[Command]\nname = \"QCF_x\"\ncommand = ~D, DF, F, x\n"
                                       "[Command]\nname = \"qcf_x\"\n[Command]\nname = \"QCF_x\"\n"
                                       "[Command]\ncommand = a\n[Statedef -1]\n"));
        QCOMPARE(outline.uniqueCommands(), 3); // "QCF_x", "qcf_x" and the nameless one
        QCOMPARE(titles(outline), (QStringList{"Commands", "-1"}));
        QCOMPARE(titles(outline, outline.index(0, 0)), (QStringList{"QCF_x", "qcf_x", "QCF_x", ""}));
        QCOMPARE(outline.lineNumber(outline.index(0, 0)), 1);

        outline.rebuild(QStringLiteral("[Command]\nname = \"QCF_x\"\n[Command]\nname = \"QCF_x\"\n"
                                       "[Command]\nname = \"qcf_x\"\n"));
        QCOMPARE(outline.uniqueCommands(), 2);
    }

    void variables()
    {
        QMugenSyntaxHierarchy outline;
        QAbstractItemModelTester tester(&outline, QAbstractItemModelTester::FailureReportingMode::QtTest);
        outline.rebuild(QStringLiteral(
            "[State -1, before]\ntype = VarSet\nvar(7) = 1\n"
            "[Statedef 100]\n"
            "[State 100, f]\ntype = VarSet\nFVar(3) = 1.5\n"
            "[State 100, big]\ntype = VarSet\nvar(75) = 1\n"
            "[State 100, short]\ntype = varadd\nv = 4\nvalue = 1\n"
            "[State 100, range]\ntype = VarRangeSet\nfirst = 10\nlast = 12\nvalue = 0\n"
            "[State 100, trig]\ntype = Null\ntrigger1 = var(5) := 1\ntrigger2 = var(5) := 2 && var(6):=3\n"
            "[Statedef 200]\n"
            "[State 200, backwards]\ntype = VarRangeSet\nlast = 22\nfirst = 20\n"
            "[State 200, floats]\ntype = VarRangeSet\nfvalue = 1.0\nfirst = 1\nlast = 2\n"));
        outline.setMode(1);
        QCOMPARE(titles(outline), (QStringList{"Integer", "Float"}));
        QCOMPARE(outline.rowCount(outline.index(0, 0)), 60);
        QCOMPARE(outline.rowCount(outline.index(1, 0)), 40);
        QCOMPARE(outline.index(7, 0, outline.index(0, 0)).data().toInt(), 7);
        outline.setMode(0);

        // A setter before any state definition points to the root: empty title, line 0.
        QCOMPARE(usesOf(outline, 0, 7), QStringList{QString()});
        QCOMPARE(usesOf(outline, 1, 3), QStringList{"100"});
        QCOMPARE(usesOf(outline, 0, 4), QStringList{"100"});
        QCOMPARE(usesOf(outline, 0, 10), QStringList{"100"});
        QCOMPARE(usesOf(outline, 0, 11), QStringList{"100"});
        QCOMPARE(usesOf(outline, 0, 12), QStringList{"100"});
        QVERIFY(usesOf(outline, 0, 13).isEmpty());
        // The same variable twice in one state definition gives one row.
        QCOMPARE(usesOf(outline, 0, 5), QStringList{"100"});
        QCOMPARE(usesOf(outline, 0, 6), QStringList{"100"});
        // "last" before "first" marks the first only.
        QVERIFY(usesOf(outline, 0, 22).isEmpty());
        QCOMPARE(usesOf(outline, 0, 20), QStringList{"200"});
        QCOMPARE(usesOf(outline, 1, 2), QStringList{"200"});

        outline.setMode(1);
        const QModelIndex use = outline.index(0, 0, outline.index(3, 0, outline.index(1, 0)));
        QCOMPARE(outline.lineNumber(use), 4);
        QCOMPARE(outline.lineNumber(outline.index(0, 0)), 0);
        // Lines always map into the section tree.
        QVERIFY(outline.indexForLine(4).isValid());
        outline.setMode(0);
    }

    void emptyTextAndRebuilds()
    {
        QMugenSyntaxHierarchy outline;
        QAbstractItemModelTester tester(&outline, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy updated(&outline, &QSyntaxHierarchy::updated);
        outline.rebuild(QStringLiteral("[Statedef 0]\n[State 0, 1]\ntype = Null\n"));
        QCOMPARE(outline.rowCount(), 1);
        outline.rebuild(QString());
        QCOMPARE(outline.rowCount(), 0);
        QCOMPARE(outline.uniqueCommands(), 0);
        QCOMPARE(updated.count(), 1);
        // Text without headers, and broken headers, give what they can.
        outline.rebuild(QStringLiteral("no headers here\n"));
        QCOMPARE(outline.rowCount(), 0);
        outline.rebuild(QStringLiteral("[\n[Statedef 5\ntype = S\n[]\n"));
        QVERIFY(outline.rowCount() >= 1);
    }

    // A document's text is copied compactly and read in pieces, each from a
    // header on; the outline must be the one of the whole text, whatever
    // runs across a piece's end. The texts are long enough for several pieces.
    void documentReadInPieces_data()
    {
        QTest::addColumn<QString>("text");
        QString kfm;
        if (corpusAvailable()) {
            for (const char *name : {"kfm/kfm.cns", "kfm/common1.cns", "kfm/kfm.cmd"})
                kfm += QString::fromUtf8(readAll(corpusPath(QLatin1String(name))));
        }
        const qsizetype size = 300 * 1024;
        QTest::newRow("kfm") << repeated(kfm.isEmpty() ? QStringLiteral("[Statedef 0]\n[State 0, 1]\ntype = Null\n") : kfm, size);
        // Comments before headers give their titles; a blank line or a
        // separator comes between some.
        QTest::newRow("comments") << repeated(QStringLiteral(
            "; lead\n[State 0, a]\ntype = VarSet\nv = 3\n\n; gone\n\n[State 0, b]\ntype = Null ; tail\n"
            ";----------\n  [Statedef 7]\r\n\t[State 7, c]\ntrigger1 = var(12) := 1\n"), size);
        // Strings whose lines start with '[' (no header in them).
        QTest::newRow("string over lines") << repeated(QStringLiteral(
            "[Command]\nname = \"x\n[a\n[b\n[c\n[d\n[e\n[f\n\"\ntime = 1\n"), size);
        // A header without its ']' runs on to the next ']', over lines that
        // start with '['.
        QTest::newRow("open headers") << repeated(QStringLiteral(
            "[State 0, open\n[a\n[b\n[c\n[d\n[e\n[f\n[g\n] x\ntype = VarAdd\n[State 1, shut]\ntype = Null\n"), size);
        QTest::newRow("beyond ASCII") << repeated(QStringLiteral(
            "; f\u00fcr \u03b1\n[State 0, \u00e9t\u00e9 \u07ff]\ntype = \u00c9\n[Info]\nname = \"\u00c6\" \u00a0\n"), size);
        QTest::newRow("beyond U+07FF") << repeated(QStringLiteral(
            "; \u2603 \U0001F600\n[State 0, \u5b57 \U0001F600]\ntype = Null\n[Info]\nname = \"\u0800\"\n"), size);
        QTest::newRow("lone surrogate") << QStringLiteral("[State 0, a\xd800]\n") + repeated(QStringLiteral("[Info]\nk = 1\n"), size);
        QTest::newRow("byte order mark") << QStringLiteral("\ufeff[Info]\nname = \"a\"\n") + repeated(QStringLiteral("[Data]\nlife = 1\n"), size);
        // Lines that open with a byte order mark, some of them where a piece
        // of the copy starts: each stays a character of the line.
        QTest::newRow("byte order marks inside") << repeated(QStringLiteral(
            "[Info]\n\ufeffname = \"a\"\n\ufeff[Data]\n\ufefflife = 1\n"), size);
        // Lines longer than a piece of the copy, in ASCII and beyond U+07FF.
        QTest::newRow("long lines") << repeated(QStringLiteral("[Data]\nlife = ") + QString(100 * 1024, QLatin1Char('1'))
                                                    + QStringLiteral("\n[Info]\nname = \"") + repeated(QStringLiteral("a\u20ac"), 50 * 1024)
                                                    + QStringLiteral("\"\n; ") + repeated(QStringLiteral("\U0001F600"), 30 * 1024)
                                                    + QStringLiteral("\n[State 0, x]\ntype = Null\n"),
                                                size);
        // The text ends at its first U+0000.
        QString nul = repeated(QStringLiteral("[Data]\nlife = 1\n"), size);
        nul[size / 2] = QChar(0);
        QTest::newRow("nul") << nul;
    }

    void documentReadInPieces()
    {
        QFETCH(QString, text);
        QTextDocument document;
        document.setPlainText(text);
        QMugenSyntaxHierarchy whole;
        whole.rebuild(QSyntaxHierarchy::documentText(document));
        QMugenSyntaxHierarchy now;
        now.rebuildFromDocument(document);
        QMugenSyntaxHierarchy later;
        later.rebuildLaterFromDocument(document);
        later.finishRebuild();
        const QStringList expected = dump(whole);
        QVERIFY(expected.size() > 100);
        QCOMPARE(dump(now), expected);
        QCOMPARE(dump(later), expected);
    }

    // The copy the outline reads holds the document's text as UTF-8 in the
    // copy's own buffer, the bytes the whole text converts to; a text that
    // cannot be held so stays UTF-16. The texts are long enough for several
    // of the pieces the packing goes by, and the rows whose characters meet
    // a piece's end come again shifted by one and two units, so that each
    // kind of character (a surrogate pair among them) meets it.
    void documentPacked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("packed");
        const qsizetype size = 100 * 1024;
        const QString lines = repeated(QStringLiteral("[State 0, 1]\ntype = Null\n"), size);
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("one line") << QStringLiteral("[Statedef 0]") << true;
        QTest::newRow("last line without feed") << lines + QStringLiteral("trigger1 = 1") << true;
        QTest::newRow("empty lines") << QString(size, QLatin1Char('\n')) << true;
        QTest::newRow("long lines") << QStringLiteral("; ") + QString(3 * size, QLatin1Char('x')) + QLatin1Char('\n')
                + repeated(QStringLiteral("a\u20ac"), size) + QStringLiteral("\n\n") + lines << true;
        QTest::newRow("byte order marks inside") << repeated(QStringLiteral("[Info]\n\ufeffname = 1\n"), size) << true;
        QString nul = lines;
        nul[size / 2] = QChar(0);
        QTest::newRow("nul") << nul << true;
        const struct
        {
            const char *name;
            QString unit;
            bool packed;
        } runs[] = {
            {"ASCII", QStringLiteral("[Info]\nname = \"a\"\n"), true},
            {"two bytes", QStringLiteral("\u00e9a\u07ff"), true},
            {"three bytes among ASCII", QStringLiteral("ab\u20ac"), true},
            {"surrogate pairs", QStringLiteral("x\U0001F600"), true},
            // Three bytes for each unit would overrun the units not read yet.
            {"three bytes only", QStringLiteral("\u20ac"), false},
        };
        for (const auto &run : runs) {
            for (const QString &shift : {QString(), QStringLiteral("a"), QStringLiteral("ab")})
                QTest::addRow("%s +%d", run.name, int(shift.size())) << shift + repeated(run.unit, size) << run.packed;
        }
        // Found once pieces have been written over the copy.
        QTest::newRow("three bytes after ASCII") << lines + repeated(QStringLiteral("\u20ac"), 2 * size) << false;
        QTest::newRow("byte order mark") << QStringLiteral("\ufeff") + lines << false;
        QTest::newRow("lone surrogate first") << QStringLiteral("[State 0, a\xd800]\n") + lines << false;
        QTest::newRow("lone surrogate later") << lines + QStringLiteral("; \xdc00\n") + lines << false;
        QTest::newRow("lone surrogate last") << lines + QStringLiteral("\xd83d") << false;
    }

    void documentPacked()
    {
        QFETCH(QString, text);
        QFETCH(bool, packed);
        QTextDocument document;
        document.setPlainText(text);
        const QString whole = QSyntaxHierarchy::documentText(document);
        const QMugenOutlineText copy = QMugenOutlineText::of(document);
        QCOMPARE(copy.empty, whole.isEmpty());
        QCOMPARE(!copy.wide, packed);
        if (packed)
            QCOMPARE(joined(copy), whole.toUtf8());
        else
            QCOMPARE(copy.text, whole);
    }

    // The copy kept between rebuilds follows every edit: after each, its
    // bytes are those of the document's whole text, and an outline rebuilt
    // from it is the outline of the whole text. The edits fall on the ends
    // of the pieces the copy holds (found from their sizes: the text is
    // ASCII until an edit says otherwise), where an edit joins or splits
    // lines of two pieces.
    void keptCopyFollowsEdits()
    {
        struct Edit
        {
            int piece; // the edit is placed from the end of this piece...
            int offset; // ...moved by this many characters
            int removed;
            QString added;
            bool check = true; // compare before the next edit
        };
        const struct
        {
            const char *name;
            QList<Edit> edits;
        } cases[] = {
            {"key in a piece", {{1, -30, 0, "x"}, {1, -30, 1, ""}, {2, -1000, 0, "[State 0, new]\n"}}},
            {"key at a piece's ends", {{0, 0, 0, "y"}, {0, -1, 0, "z"}, {2, 0, 0, "\n"}, {2, -1, 0, "\n"}}},
            {"line feed between pieces removed", {{0, -1, 1, ""}, {1, -1, 1, ""}, {0, -2, 0, "[Data]\n"}}},
            {"across pieces", {{0, -100, 200, "a\n\u20ac\U0001F600\nb"}, {1, -10, 20000, ""}, {0, -5, 70000, "q"}}},
            {"pasted pieces", {{1, -40, 0, QString(150000, QLatin1Char('p')) + QStringLiteral("\n[Info]\nk = 1\n")}}},
            {"edits between two reads", {{0, -3, 0, "u", false}, {2, -3, 2, "", false}, {1, 7, 0, "\n\n", false},
                                         {0, -3, 1, ""}}},
            {"start and end", {{-1, 0, 0, "[Data]\n"}, {-2, 0, 0, "\nlife = 1"}, {-2, -1, 1, ""}}},
            // Texts held as UTF-16 for a while, then as UTF-8 again.
            {"lone surrogate", {{1, -2, 0, QString(QChar(0xd800))}, {1, -2, 1, ""}, {1, -2, 0, "\U0001F600"}}},
            {"byte order mark", {{-1, 0, 0, "\ufeff"}, {-1, 0, 1, ""}}},
            {"all removed", {{-1, 0, 1 << 30, ""}, {-1, 0, 0, "[Statedef 1]\n[State 1, a]\ntype = Null"}}},
        };
        const QString text = repeated(QStringLiteral("; note\n[State 0, a]\ntype = VarSet\nv = 3\n\n[Statedef 7]\n"),
                                      200 * 1024);
        // An editor's document reports where each edit was; one without a
        // layout only that there was one.
        for (const bool laidOut : {true, false})
        for (const auto &c : cases) {
            QTextDocument document;
            if (laidOut)
                document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
            document.setPlainText(text);
            // The copy's pieces are packed after each reading, as a build
            // packs them; one never packed answers alike.
            QMugenOutlineCopy copy;
            QMugenOutlineCopy plainCopy;
            QMugenSyntaxHierarchy outline;
            outline.rebuildFromDocument(document);
            (void)plainCopy.of(document);
            const QMugenOutlineText first = copy.of(document);
            copy.takePacked(first, first.packed());
            QList<int> ends;
            int at = 0;
            bool packed = false;
            for (const QMugenOutlinePiece &piece : copy.of(document).pieces) {
                ends.append(at += int(piece.size()));
                packed = packed || piece.isPacked();
            }
            QVERIFY2(ends.size() > 3, c.name);
            QVERIFY2(packed, c.name);
            int step = 0;
            for (const Edit &edit : c.edits) {
                ++step;
                const int last = document.characterCount() - 1;
                // Piece -1 is the document's start, -2 its end.
                const int base = edit.piece == -1 ? 0 : edit.piece == -2 ? last : ends.at(edit.piece);
                const int from = std::clamp(base + edit.offset, 0, last);
                QTextCursor cursor(&document);
                cursor.setPosition(from);
                cursor.setPosition(std::min(last, from + edit.removed), QTextCursor::KeepAnchor);
                cursor.insertText(edit.added);
                if (!edit.check)
                    continue;
                const QString whole = QSyntaxHierarchy::documentText(document);
                bool same = false;
                const QMugenOutlineText read = copy.of(document, &same);
                bool plainSame = false;
                (void)plainCopy.of(document, &plainSame);
                copy.takePacked(read, read.packed());
                const QString where = QStringLiteral("%1, edit %2%3").arg(QLatin1String(c.name)).arg(step)
                                          .arg(laidOut ? "" : ", no layout");
                QVERIFY2(read.wide ? read.text == whole : joined(read) == whole.toUtf8(), qPrintable(where));
                QVERIFY2(read.empty == whole.isEmpty(), qPrintable(where));
                QVERIFY2(same == plainSame, qPrintable(where));
            }
            outline.rebuildLaterFromDocument(document);
            outline.finishRebuild();
            QMugenSyntaxHierarchy wholeOutline;
            wholeOutline.rebuild(QSyntaxHierarchy::documentText(document));
            QVERIFY2(dump(outline) == dump(wholeOutline), c.name);
            // Undone, the text is the one first read.
            while (document.isUndoAvailable())
                document.undo();
            QVERIFY2(joined(copy.of(document)) == text.toUtf8(), c.name);
        }
    }

    // An edit that cannot change the outline (a value typed in a state's
    // controller) leaves the rows as they are, without a build, and is
    // announced as a build would be; any other edit is read. Either way the
    // outline is the one the whole text gives.
    void editsThatKeepTheOutline_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("kept");
        const QString states = QStringLiteral(
            "; player\n"
            "[Data]\nlife = 1000\n\n"
            "[Statedef 200]\nanim = 200\ntype = S\n\n"
            "[State 200, set]\ntype = VarSet\ntrigger1 = time = 0\nv = 3\nvalue = 5\n\n"
            "[State 200, end]\n  type = ChangeState\n  trigger1 = AnimTime = 0\n  value = 0\n");
        QTest::newRow("value typed") << states << "value = 0\n" << "value = 07\n" << true;
        QTest::newRow("trigger typed") << states << "time = 0\n" << "time = 01\n" << true;
        QTest::newRow("before the state type") << states << "anim = 200" << "anim = 2001" << true;
        QTest::newRow("key renamed") << states << "value = 5" << "xvalue = 5" << false;
        QTest::newRow("key made another") << states << "value = 5" << "v = 5" << false;
        QTest::newRow("type") << states << "type = ChangeState" << "type = ChangeStat" << false;
        QTest::newRow("assignment") << states << "value = 0\n" << "value = var(4) := 0\n" << false;
        QTest::newRow("comment") << states << "value = 0\n" << "value = 0 ; [x] \"y\n" << true;
        QTest::newRow("comment without a value") << states << "value = 0\n" << "value ; x\n" << false;
        QTest::newRow("no value") << states << "value = 0\n" << "value 0\n" << false;
        QTest::newRow("assignment in a comment") << states << "value = 0\n" << "value = 0 ; var(1) := 2\n" << true;
        QTest::newRow("quote") << states << "value = 0\n" << "value = \"0\n" << false;
        QTest::newRow("bracket") << states << "value = 0\n" << "value = 0]\n" << false;
        QTest::newRow("header") << states << "[State 200, set]" << "[State 200, sets]" << false;
        QTest::newRow("line added") << states << "value = 5\n" << "value = 5\n\n" << false;
        QTest::newRow("other section") << states << "life = 1000" << "life = 10007" << false;
        QTest::newRow("before any header") << QStringLiteral("x = 1\n") + states << "x = 1" << "x = 12" << false;
        // Texts whose lines do not each read alone are read again on any edit.
        QTest::newRow("open header above") << QStringLiteral("[Statedef 1\n") + states << "value = 0\n" << "value = 07\n"
                                           << false;
        QTest::newRow("open string above") << states + QStringLiteral("[State 1, q]\ntype = Null\nk = \"a\nb\"\nvalue = 2\n")
                                           << "value = 2" << "value = 27" << false;
    }

    void editsThatKeepTheOutline()
    {
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, kept);
        // Alone, and after a long head that puts the edit in a piece the
        // first build packs.
        const QString head = repeated(QStringLiteral("; a note at the head of the file, long enough to pack\n"),
                                      80 * 1024);
        for (const QString &before : {QString(), head}) {
            const QString full = before + text;
            QTextDocument document;
            document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
            document.setPlainText(full);
            QMugenSyntaxHierarchy outline;
            QAbstractItemModelTester tester(&outline, QAbstractItemModelTester::FailureReportingMode::QtTest);
            outline.rebuildLaterFromDocument(document);
            outline.finishRebuild();
            const QMugenOutlineNode *root = outline.sectionRoot();
            const int at = full.lastIndexOf(from);
            QVERIFY(at >= 0);
            QTextCursor cursor(&document);
            cursor.setPosition(at);
            cursor.setPosition(at + int(from.size()), QTextCursor::KeepAnchor);
            cursor.insertText(to);
            QSignalSpy rebuilt(&outline, &QSyntaxHierarchy::rebuiltLater);
            QSignalSpy updated(&outline, &QSyntaxHierarchy::updated);
            outline.rebuildLaterFromDocument(document);
            QVERIFY(outline.rebuildPending());
            outline.finishRebuild();
            QVERIFY(!outline.rebuildPending());
            QCOMPARE(rebuilt.count(), 1);
            QCOMPARE(updated.count(), 1);
            QCOMPARE(outline.sectionRoot() == root, kept);
            QMugenSyntaxHierarchy whole;
            whole.rebuild(QSyntaxHierarchy::documentText(document));
            QCOMPARE(dump(outline), dump(whole));
            // Announced once, even with the event loop run after.
            QCoreApplication::processEvents();
            QCOMPARE(rebuilt.count(), 1);
        }
    }

    // Random keys all over a real state file: whether or not an edit is
    // read, the outline is the one the whole text gives.
    void randomEditsKeepTheOutlineRight()
    {
        if (!corpusAvailable())
            QSKIP("no corpus");
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setPlainText(QString::fromUtf8(readAll(corpusPath(QStringLiteral("kfm/kfm.cns")))));
        QMugenSyntaxHierarchy outline;
        outline.rebuildLaterFromDocument(document);
        outline.finishRebuild();
        const QStringList first = dump(outline);
        QRandomGenerator random(47);
        const QString keys = QStringLiteral("av1 =:;\"[]\n(t_");
        int kept = 0;
        for (int step = 0; step < 200; ++step) {
            const QMugenOutlineNode *root = outline.sectionRoot();
            QTextCursor cursor(&document);
            cursor.setPosition(int(random.bounded(document.characterCount() - 1)));
            if (random.bounded(3) == 0)
                cursor.deleteChar();
            else
                cursor.insertText(QString(keys.at(int(random.bounded(keys.size())))));
            outline.rebuildLaterFromDocument(document);
            outline.finishRebuild();
            kept += outline.sectionRoot() == root ? 1 : 0;
            QMugenSyntaxHierarchy whole;
            whole.rebuild(QSyntaxHierarchy::documentText(document));
            QVERIFY2(dump(outline) == dump(whole), qPrintable(QStringLiteral("edit %1").arg(step)));
            // Undone, the file is as it was, and so is its outline.
            document.undo();
            outline.rebuildLaterFromDocument(document);
            outline.finishRebuild();
            QVERIFY2(dump(outline) == first, qPrintable(QStringLiteral("edit %1 undone").arg(step)));
        }
        // Some keys land in controllers' values (others in comments, keys
        // and headers).
        QVERIFY(kept > 10);
    }

    // A rebuild asked for while one runs reads the document when it starts:
    // the text as it is then, and nothing once the document is gone.
    void queuedDocumentRebuild()
    {
        QMugenSyntaxHierarchy outline;
        QAbstractItemModelTester tester(&outline, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTextDocument document;
        document.setPlainText(QStringLiteral("[Statedef 1]\n"));
        outline.rebuildLaterFromDocument(document);
        document.setPlainText(QStringLiteral("[Statedef 2]\n"));
        outline.rebuildLaterFromDocument(document);
        QVERIFY(outline.rebuildPending());
        document.setPlainText(QStringLiteral("[Statedef 3]\n"));
        outline.finishRebuild();
        QCOMPARE(titles(outline), QStringList{QStringLiteral("3")});

        outline.rebuildLaterFromDocument(document);
        auto gone = std::make_unique<QTextDocument>();
        gone->setPlainText(QStringLiteral("[Statedef 4]\n"));
        outline.rebuildLaterFromDocument(*gone);
        gone.reset();
        outline.finishRebuild();
        QVERIFY(!outline.rebuildPending());
        QCOMPARE(titles(outline), QStringList{QStringLiteral("3")});
    }

    // Row texts are kept one byte a character when every character is
    // Latin-1, two otherwise; both read back as they were given, side by
    // side in one store, however long.
    void rowTexts()
    {
        const QStringList texts{
            QStringLiteral("200, Punch - strong punch"),
            QStringLiteral("\u00e9t\u00e9 \u00ff"),
            QStringLiteral("\u0100"),
            QStringLiteral("a\u5b57 \U0001F600"),
            QStringLiteral("x"),
            QString(5000, QLatin1Char('l')),
            QString(3000, QChar(0x20ac)),
            QStringLiteral("\u00c6nd"),
        };
        QMugenOutlineTexts store;
        QList<QMugenRowText> kept;
        for (int round = 0; round < 200; ++round) {
            for (const QString &text : texts)
                kept.append(store.add(text));
        }
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const QString &text = texts.at(i % texts.size());
            QCOMPARE(kept.at(i).toString(), text);
            QCOMPARE(kept.at(i).size(), text.size());
            QVERIFY(kept.at(i) == text);
            QCOMPARE(kept.at(i).compare(text.toUpper(), Qt::CaseInsensitive), 0);
        }
        QVERIFY(kept.first() == QLatin1String("200, Punch - strong punch"));
        QVERIFY(kept.first() != QLatin1String("200, Punch - strong"));
        QVERIFY(kept.at(1) == QLatin1String("\xe9t\xe9 \xff"));
        QVERIFY(store.add(QString()).isEmpty());
        QCOMPARE(store.add(QString()).toString(), QString());

        QMugenSyntaxHierarchy outline;
        outline.rebuild(QStringLiteral("[Statedef 0]\n[State 0, \u00e9t\u00e9]\ntype = Null\n[State 0, \u5b57]\n"));
        QCOMPARE(titles(outline, outline.index(0, 0)),
                 (QStringList{QStringLiteral("0, \u00e9t\u00e9"), QStringLiteral("0, \u5b57")}));
    }

    void kfmStates()
    {
        if (!corpusAvailable())
            QSKIP("no corpus");
        const QString text = QString::fromUtf8(readAll(corpusPath(QStringLiteral("kfm/kfm.cns"))));
        QMugenSyntaxHierarchy outline;
        QAbstractItemModelTester tester(&outline, QAbstractItemModelTester::FailureReportingMode::QtTest);
        outline.rebuild(text);
        int statedefs = 0;
        int controllers = 0;
        for (const QMugenOutlineNode *node : std::as_const(outline.sectionRoot()->children)) {
            if (!node->children.isEmpty() && node->type != QLatin1String("const"))
                ++statedefs;
            controllers += int(node->children.size());
        }
        QVERIFY(statedefs > 20);
        QVERIFY(controllers > 100);
        QCOMPARE(outline.findValue("Data", "life"), QStringLiteral("1000"));
        QVERIFY(outline.sectionExists("Size"));
        // The same outline again from recycled nodes.
        const int rows = outline.rowCount();
        outline.rebuild(text);
        QCOMPARE(outline.rowCount(), rows);
        QVERIFY(outlineNodePool().freeCount() < outlineNodePool().count());

        const QString commands = QString::fromUtf8(readAll(corpusPath(QStringLiteral("kfm/kfm.cmd"))));
        outline.rebuild(commands);
        QVERIFY(outline.uniqueCommands() > 20);
        QVERIFY(outline.sectionExists("Commands"));
    }
};

QTEST_MAIN(TestOutline)
#include "tst_outline.moc"
