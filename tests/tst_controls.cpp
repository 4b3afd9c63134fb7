// Named controls (action buttons, widget and two-copy controls) and the
// panel widget that hosts them.

#include "actions/qactionmanager.h"
#include "framework/qinterfacecontrol.h"
#include "widgets/qpanelwidget.h"
#include "widgets/qtextpicturelabel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

// An owner as an editor would be: slots the widgets drive, signals that set them.
class Owner : public QObject
{
    Q_OBJECT
public:
    // Starts at a value no combo row has, so a recorded choice can be told from none.
    int lastIndex = -1;
    // Counts calls rather than keeping just the index, so a slot call that repeats the same index
    // still shows.
    int indexCalls = 0;
    // Shared by toggled() and itemClicked(), so a test that uses both must reckon with the sum.
    int toggles = 0;
    int value = 0;

public slots:
    void indexChanged(int i)
    {
        lastIndex = i;
        ++indexCalls;
    }
    void toggled(bool) { ++toggles; }
    void valueChanged(int v) { value = v; }
    void itemClicked(const QModelIndex &) { ++toggles; }

signals:
    // The tests connect to these signals and slots by SIGNAL() and SLOT() strings, so a renamed or
    // retyped one still compiles and fails only when the connection is made at run time. Qt
    // normalizes the strings, which is why "setText(QString)" finds the const reference here.
    void setText(const QString &text);
    void setValue(int v);
    void setReal(double v);
    void enabled(bool on);
};

// QtTest runs the private slots as tests in the order they are declared. A slot ending in _data is
// no test of its own: it fills the table for the test of the same name, which then runs once per
// row.
class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void actionControl();
    void placeMovesWidget();
    void placedGeometryOnAPageShownLater_data();
    void placedGeometryOnAPageShownLater();
    void twoCopyPlacement();
    void twoCopyCheckBoxesFollowEachOther();
    void spinBoxRanges();
    void ownerSignalsDriveWidget();
    void unchangedValueDoesNotRepaint();
    void selectorDrawsAsScrollBar_data();
    void selectorDrawsAsScrollBar();
    void positionLabelDrawsAsLabel_data();
    void positionLabelDrawsAsLabel();
    void comboRetranslateKeepsChoice();
    void unknownKind();
    void panelTitle();
};

// An action control makes a further button on each place(), numbered from 0 in the order of
// placing, and all of them trigger the one action. Widget controls behave otherwise: they move
// what they already have.
void TestControls::actionControl()
{
    QWidget window;
    QActionManager manager(&window);
    QAction *act = manager.createAction({8}, QStringLiteral("edit_undo"), 12, false);
    int hits = 0;
    connect(act, &QAction::triggered, this, [&hits]() { ++hits; });
    QInterfaceControlAction control(act);
    QCOMPARE(control.kind(), 1);
    // No button exists before the first place(), and an index out of range, negative ones
    // included, gives null instead of failing.
    QCOMPARE(control.widget(0), nullptr);
    QCOMPARE(control.widget(-1), nullptr);
    QWidget panel;
    auto *a = qobject_cast<QToolButton *>(control.place(&panel, QStringLiteral("b1"), QPoint(3, 4), QSize(30, 20)));
    // A QSize of (-1, -1) is invalid in Qt's terms and stands for "no size given" throughout these
    // tests.
    auto *b = qobject_cast<QToolButton *>(control.place(&panel, QStringLiteral("b2"), QPoint(40, 4), QSize(-1, -1)));
    QVERIFY(a && b && a != b);
    QCOMPARE(a->objectName(), QStringLiteral("b1"));
    QCOMPARE(a->pos(), QPoint(3, 4));
    // For a button the given size is a lower limit, so only the minimum is checked here.
    QCOMPARE(a->minimumSize(), QSize(30, 20));
    QCOMPARE(control.widget(1), b);
    // Clicking the second button must reach the same action as the first would, and only once.
    b->click();
    QCOMPARE(hits, 1);
    control.release();
    QCOMPARE(control.widget(0), nullptr);
    // No event loop runs after release(), so the buttons must have left the panel by the time it
    // returns.
    QVERIFY(panel.findChildren<QToolButton *>().isEmpty());
    // A button whose panel goes first is not deleted twice.
    auto *orphanPanel = new QWidget;
    control.place(orphanPanel, QStringLiteral("b3"), QPoint(), QSize(-1, -1));
    // Deleting the panel deletes the button as its child. The control has to notice, since it is
    // still alive here and would otherwise hold a dangling pointer when it is destroyed at the end
    // of the test.
    delete orphanPanel;
    QCOMPARE(control.widget(0), nullptr);
}

