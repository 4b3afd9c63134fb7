/*
 * Checks the token stream of QTokenizer, and the state it keeps beside it, against small literal
 * texts. Most tests build a tokenizer over a string, step it with next() and compare the returned
 * code with the text, comment, line and position read straight afterwards, since those describe
 * the latest call. The larger tables write their expected tokens in a compact text form, which
 * helpers turn into lists that QCOMPARE can compare and print. Other tests mix next() with the raw
 * reads skipLine() and readUntil(), which move the same cursor but treat position and lead comment
 * differently.
 */
#include "text/qtokenizer.h"

#include <QtTest>

#include <cstring>
#include <memory>

// One token as the tests see it: the code next() returned and the text() read right after it. The
// code -1 is added by the helper below to mark a run that did not end.
struct Tok
{
    int code;
    QString text;
    bool operator==(const Tok &other) const { return code == other.code && text == other.text; }
};
using Toks = QList<Tok>;
// Lets a Toks value travel through a QTest data column and come back out with QFETCH.
Q_DECLARE_METATYPE(Toks)

namespace QTest {
// QCOMPARE uses this to show both lists when they differ, so a failure reads like the rows below,
// with quotes that make blanks and empty texts visible.
template <>
inline char *toString(const Toks &toks)
{
    QStringList parts;
    for (const Tok &t : toks)
        parts << QStringLiteral("%1 '%2'").arg(t.code).arg(t.text);
    // QTest releases the returned string with delete[], so it has to be a fresh new[] copy, which
    // qstrdup gives; the temporary byte array dies with this statement.
    return qstrdup(parts.join(QStringLiteral(" ; ")).toUtf8().constData());
}
} // namespace QTest

// Reads every token, the closing 0 included. Every token but the last
// consumes at least one character, so more calls than that mean a loop.
static Toks tokenize(QTokenizer &tok, qsizetype length)
{
    Toks out;
    // Allows length + 2 calls, one more than the longest valid run. For a text of 3 characters
    // that is 5 calls, where three tokens and the end need 4.
    for (qsizetype calls = 0; calls <= length + 1; ++calls) {
        const int code = tok.next();
        out.append({code, tok.text()});
        if (code == QTokenizer::End)
            return out;
    }
    // No expected list holds -1, so a tokenizer that never ends shows up as a failed comparison
    // instead of a hanging test.
    out.append({-1, QStringLiteral("no end")});
    return out;
}

static Toks tokenize(const QString &text)
{
    QTokenizer tok(text);
    return tokenize(tok, text.size());
}

// Parses "3 Begin ; 4 200 ; 0" into tokens; a code alone has an empty text.
static Toks toks(const QString &list)
{
    // The list is cut at " ; " first, so a token text cannot contain that sequence. "6  ; 0" gives
    // the parts "6 " and "0": the first becomes code 6 with an empty text, because nothing follows
    // its space.
    Toks out;
    for (const QString &part : list.split(QStringLiteral(" ; "))) {
        const qsizetype space = part.indexOf(QLatin1Char(' '));
        if (space < 0)
            out.append({part.toInt(), QString()});
        else
            out.append({part.left(space).toInt(), part.mid(space + 1)});
    }
    return out;
}

// QTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row.
class TestTokenizer : public QObject
{
    Q_OBJECT
private slots:
    void tokens_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<Toks>("expected");
        // The value of line() once the end is reached: 1 plus the line feeds counted on the way.
        QTest::addColumn<int>("finalLine");

