// Find and replace on a code view: direction, wrap-round, case, regular
// expressions, empty searches, replace-all as one undo step; the requests of
// the quick find bar and the multi-line dialog.

#include "core/qmugenmodel.h"
#include "find/finddlgmlt.h"
#include "find/qquickfind.h"
#include "find/qtextfinder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Lets the options travel inside a QVariant, which the data tables, QFETCH and the recorded signal
// arguments all depend on.
Q_DECLARE_METATYPE(QQuickFindOptions)

class TestFind : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void search_data();
    void search();
    void searchFromAMatch_data();
    void searchFromAMatch();
    void replaceNext_data();
    void replaceNext();
    void replaceAll_data();
    void replaceAll();
    void replaceAllIsOneUndoStep();
    void replaceOneNeedsExactSelection();
    void quickFindBar();
    void multiLineDialog();

private:
    // Created in initTestCase() and held until the test object is destroyed, so it outlasts all
    // the tests.
    std::unique_ptr<QMugenModel> m_settings;
};

void TestFind::initTestCase()
{
    // Registers the type at run time too, so that QSignalSpy can store signal arguments of this
    // type.
    qRegisterMetaType<QQuickFindOptions>();
    m_settings = std::make_unique<QMugenModel>();
    m_settings->loadDefaults();
}

// Most rows share a text of three lines whose matches for "anim" start at 0, 9 and 18, since the
// first two lines take nine characters each with their line end. An option missing from the map
// counts as off, so an empty map means forward, any case, fixed text and no wrapping.
void TestFind::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QQuickFindOptions>("options");
    QTest::addColumn<int>("start");   // selection start of the match; -1: none
    QTest::addColumn<int>("length");

    const QString t = QStringLiteral("Anim = 1\nanim = 2\nANIM = 3");
    // Position 1 is already inside the first "Anim", so that one is passed over and the match at 9
    // is next.
    QTest::newRow("forward, empty map: case-insensitive") << t << 1 << "anim" << QQuickFindOptions() << 9 << 4;
    QTest::newRow("case-sensitive") << t << 1 << "ANIM" << QQuickFindOptions{{FindCaseSensitive, true}} << 18 << 4;
    // Position 19 lies one character into the last match, so nothing is left ahead of the cursor.
    // The next row has the same start and differs just in wrapping round to 0.
    QTest::newRow("no wrap without circular") << t << 19 << "anim" << QQuickFindOptions() << -1 << 0;
    QTest::newRow("circular restarts at the start")
        << t << 19 << "anim" << QQuickFindOptions{{FindCircular, true}} << 0 << 4;
    QTest::newRow("backward") << t << 17 << "anim" << QQuickFindOptions{{FindBackward, true}} << 9 << 4;
    // With no selection, a match that begins right at the cursor is accepted even when searching
    // backward. If that match is already selected it is not found again, see
    // searchFromAMatch_data().
    QTest::newRow("backward from the start finds only position 0")
        << t << 0 << "anim" << QQuickFindOptions{{FindBackward, true}} << 0 << 4;
    // The longer text does not match at 0, where the line ends in 1, so the search has to wrap and
    // meets the last line, 18 to 26.
    QTest::newRow("backward circular from the start ends at the last")
        << t << 0 << "ANIM = 3" << QQuickFindOptions{{FindBackward, true}, {FindCircular, true}} << 18 << 8;
    QTest::newRow("regular expression") << t << 0 << "= [23]" << QQuickFindOptions{{FindRegExp, true}} << 14 << 3;
    QTest::newRow("fixed text keeps metacharacters") << QStringLiteral("a.b axb") << 0 << "x.b"
                                                     << QQuickFindOptions() << -1 << 0;
    // The expression matches both "a.b" at 0 and "axb" at 4. Starting at 1 rules out the first.
    QTest::newRow("dot as regular expression") << QStringLiteral("a.b axb") << 1 << "a.b"
                                               << QQuickFindOptions{{FindRegExp, true}} << 4 << 3;
    QTest::newRow("empty text finds nothing") << t << 0 << "" << QQuickFindOptions{{FindCircular, true}} << -1 << 0;
    // The match runs across a line end: "1" at 7, the line end at 8 and "anim" from 9 to 13, six
    // characters in all.
    QTest::newRow("multi-line text") << t << 0 << "1\nanim" << QQuickFindOptions() << 7 << 6;
    QTest::newRow("^ anchors every line") << t << 1 << "^anim" << QQuickFindOptions{{FindRegExp, true}} << 9 << 4;
    QTest::newRow("$ anchors every line") << t << 0 << "\\d$" << QQuickFindOptions{{FindRegExp, true}} << 7 << 1;
    // The match is the whole second line, 9 to 17, and ends exactly at the cursor. It also shows
    // that ".*" stops at the line end.
    QTest::newRow("backward expression on an earlier line")
        << t << 17 << "^a.*" << QQuickFindOptions{{FindRegExp, true}, {FindBackward, true}} << 9 << 8;
}