// A widget control has a single widget: a second place() takes it from the first panel to the
// second and replaces its size limits, returning the same pointer.
void TestControls::placeMovesWidget()
{
    QInterfaceControlWidget control(QInterfaceControl::Label, 91, nullptr, nullptr, nullptr, nullptr);
    QWidget first, second;
    QWidget *w = control.place(&first, QStringLiteral("lb"), QPoint(1, 1), QSize(50, 10));
    QCOMPARE(control.place(&second, QStringLiteral("lb"), QPoint(2, 2), QSize(60, 12)), w);
    QCOMPARE(w->parentWidget(), &second);
    QCOMPARE(w->minimumSize(), QSize(60, 12));
    // Minimum and maximum are equal, which fixes the size; the old 50 x 10 must not linger in
    // either.
    QCOMPARE(w->maximumSize(), QSize(60, 12));
    QCOMPARE(qobject_cast<QLabel *>(w)->text(), QStringLiteral("Group:"));
    // Unlike an action's buttons, the widget survives release() and merely loses its parent. That
    // matters because the panels are destroyed before the control, and a panel deletes the
    // children it still has.
    control.release();
    QCOMPARE(w->parent(), nullptr);
    // With one widget to give, the index makes no difference: even 7 returns it.
    QCOMPARE(control.widget(7), w);
}

void TestControls::placedGeometryOnAPageShownLater_data()
{
    QTest::addColumn<int>("kind"); // 0: an action's button
    QTest::addColumn<bool>("icon"); // the action shows a picture
    QTest::addColumn<QSize>("size"); // as the preset gives it
    const QSize none(-1, -1);
    QTest::newRow("button with icon") << 0 << true << none;
    QTest::newRow("button with text") << 0 << false << none;
    // This row and the next cover both outcomes for a button: 40 x 30 should win over a smaller
    // hint, while 2 x 2 should give way to the hint.
    QTest::newRow("button, minimum above hint") << 0 << true << QSize(40, 30);
    QTest::newRow("button, minimum below hint") << 0 << false << QSize(2, 2);
    QTest::newRow("label") << int(QInterfaceControl::Label) << false << none;
    // Sizes below what the content needs are still binding for widget controls; the tiny spin box
    // row checks the same.
    QTest::newRow("label, narrower than caption") << int(QInterfaceControl::Label) << false << QSize(10, 8);
    QTest::newRow("label, sized") << int(QInterfaceControl::Label) << false << QSize(46, 22);
    QTest::newRow("spin box") << int(QInterfaceControl::SpinBox) << false << none;
    QTest::newRow("spin box, sized") << int(QInterfaceControl::SpinBox) << false << QSize(100, 22);
    QTest::newRow("spin box, tiny") << int(QInterfaceControl::SpinBox) << false << QSize(5, 5);
    QTest::newRow("combo") << int(QInterfaceControl::ComboBox) << false << none;
    QTest::newRow("combo, sized") << int(QInterfaceControl::ComboBox) << false << QSize(120, 20);
    QTest::newRow("check box") << int(QInterfaceControl::CheckBox) << false << none;
    QTest::newRow("check box, sized") << int(QInterfaceControl::CheckBox) << false << QSize(90, 18);
    QTest::newRow("double spin box, sized") << int(QInterfaceControl::DoubleSpinBox) << false << QSize(80, 22);
}

