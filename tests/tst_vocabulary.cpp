/*
 * Checks how lines of a definition text become elements and how those elements are tied together.
 * A TestDocument reads the text against the registered vocabulary; headers, parameters and name
 * comments get elements, and parameters join the group above them. The table-driven slots test
 * single lines, the later ones edit a live document and look at the links after each step.
 * brokenRule() must then return an empty string, and some slots also compare the result with a
 * fresh reading of the same text. Registry and pools are shared by all slots, set up once and
 * cleared at the end.
 */
#include "elementfixture.h"

#include <QPoint>
#include <QtTest>

namespace {

// A group kind with hooks that record what the structural pass tells it.
class HookedGroup : public QSingletonParamGroup
{
public:
    // Resets the group before handing it back, so the next one acquired does not start with old
    // parameters. It must return to hookPool(), because that is where create() took it from.
    void release() override
    {
        resetParamGroup();
        hookPool().release(this);
    }
    // Each call adds one log entry: a minus for detached or a plus for attached, then the names in
    // list order, such as '+name,sprite'.
    void parametersDetached(QList<QGroupParam *> &list) override { log << QStringLiteral("-%1").arg(lines(list)); }
    void parametersAttached(QList<QGroupParam *> &list) override { log << QStringLiteral("+%1").arg(lines(list)); }

    static QString lines(const QList<QGroupParam *> &list)
    {
        QStringList out;
        for (QGroupParam *p : list)
            out << p->name();
        return out.join(QLatin1Char(','));
    }
    // Made on first use and shared by all groups of this kind; cleanupTestCase() empties it.
    static ObjectPool<HookedGroup> &hookPool()
    {
        static ObjectPool<HookedGroup> p;
        return p;
    }

    // Static, so a test can read it without holding a group. It outlives every document, so a test
    // clears it before each step it wants to observe.
    static QStringList log;
};

QStringList HookedGroup::log;

class HookedReg : public SingletonGroupReg
{
public:
    // Answers to '[Hooked]' in any case. It borrows the Arcade sub type, and that is the one
    // groupHooksHearMoves() has to switch on.
    HookedReg()
        : SingletonGroupReg("hooked", nullptr, Sub::Arcade)
    {
    }
    // The pooled object does not know its registration, so the kind is copied in on every acquire.
    QTextElement *create() override
    {
        HookedGroup *g = HookedGroup::hookPool().acquire();
        g->groupKind = groupKind;
        return g;
    }
};

QString paramLines(QParamGroup *g)
{
    QStringList out;
    for (QGroupParam *p : g->params)
        out << QString::number(p->firstBlock.blockNumber());
    return out.join(QLatin1Char(','));
}

} // namespace

class TestVocabulary : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDocument> m_doc;

    // The element of a line read below '[Info]', with an optional text after it.
    QTextElement *onlyLineElement(const QString &line, const QString &below = QString())
    {
        // The document is kept in the member because the returned element lives only as long as it
        // does. The next call replaces it, and elements from an earlier call must not be used
        // after that.
        m_doc = std::make_unique<TestDocument>();
        m_doc->enableVocabulary();
        m_doc->setText(QStringLiteral("[Info]\n") + line + (below.isNull() ? QString() : QLatin1Char('\n') + below));
        return m_doc->elementOnLine(1);
    }

