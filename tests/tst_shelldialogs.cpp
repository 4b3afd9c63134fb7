// The shell's own windows: the "Issues" window in the main window (Check
// errors, the error indicator, double-click navigation, following the current
// project), the calculator (its key sequences, typed keys and its place among
// the floating dialogs) and the about box.

#include "core/qmessagelist.h"
#include "core/qmessages.h"
#include "core/quserprompt.h"
#include "editor/codeeditorinstall.h"
#include "editor/qtexteditor.h"
#include "testeditors.h"
#include "qproject.h"
#include "shell/aboutdlg.h"
#include "shell/calculator.h"
#include "shell/errordlg.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "shell/shelldialogsinstall.h"
#include "shellenvironment.h"
#include "testpaths.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "workspace/qtextworkspace.h"
#include "workspace/texteditorfactories.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHash>
#include <QTimer>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

namespace {

// A character whose DEF has a line that is no parameter and whose second
// state file calls a trigger the engine does not know.
bool writeFixture(const QString &folder)
{
    return writeAll(folder + QStringLiteral("/fx.def"),
                    "[Info]\nname = \"Fixture\"\ndisplayname = \"Fixture\"\nmugenversion = 1.0\nbogusline\n\n"
                    "[Files]\ncmd = fx.cmd\ncns = fx.cns\nst = fx.cns\nst1 = two.st\n")
        && writeAll(folder + QStringLiteral("/fx.cns"),
                    "[Data]\nlife = 1000\n\n[Statedef 0]\ntype = S\n\n[State 0, a]\ntype = Null\ntrigger1 = 1\n")
        && writeAll(folder + QStringLiteral("/two.st"),
                    "[Statedef 200]\ntype = S\n\n[State 200, a]\ntype = Null\ntrigger1 = 1\n\n"
                    "[State 200, b]\ntype = ChangeState\nvalue = 0\ntrigger1 = nosuchtrigger\n")
        && writeAll(folder + QStringLiteral("/fx.cmd"), "[Command]\nname = \"x\"\ncommand = a\n\n[Statedef -1]\n");
}

// The keys a calculator test types, from a readable sequence: numbers
// expand into their digit and point keys, the rest name one key each.
QStringList calculatorKeys(const QString &sequence)
{
    // Tokens are looked up whole, so "+-" and "**" are keys of their own and not two operators. A
    // negative number is therefore written as its digits followed by "+-", as in "5 +-".
    static const QHash<QString, QString> named = {
        {"+", "add"}, {"-", "sub"}, {"*", "mul"}, {"/", "div"}, {"%", "mod"}, {"**", "exp"},
        {"&", "band"}, {"|", "bor"}, {"^", "bxor"}, {"=", "equal"}, {"!n", "fact"}, {"~", "bnot"},
        {"+-", "sign"}, {"1/x", "onex"}, {"sqrt", "sqrt"}, {"sin", "sin"}, {"cos", "cos"}, {"tan", "tan"},
        {"back", "back"}, {"clear", "clear"}, {"pi", "pi"}};
    // Indexed by digit value. The strings must match the key names the calculator knows, including
    // the spelling "tree" for 3, or key() finds no button.
    static const char *const digits[] = {"zero", "one", "two", "tree", "four",
                                         "five", "six", "seven", "eight", "nine"};
    QStringList keys;
    for (const QString &token : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (named.contains(token)) {
            keys << named.value(token);
            continue;
        }
        // A token outside the table may hold only digits and points: digitValue() is -1 for other
        // characters and would index before the array. "1.5" becomes one, dot, five.
        for (const QChar ch : token)
            keys << (ch == QLatin1Char('.') ? QStringLiteral("dot") : QLatin1String(digits[ch.digitValue()]));
    }
    return keys;
}

} // namespace

// Qt Test runs each test slot between init() and cleanup(), and does so again for each data row,
// so every run starts with a new environment. Tests that need the whole shell call makeWindow();
// the others build the dialog or calculator they check on the stack or under a plain parent
// widget.
class TestShellDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void issuesFollowTheProjectAndNavigate();
    void issuesWithoutAList();
    void issuesOpenWideEnoughForTheirMessages();
    void issuesShowScriptMessages();
    void calculatorSequences_data();
    void calculatorSequences();
    void calculatorIntegerConversions();
    void calculatorTypedKeys();
    void calculatorKeepsItsPlace();
    void aboutBox();

