#include "core/qmessagelist.h"
#include "core/qmessages.h"
#include "qproject.h"
#include "core/qprojectfile.h"
#include "quietproject.h"
#include "scriptedprompt.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A project part whose check reports the problems it was given, either one
// message at a time like the text parts or as one batch like the archives.
class FakePart : public QProjectFile
{
public:
    FakePart(QProject *owner, QProjectFileType type) : QProjectFile(owner, type) {}

    bool confirmDiscard() override
    {
        return !modified || askDiscard(QStringLiteral("Do you really want to discard the changes?"));
    }
    bool isModified() const override { return modified; }
    bool isEmpty() const override { return problems.isEmpty(); }
    void check() override
    {
        if (batch)
            messages.beginRefill();
        else
            messages.clear();
        for (const QMessage &m : std::as_const(problems))
            messages.add(m.kind, m.text, m.position, m.line);
        if (batch)
            messages.endRefill();
    }

    bool modified = false;
    bool batch = false;
    QList<QMessage> problems;
};

QMessage problem(QMessageType kind, const QString &text, int position = -1, int line = 0)
{
    QMessage m;
    m.kind = kind;
    m.text = text;
    m.position = position;
    m.line = line;
    return m;
}

QStringList rows(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, 0).data().toString();
    return texts;
}