        // Rows of the format's reference table (LF written as \n).
        QTest::newRow("group header") << "[Begin Action 200]"
                                      << toks("31 [ ; 3 Begin ; 3 Action ; 4 200 ; 32 ] ; 0") << 1;
        QTest::newRow("frame line") << "-1,0, 0,0, 5"
                                    << toks("4 -1 ; 26 , ; 4 0 ; 26 , ; 4 0 ; 26 , ; 4 0 ; 26 , ; 4 5 ; 0") << 1;
        // The codes are plain numbers rather than enum names, so a row also fails when the value
        // of a code changes.
        QTest::newRow("box declaration") << "Clsn2Default: 1" << toks("3 Clsn2Default ; 33 : ; 4 1 ; 0") << 1;
        QTest::newRow("blend word") << "AS256D128" << toks("3 AS256D128 ; 0") << 1;
        // The token text is not always a slice of the input: a real that starts with a dot gets a
        // zero in front, so ".5" reads "0.5" and "-.25" reads "-0.25". A trailing dot stays bare,
        // as in "1.".
        QTest::newRow("leading dot") << ".5" << toks("5 0.5 ; 0") << 1;
        QTest::newRow("minus leading dot") << "-.25" << toks("5 -0.25 ; 0") << 1;
        QTest::newRow("trailing dot") << "1." << toks("5 1. ; 0") << 1;
        QTest::newRow("lone dot") << ". x" << toks("2 . ; 3 x ; 0") << 1;
        // A minus directly before a digit belongs to the number even right after a name or another
        // number, so "5-3" is 5 and -3, not a subtraction. It takes a blank after the minus to get
        // the operator, code 8.
        QTest::newRow("name minus number") << "a-1" << toks("3 a ; 4 -1 ; 0") << 1;
        QTest::newRow("spaced minus") << "a - b" << toks("3 a ; 8 - ; 3 b ; 0") << 1;
        QTest::newRow("operators") << "<= < != ** &&" << toks("21 <= ; 20 < ; 25 != ; 12 ** ; 14 && ; 0") << 1;
        // The longest operator is taken from the left, so three asterisks are "**" and then "*".
        // The bars row checks the same for "|||".
        QTest::newRow("three asterisks") << "***" << toks("12 ** ; 11 * ; 0") << 1;
        // A run of line ends, empty lines and comment lines collapses into a single code 1, while
        // line() still counts each of the three line feeds and ends at 4.
        QTest::newRow("comment line between") << "x\n\n;c\ny" << toks("3 x ; 1 ; 3 y ; 0") << 4;
        QTest::newRow("two lines") << "a\nb" << toks("3 a ; 1 ; 3 b ; 0") << 2;