private slots:
    // Registration comes once, before any document is read; the slots only switch on what they
    // need.
    void initTestCase()
    {
        registerTestVocabulary();
        registerTextElement(new HookedReg);
    }

    void cleanupTestCase()
    {
        // The order matters: the document and its elements go first, while the registry and the
        // pools they came from still exist. The hook pool belongs to this test alone and is
        // emptied separately.
        m_doc.reset();
        clearElementRegistry();
        releaseTextElementPools();
        HookedGroup::hookPool().destroyAll();
    }

    void groupHeaders_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("subType");
        // Known names match in any case, and blanks inside the brackets or text after the closing
        // one do no harm.
        QTest::newRow("[Info]") << "[Info]" << 64 << 16;
        QTest::newRow("[info]") << "[info]" << 64 << 16;
        QTest::newRow("[INFO] ; x") << "[INFO] ; x" << 64 << 16;
        QTest::newRow("[Files] x") << "[Files] x" << 64 << 17;
        // A header that is not recognised still gets an element, with type 32 and sub type 0. That
        // differs from no element at all, which the test would report as 0 and 0.
        QTest::newRow("[Info") << "[Info" << 32 << 0;
        QTest::newRow("[Info x]") << "[Info x]" << 32 << 0;
        QTest::newRow("[ Info ]") << "[ Info ]" << 64 << 16;
        // A name of two words must match as two whole words: '[Scene]', '[SceneDef]' and a third
        // word inside the brackets all fail.
        QTest::newRow("two words") << "[Scene Def]" << 64 << 28;
        QTest::newRow("two words and more") << "[scene DEF] x" << 64 << 28;
        QTest::newRow("two words, third word") << "[scene def x]" << 32 << 0;
        QTest::newRow("first word only") << "[Scene]" << 32 << 0;
        QTest::newRow("joined words") << "[SceneDef]" << 32 << 0;
        QTest::newRow("indented") << " [Info]" << 64 << 16;
        QTest::newRow("bracket alone") << "[" << 32 << 0;
    }

    void groupHeaders()
    {
        QFETCH(QString, line);
        QFETCH(int, type);
        QFETCH(int, subType);
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(line);
        QTextElement *e = doc.elementOnLine(0);
        // A missing element reads as 0, so the comparison fails with a readable value instead of a
        // crash.
        QCOMPARE(e ? int(e->type()) : 0, type);
        QCOMPARE(e ? int(e->subType()) : 0, subType);
    }

    void parameterGrammar_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("valueKind"); // 0: no element
        QTest::newRow("string") << "name = \"Kung Fu Man\"" << 1;
        QTest::newRow("any case name") << "NaMe = \"a\"" << 1;
        // The value must fit the kind from end to end. A string needs its quotes, and anything but
        // a comment after it costs the line its element.
        QTest::newRow("string without quotes") << "name = Kung Fu Man" << 0;
        QTest::newRow("string and more") << "name = \"a\" b" << 0;
        QTest::newRow("longer name") << "names = \"a\"" << 0;
        QTest::newRow("no equals") << "name \"a\"" << 0;
        QTest::newRow("int list") << "localcoord = 320, 240" << 4;
        QTest::newRow("int list trailing comma") << "localcoord = 320," << 4;
        // Only the first item decides whether the line is an integer list: '1, 2.5' is accepted,
        // '1.5, 2' is not. What the later item then reads as is tested in integerLists().
        QTest::newRow("int list real later") << "localcoord = 1, 2.5" << 4;
        QTest::newRow("int list real first") << "localcoord = 1.5, 2" << 0;
        QTest::newRow("int list letters") << "localcoord = a, b" << 0;
        QTest::newRow("int list no comma") << "localcoord = 1 2" << 0;
        QTest::newRow("int list double comma") << "localcoord = 1,,2" << 0;
        // A version line is accepted with anything after the equals sign, even nothing. Whether it
        // is a usable version shows only in its value, which versions() tests.
        QTest::newRow("version") << "mugenversion = 1.0" << 8;
        QTest::newRow("version empty") << "mugenversion =" << 8;
        QTest::newRow("version anything") << "mugenversion = x y [" << 8;
        QTest::newRow("version without equals") << "mugenversion" << 0;
        QTest::newRow("file empty") << "sprite =" << 9;
        QTest::newRow("identifier") << "ident = abc" << 2;
        QTest::newRow("identifier number") << "ident = 1" << 0;
        QTest::newRow("integer") << "count = -5" << 3;
        QTest::newRow("integer real") << "count = 5.0" << 0;
        QTest::newRow("integer two") << "count = 5 6" << 0;
        // The number kind takes integers and reals alike, also without a digit before the point;
        // the integer kind above refuses '5.0'.
        QTest::newRow("number int") << "speed = 5" << 5;
        QTest::newRow("number real") << "speed = .5" << 5;
        QTest::newRow("number word") << "speed = x" << 0;
        QTest::newRow("number list") << "scale = 1.5, 2, 3" << 6;
        QTest::newRow("number list gap") << "scale = 1.5 2" << 0;
        QTest::newRow("comment after value") << "name = \"a\" ; c" << 1;
    }

    void parameterGrammar()
    {
        QFETCH(QString, line);
        QFETCH(int, valueKind);
        QTextElement *e = onlyLineElement(line);
        QCOMPARE(e ? int(e->subType()) : 0, valueKind);
        if (e)
            QCOMPARE(e->type(), Parameter);
    }

    void descriptorFromName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("descriptor");
        // For a letter the upper-case character sits above the low byte, which is 06: 'name'
        // starts with N, 0x4E, and gives 0x4E06. Case therefore makes no difference to the
        // descriptor.
        QTest::newRow("letter") << "name" << quint32(0x4E06);
        QTest::newRow("upper letter") << "Pal1" << quint32(0x5006);
        QTest::newRow("digit") << "1st" << quint32(2);
        // Latin-1 letters are raised as well: the small e with acute, 0xE9, becomes 0xC9 and gives
        // 0xC906. A letter beyond Latin-1 does not fit the byte and leaves it 0.
        QTest::newRow("latin-1") << QStringLiteral("\u00E9t\u00E9") << quint32(0xC906);
        QTest::newRow("beyond latin-1") << QStringLiteral("\u4E2D") << quint32(0x0006);
        QTest::newRow("empty") << "" << quint32(0);
    }

    void descriptorFromName()
    {
        QFETCH(QString, name);
        QFETCH(quint32, descriptor);
        // The registration is only built here and not added to the registry, so the vocabulary of
        // the other slots stays as it was.
        ParamReg<QStringParam> reg(name, ParamName, Sub::ValueString);
        QCOMPARE(reg.firstCharTest(), descriptor);
    }

    void parameterNameIsTheRegisteredOne()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("[Info]\nName = \"KFM\"\n"));
        auto *info = doc.on<QSingletonParamGroup>(0);
        QCOMPARE(info->count(), 1);
        // The document says 'Name', but the parameter reports the registered spelling.
        // findByName() compares exactly, so only the registered spelling finds it.
        QCOMPARE(info->at(0)->name(), QStringLiteral("name"));
        QCOMPARE(info->findByName(QStringLiteral("name")), info->at(0));
        QVERIFY(!info->findByName(QStringLiteral("Name")));
        QCOMPARE(info->findById(ParamName), info->at(0));
        QCOMPARE(info->at(0)->id, ParamName);
        // An index past either end gives null rather than an error.
        QVERIFY(!info->at(1));
        QVERIFY(!info->at(-1));
    }

    void integerLists_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("count");
        // The type of the value follows the count: one item gives an int, two a QPoint, three or
        // more a list.
        QTest::newRow("point") << "320, 240" << QVariant(QPoint(320, 240)) << 2;
        QTest::newRow("one") << "320" << QVariant(320) << 1;
        // A trailing comma does not start another item.
        QTest::newRow("trailing comma") << "320," << QVariant(320) << 1;
        // An item that is no integer keeps its place and reads 0, so the items after it do not
        // move up.
        QTest::newRow("real reads 0") << "320, 240.5" << QVariant(QPoint(320, 0)) << 2;
        QTest::newRow("negative") << "-1, -2, -3" << QVariant(QVariantList{-1, -2, -3}) << 3;
        QVariantList ten;
        // At most ten items are kept; the eleventh and twelfth are dropped and not counted.
        for (int i = 1; i <= 10; ++i)
            ten << i;
        QTest::newRow("twelve keeps ten") << "1,2,3,4,5,6,7,8,9,10,11,12" << QVariant(ten) << 10;
        // 99999999999 is beyond the 2147483647 a 32-bit int can hold, so it reads 0 and the 5
        // stays second.
        QTest::newRow("too large reads 0") << "99999999999, 5" << QVariant(QPoint(0, 5)) << 2;
    }

    void integerLists()
    {
        QFETCH(QString, value);
        QFETCH(QVariant, expected);
        QFETCH(int, count);
        auto *p = qobject_cast<QIntNParam *>(onlyLineElement(QStringLiteral("localcoord = ") + value));
        QVERIFY(p);
        QCOMPARE(p->count, count);
        QCOMPARE(p->value(), expected);
    }

    void versions_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("below");
        QTest::addColumn<uint>("version");
        // The major number fills the top byte and the minor the next: 1.1 gives 0x01010000,
        // 255.255 gives 0xFFFF0000. Whatever does not fit this form gives 0, such as a missing
        // minor, a third part, or a part above 255.
        QTest::newRow("1.0") << "mugenversion = 1.0" << QString() << 0x01000000u;
        QTest::newRow("1.1") << "mugenversion = 1.1" << QString() << 0x01010000u;
        QTest::newRow("integer") << "mugenversion = 1" << QString() << 0u;
        // A comment right above a header can name that group. In these rows the comment stands
        // behind a value instead, and the version must read the same whatever follows below.
        QTest::newRow("comment above group") << "mugenversion = 1.1 ; x" << "[Files]" << 0x01010000u;
        QTest::newRow("comment above empty lines and group") << "mugenversion = 1.1 ; x" << "\n\n[Files]"
                                                             << 0x01010000u;
        QTest::newRow("comment above other line") << "mugenversion = 1.1 ; x" << "x" << 0x01010000u;
        QTest::newRow("three parts") << "mugenversion = 1.1.1" << QString() << 0u;
        QTest::newRow("no minor digits") << "mugenversion = 1." << QString() << 0u;
        QTest::newRow("word") << "mugenversion = one" << QString() << 0u;
        QTest::newRow("major too large") << "mugenversion = 256.0" << QString() << 0u;
        QTest::newRow("minor too large") << "mugenversion = 1.256" << QString() << 0u;
        QTest::newRow("largest") << "mugenversion = 255.255" << QString() << 0xFFFF0000u;
        QTest::newRow("empty") << "mugenversion =" << QString() << 0u;
    }

    void versions()
    {
        QFETCH(QString, line);
        QFETCH(QString, below);
        QFETCH(uint, version);
        auto *p = qobject_cast<QVersionParam *>(onlyLineElement(line, below));
        // The cast must succeed even for values that are no version, since the line keeps its
        // element and only the version is 0.
        QVERIFY(p);
        QCOMPARE(p->version, version);
        QCOMPARE(p->value().toUInt(), version);
    }

    void filePaths_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("below");
        QTest::addColumn<QString>("path");
        QTest::newRow("path") << "sprite = chars/kfm.sff" << QString() << "chars/kfm.sff";
        QTest::newRow("blank inside") << "sprite = my kfm.sff" << QString() << "my kfm.sff";
        QTest::newRow("empty") << "sprite =" << QString() << "";
        QTest::newRow("one token") << "sprite = kfm" << QString() << "kfm";
        // Blanks around the path are dropped, those inside it are kept.
        QTest::newRow("blanks around") << "sprite =   a b   " << QString() << "a b";
        QTest::newRow("backslashes kept") << "sprite = chars\\kfm.sff" << QString() << "chars\\kfm.sff";
        QTest::newRow("trailing comment") << "sprite = a.sff ; c" << QString() << "a.sff";
        QTest::newRow("trailing comment above group") << "sprite = a b.sff ; c" << "[Files]" << "a b.sff";
        // Quotes are not stripped: unlike the string kind, a path takes them as part of the value.
        QTest::newRow("quoted") << "sprite = \"kfm.sff\"" << QString() << "\"kfm.sff\"";
        // This path begins like a number and holds a tab. It has to come back character for
        // character as the line has it.
        QTest::newRow("leading dot") << "sprite = .5x\t.sff" << QString() << ".5x\t.sff";
        // 604 characters in all, to show that a long path is not cut.
        const QString longName = QString(600, QLatin1Char('k')) + QStringLiteral(".sff");
        QTest::newRow("overlong") << QStringLiteral("sprite = ") + longName << QString() << longName;
    }

    void filePaths()
    {
        QFETCH(QString, line);
        QFETCH(QString, below);
        QFETCH(QString, path);
        auto *p = qobject_cast<QFileParam *>(onlyLineElement(line, below));
        QVERIFY(p);
        QCOMPARE(p->text(), path);
        QCOMPARE(p->value().toString(), path);
        QCOMPARE(int(p->valueKind), 9);
    }

    void valueTextAndSetters()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("[Info]\nname = \"a\"\nlocalcoord = 1, 2\nsprite = s.sff\nident = word\n"));
        auto *info = doc.on<QSingletonParamGroup>(0);
        QCOMPARE(info->valueText(ParamName), QStringLiteral("a"));
        QCOMPARE(info->valueText(ParamSprite), QStringLiteral("s.sff"));
        // The id 40 belongs to the 'ident' parameter of the test vocabulary.
        QCOMPARE(info->valueText(QGroupParamID(40)), QStringLiteral("word"));
        // The fallback is returned in two cases: the parameter is there but has no text value,
        // like this list, or it is not in the group at all, like the next one.
        QCOMPARE(info->valueText(ParamLocalCoord, QStringLiteral("fb")), QStringLiteral("fb"));
        QCOMPARE(info->valueText(ParamAnim, QStringLiteral("none")), QStringLiteral("none"));

        auto *name = doc.on<QStringParam>(1);
        // The log is emptied so that the check on runs below sees only what setText() causes.
        doc.clearLog();
        name->setText(QStringLiteral("Kung Fu Man"));
        // setText() puts the quotes around the new text itself.
        QCOMPARE(doc.document->findBlockByNumber(1).text(), QStringLiteral("name = \"Kung Fu Man\""));
        QCOMPARE(name->text(), QStringLiteral("Kung Fu Man"));
        QVERIFY(doc.runs.isEmpty()); // written without analysis

        auto *coord = doc.on<QIntNParam>(2);
        coord->setValueText(QStringLiteral("640, 480"));
        QCOMPARE(doc.document->findBlockByNumber(2).text(), QStringLiteral("localcoord = 640, 480"));
        QCOMPARE(coord->value(), QVariant(QPoint(1, 2))); // the caller keeps the value itself
    }

    // The first line of an id is the group's; when it goes, the next line of
    // that id below moves in.
    void duplicateParameters()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("[Info]\nname = \"upper\"\nlocalcoord = 1, 2\nname = \"lower\"\n[Files]\nname = \"files\"\n"));
        auto *info = doc.on<QSingletonParamGroup>(0);
        QCOMPARE(paramLines(info), QStringLiteral("1,2"));
        QVERIFY(!doc.on<QStringParam>(3)->group);
        QCOMPARE(doc.on<QStringParam>(5)->group, doc.on<QParamGroup>(4));

        // Delete the upper line: the lower one joins, in document order.
        doc.edit(doc.pos(1), doc.pos(2), QString());
        // The string is the same as before but means other lines: localcoord moved up to 1, and
        // the lower name, now on 2, has joined.
        QCOMPARE(paramLines(info), QStringLiteral("1,2"));
        QCOMPARE(info->valueText(ParamName), QStringLiteral("lower"));
        QCOMPARE(doc.on<QStringParam>(2)->group, info);
        QCOMPARE(brokenRule(doc), QString());

        // A third line above both stays outside.
        doc.edit(doc.pos(1), doc.pos(1), QStringLiteral("name = \"third\"\n"));
        // The line already held keeps its place, although the new one stands above it. Reading the
        // text afresh would choose the upper line, so membership here depends on the edits that
        // led to it.
        QCOMPARE(info->valueText(ParamName), QStringLiteral("lower"));
        QVERIFY(!doc.on<QStringParam>(1)->group);
        QCOMPARE(brokenRule(doc), QString());

        // Editing the group's line keeps it in; removing it brings the third.
        doc.edit(doc.pos(3, 9), doc.pos(3, 9), QStringLiteral("x"));
        QCOMPARE(info->valueText(ParamName), QStringLiteral("lxower"));
        doc.edit(doc.pos(3), doc.pos(4), QString());
        QCOMPARE(info->valueText(ParamName), QStringLiteral("third"));
        QCOMPARE(paramLines(info), QStringLiteral("1,2"));
        QCOMPARE(brokenRule(doc), QString());
    }

    void parameterAddedInsideGroupKeepsOrder()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("[Files]\nst = c.cns\nst2 = d.cns\n"));
        auto *files = doc.on<QSingletonParamGroup>(0);
        // One parameter is put before all others and one between two. The list must follow the
        // place in the document, not the time of adding or the number in the name: a, c, b, d.
        doc.edit(doc.pos(1), doc.pos(1), QStringLiteral("st0 = a.cns\n"));
        doc.edit(doc.pos(3), doc.pos(3), QStringLiteral("st1 = b.cns\n"));
        QStringList order;
        for (int i = 0; i < files->count(); ++i)
            order << static_cast<QFileParam *>(files->at(i))->text();
        QCOMPARE(order, QStringList({"a.cns", "c.cns", "b.cns", "d.cns"}));
        QCOMPARE(brokenRule(doc), QString());
    }

    void parameterAboveFirstHeaderJoinsInsertedHeader()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("name = \"a\"\nsprite = s\n[Files]\nanim = x\n"));
        // Parameters above the first header are read, but have no group to join.
        QVERIFY(!doc.on<QStringParam>(0)->group);
        QVERIFY(!doc.on<QFileParam>(1)->group);

        // Both lines below the new header must join it, though neither of them was edited.
        doc.insertLineBefore(doc.elementOnLine(0), QStringLiteral("[Info]"), true);
        auto *info = doc.on<QSingletonParamGroup>(0);
        QVERIFY(info);
        QCOMPARE(paramLines(info), QStringLiteral("1,2"));
        QCOMPARE(doc.on<QStringParam>(1)->group, info);
        QCOMPARE(brokenRule(doc), QString());

        // Below a header that is no parameter group, nothing has a group.
        doc.edit(doc.pos(0, 1), doc.pos(0, 5), QStringLiteral("Other"));
        QCOMPARE(doc.elementOnLine(0)->type(), UnknownGroup);
        QVERIFY(!doc.on<QStringParam>(1)->group);
        QVERIFY(!doc.on<QFileParam>(2)->group);
        QCOMPARE(brokenRule(doc), QString());
    }

    void insertedHeaderTakesParametersBelow()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("[Info]\nname = \"a\"\nsprite = s\nanim = x\nname = \"b\"\n"));
        auto *info = doc.on<QSingletonParamGroup>(0);
        QCOMPARE(paramLines(info), QStringLiteral("1,2,3"));
        doc.edit(doc.pos(2), doc.pos(2), QStringLiteral("[Files]\n"));
        auto *files = doc.on<QSingletonParamGroup>(2);
        QCOMPARE(paramLines(info), QStringLiteral("1"));
        // The new header takes everything below it, also the second name: it was a duplicate in
        // [Info] but is the first of its id here.
        QCOMPARE(paramLines(files), QStringLiteral("3,4,5"));
        QCOMPARE(brokenRule(doc), QString());
    }

    void deletedHeaderHandsParametersUp()
    {
        TestDocument doc;
        doc.enableVocabulary();
        const QString text = QStringLiteral(
            "[Info]\nname = \"a\"\nsprite = a.sff\n"
            "[Files]\nsprite = b.sff\nanim = b.air\nst = b.cns\n");
        doc.setText(text);
        auto *info = doc.on<QSingletonParamGroup>(0);
        auto *spriteB = doc.on<QFileParam>(4);
        auto *anim = doc.on<QFileParam>(5);

        doc.edit(doc.pos(3), doc.pos(4), QString());
        QCOMPARE(paramLines(info), QStringLiteral("1,2,4,5"));
        QVERIFY(!spriteB->group);
        QCOMPARE(anim->group, info);
        QCOMPARE(info->valueText(ParamSprite), QStringLiteral("a.sff"));
        QCOMPARE(brokenRule(doc), QString());

        // Undo brings the header back, and its parameters with it.
        doc.document->undo();
        QCOMPARE(doc.text(), text);
        // The header is looked up again, because the element it had before was removed with its
        // line. The group above must give back the parameters it had taken over.
        auto *files = doc.on<QSingletonParamGroup>(3);
        QCOMPARE(paramLines(info), QStringLiteral("1,2"));
        QCOMPARE(paramLines(files), QStringLiteral("4,5,6"));
        QCOMPARE(brokenRule(doc), QString());

        // Without a parameter group above, the parameters belong to none.
        doc.edit(doc.pos(0), doc.pos(1), QString());
        QVERIFY(!doc.on<QStringParam>(0)->group);
        QVERIFY(!doc.on<QFileParam>(1)->group);
        QCOMPARE(brokenRule(doc), QString());
    }

    void deletingRangesAcrossGroups()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral(
            "[Info]\nname = \"a\"\n; f\n[Files]\nsprite = s\n[BGdef]\nanim = a\nst = t\n"));
        auto *info = doc.on<QSingletonParamGroup>(0);
        // From inside the Info name line to inside the BGdef header line.
        doc.edit(doc.pos(1, 4), doc.pos(5, 3), QString());
        QCOMPARE(doc.text(), QStringLiteral("[Info]\nnamedef]\nanim = a\nst = t\n"));
        QCOMPARE(paramLines(info), QStringLiteral("2,3"));
        QCOMPARE(brokenRule(doc), QString());
        // After an edit across several groups the live document must look as if its text had just
        // been read.
        QCOMPARE(doc.describe(), freshDescription(doc.text()));
    }

    void headerTurnedUnknownLetsGoOfParameters()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("[Files]\n[Info]\nname = \"a\"\n"));
        auto *name = doc.on<QStringParam>(2);
        // The parameter must not fall to the [Files] group above: the unknown header still ends
        // that group, so the count there is 0.
        doc.edit(doc.pos(1, 1), doc.pos(1, 5), QStringLiteral("Foo"));
        QCOMPARE(doc.elementOnLine(1)->type(), UnknownGroup);
        QVERIFY(!name->group);
        QCOMPARE(doc.on<QSingletonParamGroup>(0)->count(), 0);
        QCOMPARE(brokenRule(doc), QString());

        // And back: the group takes it again.
        doc.edit(doc.pos(1, 1), doc.pos(1, 4), QStringLiteral("Files"));
        // Two groups are called Files now, and the parameter belongs to the nearer one above it.
        QCOMPARE(name->group, doc.on<QParamGroup>(1));
        QCOMPARE(brokenRule(doc), QString());
    }

    void nameComments()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("; Kung Fu Man\n[Command]\n"));
        auto *group = doc.on<QGroupHeader>(1);
        auto *comment = doc.on<QNameComment>(0);
        // The link goes both ways and both ends must agree. The name is the comment's text without
        // its semicolon and blank.
        QCOMPARE(group->nameComment, comment);
        QCOMPARE(comment->group, group);
        QCOMPARE(group->name(), QStringLiteral("Kung Fu Man"));

        // With another comment between, only the lower line names the group.
        doc.setText(QStringLiteral("; upper\n; lower\n[Command]\n"));
        // A comment that names nothing has no element at all.
        QVERIFY(!doc.elementOnLine(0));
        QCOMPARE(doc.on<QGroupHeader>(2)->name(), QStringLiteral("lower"));

        // Removing the lower line makes the upper one the name.
        doc.edit(doc.pos(1), doc.pos(2), QString());
        QCOMPARE(doc.on<QGroupHeader>(1)->name(), QStringLiteral("upper"));
        QCOMPARE(brokenRule(doc), QString());

        // A line pushed between them ends the naming, and so does the header
        // losing its bracket.
        doc.edit(doc.pos(1), doc.pos(1), QStringLiteral("x = 1\n"));
        QVERIFY(doc.on<QGroupHeader>(2)->name().isEmpty());
        QVERIFY(!doc.elementOnLine(0));
        doc.edit(doc.pos(1), doc.pos(2), QString());
        QCOMPARE(doc.on<QGroupHeader>(1)->name(), QStringLiteral("upper"));
        // With its bracket gone the line is no header any more, and the comment above it must lose
        // its element.
        doc.edit(doc.pos(1), doc.pos(1, 1), QStringLiteral("("));
        QVERIFY(!doc.elementOnLine(0));
        QCOMPARE(brokenRule(doc), QString());
        QCOMPARE(doc.describe(), freshDescription(doc.text()));
    }

    void typingHeaderBelowCommentNamesIt()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("; Walk\n"));
        QVERIFY(!doc.elementOnLine(0));
        // characterCount() includes the closing paragraph mark, so one less is the end of the
        // text; it is asked anew for every character. Typing one at a time makes the header pass
        // through all its unfinished forms before it is complete.
        for (const QChar ch : QStringLiteral("[Begin Action 20]"))
            doc.edit(doc.document->characterCount() - 1, doc.document->characterCount() - 1, QString(ch));
        QCOMPARE(doc.on<QGroupHeader>(1)->name(), QStringLiteral("Walk"));
        QCOMPARE(brokenRule(doc), QString());
    }

    void setGroupName()
    {
        TestDocument doc;
        doc.enableVocabulary();
        doc.setText(QStringLiteral("[A]\nx = 1\n[Command]\nname = \"n\"\n"));
        auto *group = doc.on<QGroupHeader>(2);
        group->setName(QStringLiteral("Walk"));
        QCOMPARE(doc.text(), QStringLiteral("[A]\nx = 1\n; Walk\n[Command]\nname = \"n\"\n"));
        QCOMPARE(doc.elementOnLine(3), static_cast<QTextElement *>(group));
        QCOMPARE(group->name(), QStringLiteral("Walk"));

        doc.clearLog();
        // An existing name is replaced within its line, which needs no new analysis; the empty run
        // log proves it.
        group->setName(QStringLiteral("Run"));
        QCOMPARE(doc.document->findBlockByNumber(2).text(), QStringLiteral("; Run"));
        QCOMPARE(group->name(), QStringLiteral("Run"));
        QVERIFY(doc.runs.isEmpty());

        // An empty name removes the whole comment line, not just its text, and clears the link.
        group->setName(QString());
        QCOMPARE(doc.text(), QStringLiteral("[A]\nx = 1\n[Command]\nname = \"n\"\n"));
        QVERIFY(group->name().isEmpty());
        QVERIFY(!group->nameComment);
        QCOMPARE(brokenRule(doc), QString());

        // The first line of the document keeps its element too.
        auto *first = doc.on<QGroupHeader>(0);
        first->setName(QStringLiteral("Top"));
        QCOMPARE(doc.elementOnLine(1), static_cast<QTextElement *>(first));
        QCOMPARE(first->name(), QStringLiteral("Top"));
        // With no name there, the text must stay as it is and no empty line may be added or lost.
        group->setName(QString()); // nothing to remove
        QCOMPARE(doc.text(), QStringLiteral("; Top\n[A]\nx = 1\n[Command]\nname = \"n\"\n"));
        QCOMPARE(brokenRule(doc), QString());
    }

    void groupHooksHearMoves()
    {
        TestDocument doc;
        // Only the kinds this test uses are switched on, among them the sub type HookedReg
        // registered under.
        doc.enableElements(true, SingletonGroup, Sub::Arcade);
        doc.enableElements(true, Parameter, Sub::ValueString);
        doc.enableElements(true, Parameter, Sub::ValueFile);
        HookedGroup::log.clear();
        doc.setText(QStringLiteral("[Hooked]\nname = \"a\"\nsprite = s\nname = \"b\"\n"));
        // Both parameters arrive in one call. The second name is a duplicate and is not reported.
        QCOMPARE(HookedGroup::log, QStringList{"+name,sprite"});

        HookedGroup::log.clear();
        // Column 10 is the end of 'sprite = s', so only the value changes.
        doc.edit(doc.pos(2, 10), doc.pos(2, 10), QStringLiteral("x"));
        QCOMPARE(HookedGroup::log, QStringList{"+sprite"}); // read again: reported with notify

        HookedGroup::log.clear();
        // Takes out the whole sprite line, and the group hears of it as detached.
        doc.edit(doc.pos(2), doc.pos(3), QString());
        QCOMPARE(HookedGroup::log, QStringList{"-sprite"});

        HookedGroup::log.clear();
        // This removes the name the group held, so the duplicate below it takes over. The log must
        // hold one single entry, with the name in it twice and no separate one for the line that
        // went.
        doc.edit(doc.pos(1), doc.pos(2), QString());
        // The lower name moved in; it is also reported as read again.
        QCOMPARE(HookedGroup::log, QStringList{"+name,name"});
        QCOMPARE(brokenRule(doc), QString());
    }
};

QTEST_MAIN(TestVocabulary)
#include "tst_vocabulary.moc"
