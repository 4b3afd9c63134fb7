/*
 * Checks how questions and save dialogs are answered when no user is there. Callers reach the
 * prompt through QUserPrompt::instance(); a ScriptedPrompt puts itself in that place while it
 * lives, answers from lists filled beforehand and counts the calls. Names from a save dialog also
 * pass through the extension rule, which is tested directly, through the scripted prompt and
 * through a quiet prompt laid over it. The lists are used up in order, so they must be filled
 * before the calls.
 */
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
        // The same buttons are asked twice with different defaults, which shows that the answer
        // follows the default and not a fixed button.
        QCOMPARE(prompt->question("t", "q", QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No), QUserPrompt::No);
        QCOMPARE(prompt->question("t", "q", QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::Yes), QUserPrompt::Yes);
        // An empty name is what a cancelled dialog gives.
        QVERIFY(prompt->saveFileName("t", "/", "*").isEmpty());
    }

    void scriptedPromptInstallsAndAnswers()
    {
        QUserPrompt *before = QUserPrompt::instance();
        {
            // The inner block ends the scripted prompt's life, after which the earlier instance
            // must be back.
            ScriptedPrompt scripted;
            // One answer for two questions: the first takes Yes, the second finds the list used up
            // and gets No. Both are counted.
            scripted.answers << QUserPrompt::Yes;
            QCOMPARE(QUserPrompt::instance(), static_cast<QUserPrompt *>(&scripted));
            QCOMPARE(QUserPrompt::instance()->question("Discard changes", "?"), QUserPrompt::Yes);
            QCOMPARE(QUserPrompt::instance()->question("Discard changes", "?"), QUserPrompt::No);
            QCOMPARE(scripted.count("question"), 2);
        }
        QCOMPARE(QUserPrompt::instance(), before);
    }

    // Every save dialog's name goes through one rule: a name typed without
    // an extension gets the one its filter names.
    void savedNamesTakeTheFiltersExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        const QString def = QStringLiteral("Definitions (*.def)");
        QTest::newRow("no extension") << "/home/u/hero" << def << "/home/u/hero.def";
        QTest::newRow("its own") << "/home/u/hero.def" << def << "/home/u/hero.def";
        QTest::newRow("its own, other case") << "/home/u/HERO.DEF" << def << "/home/u/HERO.DEF";
        QTest::newRow("another extension") << "/home/u/hero.txt" << def << "/home/u/hero.txt";
        // Trailing dots are dropped before the extension is judged: 'hero..' becomes 'hero' and
        // then 'hero.def', while 'hero.cns.' already has an extension once its dot is gone.
        QTest::newRow("ends in a dot") << "/home/u/hero." << def << "/home/u/hero.def";
        QTest::newRow("ends in dots") << "/home/u/hero.." << def << "/home/u/hero.def";
        QTest::newRow("extension and a dot") << "/home/u/hero.cns." << def << "/home/u/hero.cns";
        // Nothing would be left of this name without its dots, so it stays as typed.
        QTest::newRow("dots alone") << "/home/u/..." << def << "/home/u/...";
        // A dot that begins the name does not start an extension, yet the name is kept as it is.
        QTest::newRow("begun with a dot") << "/home/u/.hero" << def << "/home/u/.hero";
        // Only the last part of the path counts; the dots in 'my.chars' and 'v1.0' are no
        // extension.
        QTest::newRow("folder with dots") << "/home/u/my.chars/v1.0/hero" << def << "/home/u/my.chars/v1.0/hero.def";
        QTest::newRow("folder with dots, own extension") << "/home/u/my.chars/hero.def" << def
                                                         << "/home/u/my.chars/hero.def";
        QTest::newRow("relative") << "hero" << def << "hero.def";
        QTest::newRow("spaces") << "/home/u/Kung Fu Man" << def << "/home/u/Kung Fu Man.def";
        QTest::newRow("several patterns: the first")
            << "/home/u/shot" << "Images (*.png *.bmp *.pcx)" << "/home/u/shot.png";
        QTest::newRow("several patterns: another kept")
            << "/home/u/shot.pcx" << "Images (*.png *.bmp *.pcx)" << "/home/u/shot.pcx";
        QTest::newRow("patterns alone") << "/home/u/cfg" << "*.zdc3" << "/home/u/cfg.zdc3";
        QTest::newRow("a list: the first filter")
            << "/home/u/moves" << "Constants (*.cns);;States (*.st);;Text (*.txt)" << "/home/u/moves.cns";
        QTest::newRow("long extension") << "/home/u/pack" << "Archives (*.tar.gz)" << "/home/u/pack.tar.gz";
        QTest::newRow("all files (*)") << "/home/u/hero" << "All files (*)" << "/home/u/hero";
        QTest::newRow("all files (*.*)") << "/home/u/hero" << "All files (*.*)" << "/home/u/hero";
        // When the filter names no extension the name is not touched at all, so even the final dot
        // stays.
        QTest::newRow("all files, ending in a dot") << "/home/u/hero." << "All files (*)" << "/home/u/hero.";
        // A pattern with a wildcard in its extension gives nothing definite to append.
        QTest::newRow("a wildcard extension") << "/home/u/hero" << "Text (*.t?t)" << "/home/u/hero";
        QTest::newRow("no filter") << "/home/u/hero" << "" << "/home/u/hero";
        QTest::newRow("cancelled") << "" << def << "";
    }

    void savedNamesTakeTheFiltersExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QCOMPARE(QUserPrompt::withFilterExtension(typed, filter), saved);

        // What a prompt's dialog answers comes back so from saveFileName,
        // also through a script's quiet prompt.
        ScriptedPrompt scripted;
        // The name is queued twice because each saveFileName() call below takes one.
        scripted.fileNames << typed << typed;
        QCOMPARE(QUserPrompt::instance()->saveFileName(QStringLiteral("Save"), QString(), filter), saved);
        // Declared after the scripted prompt, so it also goes first. The count of two saves shows
        // that the quiet prompt passes the question on.
        QQuietPrompt quiet;
        QCOMPARE(QUserPrompt::instance()->saveFileName(QStringLiteral("Save"), QString(), filter), saved);
        QCOMPARE(scripted.count(QStringLiteral("save")), 2);
    }

    // The filter the user chose in the dialog counts, not the first.
    void theChosenFilterCounts()
    {
        ScriptedPrompt scripted;
        const QString filters = QStringLiteral("Constants (*.cns);;States (*.st);;All files (*)");
        scripted.fileNames << "/w/moves" << "/w/moves" << "/w/moves";
        // Two choices for three saves: the first gives '.st', the second filter names no
        // extension, and the third save, with no choice left, falls back to the first filter and
        // '.cns'.
        scripted.chosenFilters << "States (*.st)" << "All files (*)";
        QCOMPARE(scripted.saveFileName(QStringLiteral("Save"), QString(), filters), QStringLiteral("/w/moves.st"));
        QCOMPARE(scripted.saveFileName(QStringLiteral("Save"), QString(), filters), QStringLiteral("/w/moves"));
        QCOMPARE(scripted.saveFileName(QStringLiteral("Save"), QString(), filters), QStringLiteral("/w/moves.cns"));
    }
};

// Runs without a GUI application, so no answer here may depend on a real dialog.
QTEST_GUILESS_MAIN(TestUserPrompt)
#include "tst_userprompt.moc"