private:
    MainWindow *makeWindow();

    // Declared before the window so that, even without cleanup(), the window is destroyed first.
    std::unique_ptr<ShellEnvironment> m_env;
    std::unique_ptr<MainWindow> m_window;
};

void TestShellDialogs::init()
{
    m_env = std::make_unique<ShellEnvironment>();
}

void TestShellDialogs::cleanup()
{
    // The window goes before the environment because it writes its panel state to the
    // environment's settings while it is being destroyed, as calculatorKeepsItsPlace() shows.
    m_window.reset();
    m_env.reset();
}

// Builds a main window with the test editors, the text editors and the shell dialogs installed.
// The result belongs to m_window and is valid until the next makeWindow() or cleanup();
// controllers and panels obtained from it go with it.
MainWindow *TestShellDialogs::makeWindow()
{
    // An old window must be gone before the new one is built, so that what it saves on destruction
    // is there for the new one to read. Assigning to m_window alone would build the new window
    // first.
    m_window.reset();
    installCodeEditor();
    QEditorFactories factories = testEditorFactories();
    addTextEditors(factories);
    factories.tools.append(installShellDialogs);
    m_window = std::make_unique<MainWindow>(factories, false);
    return m_window.get();
}

void TestShellDialogs::issuesFollowTheProjectAndNavigate()
{
    QInterface *c = makeWindow()->controller();
    auto *issues = qobject_cast<ErrorDlg *>(c->issuesWindow());
    QVERIFY(issues);
    QCOMPARE(issues->windowTitle(), QStringLiteral("Issues"));
    QVERIFY(issues->minimumSize() == QSize(400, 300));
    // The window already has a list before any project file is opened: that of the project the
    // shell starts with.
    QCOMPARE(issues->model(), &c->project()->messages);

    QTemporaryDir dir;
    QVERIFY(writeFixture(dir.path()));
    QVERIFY(c->openProject(dir.filePath(QStringLiteral("fx.def"))));
    QProject *p = c->project();
    // fx.cns is named by both cns and st and counts once as a state file, two.st is the second.
    QCOMPARE(p->stateCount(), 2);
    QCOMPARE(issues->model(), &p->messages);
    QCOMPARE(issues->listView()->model(), &p->messages);

    // The checks of the texts come in by themselves.
    auto rowOf = [p](QProjectFileType type, const QString &text) {
        for (int row = 0; row < p->messages.rowCount(); ++row) {
            const QMessage m = p->messages.at(row);
            if (m.fileType == type && m.text.contains(text))
                return row;
        }
        return -1;
    };
    // Keeps the event loop running until the message arrives or the macro's time limit passes; a
    // plain QVERIFY here would look before the checks have run.
    QTRY_VERIFY(rowOf(FileST, QStringLiteral("nosuchtrigger")) >= 0);
    const int defRow = rowOf(FileDEF, QStringLiteral("Unknown 'Info' parameter"));
    QVERIFY(defRow >= 0);

    // Check errors, and a click on the error indicator, show the window.
    QVERIFY(!issues->isVisible());
    c->actions()->action(QStringLiteral("file_check_errors"))->trigger();
    QVERIFY(issues->isVisible());
    issues->hide();
    QTest::mouseClick(c->errorIndicator(), Qt::LeftButton);
    QVERIFY(issues->isVisible());
    // The window must be on screen before mouse events are sent to positions in its list.
    QVERIFY(QTest::qWaitForWindowExposed(issues));

    // A real double click on the second state file's message.
    QSignalSpy navigate(issues, &ErrorDlg::navigateTo);
    QListView *view = issues->listView();
    const QModelIndex stIndex = p->messages.index(rowOf(FileST, QStringLiteral("nosuchtrigger")));
    QCOMPARE(stIndex.data().toString(), QStringLiteral("ST 2(11): Unknown trigger 'nosuchtrigger'"));
    QCOMPARE(p->messages.index(defRow).data(Qt::DecorationRole).isNull(), false);
    // The clicks below use the item's visual rectangle, which lies inside the viewport only when
    // the row is scrolled into view.
    view->scrollTo(stIndex);
    issues->grab().save(screenshotFolder() + QStringLiteral("/issues_window.png"));
    // Item views report a double click only on the item that was pressed before, so a single click
    // comes first. Both go to the viewport, whose coordinates visualRect() uses. The count of 1
    // afterwards also shows that the single click does not navigate.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(stIndex).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(stIndex).center());
    QCOMPARE(navigate.count(), 1);
    QCOMPARE(navigate.at(0).at(0).value<QProjectFileType>(), FileST);
    QCOMPARE(navigate.at(0).at(1).toInt(), 1);
    QCOMPARE(navigate.at(0).at(2).toInt(), 11);
    QCOMPARE(navigate.at(0).at(3).toInt(), 10);

    // The program lands on the second state file, at that line and column.
    auto *ws = qobject_cast<QTextWorkspace *>(c->workspace(0));
    QVERIFY(ws);
    // Editor 4 is the one for the states and editor 0 the one for the definitions. Both show their
    // text in the same text workspace, so ws stays valid across the switch and only its document
    // changes.
    QCOMPARE(c->currentEditorIndex(), 4);
    QCOMPARE(ws->editor()->document(), p->states.at(1)->document);
    QCOMPARE(ws->tabBar()->currentIndex(), 1);
    QCOMPARE(ws->editor()->textCursor().blockNumber(), 10);
    QCOMPARE(ws->editor()->textCursor().positionInBlock(), 11);

    // A message of the DEF goes to the definitions.
    issues->dblClick(p->messages.index(defRow));
    // Calls the slot directly, which takes the same path as the double click from the list on. The
    // file index is 0, and the cursor lands at the start of "bogusline".
    QCOMPARE(navigate.count(), 2);
    QCOMPARE(navigate.at(1).at(0).value<QProjectFileType>(), FileDEF);
    QCOMPARE(navigate.at(1).at(1).toInt(), 0);
    QCOMPARE(c->currentEditorIndex(), 0);
    QCOMPARE(ws->editor()->document(), p->definitions->document);
    QCOMPARE(ws->editor()->textCursor().blockNumber(), 4);
    QCOMPARE(ws->editor()->textCursor().positionInBlock(), 0);

    // Back to the first state file from the second, when the states are current.
    c->setCurrentEditor(4);
    // With the states editor already current, navigateTo() has no editor to switch and must still
    // change the file tab from 1 to 0.
    ws->tabBar()->setCurrentIndex(1);
    c->navigateTo(FileST, 0, 2, 3);
    QCOMPARE(ws->editor()->document(), p->states.at(0)->document);
    QCOMPARE(ws->editor()->textCursor().blockNumber(), 3);

    // The list follows the current tab, and a closed tab.
    c->newProject(false);
    QProject *other = c->project();
    QVERIFY(other != p);
    QCOMPARE(issues->model(), &other->messages);
    // The new project's tab was added last, so the one before it belongs to p.
    c->tabBar()->setCurrentIndex(c->tabBar()->count() - 2);
    QCOMPARE(c->project(), p);
    QCOMPARE(issues->model(), &p->messages);
    // Closes p's tab. The check after it asks the controller for the current project again instead
    // of using p.
    c->fileClose();
    QCOMPARE(issues->model(), &c->project()->messages);
    QVERIFY(issues->isVisible());
    // Close only hides the window.
    issues->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
    QVERIFY(!issues->isVisible());
}