        // Further rules.
        QTest::newRow("string") << "\"abc\"" << toks("6 abc ; 0") << 1;
        // With no closing quote the call returns the end code but still hands over the text read
        // so far. The later calls in tokens() then have to give an empty text.
        QTest::newRow("unterminated string") << "\"abc" << toks("0 abc") << 1;
        // A line feed inside quotes is part of the text and is not counted, so the line stays 1.
        QTest::newRow("string over a line feed") << "\"a\nb\" c" << toks("6 a\nb ; 3 c ; 0") << 1;
        QTest::newRow("empty string") << "\"\"" << toks("6  ; 0") << 1;
        QTest::newRow("bars") << "| || |||" << toks("15 | ; 16 || ; 16 || ; 15 | ; 0") << 1;
        QTest::newRow("carets") << "^ ^^" << toks("17 ^ ; 18 ^^ ; 0") << 1;
        QTest::newRow("ampersand") << "&" << toks("13 & ; 0") << 1;
        QTest::newRow("comparisons") << ">= > ! = <" << toks("23 >= ; 22 > ; 24 ! ; 19 = ; 20 < ; 0") << 1;
        QTest::newRow("singles") << "$%()+,/:=[]{}~"
                                 << toks("35 $ ; 10 % ; 27 ( ; 28 ) ; 7 + ; 26 , ; 9 / ; 33 : ; 19 = ; "
                                         "31 [ ; 32 ] ; 29 { ; 30 } ; 34 ~ ; 0")
                                 << 1;
        QTest::newRow("others") << "_#?@'\\`" << toks("2 _ ; 2 # ; 2 ? ; 2 @ ; 2 ' ; 2 \\ ; 2 ` ; 0") << 1;
        QTest::newRow("no-break space is no blank") << QString(QChar(0xA0)) << toks("2 \u00A0 ; 0") << 1;
        // Dots, underscores and digits can continue a name, but an underscore cannot start one:
        // "_x" splits into code 2 and the name x.
        QTest::newRow("identifier characters") << "a.b_c9 _x" << toks("3 a.b_c9 ; 2 _ ; 3 x ; 0") << 1;
        QTest::newRow("non-Latin letters") << QStringLiteral("Кунг фу") << toks(QStringLiteral("3 Кунг ; 3 фу ; 0")) << 1;
        // The second dot cannot continue the first number, so it starts a new real, which gets its
        // own leading zero: 1.2 and then 0.3.
        QTest::newRow("two reals in a row") << "1.2.3" << toks("5 1.2 ; 5 0.3 ; 0") << 1;
        QTest::newRow("minus binds") << "5-3" << toks("4 5 ; 4 -3 ; 0") << 1;
        QTest::newRow("minus spaced") << "5 - 3" << toks("4 5 ; 8 - ; 4 3 ; 0") << 1;
        // A minus and a dot already make a real without any digit, here "-0.", and the name
        // follows as its own token.
        QTest::newRow("minus dot without digit") << "-.x" << toks("5 -0. ; 3 x ; 0") << 1;
        QTest::newRow("minus at end") << "a -" << toks("3 a ; 8 - ; 0") << 1;
        QTest::newRow("number then name") << "12ab" << toks("4 12 ; 3 ab ; 0") << 1;
        QTest::newRow("dot at end") << "." << toks("2 . ; 0") << 1;
        QTest::newRow("operator at end") << "<" << toks("20 < ; 0") << 1;
        QTest::newRow("blanks only") << " \t\r " << toks("0") << 1;
        QTest::newRow("empty") << "" << toks("0") << 1;
        QTest::newRow("final line feed") << "x\n" << toks("3 x ; 1 ; 0") << 2;
        QTest::newRow("line feeds only") << "\n\n\n" << toks("1 ; 0") << 4;
        QTest::newRow("trailing comment") << "x ; note" << toks("3 x ; 0") << 1;
        // The line feed after x gives no code 1 here, because the comment behind it runs into the
        // end of the text and the call returns the end instead. It is still counted, so the line
        // is 2. Compare "x\n", which does give a 1.
        QTest::newRow("comment after line feed, unfinished") << "x\n;c" << toks("3 x ; 0") << 2;
        QTest::newRow("comment lines only") << ";a\n;b\n" << toks("1 ; 0") << 3;
        QTest::newRow("lone semicolon at end") << "x\n;" << toks("3 x ; 0") << 2;
        // A NUL character ends the text wherever it stands, even though the string is longer; "cd"
        // is never seen.
        QTest::newRow("embedded NUL") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << toks("3 ab ; 0") << 1;
        QTest::newRow("NUL first") << QString(QChar(0)) + QStringLiteral("x") << toks("0") << 1;
    }

    void tokens()
    {
        QFETCH(QString, input);
        QFETCH(Toks, expected);
        QFETCH(int, finalLine);

        QTokenizer tok(input);
        QCOMPARE(tokenize(tok, input.size()), expected);
        // Read only after the whole run, because line() moves on with the tokens.
        QCOMPARE(tok.line(), finalLine);
        // The end stays the end.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tok.next(), int(QTokenizer::End));
            QVERIFY(tok.text().isEmpty());
        }
    }

    void crLfLineEndsMatchLineFeeds()
    {
        const QString lf = QStringLiteral("[Statedef 200]\ntype = S ; stand\n\n;note\nanim = 200\n\"s\"\n");
        QString crlf = lf;
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

        QTokenizer a(lf);
        QTokenizer b(crlf);
        for (;;) {
            const int code = a.next();
            QCOMPARE(b.next(), code);
            QCOMPARE(b.text(), a.text());
            QCOMPARE(b.line(), a.line());
            if (code == QTokenizer::End)
                break;
        }
        QCOMPARE(a.line(), 7);

        QTokenizer c(QStringLiteral("x ;c\r\ny"));
        QCOMPARE(c.next(), int(QTokenizer::Identifier));
        QCOMPARE(c.next(), int(QTokenizer::LineEnd));
        QVERIFY(c.hasComment());
        // The raw comment keeps its line end, carriage return included, while the lead comment
        // derived from it is trimmed to "c".
        QCOMPARE(c.comment(), QStringLiteral("c\r\n"));
        QCOMPARE(c.next(), int(QTokenizer::Identifier));
        QCOMPARE(c.leadComment(), QStringLiteral("c"));
    }

    void trailingComment()
    {
        QTokenizer tok(QStringLiteral("x ; note"));
        QCOMPARE(tok.next(), int(QTokenizer::Identifier));
        QVERIFY(!tok.hasComment());
        QCOMPARE(tok.next(), int(QTokenizer::End));
        QVERIFY(tok.hasComment());
        // The blank after the semicolon is kept; comment() does not trim.
        QCOMPARE(tok.comment(), QStringLiteral(" note"));
        QVERIFY(tok.text().isEmpty());
        // The comment belongs to the call that read it.
        QCOMPARE(tok.next(), int(QTokenizer::End));
        QVERIFY(!tok.hasComment());
        QVERIFY(tok.comment().isEmpty());
    }

    void loneSemicolonHasNoComment_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("alone") << ";";
        QTest::newRow("after a line") << "x\n;";
        QTest::newRow("after blanks") << "x\n  ;";
    }

    // A semicolon as the very last character leaves no comment behind. With a line feed after it
    // there is one, as the next test shows, since the line feed itself becomes the comment text.
    void loneSemicolonHasNoComment()
    {
        QFETCH(QString, input);
        QTokenizer tok(input);
        while (tok.next() != QTokenizer::End) { }
        QVERIFY(!tok.hasComment());
        QVERIFY(tok.comment().isEmpty());
        QVERIFY(tok.text().isEmpty());
    }

    void semicolonThenLineFeedIsAComment()
    {
        QTokenizer tok(QStringLiteral("x;\ny"));
        QCOMPARE(tok.next(), int(QTokenizer::Identifier));
        QCOMPARE(tok.next(), int(QTokenizer::LineEnd));
        QVERIFY(tok.hasComment());
        QCOMPARE(tok.comment(), QStringLiteral("\n"));
    }

    void leadComment_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("lead");

        QTest::newRow("comment line before") << "x\n\n;c\ny" << "c";
        // An empty line between a comment and the token cuts the link between them, so the lead is
        // dropped. A line holding just blanks does the same in the last row.
        QTest::newRow("empty line clears") << "x\n;c\n\ny" << "";
        QTest::newRow("trailing comment wins") << "x ;trail\n;second\ny" << "trail";
        QTest::newRow("first comment line wins") << "; first \n; second\ny" << "first";
        QTest::newRow("first line of the text") << ";head\ny" << "head";
        // Six equal characters in a row mark a comment as a separator, which gives no lead and
        // leaves room for a later comment line, as with "Title" below. Five are still ordinary
        // text.
        QTest::newRow("six dashes are a separator") << ";------\ny" << "";
        QTest::newRow("five dashes are not") << ";-----\ny" << "-----";
        QTest::newRow("separator then title") << ";==========\n; Title\n;==========\ny" << "Title";
        // The run counts anywhere in the comment: the six d's at the end are enough to reject the
        // whole line.
        QTest::newRow("run inside text") << "; ab  cdddddd\ny" << "";
        // The first comment line is taken even when it is blank, so "later" does not replace it
        // and the lead stays empty.
        QTest::newRow("blank comment line sticks") << ";\n;later\ny" << "";
        QTest::newRow("unfinished comment") << "x\n;c" << "";
        QTest::newRow("line of blanks clears too") << ";c\n   \ny" << "";
    }

    void leadComment()
    {
        QFETCH(QString, input);
        QFETCH(QString, lead);

        QTokenizer tok(input);
        int code;
        // Stops on y before another call to next() can change the lead comment. In the row without
        // a y the loop ends at the end of the text.
        while ((code = tok.next()) != QTokenizer::End) {
            if (code == QTokenizer::Identifier && tok.text() == QLatin1String("y"))
                break;
        }
        QCOMPARE(tok.leadComment(), lead);
        QCOMPARE(tok.readTextTrimmed(), lead);
    }

    // Both raw reads, skipLine() and readUntil(), must drop the lead comment, which belonged to
    // the token before them.
    void leadCommentClearedByRawReads()
    {
        // A text that opens with a comment line starts with a line end.
        QTokenizer a(QStringLiteral("; c\ny z\nw"));
        QCOMPARE(a.next(), int(QTokenizer::LineEnd));
        QCOMPARE(a.next(), int(QTokenizer::Identifier));
        QCOMPARE(a.leadComment(), QStringLiteral("c"));
        a.skipLine();
        QVERIFY(a.leadComment().isEmpty());

        QTokenizer b(QStringLiteral("; c\ny = 1"));
        QCOMPARE(b.next(), int(QTokenizer::LineEnd));
        QCOMPARE(b.next(), int(QTokenizer::Identifier));
        QCOMPARE(b.leadComment(), QStringLiteral("c"));
        QString rest;
        QCOMPARE(b.readUntil(rest, QLatin1Char('=')), int(QTokenizer::Equal));
        QVERIFY(b.leadComment().isEmpty());
    }

    void longTexts()
    {
        const QString name(600, QLatin1Char('a'));
        QTokenizer tok(name + QStringLiteral(" 7"));
        QCOMPARE(tok.next(), int(QTokenizer::Identifier));
        // Texts are cut at 512 characters, but the whole token is still consumed: the position is
        // 600 and the next token is the 7, not the remaining 88 letters.
        QCOMPARE(tok.text(), QString(512, QLatin1Char('a')));
        QCOMPARE(tok.position(), 600);
        QCOMPARE(tok.next(), int(QTokenizer::Integer));
        QCOMPARE(tok.toInt(), 7);

        QTokenizer str(QLatin1Char('"') + name + QStringLiteral("\" 8"));
        QCOMPARE(str.next(), int(QTokenizer::String));
        QCOMPARE(str.text().size(), 512);
        QCOMPARE(str.next(), int(QTokenizer::Integer));

        QTokenizer comment(QStringLiteral("x ;") + name + QStringLiteral("\ny"));
        QCOMPARE(comment.next(), int(QTokenizer::Identifier));
        QCOMPARE(comment.next(), int(QTokenizer::LineEnd));
        // The cut also takes away the line end that a short comment would keep, yet the line feed
        // is still consumed and counted.
        QCOMPARE(comment.comment(), QString(512, QLatin1Char('a')));
        QCOMPARE(comment.next(), int(QTokenizer::Identifier));
        QCOMPARE(comment.line(), 2);
        // Six equal characters in a row: a separator, not a lead comment.
        QVERIFY(comment.leadComment().isEmpty());

        // One very long line of mixed tokens ends where it should.
        QString line;
        // Each round adds eight tokens: var, (, the number, ), :, =, the negative real and the
        // comma. The colon and the equals sign are separate tokens. One arg() call fills both %1
        // markers.
        for (int i = 0; i < 20000; ++i)
            line += QStringLiteral("var(%1) := -%1.5, ").arg(i);
        QTokenizer mixed(line);
        const Toks all = tokenize(mixed, line.size());
        QCOMPARE(all.size(), 20000 * 8 + 1);
        QCOMPARE(all.last().code, int(QTokenizer::End));
        // Counted from the back: the end, the last comma, then the real of the last round, i =
        // 19999.
        QCOMPARE(all.at(all.size() - 3), (Tok{int(QTokenizer::Real), QStringLiteral("-19999.5")}));
        // The blank after the last comma counts as well, so the position equals the full length.
        QCOMPARE(mixed.position(), int(line.size()));
        QCOMPARE(mixed.line(), 1);
    }

    void toInt_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("value");
        QTest::newRow("integer") << "200" << 200;
        QTest::newRow("negative") << "-15" << -15;
        // A text that is not a whole int gives 0 rather than a rounded or clipped value, so 0
        // alone does not tell a failed conversion from a real zero. The token's code does not
        // matter: a quoted "42" converts too.
        QTest::newRow("real") << "1.5" << 0;
        QTest::newRow("name") << "abc" << 0;
        QTest::newRow("too large") << "99999999999" << 0;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        QTest::newRow("string of digits") << "\"42\"" << 42;
        QTest::newRow("nothing") << "" << 0;
    }

    void toInt()
    {
        QFETCH(QString, input);
        QFETCH(int, value);
        QTokenizer tok(input);
        tok.next();
        QCOMPARE(tok.toInt(), value);
    }

    void positionCountsCharacters()
    {
        QTokenizer tok(QStringLiteral("ab  cd\nef"));
        tok.next();
        // The position is the number of characters consumed so far, skipped blanks included, so it
        // points just behind the token: 2 after "ab", 6 after "ab  cd".
        QCOMPARE(tok.position(), 2);
        tok.next();
        QCOMPARE(tok.position(), 6);
        QCOMPARE(tok.next(), int(QTokenizer::LineEnd));
        QCOMPARE(tok.position(), 7); // next() does not restart the count at a line feed
        tok.next();
        QCOMPARE(tok.position(), 9);
        QCOMPARE(tok.next(), int(QTokenizer::End));
        QCOMPARE(tok.position(), 9);
    }

    void skipLine()
    {
        QTokenizer tok(QStringLiteral("a b c\nd\n"));
        QCOMPARE(tok.next(), int(QTokenizer::Identifier));
        // Consumes the rest of the line with its line feed. Unlike next(), it sets the position
        // back to 0, so d afterwards ends at 1.
        QVERIFY(tok.skipLine());
        QCOMPARE(tok.line(), 2);
        QCOMPARE(tok.position(), 0);
        QCOMPARE(tok.text(), QStringLiteral("a")); // token text left as it was
        QCOMPARE(tok.next(), int(QTokenizer::Identifier));
        QCOMPARE(tok.text(), QStringLiteral("d"));
        QCOMPARE(tok.position(), 1);
        QVERIFY(tok.skipLine());
        QCOMPARE(tok.line(), 3);
        QCOMPARE(tok.next(), int(QTokenizer::End));
        // At the end it still starts a new line.
        QVERIFY(tok.skipLine());
        QCOMPARE(tok.line(), 4);
        QCOMPARE(tok.position(), 0);
        QCOMPARE(tok.next(), int(QTokenizer::End));
    }

    void readUntil_data()
    {
        QTest::addColumn<QString>("input");
        // How many times next() is called before the raw read starts; the call that returns the
        // end counts too, as in the row "at the end".
        QTest::addColumn<int>("tokensBefore");
        QTest::addColumn<QChar>("stop");
        QTest::addColumn<QString>("raw");
        // The code of the stop character, which is consumed with the read: 1 for a line feed, 32
        // for "]". It is 0 when the text ends first.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("lineAfter");
        // Text of the token after the raw read. An empty value turns that check off.
        QTest::addColumn<QString>("following");

        QTest::newRow("value to line end") << "name = Kung Fu Man\nnext" << 2 << QChar(u'\n')
                                           << " Kung Fu Man" << 1 << 2 << "next";
        // The comment is left out of the result, but the blank before the semicolon stays, as raw
        // text is not trimmed.
        QTest::newRow("comment dropped") << "file = a b.sff ; sprites\nnext" << 2 << QChar(u'\n')
                                         << " a b.sff " << 1 << 2 << "next";
        // A dropped comment ends at the first stop character, even one inside it: ";x]" is
        // skipped, the read returns there, and the next token is y.
        QTest::newRow("comment dropped to stop") << "[Statedef 200 ;x] y]z" << 2 << QChar(u']')
                                                 << " 200 " << 32 << 1 << "y";
        QTest::newRow("header rest") << "[Statedef 200, stand]\nx" << 2 << QChar(u']')
                                     << " 200, stand" << 32 << 1 << "";
        // Line ends inside the raw text are kept as they are, "\r\n" included, and the two line
        // feeds bring the line to 3.
        QTest::newRow("raw over lines") << "[a\nb\r\nc] x" << 1 << QChar(u']')
                                        << "a\nb\r\nc" << 32 << 3 << "x";
        QTest::newRow("stop never met") << "x = abc" << 2 << QChar(u'\n') << " abc" << 0 << 1 << "";
        QTest::newRow("comment to the end") << "x = a ; b" << 2 << QChar(u'\n') << " a " << 0 << 1 << "";
        QTest::newRow("lone semicolon at end") << "x =;" << 2 << QChar(u'\n') << "" << 0 << 1 << "";
        // A semicolon opens a comment even when it is the stop character, so the read skips "b"
        // and reports the end instead of a match.
        QTest::newRow("semicolon as stop") << "x = a;b" << 2 << QChar(u';') << " a" << 0 << 1 << "";
        QTest::newRow("at the end") << "x" << 2 << QChar(u'\n') << "" << 0 << 1 << "";
        QTest::newRow("empty text") << "" << 0 << QChar(u'\n') << "" << 0 << 1 << "";
        QTest::newRow("NUL ends raw text") << QStringLiteral("x = ab") + QChar(0) + QStringLiteral("cd\n")
                                           << 2 << QChar(u'\n') << " ab" << 0 << 1 << "";
    }

    void readUntil()
    {
        QFETCH(QString, input);
        QFETCH(int, tokensBefore);
        QFETCH(QChar, stop);
        QFETCH(QString, raw);
        QFETCH(int, code);
        QFETCH(int, lineAfter);
        QFETCH(QString, following);

        QTokenizer tok(input);
        for (int i = 0; i < tokensBefore; ++i)
            tok.next();
        // Filled beforehand to show that readUntil() replaces the old content instead of
        // appending, also when the result is empty.
        QString out = QStringLiteral("stale");
        QCOMPARE(tok.readUntil(out, stop), code);
        QCOMPARE(out, raw);
        QCOMPARE(tok.line(), lineAfter);
        if (!following.isEmpty()) {
            tok.next();
            QCOMPARE(tok.text(), following);
        }
    }

    void readUntilRestartsPositionAfterLineFeeds()
    {
        QTokenizer tok(QStringLiteral("[a\nbc] x"));
        tok.next();
        QString out;
        QCOMPARE(tok.readUntil(out, QLatin1Char(']')), int(QTokenizer::RightBracket));
        // Counted from the line feed inside the raw text: "bc]" makes 3, and the following " x"
        // brings it to 5.
        QCOMPARE(tok.position(), 3);
        QCOMPARE(tok.next(), int(QTokenizer::Identifier));
        QCOMPARE(tok.position(), 5);
    }

    // Every prefix of a text, held in a buffer without a terminating NUL: the
    // tokenizer must stop at the end of each without reading past it (the
    // sanitizer build checks the reads) and give the same tokens as the
    // prefix held in an ordinary string.
    void truncatedInputs()
    {
        // Mixes numbers, a string, two-character operators, comments and an open quote, so that
        // the prefixes break off in the middle of each kind.
        const QString text = QStringLiteral("[Begin Action 200] ; c\n-1,0, .5, -.25, \"str\" <= || "
                                            "Clsn2[0] = 1.2.3 ;------\n\n;lead\n!= x \"open");
        for (qsizetype n = 0; n <= text.size(); ++n) {
            // Sized to the prefix, so for n > 0 a read one element too far leaves the allocation
            // and the sanitizer can report it. The buffer is declared before the strings and
            // tokenizers that use it, and so is destroyed after them.
            std::unique_ptr<char16_t[]> buffer(new char16_t[size_t(n ? n : 1)]);
            std::memcpy(buffer.get(), text.utf16(), size_t(n) * sizeof(char16_t));
            // fromRawData() does not copy, which is the point here: a copy would bring a
            // terminating NUL with it.
            const QString raw = QString::fromRawData(reinterpret_cast<const QChar *>(buffer.get()), n);
            const QString copy = text.left(n);

            QTokenizer a(raw);
            QTokenizer b(copy);
            const Toks ta = tokenize(a, n);
            QCOMPARE(ta, tokenize(b, n));
            QCOMPARE(ta.last().code, int(QTokenizer::End));
            QCOMPARE(a.line(), b.line());
            QCOMPARE(a.leadComment(), b.leadComment());

            // A third pass drives the raw reads over the same buffer. Nothing is compared; it has
            // to stay inside the buffer and reach the end.
            QTokenizer c(raw);
            QString out;
            c.next();
            c.readUntil(out, QLatin1Char(']'));
            c.skipLine();
            c.readUntil(out, QLatin1Char('\n'));
            while (c.next() != QTokenizer::End) { }
        }
    }

    // The tokenizer shares the text, so it can be built over a temporary.
    void outlivesTemporaryText()
    {
        // toUpper() yields a string with its own heap data that is gone after this statement
        // unless the tokenizer holds on to it. A bare literal would prove nothing, since its data
        // is static.
        QTokenizer tok(QString(QStringLiteral("abc def")).toUpper());
        QCOMPARE(tok.next(), int(QTokenizer::Identifier));
        QCOMPARE(tok.text(), QStringLiteral("ABC"));
        QCOMPARE(tok.next(), int(QTokenizer::Identifier));
        QCOMPARE(tok.text(), QStringLiteral("DEF"));
    }

    void nullText()
    {
        // The braces matter: with parentheses this would declare a function instead of a
        // tokenizer.
        QTokenizer tok{QString()};
        QCOMPARE(tok.next(), int(QTokenizer::End));
        QCOMPARE(tok.line(), 1);
        QCOMPARE(tok.position(), 0);
        QString out;
        QCOMPARE(tok.readUntil(out, QLatin1Char('\n')), int(QTokenizer::End));
        QVERIFY(out.isEmpty());
        QVERIFY(tok.skipLine());
        QVERIFY(tok.leadComment().isEmpty());
    }
};

// Generates a main() with a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTokenizer)
#include "tst_tokenizer.moc"