// Searching again goes on from the match selected last, in both directions
// and round the ends.
void TestFind::searchFromAMatch_data()
{
    // The text searched is "ab ab ab", with matches at 0, 3 and 6, so wrapping backward from 0
    // gives 6 and wrapping forward from 6 gives 0.
    QTest::addColumn<int>("selected");   // start of the selected match
    QTest::addColumn<QQuickFindOptions>("options");
    QTest::addColumn<int>("start");   // -1: none, the selection stays
    const QQuickFindOptions back{{FindBackward, true}};
    const QQuickFindOptions backCircular{{FindBackward, true}, {FindCircular, true}};
    // The same case as an expression, so that fixed text and expressions are both held to the same
    // result when wrapping.
    const QQuickFindOptions backCircularRx{{FindBackward, true}, {FindCircular, true}, {FindRegExp, true}};
    QTest::newRow("backward from the first") << 0 << back << -1;
    QTest::newRow("backward circular from the first") << 0 << backCircular << 6;
    QTest::newRow("backward circular from the first, expression") << 0 << backCircularRx << 6;
    QTest::newRow("backward from the second") << 3 << back << 0;
    QTest::newRow("forward circular from the last") << 6 << QQuickFindOptions{{FindCircular, true}} << 0;
}

void TestFind::searchFromAMatch()
{
    QFETCH(int, selected);
    QFETCH(QQuickFindOptions, options);
    QFETCH(int, start);
    QPlainTextEdit view;
    view.setPlainText(QStringLiteral("ab ab ab"));
    QTextCursor c = view.textCursor();
    c.setPosition(selected);
    // Leaves the anchor at the start and the cursor at the end of the match, as after a forward
    // selection. A backward search that began at the cursor would meet the selected match again
    // instead of the one before it.
    c.setPosition(selected + 2, QTextCursor::KeepAnchor);
    view.setTextCursor(c);
    QCOMPARE(QTextFinder::find(&view, QStringLiteral("ab"), options), start >= 0);
    // A failed search must leave the old selection in place, so the expected start falls back to
    // the selected one.
    QCOMPARE(view.textCursor().selectionStart(), start >= 0 ? start : selected);
    QCOMPARE(view.textCursor().selectionEnd(), (start >= 0 ? start : selected) + 2);
}

// Replace Next replaces what the search selected, whatever the pattern needs
// to see around it or across line ends.
void TestFind::replaceNext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QQuickFindOptions>("options");
    QTest::addColumn<QString>("expected");
    const QQuickFindOptions rx{{FindRegExp, true}};
    // The selection holds a line end, which a QTextCursor reports as a paragraph separator and not
    // as "\n". The match must still be recognised when it is replaced.
    QTest::newRow("two lines") << "x = 1\ny = 2\n" << "1\ny" << "3\nz" << QQuickFindOptions() << "x = 3\nz = 2\n";
    // The selection is just "ab"; the "d" the pattern asks for lies outside it. Matching against
    // the selected text alone would fail here, and the same goes for the "y" in the next row.
    QTest::newRow("lookahead") << "abc abd" << "ab(?=d)" << "X" << rx << "abc Xd";
    QTest::newRow("lookbehind") << "xab yab" << "(?<=y)ab" << "X" << rx << "xab yX";
    // The match is "  b" on the second line and the capture is "b", so replacing removes the
    // indentation. The first line keeps its own because "a" does not fit the pattern.
    QTest::newRow("anchored capture") << "  a = 1\n  b = 2" << "^\\s*(b)" << "\\1" << rx << "  a = 1\nb = 2";
}

// find() has to come first: a single replace works on the selection it leaves. The return value is
// the number of replacements, 1 here.
void TestFind::replaceNext()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QQuickFindOptions, options);
    QFETCH(QString, expected);
    QPlainTextEdit view;
    view.setPlainText(text);
    QVERIFY(QTextFinder::find(&view, find, options));
    QCOMPARE(QTextFinder::replace(&view, find, replacement, options, false), 1);
    QCOMPARE(view.toPlainText(), expected);
}