void TestShellDialogs::issuesWithoutAList()
{
    ErrorDlg dialog;
    QSignalSpy navigate(&dialog, &ErrorDlg::navigateTo);
    dialog.setModel(nullptr);
    // Having no model and having an empty one are both accepted; what counts is that no row is
    // shown.
    QCOMPARE(dialog.listView()->model() ? dialog.listView()->model()->rowCount() : 0, 0);
    // An invalid index, as from a click beside the rows, must be ignored both without a list and
    // after a list has gone. The signal count of 0 at the end covers both calls.
    dialog.dblClick(QModelIndex());
    // A list that goes away leaves nothing behind to click.
    {
        // The project is destroyed at the end of this block while the dialog still shows its list.
        // The dialog has to notice that by itself and drop its model, since nobody calls
        // setModel() again.
        QProject project;
        dialog.setModel(&project.messages);
        QCOMPARE(dialog.model(), &project.messages);
    }
    QVERIFY(!dialog.model());
    dialog.dblClick(QModelIndex());
    QCOMPARE(navigate.count(), 0);
}

void TestShellDialogs::issuesOpenWideEnoughForTheirMessages()
{
    QMessageList list;
    // Registers with the list and is declared after it, so it is destroyed first.
    QMessages states(FileST, &list);
    states.add(QMessage::Error, QStringLiteral("Missing required parameter 'v' or 'fv' for the 'VarSet' controller"), 10, 120);
    states.add(QMessage::Warning, QStringLiteral("Short"), 1, 3);
    // Brings the added messages into the list's rows, which are read right after this.
    list.refresh();
    ErrorDlg dialog;
    dialog.setModel(&list);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListView *view = dialog.listView();
    const int longest = view->fontMetrics().horizontalAdvance(list.index(0).data().toString());
    // Guards the test itself: 400 is the window's minimum width, so a shorter text could fit
    // without the window having widened at all.
    QVERIFY(longest > 400);
    // The text starts at the item's left edge, so that offset counts too. On failure the two
    // widths are printed, as they depend on the font in use.
    QVERIFY2(view->visualRect(list.index(0)).left() + longest <= view->viewport()->width(),
             qPrintable(QStringLiteral("%1 in %2").arg(longest).arg(view->viewport()->width())));
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    // Widening for a long message has its limit at the screen's usable width.
    QVERIFY(dialog.width() <= dialog.screen()->availableGeometry().width());
    dialog.grab().save(screenshotFolder() + QStringLiteral("/issues_wide.png"));
    // The user's own width stays when it is wider.
    dialog.hide();
    // Showing the window again may widen it for its messages but must not shrink a width that is
    // already larger.
    dialog.resize(dialog.width() + 50, dialog.height());
    const int widened = dialog.width();
    dialog.show();
    QCOMPARE(dialog.width(), widened);
}

