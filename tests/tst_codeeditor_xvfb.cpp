// Typing in the code editor on a real display: the completion popup opens,
// follows the typed word, closes and inserts a choice; keys the editor handles
// itself (Insert, the hidden pointer); a paste from a clipboard no program
// owns; a long line drawn as far as it shows, with the cursor of a focused
// view. Skipped offscreen, where popups take no keys.

#include "scriptedprompt.h"
#include "testpaths.h"

#include "editor/codeeditorinstall.h"
#include "editor/qtextdoclayout.h"
#include "editor/qtexteditor.h"
#include "qmodelstartup.h"
#include "syntax/qmugensyntaxprocessor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

class TestCodeEditorInput : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QModelStartup> m_model;
    ScriptedPrompt m_prompt;
    QTemporaryDir m_dir;
    QString m_lists;
    std::unique_ptr<QTextDocument> m_document;
    std::unique_ptr<QTextEditor> m_editor;

    QAbstractItemView *popup() const { return m_editor->completer()->popup(); }
    QString text() const { return m_document->toPlainText(); }
    QString current() const { return popup()->currentIndex().data().toString(); }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("needs a display: runs under a virtual X server");
        QVERIFY(m_dir.isValid());
        QUserPrompt::setInstance(&m_prompt);
        m_model = std::make_unique<QModelStartup>(QString());
        installCodeEditor();
        m_lists = m_dir.filePath(QStringLiteral("completer.xml"));
        QVERIFY(writeAll(m_lists, "<completion>"
                                  "<model prefix=\"type=\"><word value=\"ChangeAnim\"/><word value=\"ChangeState\"/>"
                                  "<word value=\"Null\"/></model>"
                                  "<model prefix=\"=\"><word value=\"Anim\"/><word value=\"AnimElem\"/>"
                                  "<word value=\"Time\"/></model>"
                                  "<model prefix=\"var\"><word value=\"Value\"/><word value=\"Variable\"/></model>"
                                  "<model prefix=\"\"><word value=\"trigger1\"/><word value=\"type\"/>"
                                  "<word value=\"value\"/></model>"
                                  "</completion>"));
    }

    void init()
    {
        m_document = std::make_unique<QTextDocument>();
        m_document->setDocumentLayout(new QTextDocLayout(m_document.get()));
        m_editor = std::make_unique<QTextEditor>();
        m_editor->setDocument(m_document.get());
        QVERIFY(m_editor->loadCompleter(m_lists));
        m_editor->resize(600, 300);
        m_editor->show();
        m_editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
        m_editor->setFocus();
    }

    void cleanup()
    {
        m_editor.reset();
        m_document.reset();
    }

    void cleanupTestCase()
    {
        m_model.reset();
        QUserPrompt::setInstance(nullptr);
    }

    void typingAndChoosing()
    {
        QTest::keyClicks(m_editor.get(), QStringLiteral("type = "));
        QTRY_VERIFY(popup()->isVisible());
        QCOMPARE(m_editor->completer()->model()->rowCount(), 3);
        QTest::keyClicks(m_editor.get(), QStringLiteral("ch"));
        QVERIFY(popup()->isVisible());
        QCOMPARE(current(), QStringLiteral("ChangeAnim"));
        QTest::keyClick(popup(), Qt::Key_Down);
        QCOMPARE(current(), QStringLiteral("ChangeState"));
        // Return belongs to the popup: it chooses, and the typed part keeps its case.
        QTest::keyClick(popup(), Qt::Key_Return);
        QTRY_VERIFY(!popup()->isVisible());
        QCOMPARE(text(), QStringLiteral("type = changeState"));

        // Return on its own makes a new line and opens nothing.
        QTest::keyClick(m_editor.get(), Qt::Key_Return);
        QVERIFY(!popup()->isVisible());
        QCOMPARE(m_document->blockCount(), 2);

        // The first word of a line opens the list of line starts.
        QTest::keyClicks(m_editor.get(), QStringLiteral("tr"));
        QTRY_VERIFY(popup()->isVisible());
        QCOMPARE(current(), QStringLiteral("trigger1"));
        // Tab chooses too.
        QTest::keyClick(popup(), Qt::Key_Tab);
        QTRY_VERIFY(!popup()->isVisible());
        QCOMPARE(m_document->lastBlock().text(), QStringLiteral("trigger1"));

        // After "=" the trigger list, also when a digit stands before it.
        QTest::keyClicks(m_editor.get(), QStringLiteral(" = "));
        QTRY_VERIFY(popup()->isVisible());
        QCOMPARE(m_editor->completer()->model()->index(0, 0).data().toString(), QStringLiteral("Anim"));
        // A word shorter than what was typed replaces it.
        QTest::keyClicks(m_editor.get(), QStringLiteral("animel"));
        QCOMPARE(current(), QStringLiteral("AnimElem"));
        QTest::keyClick(popup(), Qt::Key_Up);
        QCOMPARE(current(), QStringLiteral("Anim"));
        QTest::keyClick(popup(), Qt::Key_Enter);
        QTRY_VERIFY(!popup()->isVisible());
        QCOMPARE(m_document->lastBlock().text(), QStringLiteral("trigger1 = Anim"));
    }

    void openingAndClosing()
    {
        // A key preceded by a letter does not match; preceded by "=" it does.
        QTest::keyClicks(m_editor.get(), QStringLiteral("a = 1,"));
        QVERIFY(!popup()->isVisible());
        QTest::keyClicks(m_editor.get(), QStringLiteral("xvar"));
        QVERIFY(!popup()->isVisible());
        QTest::keyClick(m_editor.get(), Qt::Key_Return);
        QTest::keyClicks(m_editor.get(), QStringLiteral("a=var"));
        QTRY_VERIFY(popup()->isVisible());
        QCOMPARE(m_editor->completer()->model()->index(1, 0).data().toString(), QStringLiteral("Variable"));
        // Shift alone keeps it; a separator closes it.
        QTest::keyClick(m_editor.get(), Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY(popup()->isVisible());
        QTest::keyClick(m_editor.get(), Qt::Key_Comma);
        QVERIFY(!popup()->isVisible());
        // "(" is no separator: the list opens after it.
        QTest::keyClicks(m_editor.get(), QStringLiteral(" = ("));
        QTRY_VERIFY(popup()->isVisible());
        // Alt closes it; Escape too.
        QTest::keyClick(m_editor.get(), Qt::Key_T, Qt::AltModifier);
        QVERIFY(!popup()->isVisible());
        QTest::keyClicks(m_editor.get(), QStringLiteral(" = "));
        QTRY_VERIFY(popup()->isVisible());
        QTest::keyClick(popup(), Qt::Key_Escape);
        QTRY_VERIFY(!popup()->isVisible());
        QVERIFY(text().endsWith(QLatin1String(" = ")));
        // Backspace edits the text while the popup is open.
        QTest::keyClicks(m_editor.get(), QStringLiteral("= ti"));
        QTRY_VERIFY(popup()->isVisible());
        QCOMPARE(current(), QStringLiteral("Time"));
        QTest::keyClick(m_editor.get(), Qt::Key_Backspace);
        QVERIFY(text().endsWith(QLatin1String("= t")));
    }

    // Once the typed word starts no word of the list the popup closes, so
    // that Return makes the new line the user asked for.
    void returnAfterAWordTheListLacks()
    {
        QTest::keyClicks(m_editor.get(), QStringLiteral("trigger1 = "));
        QTRY_VERIFY(popup()->isVisible());
        QTest::keyClicks(m_editor.get(), QStringLiteral("ti"));
        QVERIFY(popup()->isVisible());
        QTest::keyClicks(m_editor.get(), QStringLiteral("x"));
        QVERIFY(!popup()->isVisible());
        QTest::keyClick(m_editor.get(), Qt::Key_Return);
        QCOMPARE(text(), QStringLiteral("trigger1 = tix\n"));
        QVERIFY(!popup()->isVisible());
    }

    // Comments are prose: the lists that would open after "=" or at a line's
    // start stay closed inside them, and open again on the next line.
    void noPopupInComments()
    {
        QMugenSyntaxProcessor processor(m_document.get(), nullptr, false);
        QCoreApplication::processEvents();
        QTest::keyClicks(m_editor.get(), QStringLiteral("; type = ch"));
        QVERIFY(!popup()->isVisible());
        QTest::keyClicks(m_editor.get(), QStringLiteral(", then a = "));
        QVERIFY(!popup()->isVisible());
        QTest::keyClick(m_editor.get(), Qt::Key_Return);
        QTest::keyClicks(m_editor.get(), QStringLiteral("x = 1 ;var"));
        QVERIFY(!popup()->isVisible());
        QTest::keyClick(m_editor.get(), Qt::Key_Return);
        QTest::keyClicks(m_editor.get(), QStringLiteral("type = "));
        QTRY_VERIFY(popup()->isVisible());
        QCOMPARE(text(), QStringLiteral("; type = ch, then a = \nx = 1 ;var\ntype = "));
        QTest::keyClick(popup(), Qt::Key_Escape);
    }

    // A chord with Control types nothing, though the display gives it the
    // key's character: it neither opens the list nor closes it. The list
    // goes with the editor out of sight and with the text it was opened for.
    void chordsAndLeavingTheText()
    {
        QTest::keyClick(m_editor.get(), Qt::Key_1, Qt::ControlModifier);
        QVERIFY(!popup()->isVisible());
        QTest::keyClicks(m_editor.get(), QStringLiteral("tr"));
        QTRY_VERIFY(popup()->isVisible());
        QTest::keyClick(m_editor.get(), Qt::Key_2, Qt::ControlModifier);
        QVERIFY(popup()->isVisible());
        QCOMPARE(text(), QStringLiteral("tr"));

        m_editor->hide();
        QVERIFY(!popup()->isVisible());
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
        m_editor->setFocus();
        QTest::keyClicks(m_editor.get(), QStringLiteral(" = "));
        QTRY_VERIFY(popup()->isVisible());
        QTextDocument other;
        m_editor->setDocument(&other);
        QVERIFY(!popup()->isVisible());
        m_editor->setDocument(m_document.get());
    }

    void editorWithoutListsNeverCompletes()
    {
        QTextEditor plain;
        plain.resize(300, 200);
        plain.show();
        plain.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&plain));
        QTest::keyClicks(&plain, QStringLiteral("type = ch"));
        QVERIFY(!plain.completer()->popup()->isVisible());
    }

    void insertAndPointer()
    {
        QTest::keyClicks(m_editor.get(), QStringLiteral("abc"));
        QTest::keyClick(m_editor.get(), Qt::Key_Home);
        QTest::keyClick(m_editor.get(), Qt::Key_Insert, Qt::ControlModifier);
        QVERIFY(!m_editor->overwriteMode());
        QTest::keyClick(m_editor.get(), Qt::Key_Insert);
        QVERIFY(m_editor->overwriteMode());
        QTest::keyClicks(m_editor.get(), QStringLiteral("X"));
        QCOMPARE(text(), QStringLiteral("Xbc"));
        QVERIFY(!m_editor->grab().isNull());
        QCOMPARE(m_editor->viewport()->cursor().shape(), Qt::BlankCursor);
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 20), m_editor->viewport()->mapToGlobal(QPointF(50, 20)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_editor->viewport(), &move);
        QCOMPARE(m_editor->viewport()->cursor().shape(), Qt::IBeamCursor);
    }

    // With no program owning the clipboard, X11 offers data with no formats,
    // which the toolkit's own paste cannot take (it ended the program).
    void pasteWithNothingOnTheClipboard()
    {
        QTest::keyClicks(m_editor.get(), QStringLiteral("abc"));
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("ours"));
        QTRY_VERIFY(clipboard->ownsClipboard());
        clipboard->clear();
        QTRY_VERIFY(!clipboard->ownsClipboard());
        QVERIFY(clipboard->mimeData());
        QVERIFY(clipboard->mimeData()->formats().isEmpty());
        QTest::keyClick(m_editor.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text(), QStringLiteral("abc"));
        m_editor->paste();
        QCOMPARE(text(), QStringLiteral("abc"));
        // A text on the clipboard goes in as ever.
        clipboard->setText(QStringLiteral("def"));
        QTRY_VERIFY(clipboard->ownsClipboard());
        QTest::keyClick(m_editor.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text(), QStringLiteral("abcdef"));
        clipboard->clear();
    }

    // A line longer than the toolkit should draw whole is drawn only as far as
    // the view shows it: pixel for pixel what the toolkit draws of a shorter
    // line with the same characters in sight, colours, tabs, the current
    // line, a selection and both kinds of cursor included.
    void longLineLooksAsAShortOne_data()
    {
        // The view scrolls to show the cursor (position).
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("overwrite");
        // What the line repeats.
        QTest::addColumn<QString>("unit");
        const QString words = QStringLiteral("name\t= \"Kung Fu Man\" x + 1 ");
        QTest::newRow("start, cursor") << 30 << 30 << false << words;
        QTest::newRow("middle, cursor") << 420 << 420 << false << words;
        QTest::newRow("middle, selection past the view") << 3500 << 380 << false << words;
        QTest::newRow("middle, selection into the view") << 5 << 430 << false << words;
        QTest::newRow("middle, block cursor") << 425 << 425 << true << words;
        // Characters without width: the part in sight holds many more
        // characters than the view's width in average ones.
        QTest::newRow("middle, marks") << 420 << 420 << false
                                       << QStringLiteral("e\u0301\u0301\u0301\u0301\u0301\u0301 a\u200b\u200b\u200b\u200b ");
    }

    void longLineLooksAsAShortOne()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(bool, overwrite);
        QFETCH(QString, unit);
        auto lineOf = [&](int length) {
            QString line;
            while (line.size() < length)
                line += unit;
            line.truncate(length);
            return line;
        };
        auto view = [&](QTextDocument &document, QTextEditor &editor, int length, int scroll) {
            document.setDocumentLayout(new QTextDocLayout(&document));
            document.setPlainText(QStringLiteral("[Info]\n") + lineOf(length) + QStringLiteral("\nshort = 1"));
            editor.setLineWrapMode(QPlainTextEdit::NoWrap);
            editor.setDocument(&document);
            editor.resize(600, 200);
            editor.show();
            QVERIFY(QTest::qWaitForWindowExposed(&editor));
            // Colours as a highlighter sets them, over and across the part in sight.
            QTextCharFormat red;
            red.setForeground(Qt::red);
            QTextCharFormat ground;
            ground.setBackground(Qt::cyan);
            ground.setFontWeight(QFont::Bold);
            QList<QTextLayout::FormatRange> formats;
            for (int at = 0; at + 40 < qMin(length, 3000); at += 37)
                formats.append({at, 5, at % 2 ? red : ground});
            document.findBlockByNumber(1).layout()->setFormats(formats);
            QTextCursor cursor(document.findBlockByNumber(1));
            cursor.setPosition(cursor.position() + anchor);
            cursor.setPosition(document.findBlockByNumber(1).position() + position, QTextCursor::KeepAnchor);
            editor.setTextCursor(cursor);
            editor.setOverwriteMode(overwrite);
            if (scroll >= 0)
                editor.horizontalScrollBar()->setValue(scroll);
        };
        QTextDocument longDocument;
        QTextEditor longEditor;
        view(longDocument, longEditor, QTextDocLayout::LongBlockLength + 2000, -1);
        const int scroll = longEditor.horizontalScrollBar()->value();
        QVERIFY(position < 100 || scroll > 0);
        QTextDocument shortDocument;
        QTextEditor shortEditor;
        view(shortDocument, shortEditor, QTextDocLayout::LongBlockLength - 100, scroll);
        QCOMPARE(shortEditor.horizontalScrollBar()->value(), scroll);
        auto picture = [](QTextEditor &editor) {
            editor.activateWindow();
            editor.setFocus();
            [&] { QVERIFY(QTest::qWaitForWindowActive(&editor)); }();
            return editor.viewport()->grab().toImage();
        };
        const QImage shown = picture(longEditor);
        const QImage expected = picture(shortEditor);
        QVERIFY(!QTest::currentTestFailed());
        shown.save(screenshotFolder() + QStringLiteral("/codeeditor_longline.png"));
        if (shown != expected) {
            const QString folder = screenshotFolder();
            shown.save(folder + QStringLiteral("/codeeditor_longline_shown.png"));
            expected.save(folder + QStringLiteral("/codeeditor_longline_expected.png"));
        }
        QVERIFY(shown == expected);
    }
};

QTEST_MAIN(TestCodeEditorInput)
#include "tst_codeeditor_xvfb.moc"