// Placed on a page of a stack that shows another one, as an editor's panel
// that is not current: once the page shows, a given size is exact (a
// button's is its least), and without one the control takes its own hint.
void TestControls::placedGeometryOnAPageShownLater()
{
    QFETCH(int, kind);
    QFETCH(bool, icon);
    QFETCH(QSize, size);
    // A combo's texts are a list of numbers closed by EndOfList; no count is passed, so the end
    // mark must be there.
    static const uint comboTexts[] = {8, 12, QInterfaceControl::EndOfList};
    QWidget window;
    QActionManager manager(&window);
    QAction *act = manager.createAction({8}, QStringLiteral("edit_undo"), 12, false);
    if (icon) {
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        act->setIcon(QIcon(picture));
    }
    // Declared after the window and the manager, so it is destroyed before the action and the page
    // it refers to.
    std::unique_ptr<QInterfaceControl> control;
    if (kind == 0)
        control = std::make_unique<QInterfaceControlAction>(act);
    else
        control = std::make_unique<QInterfaceControlWidget>(kind, 102, nullptr, nullptr, nullptr, nullptr,
                                                            kind == QInterfaceControl::ComboBox ? comboTexts : nullptr);
    // The first page added to a stack becomes the current one, so the second stays hidden until
    // setCurrentWidget().
    auto *stack = new QStackedWidget(&window);
    stack->addWidget(new QWidget);
    auto *page = new QWidget;
    stack->addWidget(page);
    window.resize(400, 300);
    // The window has no layout, so the stack has to be sized by hand.
    stack->resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint pos(7, 31);
    QWidget *w = control->place(page, QStringLiteral("placed"), pos, size);
    QVERIFY(w);
    // On a hidden page this only marks the widget to appear along with the page, so visibility is
    // checked after the switch.
    w->show();
    QCOMPARE(w->pos(), pos);
    stack->setCurrentWidget(page);
    QVERIFY(w->isVisible());
    // Lets pending layout and resize events arrive, so that a late change of the geometry would be
    // caught below.
    QCoreApplication::processEvents();
    const bool exact = kind != 0 && size.isValid();
    // Without a size, (-1, -1) is first raised to (0, 0) and the hint stands. For a button with a
    // hint of, say, 24 x 22, a given 40 x 30 yields 40 x 30 and a given 2 x 2 yields 24 x 22.
    const QSize expected = exact ? size : w->sizeHint().expandedTo(size.expandedTo(QSize(0, 0)));
    QCOMPARE(w->geometry(), QRect(pos, expected));
    if (exact)
        QCOMPARE(w->minimumSize(), w->maximumSize());
}

// The first two placements hand out copy 0 and then copy 1. With both in use, a third moves the
// second copy and leaves the first on its panel.
void TestControls::twoCopyPlacement()
{
    QInterfaceControlWidget2 control(QInterfaceControl::CheckBox, 102, nullptr, nullptr, nullptr, nullptr);
    QWidget a, b, c;
    QWidget *first = control.place(&a, QStringLiteral("x"), QPoint(), QSize(-1, -1));
    QWidget *second = control.place(&b, QStringLiteral("x"), QPoint(), QSize(-1, -1));
    QCOMPARE(first, control.widget(0));
    QCOMPARE(second, control.widget(1));
    QVERIFY(first != second);
    QCOMPARE(control.place(&c, QStringLiteral("x"), QPoint(), QSize(-1, -1)), second);
    QCOMPARE(second->parentWidget(), &c);
    control.release();
    // After release() the handing out starts over with the first copy.
    QCOMPARE(control.place(&a, QStringLiteral("x"), QPoint(), QSize(-1, -1)), first);
    control.release();
}

