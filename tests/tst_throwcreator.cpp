// The states editor's throw creator on a copy of a real character: the
// dialog's lists, records and fields, and the throw script's text, answered
// through the dialog's test hook, never a modal box.

#include "canvas/qsproffrender.h"
#include "corpuscopy.h"
#include "dialogs/throwcreator.h"
#include "dialogs/thrwdlg.h"
#include "engine/qscriptmanager.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimations.h"
#include "projectvocabulary.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "testpaths.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestThrowCreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_vocabulary = std::make_unique<ProjectVocabulary>();
        m_index = std::make_unique<QScriptManager>(nullptr, QStringLiteral(ZANDREL_DATA_DIR), m_user.path());
    }

    void cleanupTestCase()
    {
        m_index.reset();
        m_vocabulary.reset();
    }

    void init()
    {
        REQUIRE_CORPUS();
        m_copy = std::make_unique<CorpusCopy>(QStringLiteral("kfm"));
        m_project = std::make_unique<QProject>();
        QVERIFY(m_project->fromFile(m_copy->filePath(QStringLiteral("kfm.def")), 0, false, false));
    }

    void cleanup()
    {
        m_project.reset();
        m_copy.reset();
    }

    // The lists hold the project's animations with the throw's defaults, the
    // records follow the thrown animation, and every way of moving the
    // slider shows its record.
    void dialog()
    {
        QAnimations *animations = m_project->animations;
        ThrwDlg dlg(nullptr, m_project.get());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Throw Creator"));
        QCOMPARE(dlg.p2AnimBox()->count(), animations->count());
        const int thrown = animations->findByName(0, QStringLiteral("820"));
        QVERIFY(thrown >= 0);
        QCOMPARE(dlg.p2AnimBox()->currentIndex(), thrown);
        QCOMPARE(dlg.p1AnimStartBox()->currentIndex(), qMax(0, animations->findByName(0, QStringLiteral("800"))));
        const int frames = animations->at(uint(thrown))->frameCount();
        QVERIFY(frames > 1);
        QCOMPARE(dlg.slider()->maximum(), frames - 1);
        QVERIFY(dlg.insertButton()->isEnabled());

        // A key step moves the slider without a drag: the fields follow, and
        // an edit goes to the record at the new position.
        dlg.slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(dlg.slider()->value(), 1);
        dlg.bindXField()->setValue(-30.5);
        dlg.priorityField()->setValue(-2);
        dlg.slider()->setValue(0);
        QCOMPARE(dlg.bindXField()->value(), 75.0);
        dlg.slider()->setValue(1);
        QCOMPARE(dlg.bindXField()->value(), -30.5);
        QCOMPARE(dlg.priorityField()->value(), -2);

        // The engine's numbers, negative ones included.
        dlg.stateDefField()->setValue(-1);
        QCOMPARE(dlg.stateDefField()->value(), -1);
        dlg.stateDefField()->setValue(1200);
        dlg.xVelocityField()->setValue(-5);
        QCOMPARE(dlg.xVelocityField()->value(), -5);

        ThrowData data = dlg.throwData();
        QCOMPARE(data.stateDef, 1200);
        QCOMPARE(data.p2Anim, 820);
        QCOMPARE(data.binds.size(), frames);
        QCOMPARE(data.binds.at(1).x, -30.5);
        QCOMPARE(data.binds.at(0).sprPriority, 0);

        // Another thrown animation starts its records afresh.
        dlg.p2AnimBox()->setCurrentIndex(thrown == 0 ? 1 : 0);
        data = dlg.throwData();
        for (const ThrowBind &b : data.binds)
            QVERIFY(b.x == 75.0 && b.y == 0.0 && b.sprPriority == 0);
        dlg.p2AnimBox()->setCurrentIndex(thrown);

        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.resolutionBox()->currentIndex(), 1);
        dlg.slider()->setValue(2);
        QVERIFY(dlg.grab().save(QStringLiteral("thrwdlg.png")));
    }

    // Whatever preview size is chosen, the whole window, its Insert and Close
    // among it, stays on the screen it opened on.
    void dialogFitsTheScreen()
    {
        QWidget parent;
        parent.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        ThrwDlg dlg(&parent, m_project.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QRect screen = dlg.screen()->availableGeometry();
        auto onScreen = [&screen](const QWidget *w) {
            return screen.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
        };
        for (int i = 0; i < dlg.resolutionBox()->count(); ++i) {
            dlg.resolutionBox()->setCurrentIndex(i);
            QCoreApplication::processEvents();
            const QString at = dlg.resolutionBox()->currentText();
            const QRect frame = dlg.frameGeometry();
            // Not wider than its fields allow: on a narrow screen it starts at the left edge.
            const bool fits = dlg.minimumSizeHint().width() <= screen.width();
            const bool inside = fits ? screen.contains(frame)
                                     : frame.left() == screen.left() && frame.top() >= screen.top()
                                           && frame.bottom() <= screen.bottom();
            QVERIFY2(inside, qPrintable(QStringLiteral("%1: %2,%3 %4x%5 on %6x%7")
                                                            .arg(at)
                                                            .arg(frame.x())
                                                            .arg(frame.y())
                                                            .arg(frame.width())
                                                            .arg(frame.height())
                                                            .arg(screen.width())
                                                            .arg(screen.height())));
            QVERIFY2(onScreen(dlg.insertButton()), qPrintable(at));
            QVERIFY2(onScreen(dlg.findChild<QPushButton *>(QStringLiteral("close"))), qPrintable(at));
        }
    }

    // Nothing to throw with: Insert is off and the fields change nothing.
    void noAnimations()
    {
        QProject empty;
        ThrwDlg dlg(nullptr, &empty);
        QCOMPARE(dlg.p2AnimBox()->count(), 0);
        QVERIFY(!dlg.insertButton()->isEnabled());
        dlg.bindXField()->setValue(10);
        dlg.slider()->setValue(3);
        QVERIFY(dlg.throwData().binds.isEmpty());
    }

    // The shipped script writes the three states with one hold per record.
    void scriptText()
    {
        ThrowData data;
        data.stateDef = 900;
        data.p1AnimStart = 800;
        data.p1Anim = 810;
        data.p2Anim = 820;
        data.xVelocity = -3;
        data.yVelocity = -6;
        data.binds = {ThrowBind(), ThrowBind(), ThrowBind()};
        data.binds[1].x = 40.25;
        data.binds[2].sprPriority = -1;
        ScriptedPrompt prompt;
        const QString text = ThrowCreator::scriptText(data);
        QVERIFY2(prompt.shown.isEmpty(), prompt.shown.isEmpty() ? "" : qPrintable(prompt.shown.first().text));
        for (const char *line : {"[Statedef 900]", "anim = 800", "p1stateno = 901", "p2stateno = 902",
                                 "[Statedef 901]", "anim = 810", "[Statedef 902]", "value = 820", "pos = 75, 0",
                                 "pos = 40.25, 0", "x = -3", "y = -6", "value = -1"})
            QVERIFY2(text.contains(QLatin1String(line)), line);
        QCOMPARE(text.count(QStringLiteral("type = BindToRoot")), 3);
    }

    // Insert hands the dialog's throw to the script; Close gives nothing.
    // The dialog opens on free numbers that are not the engine's; taken or
    // common numbers are used only when the user says so, and Cancel at that
    // question goes back to the dialog with everything as it was.
    void create()
    {
        ScriptedPrompt prompt;
        ThrowCreator::setDialogHook([](ThrwDlg &) { return int(QDialog::Rejected); });
        QVERIFY(ThrowCreator::create(nullptr, m_project.get()).isEmpty());

        // Kung Fu Man's throw is 800, 810 and 820: the next free three.
        int proposed = 0;
        ThrowCreator::setDialogHook([&proposed](ThrwDlg &d) {
            proposed = d.stateDefField()->value();
            return int(QDialog::Accepted);
        });
        QString text = ThrowCreator::create(nullptr, m_project.get());
        QCOMPARE(proposed, 801);
        QVERIFY(text.contains(QStringLiteral("[Statedef 801]")));
        QVERIFY(prompt.shown.isEmpty());

        ThrowCreator::setDialogHook([](ThrwDlg &d) {
            d.stateDefField()->setValue(3000);
            return int(QDialog::Accepted);
        });
        // 3000 is Kung Fu Man's own: the user is told and offered free numbers.
        prompt.answers << QUserPrompt::No;
        text = ThrowCreator::create(nullptr, m_project.get());
        QVERIFY(text.contains(QStringLiteral("[Statedef 3000]")));
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        QVERIFY2(prompt.shown.first().text.contains(QStringLiteral("3000")), qPrintable(prompt.shown.first().text));
        QVERIFY(prompt.shown.first().text.contains(QStringLiteral("3001, 3002 and 3003")));
        prompt.answers << QUserPrompt::Yes;
        text = ThrowCreator::create(nullptr, m_project.get());
        QVERIFY(!text.contains(QStringLiteral("[Statedef 3000]")));
        for (const char *line : {"[Statedef 3001]", "[Statedef 3002]", "[Statedef 3003]"})
            QVERIFY2(text.contains(QLatin1String(line)), line);

        // The engine's common numbers are said as such, and never offered.
        prompt.shown.clear();
        ThrowCreator::setDialogHook([](ThrwDlg &d) {
            d.stateDefField()->setValue(1);
            return int(QDialog::Accepted);
        });
        prompt.answers << QUserPrompt::Yes;
        text = ThrowCreator::create(nullptr, m_project.get());
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        QVERIFY2(prompt.shown.first().text.contains(QStringLiteral("engine's common states")),
                 qPrintable(prompt.shown.first().text));
        QVERIFY(prompt.shown.first().text.contains(QStringLiteral("201, 202 and 203")));
        QVERIFY(!text.contains(QStringLiteral("[Statedef 1]")));
        QVERIFY(text.contains(QStringLiteral("[Statedef 201]"))); // 200 is Kung Fu Man's

        // A number both taken and common is said to be both.
        prompt.shown.clear();
        ThrowCreator::setDialogHook([](ThrwDlg &d) {
            d.stateDefField()->setValue(150);
            return int(QDialog::Accepted);
        });
        prompt.answers << QUserPrompt::Yes;
        ThrowCreator::create(nullptr, m_project.get());
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);
        const QString both = prompt.shown.first().text;
        QVERIFY2(both.contains(QStringLiteral("already has states numbered 150, 151, 152"))
                     && both.contains(QStringLiteral("The states 150, 151, 152 are the engine's common states")),
                 qPrintable(both));

        // Cancel: the same dialog again, its settings kept; closing it then
        // gives nothing.
        prompt.shown.clear();
        int shown = 0;
        QList<int> seen;
        ThrowCreator::setDialogHook([&shown, &seen](ThrwDlg &d) {
            ++shown;
            if (shown == 1) {
                d.stateDefField()->setValue(3000);
                d.xVelocityField()->setValue(-7);
                d.slider()->setValue(1);
                d.bindXField()->setValue(12.5);
                return int(QDialog::Accepted);
            }
            seen << d.stateDefField()->value() << d.xVelocityField()->value() << int(d.throwData().binds.at(1).x * 10);
            return int(QDialog::Rejected);
        });
        prompt.answers << QUserPrompt::Cancel;
        QVERIFY(ThrowCreator::create(nullptr, m_project.get()).isEmpty());
        QCOMPARE(shown, 2);
        QCOMPARE(seen, QList<int>({3000, -7, 125}));
        QCOMPARE(prompt.count(QStringLiteral("question")), 1);

        // Free numbers ask nothing.
        prompt.shown.clear();
        ThrowCreator::setDialogHook([](ThrwDlg &d) {
            d.stateDefField()->setValue(3100);
            return int(QDialog::Accepted);
        });
        text = ThrowCreator::create(nullptr, m_project.get());
        ThrowCreator::setDialogHook(nullptr);
        QVERIFY(text.contains(QStringLiteral("[Statedef 3100]")));
        QVERIFY(prompt.shown.isEmpty());
    }

    // The numbers taken are read from every state file and the command file;
    // the next free three skip any one taken and the engine's common states.
    void freeStateNumbers()
    {
        const QSet<int> defined = ThrowCreator::definedStates(m_project.get());
        for (int n : {-1, 0, 200, 3000, 3050, 3051, 5900})
            QVERIFY2(defined.contains(n), qPrintable(QString::number(n)));
        QVERIFY(!defined.contains(3001));
        QCOMPARE(ThrowCreator::firstFreeThrow({810, 813}, 810), 814);
        QCOMPARE(ThrowCreator::firstFreeThrow({810, 813}, 811), 814);
        QCOMPARE(ThrowCreator::firstFreeThrow({809, 813}, 810), 810);
        QCOMPARE(ThrowCreator::firstFreeThrow({}, -3), 200);
        QCOMPARE(ThrowCreator::firstFreeThrow({}, 4998), 6000);
        for (int n : {-3, 0, 199, 5000, 5999})
            QVERIFY2(ThrowCreator::isCommonState(n), qPrintable(QString::number(n)));
        for (int n : {200, 4999, 6000})
            QVERIFY2(!ThrowCreator::isCommonState(n), qPrintable(QString::number(n)));
        QProject empty;
        QCOMPARE(ThrowCreator::proposedThrow(&empty), 800);
    }

private:
    QTemporaryDir m_user;
    std::unique_ptr<ProjectVocabulary> m_vocabulary;
    std::unique_ptr<QScriptManager> m_index;
    std::unique_ptr<CorpusCopy> m_copy;
    std::unique_ptr<QProject> m_project;
};

QTEST_MAIN(TestThrowCreator)
#include "tst_throwcreator.moc"
