#include "scriptedprompt.h"

#include <QtTest>

class TestUserPrompt : public QObject
{
    Q_OBJECT
private slots:
    void defaultAnswersDefaultButton()
    {
        QUserPrompt *prompt = QUserPrompt::instance();
        QVERIFY(prompt);
        QCOMPARE(prompt->question("t", "q", QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No), QUserPrompt::No);
        QCOMPARE(prompt->question("t", "q", QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::Yes), QUserPrompt::Yes);
        QVERIFY(prompt->saveFileName("t", "/", "*").isEmpty());
    }

    void scriptedPromptInstallsAndAnswers()
    {
        QUserPrompt *before = QUserPrompt::instance();
        {
            ScriptedPrompt scripted;
            scripted.answers << QUserPrompt::Yes;
            QCOMPARE(QUserPrompt::instance(), static_cast<QUserPrompt *>(&scripted));
            QCOMPARE(QUserPrompt::instance()->question("Discard changes", "?"), QUserPrompt::Yes);
            QCOMPARE(QUserPrompt::instance()->question("Discard changes", "?"), QUserPrompt::No);
            QCOMPARE(scripted.count("question"), 2);
        }
        QCOMPARE(QUserPrompt::instance(), before);
    }
};

QTEST_GUILESS_MAIN(TestUserPrompt)
#include "tst_userprompt.moc"