void TestControls::twoCopyCheckBoxesFollowEachOther()
{
    Owner owner;
    // The arguments after the kind and the text number are the owner, the owner's slot for
    // changes, the owner's signal that sets the value, and the one that enables the widget. A null
    // leaves that connection out.
    QInterfaceControlWidget2 control(QInterfaceControl::CheckBox, 102, &owner, SLOT(toggled(bool)), nullptr,
                                     SIGNAL(enabled(bool)));
    auto *first = qobject_cast<QCheckBox *>(control.widget(0));
    auto *second = qobject_cast<QCheckBox *>(control.widget(1));
    // The change starts at the second copy, is carried to the first, and reaches the owner from
    // there. Were both copies connected to the slot, this one change would count 2.
    second->setChecked(true);
    QVERIFY(first->isChecked());
    QCOMPARE(owner.toggles, 1); // through the first copy only
    first->setChecked(false);
    QVERIFY(!second->isChecked());
    QCOMPARE(owner.toggles, 2);
    // Enabling is not passed from copy to copy in this check: the owner's one signal has to show
    // on both.
    emit owner.enabled(false);
    QVERIFY(!first->isEnabled() && !second->isEnabled());
}

void TestControls::spinBoxRanges()
{
    QInterfaceControlWidget plain(QInterfaceControl::SpinBox, 414, nullptr, nullptr, nullptr, nullptr);
    auto *spin = qobject_cast<QSpinBox *>(plain.widget(0));
    // Without a range a spin box gets these symmetric limits in place of Qt's own 0 to 99.
    QCOMPARE(spin->minimum(), -99999);
    QCOMPARE(spin->maximum(), 99999);
    // The array behind the last argument must fit the kind: two ints, minimum and maximum, for a
    // spin box; minimum, maximum and step as doubles for a double spin box; a closed list of
    // numbers for a combo.
    static const int range[2] = {-1, 65535};
    QInterfaceControlWidget ranged(QInterfaceControl::SpinBox, 414, nullptr, nullptr, nullptr, nullptr, range);
    spin = qobject_cast<QSpinBox *>(ranged.widget(0));
    QCOMPARE(spin->minimum(), -1);
    QCOMPARE(spin->maximum(), 65535);
    static const double steps[3] = {0.0, 100.0, 0.1};
    QInterfaceControlWidget real(QInterfaceControl::DoubleSpinBox, 414, nullptr, nullptr, nullptr, nullptr, steps);
    auto *dspin = qobject_cast<QDoubleSpinBox *>(real.widget(0));
    QCOMPARE(dspin->maximum(), 100.0);
    QCOMPARE(dspin->singleStep(), 0.1);
    // Four decimals hold although a step of 0.1 needs just one. The test for unchanged values
    // relies on this precision.
    QCOMPARE(dspin->decimals(), 4);
}

void TestControls::ownerSignalsDriveWidget()
{
    Owner owner;
    QInterfaceControlWidget control(QInterfaceControl::SpinBox, 414, &owner, SLOT(valueChanged(int)),
                                    SIGNAL(setValue(int)), nullptr);
    auto *spin = qobject_cast<QSpinBox *>(control.widget(0));
    // The value makes a round trip: setValue(42) sets the spin box, whose own change then calls
    // valueChanged(42) on the owner. An owner therefore hears back the values it sends.
    emit owner.setValue(42);
    QCOMPARE(spin->value(), 42);
    QCOMPARE(owner.value, 42);
    QInterfaceControlWidget tree(QInterfaceControl::TreeView, 414, &owner, SLOT(itemClicked(QModelIndex)), nullptr, nullptr);
    QVERIFY(qobject_cast<QTreeView *>(tree.widget(0))->isHeaderHidden());
}

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    // Returns false so that the event still reaches the widget: the filter counts paints without
    // holding them up.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// An editor shows its state on every playback tick and sprite step; a field