QImage iconImage(const QVariant &decoration)
{
    return decoration.value<QIcon>().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resourceImage(const QString &path)
{
    return QIcon(path).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

}

class TestMessages : public QObject
{
    Q_OBJECT
private slots:
    void imagesAreLinkedIntoTheModel()
    {
        // Checked before anything in the model has been used: a program that
        // links the model finds the images without further set-up.
        for (const char *name : {"warn", "info", "error"}) {
            const QString path = QStringLiteral(":/imgs/Imgs/%1.png").arg(QLatin1String(name));
            QVERIFY2(QFile::exists(path), qPrintable(path));
            QCOMPARE(QImage(path).size(), QSize(16, 16));
        }
    }

    void partListCountsAndShowsItsMessages()
    {
        QMessages list(FileSND);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);

        list.add(QMessage::Error, QStringLiteral("Sound 1 is empty!"), 0);
        list.add(QMessage::Warning, QStringLiteral("w1"), 3);
        list.add(QMessage::Warning, QStringLiteral("w2"));
        list.add(QMessage::Info, QStringLiteral("note"));
        list.add(QMessageType(3), QStringLiteral("not a kind"));
        list.add(QMessageType(-1), QStringLiteral("not a kind either"));

        QCOMPARE(list.rowCount(), 4);
        QCOMPARE(list.count(QMessage::Error), 1u);
        QCOMPARE(list.count(QMessage::Warning), 2u);
        QCOMPARE(list.count(QMessage::Info), 1u);
        QCOMPARE(list.count(3), 4u);
        QCOMPARE(list.count(4), 0u);

        const QMessage second = list.at(1);
        QCOMPARE(second.kind, QMessage::Warning);
        QCOMPARE(second.fileType, FileSND);
        QCOMPARE(second.position, 3);
        QCOMPARE(second.line, 0);
        QCOMPARE(second.text, QStringLiteral("w1"));

        // The part's own view shows the text unchanged.
        QCOMPARE(rows(list), QStringList({"Sound 1 is empty!", "w1", "w2", "note"}));
        QCOMPARE(iconImage(list.index(0).data(Qt::DecorationRole)), resourceImage(":/imgs/Imgs/error.png"));
        QCOMPARE(iconImage(list.index(1).data(Qt::DecorationRole)), resourceImage(":/imgs/Imgs/warn.png"));
        QCOMPARE(iconImage(list.index(3).data(Qt::DecorationRole)), resourceImage(":/imgs/Imgs/info.png"));
        QVERIFY(!list.index(0).data(Qt::ToolTipRole).isValid());
        QVERIFY(!list.data(QModelIndex(), Qt::DisplayRole).isValid());

        for (int bad : {-1, 4, 1000}) {
            const QMessage empty = list.at(bad);
            QVERIFY(empty.text.isEmpty());
            QCOMPARE(empty.position, -1);
        }

        list.clear();
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(list.count(3), 0u);
        QCOMPARE(list.count(QMessage::Error), 0u);
    }

    void combinedListFollowsEveryChange()
    {
        QProject project;
        silenceOwnParts(project);
        FakePart def(&project, FileDEF);
        QAbstractItemModelTester tester(&project.messages, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy updated(&project.messages, &QMessageList::updated);

        def.problems = {problem(QMessage::Error, "e", 2, 4), problem(QMessage::Warning, "w", 0, 7)};
        def.check();
        // The clear, then each message.
        QCOMPARE(updated.count(), 3);
        QCOMPARE(project.messages.rowCount(), 2);
        QCOMPARE(project.messages.errorCount(), 1u);
        QCOMPARE(project.messages.warningCount(), 1u);

        // A check that finds nothing takes the rows away at once.
        updated.clear();
        def.problems.clear();
        def.check();
        QCOMPARE(updated.count(), 1);
        QCOMPARE(project.messages.rowCount(), 0);
        QCOMPARE(project.messages.total(), 0u);
        QCOMPARE(project.messages.errorCount(), 0u);
        QCOMPARE(project.messages.warningCount(), 0u);
    }

    void refillRefreshesOnce()
    {
        QProject project;
        silenceOwnParts(project);
        FakePart sff(&project, FileSFF);
        sff.batch = true;
        QAbstractItemModelTester tester(&project.messages, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy updated(&project.messages, &QMessageList::updated);
        QSignalSpy inserted(&project.messages, &QAbstractItemModel::rowsInserted);

        for (int i = 0; i < 20; ++i)
            sff.problems << problem(QMessage::Error, QStringLiteral("Empty sprite!"), i);
        sff.check();

        QCOMPARE(updated.count(), 1);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(project.messages.total(), 20u);
        QCOMPARE(project.messages.errorCount(), 20u);
        QVERIFY(!sff.messages.isRefilling());

        // While the batch runs the combined list still shows what it showed.
        sff.messages.beginRefill();
        sff.messages.add(QMessage::Warning, QStringLiteral("w"));
        QCOMPARE(project.messages.total(), 20u);
        QCOMPARE(updated.count(), 1);
        sff.messages.endRefill();
        QCOMPARE(project.messages.total(), 1u);
        QCOMPARE(project.messages.warningCount(), 1u);
        QCOMPARE(updated.count(), 2);
    }

    void rowsComePartByPart()
    {
        QProject project;
        silenceOwnParts(project);
        FakePart def(&project, FileDEF);
        FakePart sff(&project, FileSFF);
        FakePart air(&project, FileAIR);
        FakePart state(&project, FileST);
        QAbstractItemModelTester tester(&project.messages, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Checked in another order than they registered.
        state.problems = {problem(QMessage::Warning, "state", 0, 4)};
        state.check();
        sff.batch = true;
        sff.problems = {problem(QMessage::Error, "Empty sprite!", 11), problem(QMessage::Info, "Empty palette!", 2, 1)};
        sff.check();
        def.problems = {problem(QMessage::Error, "def", 3, 0)};
        def.check();

        QCOMPARE(rows(project.messages),
                 QStringList({"DEF(1): def", "SFF(12): Empty sprite!", "SFF(palette 3): Empty palette!",
                              "ST 1(5): state"}));
        QCOMPARE(project.messages.total(), 4u);
        QCOMPARE(project.messages.errorCount(), 2u);
        QCOMPARE(project.messages.warningCount(), 1u);
        QCOMPARE(iconImage(project.messages.index(2).data(Qt::DecorationRole)),
                 resourceImage(":/imgs/Imgs/info.png"));
        QCOMPARE(iconImage(project.messages.index(3).data(Qt::DecorationRole)),
                 resourceImage(":/imgs/Imgs/warn.png"));

        uint fileIndex = 99;
        const QMessage sprite = project.messages.at(1, fileIndex);
        QCOMPARE(sprite.fileType, FileSFF);
        QCOMPARE(sprite.position, 11);
        QCOMPARE(fileIndex, 0u);
    }

    void rowText_data()
    {
        QTest::addColumn<uint>("fileType");
        QTest::addColumn<uint>("fileIndex");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");

        QTest::newRow("def") << uint(FileDEF) << 0u << 5 << 0 << "DEF(1): text";
        QTest::newRow("def line 9") << uint(FileDEF) << 0u << -1 << 8 << "DEF(9): text";
        QTest::newRow("sff sprite") << uint(FileSFF) << 0u << 11 << 0 << "SFF(12): text";
        QTest::newRow("sff palette") << uint(FileSFF) << 0u << 2 << 1 << "SFF(palette 3): text";
        QTest::newRow("sff no item") << uint(FileSFF) << 0u << -1 << 0 << "SFF: text";
        QTest::newRow("sff no item, palette line") << uint(FileSFF) << 0u << -1 << 1 << "SFF: text";
        QTest::newRow("air") << uint(FileAIR) << 0u << 0 << 41 << "AIR(42): text";
        QTest::newRow("cmd") << uint(FileCMD) << 0u << 0 << 0 << "CMD(1): text";
        QTest::newRow("second state file") << uint(FileST) << 1u << 3 << 4 << "ST 2(5): text";
        QTest::newRow("snd sound") << uint(FileSND) << 0u << 0 << 0 << "SND(1): text";
        QTest::newRow("snd no item") << uint(FileSND) << 0u << -1 << 0 << "SND: text";
        QTest::newRow("script output") << 6u << 0u << -1 << 0 << "";
        QTest::newRow("unknown") << 7u << 0u << 0 << 0 << "";
    }

    void rowText()
    {
        QFETCH(uint, fileType);
        QFETCH(uint, fileIndex);
        QFETCH(int, position);
        QFETCH(int, line);
        QFETCH(QString, expected);

        QMessageList list;
        QMessages part(QProjectFileType(fileType), &list);
        part.setFileIndex(fileIndex);
        part.add(QMessage::Error, QStringLiteral("text"), position, line);
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.index(0).data(Qt::DisplayRole).toString(), expected);
        QCOMPARE(QMessageList::rowText(part.at(0), fileIndex), expected);
    }

    void placeholdersInTheTextStayAsTheyAre()
    {
        QMessageList list;
        QMessages part(FileST, &list);
        part.add(QMessage::Error, QStringLiteral("100% of %1 and %2"), 0, 0);
        QCOMPARE(list.index(0).data().toString(), QStringLiteral("ST 1(1): 100% of %1 and %2"));
    }

    void movedStateFileKeepsItsPlaceButNotItsNumber()
    {
        QProject project;
        silenceOwnParts(project);
        FakePart first(&project, FileST);
        FakePart second(&project, FileST);
        second.messages.setFileIndex(1);
        first.problems = {problem(QMessage::Error, "a", 0, 0)};
        first.check();
        second.problems = {problem(QMessage::Error, "b", 0, 0)};
        second.check();
        QCOMPARE(rows(project.messages), QStringList({"ST 1(1): a", "ST 2(1): b"}));

        // What the project does when the first file is moved behind the second.
        first.messages.setFileIndex(1);
        second.messages.setFileIndex(0);
        project.messages.refresh();
        QCOMPARE(rows(project.messages), QStringList({"ST 2(1): a", "ST 1(1): b"}));
    }

    void partsRegisterAndLeave()
    {
        QProject project;
        silenceOwnParts(project);
        auto def = std::make_unique<FakePart>(&project, FileDEF);
        auto sff = std::make_unique<FakePart>(&project, FileSFF);
        auto snd = std::make_unique<FakePart>(&project, FileSND);
        // Behind the lists of the project's own parts.
        const qsizetype own = project.messages.parts().size() - 3;
        QCOMPARE(project.messages.parts().mid(own),
                 QList<QMessages *>({&def->messages, &sff->messages, &snd->messages}));
        QCOMPARE(def->owner(), &project);
        QCOMPARE(sff->messages.owner(), &project.messages);
        QCOMPARE(sff->fileType(), FileSFF);

        def->problems = {problem(QMessage::Error, "def", 0, 0)};
        def->check();
        sff->problems = {problem(QMessage::Error, "sff", 0, 0), problem(QMessage::Warning, "sff2", 1, 0)};
        sff->check();
        QCOMPARE(project.messages.total(), 3u);

        // The part goes without refreshing the list; until its owner does,
        // the rows it held are no longer found.
        QSignalSpy updated(&project.messages, &QMessageList::updated);
        sff.reset();
        QCOMPARE(updated.count(), 0);
        QCOMPARE(project.messages.parts().mid(own), QList<QMessages *>({&def->messages, &snd->messages}));
        uint fileIndex = 77;
        const QMessage gone = project.messages.at(2, fileIndex);
        QVERIFY(gone.text.isEmpty());
        QCOMPARE(fileIndex, 77u);
        QVERIFY(!project.messages.index(2).data().isValid());
        QVERIFY(!project.messages.index(2).data(Qt::DecorationRole).isValid());
        QCOMPARE(project.messages.at(0).text, QStringLiteral("def"));

        project.messages.refresh();
        QCOMPARE(rows(project.messages), QStringList({"DEF(1): def"}));
        QCOMPARE(project.messages.errorCount(), 1u);
        QCOMPARE(project.messages.warningCount(), 0u);

        for (int bad : {-1, 1, 3, 1 << 30}) {
            fileIndex = 5;
            QVERIFY(project.messages.at(bad, fileIndex).text.isEmpty());
            QCOMPARE(fileIndex, 5u);
        }
    }

    void partOutlivingItsListIsSafe()
    {
        auto project = std::make_unique<QProject>();
        FakePart part(project.get(), FileCMD);
        project.reset();
        QCOMPARE(part.messages.owner(), nullptr);
        part.problems = {problem(QMessage::Error, "still works", 0, 0)};
        part.check();
        QCOMPARE(part.messages.rowCount(), 1);
    }

    void partWithoutOwnerKeepsItsMessages()
    {
        QProject project;
        silenceOwnParts(project);
        const QList<QMessages *> own = project.messages.parts();
        FakePart dialogText(nullptr, FileAIR);
        QCOMPARE(dialogText.owner(), nullptr);
        QCOMPARE(dialogText.messages.owner(), nullptr);
        QCOMPARE(project.messages.parts(), own);

        dialogText.problems = {problem(QMessage::Error, "e", 0, 0)};
        dialogText.check();
        dialogText.batch = true;
        dialogText.check();
        QCOMPARE(dialogText.messages.rowCount(), 1);
        QCOMPARE(project.messages.total(), 0u);

        // The script output list: file type 6, no project.
        QMessages output(QProjectFileType(6));
        output.add(QMessage::Info, QStringLiteral("hello"));
        QCOMPARE(output.at(0).fileType, QProjectFileType(6));
        QCOMPARE(output.index(0).data().toString(), QStringLiteral("hello"));
        QCOMPARE(output.count(QMessage::Info), 1u);
    }

    void discardQuestion()
    {
        ScriptedPrompt prompt;
        FakePart part(nullptr, FileSFF);
        QVERIFY(part.canSave(0));
        QVERIFY(part.canSave(0x02000100));

        QVERIFY(part.confirmDiscard());
        QCOMPARE(prompt.shown.size(), 0);

        part.modified = true;
        prompt.answers = {QUserPrompt::Yes, QUserPrompt::No};
        QVERIFY(part.confirmDiscard());
        QVERIFY(!part.confirmDiscard());
        // Unanswered, the question takes its default: No.
        QVERIFY(!part.confirmDiscard());
        QCOMPARE(prompt.count("question"), 3);
        QCOMPARE(prompt.shown.first().title, QStringLiteral("Discard changes"));
    }
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