// Starts from a bare cursor without a selection. When nothing is found, the cursor must stay where
// it was and still select nothing.
void TestFind::search()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, find);
    QFETCH(QQuickFindOptions, options);
    QFETCH(int, start);
    QFETCH(int, length);
    QPlainTextEdit view;
    view.setPlainText(text);
    QTextCursor c = view.textCursor();
    c.setPosition(cursor);
    view.setTextCursor(c);
    QCOMPARE(QTextFinder::find(&view, find, options), start >= 0);
    if (start >= 0) {
        QCOMPARE(view.textCursor().selectionStart(), start);
        QCOMPARE(view.textCursor().selectionEnd() - start, length);
    } else {
        QCOMPARE(view.textCursor().position(), cursor);
        QVERIFY(!view.textCursor().hasSelection());
    }
}

void TestFind::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QQuickFindOptions>("options");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");

    // Case is ignored for finding, but the replacement goes in as written: "Var(1)" becomes
    // "fvar(1)" and its capital is not carried over.
    QTest::newRow("fixed, any case") << "Var(1) var(2)" << "var" << "fvar" << QQuickFindOptions()
                                     << "fvar(1) fvar(2)" << 2;
    QTest::newRow("case-sensitive") << "Var(1) var(2)" << "var" << "fvar"
                                    << QQuickFindOptions{{FindCaseSensitive, true}} << "Var(1) fvar(2)" << 1;
    // The backslash reference is filled in for each match separately, with 1 for the first and 22
    // for the second.
    QTest::newRow("captures") << "var(1) var(22)" << "var\\((\\d+)\\)" << "fvar(\\1)"
                              << QQuickFindOptions{{FindRegExp, true}} << "fvar(1) fvar(22)" << 2;
    // Without the expression option the replacement is plain text too, so "\1" is inserted as two
    // characters.
    QTest::newRow("fixed replacement keeps backslashes") << "a b" << "a" << "\\1" << QQuickFindOptions()
                                                          << "\\1 b" << 1;
    QTest::newRow("empty search changes nothing") << "abc" << "" << "-" << QQuickFindOptions() << "abc" << 0;
    QTest::newRow("no match changes nothing") << "abc" << "x" << "-" << QQuickFindOptions() << "abc" << 0;
    // In "abc" this expression matches nothing but empty stretches. They are not replaced, so no
    // "-" appears between the letters and the count stays 0.
    QTest::newRow("empty-matching expression changes nothing")
        << "abc" << "x*" << "-" << QQuickFindOptions{{FindRegExp, true}} << "abc" << 0;
    // "\s" can match a line end as well, yet the lines must not be joined. The three replacements
    // are two blanks, a tab, and a tab with a blank, and all three line ends remain.
    QTest::newRow("trailing blanks of every line") << "a = 1  \n\t\nb = 2\t \n" << "\\s+$" << ""
                                                   << QQuickFindOptions{{FindRegExp, true}} << "a = 1\n\nb = 2\n" << 3;
    // The middle line begins with a blank, so its "type" is not at a line start and is left alone.
    QTest::newRow("^ starts every line") << "type = A\n type = B\ntype = C" << "^type" << "Type"
                                         << QQuickFindOptions{{FindRegExp, true}, {FindCaseSensitive, true}}
                                         << "Type = A\n type = B\nType = C" << 2;
    QTest::newRow("fixed text across lines") << "a\nb a\nb" << "a\nb" << "c" << QQuickFindOptions() << "c c" << 2;
}

void TestFind::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QQuickFindOptions, options);
    QFETCH(QString, expected);
    QFETCH(int, count);
    QPlainTextEdit view;
    view.setPlainText(text);
    // Sets a known starting state, so that the modified flag checked below can come from the
    // replacement alone. setPlainText() has already cleared the undo history.
    view.document()->setModified(false);
    QCOMPARE(QTextFinder::replace(&view, find, replacement, options, true), count);
    QCOMPARE(view.toPlainText(), expected);
    // Nothing matched: the document is not touched, so it stays unmodified
    // and has nothing to undo.
    QCOMPARE(view.document()->isModified(), count > 0);
    QCOMPARE(view.document()->isUndoAvailable(), count > 0);
}

// Three replacements on two lines must be taken back by a single undo. The last check shows that
// no further step is left behind it.
void TestFind::replaceAllIsOneUndoStep()
{
    QPlainTextEdit view;
    view.setPlainText(QStringLiteral("x x\nx"));
    QCOMPARE(QTextFinder::replace(&view, QStringLiteral("x"), QStringLiteral("yy"), {}, true), 3);
    QCOMPARE(view.toPlainText(), QStringLiteral("yy yy\nyy"));
    view.undo();
    QCOMPARE(view.toPlainText(), QStringLiteral("x x\nx"));
    QVERIFY(!view.document()->isUndoAvailable());
}

