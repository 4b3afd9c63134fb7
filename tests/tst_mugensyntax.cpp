// The engine-language tables, tokenizer, processor and checks, on plain text
// documents and on the shared corpus.
#include "qmodelstartup.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "syntax/installmugensyntax.h"
#include "syntax/qmugenblockstate.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "syntax/qmugensyntaxproperties.h"
#include "syntax/qmugentokenizer.h"
#include "text/qsyntaxformats.h"
#include "text/qtexteditorblockdata.h"
#include "scriptedprompt.h"
#include "testpaths.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

struct Found
{
    int line;
    int kind;
    int start;
    int end;
    QString message;
};

// A document highlighted by its own processor, with the program's tables.
struct Checked
{
    explicit Checked(const QString &text, qint32 version = 0x01010000, bool check = true,
                     QMugenSyntaxProperties *tables = nullptr)
    {
        document.setPlainText(text);
        processor = std::make_unique<QMugenSyntaxProcessor>(
            &document, tables ? tables : dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties()), check);
        if (version != qint32(processor->flags()))
            processor->setVersion(version);
        else
            processor->rehighlight();
    }

    QList<Found> diagnostics(int kind = -1) const
    {
        QList<Found> found;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
            const auto *data = dynamic_cast<const QTextEditorBlockData *>(b.userData());
            if (!data)
                continue;
            for (const QSyntaxDiagnostic &d : data->diagnostics) {
                if (kind < 0 || d.kind == kind)
                    found.append({b.blockNumber(), d.kind, d.start, d.end, d.message});
            }
        }
        return found;
    }

    QStringList messages(int kind = -1) const
    {
        QStringList list;
        for (const Found &f : diagnostics(kind))
            list.append(f.message);
        return list;
    }

    QString dump(int kind = -1) const
    {
        QString out;
        for (const Found &f : diagnostics(kind)) {
            out += QStringLiteral("%1:%2-%3 [%4] %5 | %6\n")
                       .arg(f.line + 1)
                       .arg(f.start)
                       .arg(f.end)
                       .arg(f.kind)
                       .arg(f.message, document.findBlockByNumber(f.line).text().trimmed());
        }
        return out;
    }

    QList<int> indents() const
    {
        QList<int> list;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
            const auto *data = dynamic_cast<const QTextEditorBlockData *>(b.userData());
            list.append(data ? data->foldingIndent : 0);
        }
        return list;
    }

    int state(int line) const { return document.findBlockByNumber(line).userState(); }

    QTextDocument document;
    std::unique_ptr<QMugenSyntaxProcessor> processor;
};

QString corpusText(const QString &relative)
{
    const QByteArray bytes = readAll(corpusPath(relative));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromLatin1(bytes);
}

// Tables from an XML text of the test.
std::unique_ptr<QMugenSyntaxProperties> tablesFrom(const QByteArray &xml, bool *loaded = nullptr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("syntax.xml"));
    writeAll(path, xml);
    auto tables = std::make_unique<QMugenSyntaxProperties>();
    const bool ok = tables->load(path);
    if (loaded)
        *loaded = ok;
    return tables;
}

const char *const stateHeader = "[Statedef 200]\ntype = S\n\n[State 200, 1]\n";

} // namespace

class TestMugenSyntax : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QModelStartup> m_model;

    QMugenSyntaxProperties *tables() const
    {
        return dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties());
    }