void TestShellDialogs::issuesShowScriptMessages()
{
    // The script messages are one list shared by the whole process, so it is emptied before the
    // test and again at its end; leftovers would make the script view visible too early here.
    scriptMessages().clear();
    ErrorDlg dialog;
    dialog.show();
    // The script view shows only while there are script messages. The dialog must be shown before
    // this can be tested, because a child of a hidden window is never visible.
    QVERIFY(!dialog.scriptView()->isVisible());
    scriptMessages().add(QMessage::Info, QStringLiteral("kfm 320x240"));
    QVERIFY(dialog.scriptView()->isVisible());
    QCOMPARE(dialog.scriptView()->model()->index(0, 0).data().toString(), QStringLiteral("kfm 320x240"));
    // The script output stays apart from the project's own list.
    QProject project;
    // Giving the dialog a project's list must neither copy the script output into that list nor
    // depend on it.
    dialog.setModel(&project.messages);
    for (int row = 0; row < project.messages.rowCount(); ++row)
        QVERIFY(!project.messages.at(row).text.contains(QStringLiteral("320x240")));
    dialog.grab().save(screenshotFolder() + QStringLiteral("/issues_script_messages.png"));
    scriptMessages().clear();
    QVERIFY(!dialog.scriptView()->isVisible());
}