// whose value stays the same must not repaint, one that changes must.
void TestControls::unchangedValueDoesNotRepaint()
{
    Owner owner;
    QWidget window; // outlives the controls, and takes their widgets with it
    QInterfaceControlWidget whole(QInterfaceControl::SpinBox, 414, &owner, nullptr, SIGNAL(setValue(int)), nullptr);
    QInterfaceControlWidget real(QInterfaceControl::DoubleSpinBox, 414, &owner, nullptr, SIGNAL(setReal(double)),
                                 nullptr);
    auto *spin = qobject_cast<QSpinBox *>(whole.widget(0));
    auto *dspin = qobject_cast<QDoubleSpinBox *>(real.widget(0));
    spin->setParent(&window);
    dspin->setParent(&window);
    // Keeps the two fields apart, so that a repaint of one does not draw the other as well.
    dspin->move(0, 40);
    // The starting values are set before the window shows, so the paints they cause are over
    // before the counting begins.
    emit owner.setValue(7);
    emit owner.setReal(1.5);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Drains the paints that are still pending from showing the window; the filters go on only
    // after this.
    QCoreApplication::processEvents();

    PaintCounter spinPaints, realPaints;
    spin->installEventFilter(&spinPaints);
    dspin->installEventFilter(&realPaints);
    emit owner.setValue(7);
    emit owner.setReal(1.5);
    // Rounds to 1.5000, which the field already holds, so it must count as no change.
    emit owner.setReal(1.50000001); // the same at the field's four decimals
    // A repaint is requested now and delivered later as an event. Without this call the counts
    // would be zero even if a repaint had been asked for.
    QCoreApplication::processEvents();
    QCOMPARE(spinPaints.paints, 0);
    QCOMPARE(realPaints.paints, 0);

    emit owner.setValue(8);
    emit owner.setReal(2.25);
    // Waits for the paint, which may come late from the window system. This shows that the zero
    // counts above were not due to filters that see nothing.
    QTRY_VERIFY(spinPaints.paints > 0);
    QTRY_VERIFY(realPaints.paints > 0);
    QCOMPARE(spin->value(), 8);
    QCOMPARE(dspin->value(), 2.25);
}

// A selector repaints on a new value only where its handle moved, and draws
// positions it has drawn before from what it kept: on screen it must show,
// after every step, what a plain scroll bar shows, also once its look has
// changed under the positions it kept.
void TestControls::selectorDrawsAsScrollBar_data()
{
    // An empty change makes the second pass repeat the first, so that its positions have been
    // drawn before.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("count");
    QTest::newRow("few items") << QString() << 8;
    // With 5000 values on a bar 180 pixels long, one step is far less than a pixel, so most single
    // steps leave the handle where it is.
    QTest::newRow("many items: the handle moves now and then") << QString() << 5000;
    QTest::newRow("new palette") << QStringLiteral("palette") << 8;
    QTest::newRow("new range") << QStringLiteral("range") << 8;
    QTest::newRow("new size") << QStringLiteral("size") << 8;
    QTest::newRow("disabled") << QStringLiteral("disabled") << 8;
    // The window shows through this background, so old pixels left under a new drawing would be
    // visible.
    QTest::newRow("see-through style sheet") << QStringLiteral("sheet") << 8;
}