private slots:
    void initTestCase()
    {
        installMugenSyntax();
        m_model = std::make_unique<QModelStartup>(QStringLiteral(ZANDREL_DATA_DIR));
        QVERIFY(tables());
        QVERIFY(tables()->controllers(QMugenSyntaxProperties::StateControllers).size() >= 90);
    }

    void cleanupTestCase()
    {
        m_model.reset();
        uninstallMugenSyntax();
    }

    // Tables ------------------------------------------------------------------

    void readVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("version");
        QTest::newRow("1.0") << "1.0" << qint32(0x01000000);
        QTest::newRow("1.1") << "1.1" << qint32(0x01010000);
        QTest::newRow("four parts") << "1.1.0.1" << qint32(0x01010001);
        QTest::newRow("one number") << "1" << 0;
        QTest::newRow("five parts") << "1.1.1.1.1" << 0;
        QTest::newRow("leading blank") << " 1.0" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("big part overlaps") << "1.256" << qint32(0x01000000 | (256 << 16));
    }

    void readVersion()
    {
        QFETCH(QString, text);
        QFETCH(qint32, version);
        QCOMPARE(QMugenSyntaxProperties::readVersion(text), version);
    }

    void loadEdgeCases()
    {
        bool loaded = false;
        auto t = tablesFrom("<syntax><wrap>"
                            "<data type=\"int\"/>"
                            "<trigger name=\"T\" type=\"exp\"/><trigger name=\"T\" type=\"opStr\"/>"
                            "<trigger name=\"U\" type=\"opstr\"/>"
                            "<param name=\"stray\" type=\"int\"/><const name=\"stray\"/>"
                            "<state_controller name=\"A\" minver=\"1.1\" deprecated=\"x\">"
                            "<param name=\"n\" type=\"intn\" max=\"2\"/>"
                            "<param name=\"m\" type=\"intn\" max=\"2\" fmt_reg_exp=\"m\\d\"/>"
                            "<param name=\"d\" type=\"exp\" deprecated=\"1.0\"/>"
                            "<param name=\"v\" type=\"value\" reg_exp=\"(a|b)\"/>"
                            "<param name=\"e\" type=\"nilexp\"/>"
                            "</state_controller>"
                            "<state_controller name=\"a\"/>"
                            "<consts name=\"g\"><const name=\"x\"/></consts>"
                            "<consts name=\"g\"><const name=\"y\"/><const name=\"x\"/></consts>"
                            "</wrap></syntax>",
                            &loaded);
        QVERIFY(loaded);
        QVERIFY(t->section(QMugenSyntaxProperties::Data).contains(QString()));
        QCOMPARE(t->triggers().value(QStringLiteral("T")).type, TypeOpStr);
        QCOMPARE(t->triggers().value(QStringLiteral("U")).type, TypeNone);
        QCOMPARE(t->controllers(QMugenSyntaxProperties::StateControllers).size(), size_t(2));
        QCOMPARE(t->findController(QMugenSyntaxProperties::StateControllers, QStringLiteral("A")), 0);
        const QMugenController *a = t->controller(QMugenSyntaxProperties::StateControllers, 0);
        QCOMPARE(a->minVersion, 0x01010000);
        QCOMPARE(a->deprecated, QStringLiteral("x"));
        QCOMPARE(a->deprecatedVersion, 0);
        QCOMPARE(a->params.value(QStringLiteral("n")).pattern, QStringLiteral("2"));
        QCOMPARE(a->params.value(QStringLiteral("m")).pattern, QStringLiteral("m\\d"));
        QCOMPARE(a->params.value(QStringLiteral("d")).deprecatedVersion, 0x01000000);
        QCOMPARE(a->params.value(QStringLiteral("v")).pattern, QStringLiteral("(a|b)"));
        // A trigger-only type is no parameter type.
        QCOMPARE(a->params.value(QStringLiteral("e")).type, TypeNone);
        QCOMPARE(t->consts().value(QStringLiteral("g")),
                 QStringList({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")}));
        QVERIFY(!t->consts().contains(QString()));

        auto wrongRoot = tablesFrom("<other/>", &loaded);
        QVERIFY(!loaded);
        QTemporaryDir dir;
        QMugenSyntaxProperties missing;
        QVERIFY(!missing.load(dir.filePath(QStringLiteral("none.xml"))));
    }

    void brokenXmlKeepsWhatWasRead()
    {
        ScriptedPrompt prompt;
        bool loaded = false;
        auto t = tablesFrom("<syntax><trigger name=\"Time\"/><broken></syntax>", &loaded);
        QVERIFY(loaded);
        QVERIFY(t->triggers().contains(QStringLiteral("Time")));
        QCOMPARE(prompt.count("critical"), 1);
    }

    void shippedTables()
    {
        QMugenSyntaxProperties *t = tables();
        using P = QMugenSyntaxProperties;
        const int zoom = t->findController(P::StateControllers, QStringLiteral("zoom"));
        QVERIFY(zoom >= 0);
        QCOMPARE(t->controller(P::StateControllers, zoom)->minVersion, 0x01010000);
        QVERIFY(t->findController(P::StateControllers, QStringLiteral("HitDef")) >= 0);
        QCOMPARE(t->controller(P::BgControls, 0)->name, QStringLiteral("null"));
        QVERIFY(t->findController(P::BgControllers, QStringLiteral("parallax")) >= 0);
        QVERIFY(t->findController(P::FntDefs, QStringLiteral("truetype")) >= 0);
        QVERIFY(t->consts().value(QStringLiteral("const")).contains(QStringLiteral("size.height")));
        QVERIFY(t->consts().value(QStringLiteral("gethitvar")).contains(QStringLiteral("fall.envshake.dir"))
                || t->consts().value(QStringLiteral("gethitvar")).contains(QStringLiteral("fall.recover")));
        QVERIFY(t->triggers().contains(QStringLiteral("CameraZoom")));
        QCOMPARE(t->triggers().value(QStringLiteral("CameraZoom")).minVersion, 0x01010000);
        QVERIFY(!t->section(P::Camera).isEmpty());
    }

    // Tokenizer -----------------------------------------------------------------

    void tokenizer_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("minusIsOperator");
        QTest::addColumn<bool>("digits");
        // type:text:start:length per token, up to the End token.
        QTest::addColumn<QString>("tokens");
        QTest::newRow("a-1") << "a-1" << false << true << "2:a:0:1 3:-1:1:2";
        QTest::newRow("a-1 operator") << "a-1" << true << true << "2:a:0:1 7:-:1:1 3:1:2:1";
        QTest::newRow(".5") << ".5" << false << true << "4:0.5:0:2";
        QTest::newRow("-.5") << "-.5" << false << true << "4:-0.5:0:3";
        QTest::newRow("1.") << "1." << false << true << "4:1.:0:2";
        QTest::newRow("1.2.3") << "1.2.3" << false << true << "4:1.2:0:3 4:0.3:3:2";
        QTest::newRow("-x") << "-x" << false << true << "7:-:0:1 2:x:1:1";
        QTest::newRow("1e5") << "1e5" << false << true << "3:1:0:1 2:e5:1:2";
        QTest::newRow("trigger1") << "trigger1" << false << true << "2:trigger1:0:8";
        QTest::newRow("S1 split") << "S1" << false << false << "2:S:0:1 3:1:1:1";
        QTest::newRow("_x") << "_x" << false << true << "1:_:0:1 2:x:1:1";
        QTest::newRow("no-break space") << QString(QChar(0xa0)) << false << true << "1:\u00a0:0:1";
        QTest::newRow("escaped quote") << "\"a\\\"b\"" << false << true << "5:a\"b:0:6";
        QTest::newRow("open string") << "\"abc" << false << true << "0:abc:0:4";
        QTest::newRow("comment") << "x ;c" << false << true << "2:x:0:1 0::2:2";
        QTest::newRow("***") << "***" << false << true << "11:**:0:2 10:*:2:1";
        QTest::newRow("==") << "==" << false << true << "18:=:0:1 18:=:1:1";
        QTest::newRow("<>") << "<>" << false << true << "19:<:0:1 21:>:1:1";
        QTest::newRow("=<") << "=<" << false << true << "18:=:0:1 19:<:1:1";
        QTest::newRow("!=") << "!=" << false << true << "24:!=:0:2";
        QTest::newRow("tab blanks") << "\t x" << false << true << "2:x:2:1";
    }

    void tokenizer()
    {
        QFETCH(QString, line);
        QFETCH(bool, minusIsOperator);
        QFETCH(bool, digits);
        QFETCH(QString, tokens);
        QMugenTokenizer tok;
        tok.reset(line);
        tok.minusIsOperator = minusIsOperator;
        tok.digitsInIdentifiers = digits;
        QStringList got;
        for (;;) {
            const QMugenToken t = tok.next();
            got.append(QStringLiteral("%1:%2:%3:%4").arg(t.type).arg(tok.text()).arg(t.start).arg(t.length));
            if (t.type == TokEnd)
                break;
        }
        if (got.last().endsWith(QLatin1String(":0")))
            got.removeLast();
        QCOMPARE(got.join(QLatin1Char(' ')), tokens);
        // After the end every call gives an empty End at the end column.
        const QMugenToken after = tok.next();
        QCOMPARE(after.type, TokEnd);
        QCOMPARE(after.length, 0);
        QCOMPARE(after.start, int(line.size()));
    }

    void tokenizerBrackets()
    {
        QMugenTokenizer tok;
        const QString line = QStringLiteral("(a[\"(\"]) {} ; (");
        tok.reset(line);
        while (tok.next().type != TokEnd) {
        }
        QString seen;
        for (const Parenthesis &p : tok.parentheses())
            seen += QStringLiteral("%1%2%3 ").arg(p.type).arg(p.character).arg(p.position);
        QCOMPARE(seen, QStringLiteral("0(0 0[2 1]6 1)7 "));
    }

    void tokenizerLongTokens()
    {
        // Past column 65535 and past 1023 characters the ranges stay exact.
        const QString line = QString(70000, QLatin1Char(' ')) + QString(600, QLatin1Char('x')) + QStringLiteral(" ")
            + QString(2000, QLatin1Char('y'));
        QMugenTokenizer tok;
        tok.reset(line);
        QMugenToken t = tok.next();
        QCOMPARE(t.type, TokIdentifier);
        QCOMPARE(t.start, 70000);
        QCOMPARE(t.length, 600);
        QCOMPARE(tok.textLength(), 512);
        t = tok.next();
        QCOMPARE(t.start, 70601);
        QCOMPARE(t.length, 2000);
    }

    // Corpus ----------------------------------------------------------------------

    void corpus_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint32>("version");
        // Real mistakes of these texts for M.U.G.E.N: parameters and a trigger
        // of another engine, which M.U.G.E.N does not have.
        QTest::addColumn<QStringList>("mistakes");
        const qint32 v10 = 0x01000000;
        const qint32 v11 = 0x01010000;
        QTest::newRow("kfm.cns") << "kfm/kfm.cns" << v10
                                 << QStringList({QStringLiteral("Unknown parameter 'velocity' for the 'Explod' controller"),
                                                 QStringLiteral("Unknown parameter 'velocity' for the 'Explod' controller"),
                                                 QStringLiteral("Unknown parameter 'x' for the 'PosFreeze' controller"),
                                                 QStringLiteral("Unknown parameter 'y' for the 'PosFreeze' controller")});
        QTest::newRow("kfm.cmd") << "kfm/kfm.cmd" << v10 << QStringList({QStringLiteral("Unknown trigger 'statetime'")});
        QTest::newRow("kfm.air") << "kfm/kfm.air" << v10 << QStringList();
        QTest::newRow("kfm.def") << "kfm/kfm.def" << v10 << QStringList();
        // The engine's common states of 1.1 (they use CameraPos).
        QTest::newRow("common1.cns") << "kfm/common1.cns" << v11 << QStringList();
        QTest::newRow("Catwalk.def") << "catwalk/Catwalk.def" << v10 << QStringList();
        QTest::newRow("Anim.air") << "catwalk/Anim.air" << v10 << QStringList();
        QTest::newRow("Command.cmd") << "catwalk/Command.cmd" << v10 << QStringList();
        QTest::newRow("Constants.cns") << "catwalk/Constants.cns" << v10 << QStringList();
        QTest::newRow("States.st") << "catwalk/States.st" << v10
                                   << QStringList({QStringLiteral("Unknown parameter 'kill' for the 'LifeSet' controller"),
                                                   QStringLiteral("Unknown parameter 'kill' for the 'LifeSet' controller")});
        QTest::newRow("CONFIG.txt") << "catwalk/CONFIG.txt" << v10 << QStringList();
        QTest::newRow("stage0.def") << "stage0/stage0.def" << v10 << QStringList();
        QTest::newRow("fight.def") << "fight/fight.def" << v11 << QStringList();
        QTest::newRow("intro.def") << "storyboard/intro.def" << v11 << QStringList();
    }

    void corpus()
    {
        QFETCH(QString, file);
        QFETCH(qint32, version);
        QFETCH(QStringList, mistakes);
        if (!corpusAvailable())
            QSKIP("no corpus beside the checkout");
        const Checked checked(corpusText(file), version);
        QVERIFY2(checked.messages(QSyntaxDiagnostic::Error) == mistakes,
                 qPrintable(checked.dump(QSyntaxDiagnostic::Error)));
        QVERIFY2(checked.diagnostics(QSyntaxDiagnostic::Warning).isEmpty(),
                 qPrintable(checked.dump(QSyntaxDiagnostic::Warning)));
        // Deprecations are those the engine declares (MakeDust, HitVelSet).
        for (const Found &f : checked.diagnostics(QSyntaxDiagnostic::Deprecated))
            QVERIFY2(f.message.endsWith(QLatin1String(" 1.0")), qPrintable(f.message));
    }
};

QTEST_MAIN(TestMugenSyntax)
#include "tst_mugensyntax.moc"