// Each row holds the keys to press, the text expected in the display and the number of
// division-by-zero boxes expected.
void TestShellDialogs::calculatorSequences_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("divisionsByZero");

    QTest::newRow("leading zero") << "0 7" << "7" << 0;
    QTest::newRow("zero stays") << "0 0" << "0" << 0;
    QTest::newRow("point first") << ". 5" << "0.5" << 0;
    QTest::newRow("one point only") << "1.5 . 2" << "1.52" << 0;
    // Results are shown with six significant digits, so 2/3 ends in a rounded 7 and a million
    // turns into exponent form.
    QTest::newRow("six digits") << "2 / 3 =" << "0.666667" << 0;
    QTest::newRow("exponent form") << "1000 * 1000 =" << "1e+06" << 0;
    QTest::newRow("pi") << "pi" << "3.14159" << 0;
    QTest::newRow("empty second operand") << "5 + =" << "5" << 0;
    // Operators do not chain: the second "+" drops the pending "2 +" and takes the 3 as the new
    // first operand, so the result is 3 + 4 = 7 and not 9.
    QTest::newRow("operator replaced") << "2 + 3 + 4 =" << "7" << 0;
    QTest::newRow("equals") << "2 + 3 =" << "5" << 0;
    // A second "=" repeats the last operation with the same second operand: 2 + 3 = 5, then 5 + 3
    // = 8.
    QTest::newRow("equals again") << "2 + 3 = =" << "8" << 0;
    // Back on a one-digit operand leaves the display empty, not at 0. An "=" then finds no second
    // operand and gives back the first, 9. On a finished result, back gives 0 instead.
    QTest::newRow("back empties") << "9 + 9 back" << "" << 0;
    QTest::newRow("back then equals") << "9 + 9 back =" << "9" << 0;
    QTest::newRow("back clears a result") << "2 + 3 = back" << "0" << 0;
    QTest::newRow("digit after result") << "2 + 3 = 7" << "7" << 0;
    QTest::newRow("result as first operand") << "2 + 3 = * 2 =" << "10" << 0;
    QTest::newRow("equals without operator") << "5 =" << "5" << 0;
    QTest::newRow("equals without operator twice") << "42 = =" << "42" << 0;
    // Factorials wrap at 32 bits: 13! is 6227020800, and less 4294967296 that leaves 1932053504.
    // 33! contains the factor 2 exactly 31 times, which leaves only the sign bit; 34! contains it
    // 32 times, so from there on the answer is 0.
    QTest::newRow("factorial 13") << "13 !n" << "1932053504" << 0;
    QTest::newRow("factorial 17") << "17 !n" << "-288522240" << 0;
    QTest::newRow("factorial 33") << "33 !n" << "-2147483648" << 0;
    QTest::newRow("factorial 34") << "34 !n" << "0" << 0;
    QTest::newRow("factorial negative") << "5 +- !n" << "1" << 0;
    // The bit keys work on the value converted by toInt32(): 2.5 becomes 3 and ~3 is -4, while
    // -2.5 becomes -2 and ~-2 is 1. 4294967295 wraps to -1, whose complement is 0.
    QTest::newRow("complement 2.5") << "2.5 ~" << "-4" << 0;
    QTest::newRow("complement -2.5") << "2.5 +- ~" << "1" << 0;
    QTest::newRow("complement of all bits") << "4294967295 ~" << "0" << 0;
    QTest::newRow("remainder by zero") << "7 % 0 =" << "0" << 1;
    // The remainder takes the sign of the first operand, as in C++: -7 % 3 is -1, not 2.
    QTest::newRow("remainder sign") << "7 +- % 3 =" << "-1" << 0;
    // The smallest 32-bit integer divided by -1 overflows, and C++ leaves its remainder undefined,
    // so this case needs an answer of its own: 0.
    QTest::newRow("remainder by -1") << "2147483648 +- % 1 +- =" << "0" << 0;
    QTest::newRow("division by zero") << "7 / 0 =" << "0" << 1;
    QTest::newRow("reciprocal of zero") << "0 1/x" << "0" << 1;
    QTest::newRow("reciprocal") << "4 1/x" << "0.25" << 0;
    QTest::newRow("power") << "2 ** 10 =" << "1024" << 0;
    QTest::newRow("and of wrapped") << "4294967295 & 255 =" << "255" << 0;
    QTest::newRow("or") << "12 | 3 =" << "15" << 0;
    QTest::newRow("xor") << "6 ^ 3 =" << "5" << 0;
    // The expected text only stands for "not a number"; the test looks for "nan" alone, since the
    // sign printed with it differs between platforms.
    QTest::newRow("square root of negative") << "4 +- sqrt" << "-nan" << 0;
    QTest::newRow("sign") << "4 +-" << "-4" << 0;
    QTest::newRow("one-operand key on the result") << "2 + 7 = sqrt" << "3" << 0;
    QTest::newRow("sign of the result") << "2 + 3 = +-" << "-5" << 0;
    QTest::newRow("on the result, then on") << "9 + 7 = sqrt + 1 =" << "5" << 0;
    // The one-operand key on a result also forgets the last operation. If it did not, the final
    // "=" would repeat "+ 7" and show 11 instead of 4.
    QTest::newRow("operator dropped") << "9 + 7 = sqrt =" << "4" << 0;
    QTest::newRow("clear") << "9 + 7 clear 1 =" << "1" << 0;
    QTest::newRow("sine") << "0 sin" << "0" << 0;
    QTest::newRow("cosine") << "0 cos" << "1" << 0;
}