void TestControls::selectorDrawsAsScrollBar()
{
    QFETCH(QString, change);
    QFETCH(int, count);
    Owner owner;
    QWidget window;
    QInterfaceControlWidget control(QInterfaceControl::ScrollBar, 414, &owner, SLOT(valueChanged(int)),
                                    SIGNAL(setValue(int)), nullptr);
    auto *selector = qobject_cast<QScrollBar *>(control.widget(0));
    QVERIFY(selector);
    selector->setParent(&window);
    auto *plain = new QScrollBar(&window);
    // Both bars get the same settings, so that any difference in the pictures comes from how they
    // are drawn.
    for (QScrollBar *bar : {selector, plain}) {
        bar->setFocusPolicy(Qt::NoFocus); // only one of them could show focus
        bar->setOrientation(Qt::Horizontal);
        bar->setRange(0, count - 1);
        bar->resize(180, 16);
    }
    // Away from where the pointer rests, which a bar would show hovered.
    selector->move(20, 20);
    // The same x and a distance of 20 rows: each bar is 16 high, so they do not overlap. The crops
    // below repeat these coordinates and must change along with them.
    plain->move(20, 40);
    window.resize(220, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Mixes single steps, jumps and both ends, and returns to earlier values. For 8 items it is 1,
    // 2, 3, 4, 5, 7, 4, 0, 1, 2, 1. The last entry is also what the final check on the owner
    // expects.
    const QList<int> walk{1, 2, 3, count / 2, count / 2 + 1, count - 1, count / 2, 0, 1, 2, 1};
    // A failed check returns from this lambda only, so the second pass still runs after a failure
    // in the first.
    const auto compareAfterEachStep = [&](const char *pass) {
        for (int value : walk) {
            // The selector is driven through the owner's signal, as in use, and the plain bar
            // directly.
            emit owner.setValue(value);
            plain->setValue(value);
            QCoreApplication::processEvents();
            // Takes the pixels from the screen. Rendering the widget into an image would paint it
            // afresh and so hide an area that was wrongly left unpainted.
            const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
            QVERIFY2(!shot.isNull(), pass);
            const int h = selector->height();
            QVERIFY2(shot.copy(20, 20, selector->width(), h) == shot.copy(20, 40, plain->width(), h),
                     qPrintable(QStringLiteral("%1, value %2").arg(QLatin1String(pass)).arg(value)));
        }
    };
    compareAfterEachStep("first pass");
    if (change == QLatin1String("palette")) {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Button, Qt::darkCyan);
        palette.setColor(QPalette::Window, Qt::yellow);
        window.setPalette(palette);
    } else if (change == QLatin1String("range")) {
        // For 8 items the top goes from 7 to 24, so the same values now belong at other places and
        // the handle has another length. The walk keeps its old values, which all still fit.
        selector->setRange(0, 3 * count);
        plain->setRange(0, 3 * count);
    } else if (change == QLatin1String("size")) {
        selector->resize(120, 16);
        plain->resize(120, 16);
    } else if (change == QLatin1String("disabled")) {
        // A disabled bar still takes values set by code, so the walk works as before.
        selector->setEnabled(false);
        plain->setEnabled(false);
    } else if (change == QLatin1String("sheet")) {
        // Set on the window so that it reaches both bars alike.
        window.setStyleSheet(QStringLiteral("QScrollBar { background: rgba(255, 0, 0, 90); }"));
    }
    compareAfterEachStep("second pass");
    // The last value of the walk has come back through the selector's slot connection, in the
    // disabled row too.
    QCOMPARE(owner.value, 1);
}

// A label its owner keeps telling a new text draws the texts it has shown
// before from the pictures it kept: on screen it must show, after every
// text, what a plain label shows, also once its look has changed, and it
// must draw as any label where a picture could not stand for it.
void TestControls::positionLabelDrawsAsLabel_data()
{
    QTest::addColumn<QString>("change");
    // Whether the label is expected to draw from a picture once the change is in force; the looks
    // must match either way.
    QTest::addColumn<bool>("pictured");
    QTest::newRow("plain texts") << QString() << true;
    QTest::newRow("new palette") << QStringLiteral("palette") << true;
    QTest::newRow("new font") << QStringLiteral("font") << true;
    QTest::newRow("disabled") << QStringLiteral("disabled") << true;
    QTest::newRow("right-aligned") << QStringLiteral("right") << true;
    QTest::newRow("contents margins") << QStringLiteral("margins") << true;
    QTest::newRow("rich text") << QStringLiteral("rich") << false;
    QTest::newRow("style sheet") << QStringLiteral("sheet") << false;
}

