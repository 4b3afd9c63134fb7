// The script reference against what a fresh script state really registers:
// every class, member, constant and global has its entry and no entry names
// something gone. The pages themselves are tested in tst_helppages.

#include "engine/qscriptstate.h"
#include "reference/qscriptreference.h"
#include "reference/qscriptreflection.h"

#include <QtTest>

namespace {

QString referenceFolder()
{
    return QStringLiteral(ZANDREL_DATA_DIR "/../scripting/reference");
}

} // namespace

class TestScriptReference : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_reference.load(referenceFolder(), &error), qPrintable(error));
        QScriptState state;
        m_registered = reflectScriptState(state.state());
    }

    // What the reflection reads of a state is what scripts see: classes with
    // their own members (not inherited ones), kinds, setters, constants,
    // types in Lua's terms and the program's globals.
    void reflectionReadsTheBinding()
    {
        const QScriptReflection &r = m_registered;
        QVERIFY2(r.classes.size() > 80, qPrintable(QString::number(r.classes.size())));
        const QScriptClassInfo sprite = r.classes.value(QStringLiteral("Sprite"));
        QVERIFY(sprite.members.contains(QStringLiteral("itemGroup")));
        QVERIFY(!sprite.members.contains(QStringLiteral("group")));
        const QScriptMemberInfo group = sprite.members.value(QStringLiteral("itemGroup"));
        QCOMPARE(group.kind, QScriptMemberInfo::Property);
        QVERIFY(group.writable);
        QCOMPARE(group.signatures, QStringList{QStringLiteral("-> number")});
        QVERIFY(!sprite.members.value(QStringLiteral("index")).writable);
        QCOMPARE(sprite.members.value(QStringLiteral("setFlag")).kind, QScriptMemberInfo::Method);
        QVERIFY(!sprite.constants.isEmpty());

        const QScriptClassInfo label = r.classes.value(QStringLiteral("Label"));
        QCOMPARE(label.bases, QStringList{QStringLiteral("Frame")});
        QCOMPARE(label.members.value(QStringLiteral("__init")).kind, QScriptMemberInfo::Constructor);
        QVERIFY(label.members.value(QStringLiteral("__init")).signatures.contains(QStringLiteral("(string, Widget)")));
        // Inherited members belong to the class that registers them.
        QVERIFY(!label.members.contains(QStringLiteral("show")));
        QVERIFY(r.classes.value(QStringLiteral("Widget")).members.contains(QStringLiteral("show")));

        // A member a fast path took over keeps the forms of the binding's own.
        const QScriptClassInfo command = r.classes.value(QStringLiteral("Command"));
        QCOMPARE(command.members.value(QStringLiteral("name")).signatures, QStringList{QStringLiteral("-> string")});
        QCOMPARE(r.classes.value(QStringLiteral("Commands")).members.value(QStringLiteral("at")).signatures,
                 QStringList{QStringLiteral("(number) -> Command")});

        for (const char *name : {"connect", "project", "projectCount", "print", "setfenv", "table.getn", "math.mod"})
            QVERIFY2(r.globals.contains(QLatin1String(name)), name);
        for (const char *name : {"ipairs", "string.format", "Sprite", "_G"})
            QVERIFY2(!r.globals.contains(QLatin1String(name)), name);
    }

    // The tables name exactly what is registered. A failure lists each class
    // and member to add ("Widget.font: registered, but no entry") or to drop
    // ("Sprite.group: entry, but nothing registered"); `zandrel_refgen
    // --skeleton scripting/reference` adds empty lines for the missing ones.
    void everyRegisteredNameHasItsEntry()
    {
        const QStringList waiting = m_reference.aheadOfRegistration(m_registered);
        if (!waiting.isEmpty())
            qInfo("Entries written ahead of their members, not registered yet: %s",
                  qPrintable(waiting.join(QStringLiteral(", "))));
        const QStringList arrived = m_reference.aheadButRegistered(m_registered);
        if (!arrived.isEmpty())
            qInfo("Registered now, the \"?\" of their entries can go: %s",
                  qPrintable(arrived.join(QStringLiteral(", "))));
        const QStringList problems = m_reference.problems(m_registered);
        QVERIFY2(problems.isEmpty(),
                 qPrintable(QStringLiteral("%1 problems of the script reference (scripting/reference/):\n  %2")
                                .arg(problems.size())
                                .arg(problems.join(QStringLiteral("\n  ")))));
    }

    // A stale entry and a missing one are both reported by name; an entry
    // written ahead of its member (".?name:") waits without a problem.
    void problemsNameClassAndMember()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto write = [&](const QString &name, const QByteArray &text) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("classes")));
        write(QStringLiteral("globals.ref"), "summary: Globals.\n");
        write(QStringLiteral("conventions.html"), "<p>Conventions.</p>\n");
        write(QStringLiteral("classes/FormLayout.ref"),
              "group: Layouts\nsummary: A form.\n\n.addRow: Adds a row.\n.?insertRow: Inserts a row.\n");
        write(QStringLiteral("classes/Label.ref"), "group: Widgets\nsummary: A label.\n");
        write(QStringLiteral("classes/Sprite.ref"), "group: Project model\nsummary: A sprite.\n\n.itemGroup: Its group.\n"
                                                    ".at -> Sprite or nil: A sprite.\n.palette -> Palette or nil: Its "
                                                    "palette.\n.image -> Image: Its picture.\n"
                                                    ".add (table, number) -> Sprite: Adds one.\n"
                                                    ".remove (table): Removes one.\n");
        QScriptReference reference;
        QString error;
        QVERIFY2(reference.load(dir.path(), &error), qPrintable(error));

        QScriptReflection r;
        QScriptClassInfo cls;
        cls.name = QStringLiteral("Sprite");
        QScriptMemberInfo m;
        m.name = QStringLiteral("brandNew");
        cls.members.insert(m.name, m);
        // What the binding types may only gain the nil the member gives
        // besides; a type of its own stands only where it says "any".
        const auto member = [&cls](const char *name, const char *signature) {
            QScriptMemberInfo info;
            info.name = QLatin1String(name);
            info.signatures = QStringList{QLatin1String(signature)};
            cls.members.insert(info.name, info);
        };
        member("at", "(number) -> Sprite");
        member("palette", "-> Sprite");
        member("image", "(number) -> any");
        member("add", "(any, number) -> any");
        member("remove", "(number)");
        r.classes.insert(cls.name, cls);
        QScriptClassInfo form;
        form.name = QStringLiteral("FormLayout");
        r.classes.insert(form.name, form);
        const QStringList problems = reference.problems(r);
        QVERIFY(!problems.join(QLatin1Char('\n')).contains(QStringLiteral("insertRow")));
        QVERIFY(reference.aheadOfRegistration(r).contains(QStringLiteral("FormLayout.insertRow")));
        QVERIFY(problems.contains(QStringLiteral("FormLayout.addRow: entry, but nothing registered")));
        QVERIFY(problems.contains(QStringLiteral("Sprite.brandNew: registered, but no entry")));
        QVERIFY(problems.contains(QStringLiteral("Sprite.itemGroup: entry, but nothing registered")));
        QVERIFY(problems.contains(QStringLiteral("Label: table, but no such class registered")));
        QVERIFY(problems.contains(
            QStringLiteral("Sprite.palette: declared -> Palette or nil, but the binding gives -> Sprite")));
        QVERIFY(!problems.join(QLatin1Char('\n')).contains(QStringLiteral("Sprite.at:")));
        QVERIFY(!problems.join(QLatin1Char('\n')).contains(QStringLiteral("Sprite.image:")));
        const QScriptClassInfo typed = reference.typed(r).classes.value(QStringLiteral("Sprite"));
        QCOMPARE(typed.members.value(QStringLiteral("at")).signatures, QStringList{QStringLiteral("(number) -> Sprite or nil")});
        QCOMPARE(typed.members.value(QStringLiteral("image")).signatures, QStringList{QStringLiteral("(number) -> Image")});
        QCOMPARE(typed.members.value(QStringLiteral("palette")).signatures, QStringList{QStringLiteral("-> Sprite")});
        // Declared arguments name what the binding calls "any", nothing else.
        QCOMPARE(typed.members.value(QStringLiteral("add")).signatures,
                 QStringList{QStringLiteral("(table, number) -> Sprite")});
        QVERIFY(problems.contains(QStringLiteral("Sprite.remove: declared (table), but the binding takes (number)")));
        QVERIFY(!problems.join(QLatin1Char('\n')).contains(QStringLiteral("Sprite.add:")));
    }

private:
    QScriptReference m_reference;
    QScriptReflection m_registered;
};

QTEST_MAIN(TestScriptReference)
#include "tst_scriptreference.moc"