void TestShellDialogs::calculatorSequences()
{
    QFETCH(QString, sequence);
    QFETCH(QString, shown);
    QFETCH(int, divisionsByZero);
    // The scripted prompt records message boxes instead of opening them, so an error does not
    // block the test. It is new for each row, which lets the count below start from 0.
    ScriptedPrompt &prompt = *m_env->prompt;
    Calculator calculator;
    for (const QString &name : calculatorKeys(sequence)) {
        QPushButton *key = calculator.key(name);
        QVERIFY2(key, qPrintable(name));
        key->click();
    }
    if (shown == QLatin1String("-nan"))
        QVERIFY(calculator.display()->text().contains(QLatin1String("nan")));
    else
        QCOMPARE(calculator.display()->text(), shown);
    QCOMPARE(prompt.count(QStringLiteral("critical")), divisionsByZero);
    // Checks every recorded box, so a box of another kind fails the row as well.
    for (const ScriptedPrompt::Shown &box : prompt.shown) {
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text, QStringLiteral("Division by zero."));
    }
}

void TestShellDialogs::calculatorIntegerConversions()
{
    // Beyond 32 bits the value wraps; what has no integer value is 0.
    QCOMPARE(Calculator::toInt32(2.5), 3);
    QCOMPARE(Calculator::toInt32(-2.5), -2);
    // 2147483648 is one past the largest value and wraps to the smallest. That is written as
    // -2147483647 - 1 because 2147483648 itself does not fit a 32-bit int literal.
    QCOMPARE(Calculator::toInt32(2147483648.0), qint32(-2147483647 - 1));
    QCOMPARE(Calculator::toInt32(4294967296.0 + 5), 5);
    QCOMPARE(Calculator::toInt32(-4294967296.0 - 5), -5);
    // 1e300 as a double is a multiple of 2^32, so wrapping also gives 0 here. Infinity and NaN
    // have no remainder to wrap to and need the fixed 0.
    QCOMPARE(Calculator::toInt32(1e300), 0);
    QCOMPARE(Calculator::toInt32(std::numeric_limits<double>::infinity()), 0);
    QCOMPARE(Calculator::toInt32(std::numeric_limits<double>::quiet_NaN()), 0);

    // A huge n answers 0 (its factorial is past any int).
    Calculator calculator;
    // These must come back at once, without multiplying up to n. The 20-digit number is 1e20 as a
    // double and wraps to 1661992960, still far beyond 34. The third reaches a huge n through two
    // reciprocals instead of typing it.
    for (const char *n : {"2147483647 !n", "99999999999999999999 !n", "2147483647 1/x 1/x !n"}) {
        calculator.key(QStringLiteral("clear"))->click();
        for (const QString &name : calculatorKeys(QLatin1String(n)))
            calculator.key(name)->click();
        QCOMPARE(calculator.display()->text(), QStringLiteral("0"));
    }
    // At the largest value, a counter that runs up to and including n would step past its own
    // type. Zero and negative values give the empty product, 1.
    QCOMPARE(Calculator::factorial(std::numeric_limits<qint32>::max()), 0);
    QCOMPARE(Calculator::factorial(0), 1);
    QCOMPARE(Calculator::factorial(std::numeric_limits<qint32>::min()), 1);
}