// A single replace acts only if the selection is a match as a whole. With "ab ab" selected it
// returns 0 and changes nothing, although the selection contains matches.
void TestFind::replaceOneNeedsExactSelection()
{
    QPlainTextEdit view;
    view.setPlainText(QStringLiteral("ab ab ab"));
    QTextCursor c = view.textCursor();
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);   // "ab ab": more than one match
    view.setTextCursor(c);
    QCOMPARE(QTextFinder::replace(&view, QStringLiteral("ab"), QStringLiteral("X"), {}, false), 0);
    QCOMPARE(view.toPlainText(), QStringLiteral("ab ab ab"));
    // The search goes on from the end of the selection at 5, so it selects the last "ab" at 6.
    // That selection is an exact match, and the replace below succeeds with "AB" because case is
    // ignored.
    QVERIFY(QTextFinder::find(&view, QStringLiteral("ab"), {}));
    QCOMPARE(view.textCursor().selectionStart(), 6);
    QCOMPARE(QTextFinder::replace(&view, QStringLiteral("AB"), QStringLiteral("X"), {}, false), 1);
    QCOMPARE(view.toPlainText(), QStringLiteral("ab ab X"));
}

// The settings are written before the bar is created because it takes the initial state of its
// option buttons from them.
void TestFind::quickFindBar()
{
    setting(QStringLiteral("quicksearch_back")) = true;
    setting(QStringLiteral("quicksearch_circular")) = false;
    {
        // The bar lives in an inner block, so it is already destroyed when the setting is read
        // back at the end.
        QQuickFind bar;
        QVERIFY(bar.optionButton(FindBackward)->isChecked());
        QSignalSpy finds(&bar, &QQuickFind::doFind);
        QSignalSpy replaces(&bar, &QQuickFind::doReplace);
        bar.findField()->setText(QStringLiteral("anim"));
        bar.replaceField()->setText(QStringLiteral("Anim"));
        QTest::keyClick(bar.findField(), Qt::Key_Return);
        QCOMPARE(finds.size(), 1);
        const auto options = finds.at(0).at(1).value<QQuickFindOptions>();
        // The bar sends an entry for each of its four options, including those that are off. The
        // dialog differs: multiLineDialog() expects a map with just the option that is on.
        QCOMPARE(options.size(), 4);
        QCOMPARE(options.value(FindBackward), true);
        QCOMPARE(options.value(FindRegExp), false);
        // Return in the replace field replaces once, never all.
        QTest::keyClick(bar.replaceField(), Qt::Key_Return);
        QCOMPARE(replaces.size(), 1);
        QCOMPARE(replaces.at(0).at(3).toBool(), false);
        bar.replaceAll();
        QCOMPARE(replaces.at(1).at(3).toBool(), true);
        // The setting was false at the start of the test, so the true read after the block must
        // come from this button.
        bar.optionButton(FindCircular)->setChecked(true);
    }
    // The option states outlive the bar.
    QCOMPARE(setting(QStringLiteral("quicksearch_circular")).toBool(), true);
}

// The button slots are called directly, so the dialog need not be shown. The find signal carries
// the text and the options; the replace signal has its options third and the flag for replacing
// all fourth.
void TestFind::multiLineDialog()
{
    FindDlgMlt dialog;
    QSignalSpy finds(&dialog, &FindDlgMlt::find);
    QSignalSpy replaces(&dialog, &FindDlgMlt::replace);
    // Three characters counting the line end, which is the size expected of the selection at the
    // end of the test.
    dialog.findText()->setPlainText(QStringLiteral("a\nb"));
    dialog.caseBox()->setChecked(true);
    dialog.on_pushButton_4_clicked();
    QCOMPARE(finds.at(0).at(0).toString(), QStringLiteral("a\nb"));
    // Compares the whole map, so an extra entry would fail the test even if its value were false.
    QCOMPARE(finds.at(0).at(1).value<QQuickFindOptions>(), (QQuickFindOptions{{FindCaseSensitive, true}}));
    // Asks for a single replacement going backward, whereas the last button below asks for all.
    dialog.on_pushButton_6_clicked();
    const auto options = replaces.at(0).at(2).value<QQuickFindOptions>();
    QCOMPARE(options.value(FindBackward), true);
    QCOMPARE(replaces.at(0).at(3).toBool(), false);
    dialog.on_pushButton_clicked();
    QCOMPARE(replaces.at(1).at(3).toBool(), true);
    // The find text is selected for typing over.
    QCOMPARE(dialog.findText()->textCursor().selectedText().size(), 3);
}

// Supplies main() with the application object that the widgets in these tests need. The moc output
// is included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestFind)
#include "tst_find.moc"