void TestControls::positionLabelDrawsAsLabel()
{
    QFETCH(QString, change);
    QFETCH(bool, pictured);
    Owner owner;
    QWidget window;
    QInterfaceControlWidget control(QInterfaceControl::Label, 414, &owner, nullptr, SIGNAL(setText(QString)),
                                    nullptr);
    // The control's label is a QLabel subclass that can report, through isPictured(), how it
    // draws.
    auto *label = qobject_cast<QTextPictureLabel *>(control.widget(0));
    QVERIFY(label);
    // As the label stood on its panel before it kept pictures.
    auto *plain = new QLabel(&window);
    label->setParent(&window);
    // The cast gives both list entries one type, which the braced list needs.
    for (QLabel *l : {static_cast<QLabel *>(label), plain})
        l->resize(180, 16);
    label->move(20, 20);
    plain->move(20, 40);
    window.resize(220, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The first two texts come back later in the list, so kept pictures are used within one pass.
    // Under Qt's automatic text format the one with tags counts as rich text, so the label also
    // has to switch between both ways of drawing. An ampersand and an empty text complete the set.
    const QStringList texts{QStringLiteral("1 / 12 - 5 ticks"), QStringLiteral("2 / 12 - 10 ticks"),
                            QStringLiteral("1 / 12 - 5 ticks"), QStringLiteral("<b>12</b> / 12 - 60 ticks"),
                            QStringLiteral("x & y"), QString(), QStringLiteral("2 / 12 - 10 ticks")};
    const auto compareAfterEachText = [&](const char *pass) {
        for (const QString &text : texts) {
            // The owner's signal drives the label under test, while its plain twin is set
            // directly; both then paint in the same round of events.
            emit owner.setText(text);
            plain->setText(text);
            QCoreApplication::processEvents();
            const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
            QVERIFY2(!shot.isNull(), pass);
            const int h = label->height();
            QVERIFY2(shot.copy(20, 20, label->width(), h) == shot.copy(20, 40, plain->width(), h),
                     qPrintable(QStringLiteral("%1, \"%2\"").arg(QLatin1String(pass), text)));
        }
    };
    compareAfterEachText("first pass");
    if (change == QLatin1String("palette")) {
        QPalette palette = window.palette();
        palette.setColor(QPalette::WindowText, Qt::darkCyan);
        palette.setColor(QPalette::Window, Qt::yellow);
        window.setPalette(palette);
    } else if (change == QLatin1String("font")) {
        QFont font = window.font();
        // A larger italic font changes the extent of the text as well as its shape, so a picture
        // made with the old font cannot match.
        font.setPointSize(font.pointSize() + 3);
        font.setItalic(true);
        window.setFont(font);
    } else if (change == QLatin1String("disabled")) {
        label->setEnabled(false);
        plain->setEnabled(false);
    } else if (change == QLatin1String("right")) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        plain->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else if (change == QLatin1String("margins")) {
        // Shifts the text by 6 pixels to the right and by 3 rows at the top edge, within an
        // unchanged widget size.
        label->setContentsMargins(6, 3, 0, 0);
        plain->setContentsMargins(6, 3, 0, 0);
    } else if (change == QLatin1String("rich")) {
        // Forces even texts without tags through the rich text path, so the label may not use a
        // picture for them.
        label->setTextFormat(Qt::RichText);
        plain->setTextFormat(Qt::RichText);
    } else if (change == QLatin1String("sheet")) {
        // The QWidget selector also matches subclasses, so both labels get the background. The
        // gradient is measured on each widget's own box, so two labels of equal size still look
        // alike.
        window.setStyleSheet(QStringLiteral("QWidget { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                            "stop:0 white, stop:1 blue); }"));
    }
    compareAfterEachText("second pass");
    // A plain text that neither pass has shown, so the answer depends on the change made and not
    // on a picture kept earlier. It is asked for right after the signal, with no paint in between.
    emit owner.setText(QStringLiteral("3 / 12 - 15 ticks"));
    QCOMPARE(label->isPictured(), pictured);
}

void TestControls::comboRetranslateKeepsChoice()
{
    // Four entries and the end mark: 414 gives an empty item at index 0, and 195, at index 2,
    // reads "Horizontally".
    static const uint flips[] = {414, 194, 195, 196, QInterfaceControl::EndOfList};
    Owner owner;
    QInterfaceControlWidget control(QInterfaceControl::ComboBox, 181, &owner, SLOT(indexChanged(int)), nullptr,
                                    nullptr, flips);
    auto *combo = qobject_cast<QComboBox *>(control.widget(0));
    QCOMPARE(combo->count(), 4);
    QVERIFY(combo->itemText(0).isEmpty());
    QCOMPARE(combo->itemText(2), QStringLiteral("Horizontally"));
    combo->setCurrentIndex(2);
    // Exactly 1 also shows that filling the combo, which makes its first item current, was not
    // reported to the owner.
    QCOMPARE(owner.indexCalls, 1);
    QTranslationUnit unit;
    // The items get their texts anew while the choice stays at index 2, and the owner's slot must
    // not run for it: it would take the call for a choice by the user.
    control.retranslate(unit);
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(owner.indexCalls, 1); // the owner heard of no change
    // A list that holds nothing but the end mark is valid and gives a combo without items.
    static const uint none[] = {QInterfaceControl::EndOfList};
    QInterfaceControlWidget empty(QInterfaceControl::ComboBox, 414, nullptr, nullptr, nullptr, nullptr, none);
    QCOMPARE(qobject_cast<QComboBox *>(empty.widget(0))->count(), 0);
}

// A kind that makes no widget is not an error: widget() and place() both answer null, so callers
// have to check.
void TestControls::unknownKind()
{
    QInterfaceControlWidget control(14, 414, nullptr, nullptr, nullptr, nullptr);
    QCOMPARE(control.widget(0), nullptr);
    QWidget panel;
    QCOMPARE(control.place(&panel, QStringLiteral("x"), QPoint(), QSize()), nullptr);
    // Without a palette grid factory the kind makes nothing either.
    QInterfaceControlWidget grid(QInterfaceControl::PaletteGrid, 414, nullptr, nullptr, nullptr, nullptr);
    QCOMPARE(grid.widget(0), nullptr);
}

void TestControls::panelTitle()
{
    QPanelWidget panel;
    // The top margin of 30 keeps the contents clear of the title band; the other sides leave 2
    // pixels.
    QCOMPARE(panel.contentsMargins(), QMargins(2, 30, 2, 2));
    panel.resize(120, 80);
    panel.setTitleRect(0, 30);
    panel.setTitle(QStringLiteral("Sprites"));
    QCOMPARE(panel.title(), QStringLiteral("Sprites"));
    QImage image(panel.size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before the panel is drawn onto it.
    image.fill(Qt::white);
    panel.render(&image);
    // The title is drawn in the band: some pixel of the band's rows differs
    // from the background, none below it does.
    const QRgb background = image.pixel(1, 70);
    // The background colour is sampled at (1, 70), near the left edge and well below the band.
    bool inBand = false, below = false;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            if (image.pixel(x, y) != background && x > 2 && x < 117) {
                // Columns 0 to 2 and 117 to 119, and rows 30 to 32 and 77 to 79, are left out, so
                // lines drawn along the edges do not count as title. A differing pixel in row 29
                // sets inBand, one in row 31 sets neither flag, and one in row 33 sets below.
                if (y < 30)
                    inBand = true;
                else if (y > 32 && y < 77)
                    below = true;
            }
    QVERIFY(inBand);
    QVERIFY(!below);
}

// Supplies main() with an application object, which widgets need. The moc output is included after
// it because the classes with Q_OBJECT are defined in this source and not in a header.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