void TestShellDialogs::calculatorTypedKeys()
{
    QWidget parent;
    // Owned by the parent. It is a window of its own, so it can be visible although the parent is
    // never shown.
    auto *calculator = new Calculator(&parent);
    calculator->show();
    QLineEdit *line = calculator->display();
    QTest::keyClicks(calculator, QStringLiteral("12"));
    QTest::keyClick(calculator, Qt::Key_Plus, Qt::ShiftModifier);
    QTest::keyClick(calculator, Qt::Key_3, Qt::KeypadModifier);
    // The comma key types the decimal point, while the period key is among the ignored ones below.
    QTest::keyClick(calculator, Qt::Key_Comma);
    QTest::keyClick(calculator, Qt::Key_5);
    QCOMPARE(line->text(), QStringLiteral("3.5"));
    // The keypad's Enter acts as "=": 12 + 3.5 is 15.5. The main Return key is a different key
    // code and does nothing.
    QTest::keyClick(calculator, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(line->text(), QStringLiteral("15.5"));
    // Ignored: Return, the "." key, a key with Control, Escape (which would
    // otherwise close the window).
    QTest::keyClick(calculator, Qt::Key_Return);
    QTest::keyClick(calculator, Qt::Key_Period);
    QTest::keyClick(calculator, Qt::Key_7, Qt::ControlModifier);
    QTest::keyClick(calculator, Qt::Key_Escape);
    QCOMPARE(line->text(), QStringLiteral("15.5"));
    QVERIFY(calculator->isVisible());
    QTest::keyClick(calculator, Qt::Key_Delete);
    QCOMPARE(line->text(), QStringLiteral("0"));
    // Delete clears the pending "6 -" too. Then 6 times 72, with the 2 taken away by Backspace, is
    // 6 * 7 = 42.
    QTest::keyClicks(calculator, QStringLiteral("6-"));
    QTest::keyClick(calculator, Qt::Key_Delete);
    QTest::keyClicks(calculator, QStringLiteral("6"));
    QTest::keyClick(calculator, Qt::Key_multiply);
    QTest::keyClicks(calculator, QStringLiteral("72"));
    QTest::keyClick(calculator, Qt::Key_Backspace);
    QTest::keyClick(calculator, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(line->text(), QStringLiteral("42"));
    QTest::keyClicks(calculator, QStringLiteral("8"));
    QTest::keyClick(calculator, Qt::Key_division);
    QTest::keyClick(calculator, Qt::Key_4);
    QTest::keyClick(calculator, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(line->text(), QStringLiteral("2"));

    // Copy takes the display; paste takes a whole number only.
    QTest::keyClick(calculator, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2"));
    // Only the number on the first line is taken; the leading space and the second line are
    // dropped.
    QGuiApplication::clipboard()->setText(QStringLiteral(" 1234567890\nmore"));
    QTest::keyClick(calculator, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(line->text(), QStringLiteral("1234567890"));
    QTest::keyClick(calculator, Qt::Key_Minus);
    QTest::keyClick(calculator, Qt::Key_1);
    QTest::keyClick(calculator, Qt::Key_Enter, Qt::KeypadModifier);
    // Pasted digits stay as they are, but a computed result has six significant digits: 1234567889
    // shows as 1.23457e+09.
    QCOMPARE(line->text(), QStringLiteral("1.23457e+09"));
    QGuiApplication::clipboard()->setText(QStringLiteral("two"));
    QTest::keyClick(calculator, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(line->text(), QStringLiteral("0"));

    QCOMPARE(calculator->windowTitle(), QStringLiteral("Calculator"));
    // In a button's text a single "&" marks a shortcut letter, so it is doubled to show one.
    QCOMPARE(calculator->key(QStringLiteral("band"))->text(), QStringLiteral("&&"));
    QCOMPARE(calculator->minimumSize(), QSize(231, 152));
    calculator->resize(260, 170);
    calculator->grab().save(screenshotFolder() + QStringLiteral("/calculator.png"));
}

void TestShellDialogs::calculatorKeepsItsPlace()
{
    // The settings belong to the environment and outlive each window, which is how one window's
    // state reaches the next.
    QMugenModel &s = *m_env->settings;
    QInterface *c = makeWindow()->controller();
    auto *calculator = qobject_cast<Calculator *>(c->floatingPanel(QStringLiteral("calculator")));
    QVERIFY(calculator && !calculator->isVisible());
    // Its View action shows it, and no box.
    const int before = m_env->prompt->count(QStringLiteral("information"));
    c->actions()->action(QStringLiteral("view_calculator"))->trigger();
    QVERIFY(calculator->isVisible());
    QCOMPARE(m_env->prompt->count(QStringLiteral("information")), before);
    calculator->key(QStringLiteral("four"))->click();
    // Closing only hides the calculator: shown again, it still displays the 4.
    calculator->close();
    QVERIFY(!calculator->isVisible());
    c->actions()->action(QStringLiteral("view_calculator"))->trigger();
    QCOMPARE(calculator->display()->text(), QStringLiteral("4"));
    calculator->setGeometry(QRect(QPoint(60, 70), calculator->size()));
    // Destroying the window saves the calculator's visibility and position. Both c and calculator
    // are dangling from here on and are fetched again from the next window.
    m_window.reset();
    QCOMPARE(s["show_calculator"].toBool(), true);
    QCOMPARE(s["calculator_x"].toInt(), 60);
    QCOMPARE(s["calculator_y"].toInt(), 70);

    c = makeWindow()->controller();
    calculator = qobject_cast<Calculator *>(c->floatingPanel(QStringLiteral("calculator")));
    QVERIFY(calculator && calculator->isVisible());
    QCOMPARE(calculator->geometry().topLeft(), QPoint(60, 70));
    // Closing the main window, as the user ends the program, keeps the
    // calculator open for the next start.
    s["confirm_close"] = false;
    calculator->setGeometry(QRect(QPoint(80, 90), calculator->size()));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_window->close());
    // On its way out the application closes every window.
    calculator->close();
    m_window.reset();
    QCOMPARE(s["show_calculator"].toBool(), true);
    QCOMPARE(s["calculator_x"].toInt(), 80);
    QCOMPARE(s["calculator_y"].toInt(), 90);
    c = makeWindow()->controller();
    calculator = qobject_cast<Calculator *>(c->floatingPanel(QStringLiteral("calculator")));
    QVERIFY(calculator && calculator->isVisible());
    // Hidden while the main window is still open, this does count as the user's choice and is
    // saved as false.
    calculator->hide();
    m_window.reset();
    QCOMPARE(s["show_calculator"].toBool(), false);
    c = makeWindow()->controller();
    QVERIFY(!c->floatingPanel(QStringLiteral("calculator"))->isVisible());
}

void TestShellDialogs::aboutBox()
{
    AboutDlg about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About..."));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("name"))->text(), QStringLiteral("Zandrel"));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("ver"))->text(), AboutDlg::versionText());
    QVERIFY(about.findChild<QLabel *>(QStringLiteral("label_2"))->text().startsWith(QLatin1String("Author: ")));
    QVERIFY(!about.findChild<QLabel *>(QStringLiteral("label"))->pixmap().isNull());
    QCOMPARE(about.tabs()->count(), 2);
    QCOMPARE(about.tabs()->currentIndex(), 0);
    QCOMPARE(about.tabs()->tabText(0), QStringLiteral("Acknowledgements"));
    QCOMPARE(about.tabs()->tabText(1), QStringLiteral("Legal information"));
    // Covers the text fields on both tabs: they can be read but not edited, and keep no undo
    // history.
    for (QPlainTextEdit *names : about.findChildren<QPlainTextEdit *>()) {
        QVERIFY(names->isReadOnly());
        QVERIFY(!names->isUndoRedoEnabled());
    }
    const QString legal = about.legalNotice()->text();
    for (const char *library : {"Qt", "uchardet", "Lua", "luabind", "zlib", "libdeflate", "without warranty"})
        QVERIFY2(legal.contains(QLatin1String(library)), library);
    about.show();
    about.grab().save(screenshotFolder() + QStringLiteral("/about_acknowledgements.png"));
    about.tabs()->setCurrentIndex(1);
    about.grab().save(screenshotFolder() + QStringLiteral("/about_legal.png"));

    // Help > About runs it modally over the main window; OK closes it.
    QInterface *c = makeWindow()->controller();
    bool shown = false;
    // Queued before the action runs, because trigger() does not return until the modal box is
    // closed. The timer fires inside the box's own event loop, notes that the box is modal and
    // presses OK, which lets trigger() return. Capturing shown by reference works because this
    // function is still waiting there.
    QTimer::singleShot(0, this, [&shown] {
        auto *box = qobject_cast<AboutDlg *>(QApplication::activeModalWidget());
        shown = box && box->isModal();
        if (box)
            box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    c->actions()->action(QStringLiteral("help_about"))->trigger();
    QVERIFY(shown);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestShellDialogs)
#include "tst_shelldialogs.moc"
