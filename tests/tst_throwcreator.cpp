// The states editor's throw creator on a copy of a real character: the
// dialog's lists, records and fields, and the throw script's text, answered
// through the dialog's test hook, never a modal box.

#include "canvas/qsproffrender.h"
#include "corpuscopy.h"
#include "dialogs/throwcreator.h"
#include "dialogs/thrwdlg.h"
#include "engine/qscriptmanager.h"
#include "core/qmessages.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "qmodelstartup.h"
#include "qproject.h"
#include "scriptedprompt.h"
#include "syntax/installmugensyntax.h"
#include "testpaths.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Named so that the test's own lambdas may hold these types.
namespace throwtext {

// One section of a state file: a "[Statedef n]" (type "statedef") or a
// controller of "[State n, ...]", its keys and values in lower case, its
// triggers by number with their conditions in order.
struct Controller
{
    int state = 0;
    QString type;
    QHash<QString, QString> values;
    QMap<int, QStringList> triggers;

    QString value(const char *key) const { return values.value(QLatin1String(key)); }
};

QList<Controller> controllers(const QString &text)
{
    static const QRegularExpression header(QStringLiteral("^\\[\\s*(statedef|state)\\s+(-?\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trigger(QStringLiteral("^trigger(\\d+)$"));
    QList<Controller> out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.section(QLatin1Char(';'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch section = header.match(line);
        if (section.hasMatch()) {
            Controller c;
            c.state = section.captured(2).toInt();
            if (section.captured(1).compare(QLatin1String("statedef"), Qt::CaseInsensitive) == 0)
                c.type = QStringLiteral("statedef");
            out << c;
            continue;
        }
        if (out.isEmpty() || !line.contains(QLatin1Char('=')))
            continue;
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        const QString value = line.section(QLatin1Char('='), 1).simplified().toLower();
        Controller &c = out.last();
        const QRegularExpressionMatch numbered = trigger.match(key);
        if (numbered.hasMatch())
            c.triggers[numbered.captured(1).toInt()] << value;
        else if (key == QLatin1String("type") && c.type.isEmpty())
            c.type = value;
        else
            c.values.insert(key, value);
    }
    return out;
}

// The engine's clock of an animation without a loop start, tick by tick
// from the tick it was set (the engine's rules: AnimTime is the time played
// less the whole time, which an animation whose last frame has time -1 takes
// as -1; AnimElemTime(n) is the time played less the times of the frames
// before n, and for a frame after the last, AnimTime when not above 0; a
// timed animation starts over after its whole time).
class AnimationClock
{
public:
    explicit AnimationClock(const QList<int> &times)
        : m_times(times)
    {
        m_total = times.isEmpty() || times.last() != -1 ? 0 : -1;
        if (m_total == 0)
            for (int t : times)
                m_total += qMax(0, t);
    }

    // The ticks before the start of frame n (1 for the first).
    int startOf(int n) const
    {
        int start = 0;
        for (int i = 0; i < n - 1 && i < m_times.size(); ++i)
            start += qMax(0, m_times.at(i));
        return start;
    }
    // The ticks a timed animation lasts; for one ending in -1, one tick
    // into its last frame.
    int length() const { return m_total >= 0 ? m_total : startOf(int(m_times.size())) + 1; }

    int played(int tick) const
    {
        if (m_total <= 0 || tick <= m_total)
            return tick;
        return (tick - 1) % m_total + 1;
    }
    int animTime(int tick) const { return played(tick) - m_total; }
    int elemTime(int n, int tick) const
    {
        if (n > m_times.size())
            return qMin(animTime(tick), 0);
        return played(tick) - startOf(n);
    }
    int elemNo(int tick) const
    {
        int at = played(tick);
        if (m_total > 0 && at >= m_total)
            at -= m_total;
        for (int n = 1; n <= m_times.size(); ++n) {
            const int time = m_times.at(n - 1);
            if (time == -1 || (time > 0 && at < startOf(n) + time))
                return n;
        }
        return int(m_times.size());
    }

    // Whether one of c's triggers holds at tick, the opponent still in the
    // thrown state (thrown) and the thrower's target.
    bool fires(const Controller &c, int tick, int thrown) const
    {
        static const QRegularExpression condition(
            QStringLiteral("^(target, )?([a-z]+)(?:\\((-?\\d+)\\))?(?: (=|!=|>=|<=|>|<) (-?\\d+))?$"));
        for (const QStringList &all : c.triggers) {
            bool holds = true;
            for (const QString &text : all) {
                const QRegularExpressionMatch m = condition.match(text);
                if (!m.hasMatch()) {
                    qWarning("unknown condition %s", qPrintable(text));
                    return false;
                }
                const QString name = m.captured(2);
                const int argument = m.captured(3).toInt();
                int value = 0;
                if (name == QLatin1String("numtarget"))
                    value = 1;
                else if (name == QLatin1String("stateno"))
                    value = thrown;
                else if (name == QLatin1String("time"))
                    value = tick;
                else if (name == QLatin1String("animtime"))
                    value = animTime(tick);
                else if (name == QLatin1String("animelemtime"))
                    value = elemTime(argument, tick);
                else if (name == QLatin1String("animelemno") && argument == 0)
                    value = elemNo(tick);
                else {
                    qWarning("unknown trigger %s", qPrintable(text));
                    return false;
                }
                bool result = value != 0;
                if (!m.captured(4).isEmpty()) {
                    const QString op = m.captured(4);
                    const int right = m.captured(5).toInt();
                    result = op == QLatin1String("=")    ? value == right
                             : op == QLatin1String("!=") ? value != right
                             : op == QLatin1String(">=") ? value >= right
                             : op == QLatin1String("<=") ? value <= right
                             : op == QLatin1String(">")  ? value > right
                                                         : value < right;
                }
                if (!result) {
                    holds = false;
                    break;
                }
            }
            if (holds)
                return true;
        }
        return false;
    }

private:
    QList<int> m_times;
    int m_total = 0;
};

} // namespace throwtext

using throwtext::AnimationClock;
using throwtext::Controller;
using throwtext::controllers;

class TestThrowCreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The engine-language tables the program ships: the throw's text is
        // checked as F7 checks it.
        installMugenSyntax();
        m_model = std::make_unique<QModelStartup>(QStringLiteral(ZANDREL_DATA_DIR));
        m_index = std::make_unique<QScriptManager>(nullptr, QStringLiteral(ZANDREL_DATA_DIR), m_user.path());
    }

    void cleanupTestCase()
    {
        m_index.reset();
        m_model.reset();
        uninstallMugenSyntax();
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

    // The shipped script's states, read controller by controller as the
    // engine runs them. The start hits and sends the thrower to its throwing
    // state and the opponent to the thrown state (a player in the thrower's
    // states, which has no root: only the thrower can hold it). The thrower
    // binds it with one TargetBind per frame of the thrown animation, at the
    // position placed for the frame the opponent shows; the opponent takes
    // that frame's priority, and once the placed frames have played it is
    // released with the velocities set and falls. Run over Kung Fu Man's
    // thrown animation 820 (last frame time -1) and 5011 (every frame timed),
    // with the engine's animation clock.
    void scriptText_data()
    {
        QTest::addColumn<QString>("thrownAnim");
        QTest::newRow("last frame -1") << QStringLiteral("820");
        QTest::newRow("last frame timed") << QStringLiteral("5011");
    }

    void scriptText()
    {
        QFETCH(QString, thrownAnim);
        QAnimations *animations = m_project->animations;
        const int thrownIndex = animations->findByName(0, thrownAnim);
        QVERIFY(thrownIndex >= 0);
        QList<int> times;
        for (const QAnimationFrame *frame : animations->at(uint(thrownIndex))->frames)
            times << frame->time();
        QVERIFY(times.size() > 2);
        QCOMPARE(times.last() == -1, thrownAnim == QLatin1String("820"));

        ThrwDlg dlg(nullptr, m_project.get());
        dlg.p2AnimBox()->setCurrentIndex(thrownIndex);
        dlg.stateDefField()->setValue(900);
        dlg.xVelocityField()->setValue(-3);
        dlg.yVelocityField()->setValue(-6);
        ThrowData data = dlg.throwData();
        QCOMPARE(data.binds.size(), times.size());
        QCOMPARE(data.p2Anim, thrownAnim.toInt());
        for (int i = 0; i < data.binds.size(); ++i) {
            data.binds[i].x = 30 + 7 * i + (i == 1 ? 0.25 : 0);
            data.binds[i].y = -5 * i;
            data.binds[i].sprPriority = i % 2 ? 2 : -1;
        }

        ScriptedPrompt prompt;
        const QString text = ThrowCreator::scriptText(data);
        QVERIFY2(prompt.shown.isEmpty(), prompt.shown.isEmpty() ? "" : qPrintable(prompt.shown.first().text));
        const QList<Controller> all = controllers(text);
        auto inState = [&all](int state) {
            QList<Controller> found;
            for (const Controller &c : all)
                if (c.state == state)
                    found << c;
            return found;
        };
        for (const Controller &c : all)
            QVERIFY2(!c.type.startsWith(QLatin1String("bindto")), qPrintable(c.type));

        // The start: its animation, and the hit that sends both on.
        const QList<Controller> start = inState(900);
        QCOMPARE(start.first().type, QStringLiteral("statedef"));
        QCOMPARE(start.first().value("anim"), QString::number(data.p1AnimStart));
        const Controller hit = start.at(1);
        QCOMPARE(hit.type, QStringLiteral("hitdef"));
        QCOMPARE(hit.value("p1stateno"), QStringLiteral("901"));
        QCOMPARE(hit.value("p2stateno"), QStringLiteral("902"));
        QCOMPARE(hit.value("p2sprpriority"), QStringLiteral("-1"));
        QCOMPARE(hit.value("p2facing"), QStringLiteral("1"));

        // The thrower: one hold per frame, each only while the opponent is
        // in the thrown state and shows that frame.
        const QList<Controller> thrower = inState(901);
        QCOMPARE(thrower.first().value("anim"), QString::number(data.p1Anim));
        QList<Controller> holds;
        for (const Controller &c : thrower)
            if (c.type == QLatin1String("targetbind"))
                holds << c;
        QCOMPARE(holds.size(), data.binds.size());
        for (int i = 0; i < holds.size(); ++i) {
            const QStringList expected = {QStringLiteral("numtarget"), QStringLiteral("target, stateno = 902"),
                                          QStringLiteral("target, animelemno(0) = %1").arg(i + 1)};
            QCOMPARE(holds.at(i).triggers.value(1), expected);
            QCOMPARE(holds.at(i).triggers.size(), 1);
            const QString pos = QStringLiteral("%1, %2")
                                    .arg(i == 1 ? QStringLiteral("37.25") : QString::number(30 + 7 * i))
                                    .arg(-5 * i);
            QCOMPARE(holds.at(i).value("pos"), pos);
            QCOMPARE(holds.at(i).value("time"), QStringLiteral("1"));
        }
        const Controller end = thrower.last();
        QCOMPARE(end.type, QStringLiteral("changestate"));
        QCOMPARE(end.triggers.value(1), QStringList({"animtime = 0"}));

        // The opponent: the thrown animation, then per frame its priority;
        // no controller of its own moves it.
        const QList<Controller> thrown = inState(902);
        QCOMPARE(thrown.first().type, QStringLiteral("statedef"));
        QCOMPARE(thrown.first().value("physics"), QStringLiteral("n"));
        QCOMPARE(thrown.at(1).type, QStringLiteral("changeanim2"));
        QCOMPARE(thrown.at(1).value("value"), thrownAnim);
        QCOMPARE(thrown.at(1).triggers.value(1), QStringList({"time = 0"}));
        QHash<int, QString> priorities;
        const Controller *release = nullptr;
        const Controller *fall = nullptr;
        for (const Controller &c : thrown) {
            if (c.type == QLatin1String("sprpriority")) {
                QCOMPARE(c.triggers.size(), 1);
                QCOMPARE(c.triggers.value(1).size(), 1);
                const QString trigger = c.triggers.value(1).first();
                QVERIFY2(trigger.startsWith(QLatin1String("animelemno(0) = ")), qPrintable(trigger));
                priorities.insert(trigger.section(QLatin1Char('='), 1).trimmed().toInt(), c.value("value"));
            } else if (c.type == QLatin1String("velset")) {
                release = &c;
            } else if (c.type == QLatin1String("selfstate")) {
                fall = &c;
            } else {
                QVERIFY2(c.type == QLatin1String("statedef") || c.type == QLatin1String("changeanim2"),
                         qPrintable(c.type));
            }
        }
        QCOMPARE(priorities.size(), data.binds.size());
        for (int i = 0; i < data.binds.size(); ++i)
            QCOMPARE(priorities.value(i + 1), QString::number(data.binds.at(i).sprPriority));
        QVERIFY(release && fall);
        QCOMPARE(release->value("x"), QStringLiteral("-3"));
        QCOMPARE(release->value("y"), QStringLiteral("-6"));
        QCOMPARE(fall->value("value"), QStringLiteral("5050"));

        // The engine's clock over the thrown animation: each tick the thrower
        // holds the opponent at the place of the frame it shows, until the
        // release and the fall, which come on the same tick: the last tick of
        // a timed last frame, or the first of a last frame of time -1.
        const AnimationClock clock(times);
        int released = -1;
        QSet<int> held;
        const int limit = clock.length() + 200;
        for (int tick = 0; tick < limit && released < 0; ++tick) {
            const int shown = clock.elemNo(tick);
            int bound = 0;
            for (int i = 0; i < holds.size(); ++i) {
                if (clock.fires(holds.at(i), tick, 902)) {
                    ++bound;
                    QCOMPARE(i + 1, shown);
                    held.insert(shown);
                }
            }
            QCOMPARE(bound, 1);
            const bool releases = clock.fires(*release, tick, 902);
            QCOMPARE(clock.fires(*fall, tick, 902), releases);
            if (releases)
                released = tick;
        }
        QVERIFY2(released >= 0, "the opponent is never released");
        QCOMPARE(clock.elemNo(released), int(times.size()));
        if (times.last() == -1)
            QCOMPARE(released, clock.startOf(times.size()));
        else
            QCOMPARE(released, clock.length() - 1);
        for (int i = 0; i < times.size(); ++i)
            if (times.at(i) != 0)
                QVERIFY2(held.contains(i + 1), qPrintable(QString::number(i + 1)));

        // The program's own check finds nothing wrong in the text.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("throw.cns"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        QSyntaxTextEditor checked(nullptr, FileST, false, 0x01010000, true);
        QVERIFY(checked.load(path, uint(checked.codePage()), false));
        // The highlighter's first pass, which finds the problems, waits for
        // the event loop.
        QCoreApplication::processEvents();
        checked.check();
        QVERIFY(checked.document->blockCount() > 100);
        QStringList problems;
        for (int i = 0; i < checked.messages.rowCount(); ++i) {
            const QMessage m = checked.messages.at(i);
            if (m.kind == QMessage::Error || m.kind == QMessage::Warning)
                problems << QStringLiteral("%1: %2").arg(m.line).arg(m.text);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Without a frame placed the script still writes a throw that ends.
    void scriptTextWithoutFrames()
    {
        ThrowData data;
        data.stateDef = 900;
        ScriptedPrompt prompt;
        const QString text = ThrowCreator::scriptText(data);
        QVERIFY(prompt.shown.isEmpty());
        QVERIFY(text.contains(QStringLiteral("[Statedef 902]")));
        QVERIFY(!text.contains(QStringLiteral("TargetBind")));
        QVERIFY(text.contains(QStringLiteral("trigger1 = AnimElemTime(1) >= 0")));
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
    std::unique_ptr<QModelStartup> m_model;
    std::unique_ptr<QScriptManager> m_index;
    std::unique_ptr<CorpusCopy> m_copy;
    std::unique_ptr<QProject> m_project;
};

QTEST_MAIN(TestThrowCreator)
#include "tst_throwcreator.moc"
