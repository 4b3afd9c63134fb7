// Iconsets, stylesheets and presets: scaling, URL rebasing, icon maps, the
// toolbar and panel layout a preset gives, the Classic iconset the build
// makes from the icon theme, and the Classic look drawn by the program's own
// style as the style sheet it replaces drew it.

#include "actions/qactionmanager.h"
#include "appearance/qclassicstyle.h"
#include "appearance/qiconsetmanager.h"
#include "appearance/qstylesheetmanager.h"
#include "framework/qinterfacecontrol.h"
#include "layout/qpresetmanager.h"
#include "layout/qpresettarget.h"
#include "layout/qtoolbarinfo.h"
#include "scriptedprompt.h"
#include "testpaths.h"
#include "widgets/qpanelwidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A controller stand-in: two toolbar definitions, one panel, two controls.
class Target : public QPresetTarget
{
public:
    Target()
        : actions(&window)
        , editorPanel_(new QPanelWidget(&window))
        , extraPanel_(new QPanelWidget(&window))
        , host(new QWidget(editorPanel_))
    {
        actions.createAction({8}, QStringLiteral("file_new"), 0, false)->setEnabled(false);
        actions.createAction({8}, QStringLiteral("file_open"), 1, false);
        defs.insert(QStringLiteral("main"), &main);
        defs.insert(QStringLiteral("extra"), &extra);
        controls.insert(QStringLiteral("file_new"), new QInterfaceControlAction(actions.action(QStringLiteral("file_new"))));
        controls.insert(QStringLiteral("info_lb"), new QInterfaceControlWidget(QInterfaceControl::Label, 91, nullptr,
                                                                               nullptr, nullptr, nullptr));
    }
    ~Target() override { qDeleteAll(controls); }

    QActionManager *actionManager() const override { return const_cast<QActionManager *>(&actions); }
    QToolbarInfo *toolbarDefinition(const QString &name) const override { return defs.value(name); }
    QInterfaceControl *control(const QString &name) const override { return controls.value(name); }
    void releaseControls() override
    {
        for (QInterfaceControl *c : std::as_const(controls))
            c->release();
    }
    void clearToolbarDefinitions() override
    {
        main.clear();
        extra.clear();
    }
    QWidget *editorHost(const QString &name) const override
    {
        return name == QLatin1String("sprites") ? host : nullptr;
    }
    QWidget *extraHost(const QString &) const override { return nullptr; }
    QPanelWidget *editorPanel() const override { return editorPanel_; }
    QPanelWidget *extraPanel() const override { return extraPanel_; }

    QWidget window;
    QActionManager actions;
    QPanelWidget *editorPanel_;
    QPanelWidget *extraPanel_;
    QWidget *host;
    mutable QToolbarInfo main, extra;
    QMap<QString, QToolbarInfo *> defs;
    QMap<QString, QInterfaceControl *> controls;
};

} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT

private slots:
    void stylesheetPlaceholders_data();
    void stylesheetPlaceholders();
    void stylesheetApply();
    void stylesheetRules_data();
    void stylesheetRules();
    void sheetWithoutRulesSetsNone();
    void classicStyleAsTheSheetWas_data();
    void classicStyleAsTheSheetWas();
    void iconsetApply();
    void presetLayout();
    void presetDefaultsAndScaling();
    void presetFaults();
    void applyToolbarModes();
    void applyToolbarKeepsItsButtons();
    void iconsFollowTheSet();
    void vectorIconsEmptyAsTheToolkitSays_data();
    void vectorIconsEmptyAsTheToolkitSays();
    void sharedVectorFileAnsweredAsItIsNow();
    void vectorIconsDrawnAsTheToolkitDraws_data();
    void vectorIconsDrawnAsTheToolkitDraws();
    void rewrittenVectorFileDrawnAsItIsNow();
    void animatedVectorIconDrawnAtItsStart();
    void classicIconsetCoversEveryName();
};

void TestAppearance::stylesheetPlaceholders_data()
{
    QTest::addColumn<QString>("css");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("expected");
    QTest::newRow("96 keeps numbers") << "a{width:[16]px}" << 96 << "a{width:16px}";
    QTest::newRow("144 truncates") << "a{b:[9]px;c:[60]px}" << 144 << "a{b:13px;c:90px}";
    QTest::newRow("longer value scaled once") << "[9][9]x" << 120 << "1111x";
    QTest::newRow("placeholder at the start") << "[10]" << 192 << "20";
    QTest::newRow("url rebased") << "b{image:url(images/a.png)}" << 96 << "b{image:url(/s/Blue/images/a.png)}";
    QTest::newRow("quoted url rebased") << "b{image:url('i/a.png')}" << 96 << "b{image:url('/s/Blue/i/a.png')}";
    QTest::newRow("absolute url kept") << "b{image:url(/usr/a.png)}" << 96 << "b{image:url(/usr/a.png)}";
    QTest::newRow("resource url kept") << "b{image:url(:/imgs/a.png)}" << 96 << "b{image:url(:/imgs/a.png)}";
    QTest::newRow("scheme url kept") << "b{image:url(\"file:///a.png\")}" << 96 << "b{image:url(\"file:///a.png\")}";
    QTest::newRow("no digits is no placeholder") << "[x] []" << 192 << "[x] []";
}

void TestAppearance::stylesheetPlaceholders()
{
    QFETCH(QString, css);
    QFETCH(int, dpi);
    QFETCH(QString, expected);
    QCOMPARE(QStylesheetManager::prepare(css, QStringLiteral("/s/Blue/"), dpi), expected);
}

void TestAppearance::stylesheetApply()
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("Blue/Stylesheet.css")), "QLabel { color: blue; }");
    QDir(dir.path()).mkdir(QStringLiteral("Empty"));
    QStylesheetManager styles(dir.path());
    QCOMPARE(styles.count(), 2);
    styles.applyStylesheet(QStringLiteral("Blue"));
    QCOMPARE(styles.current(), QStringLiteral("Blue"));
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel { color: blue; }"));
    // Unlisted or unreadable: the sheet stays, no style is current.
    styles.applyStylesheet(QStringLiteral("Green"));
    QVERIFY(styles.current().isEmpty());
    styles.applyStylesheet(QStringLiteral("Empty"));
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel { color: blue; }"));
    qApp->setStyleSheet(QString());
}

void TestAppearance::stylesheetRules_data()
{
    QTest::addColumn<QString>("css");
    QTest::addColumn<bool>("rules");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << " \n\t \r\n" << false;
    QTest::newRow("comments") << "/* a */\n  /* b\n QLabel { color: red; } */ " << false;
    QTest::newRow("unclosed comment") << "/* a QLabel { color: red; }" << false;
    QTest::newRow("rule after a comment") << "/* a */ QLabel { color: red; }" << true;
    QTest::newRow("rule before a comment") << "QLabel{}/**/" << true;
    QTest::newRow("slash alone") << " / " << true;
}

void TestAppearance::stylesheetRules()
{
    QFETCH(QString, css);
    QFETCH(bool, rules);
    QCOMPARE(QStylesheetManager::hasRules(css), rules);
}

void TestAppearance::sheetWithoutRulesSetsNone()
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("Blue/Stylesheet.css")), "QLabel { color: blue; }");
    writeAll(dir.filePath(QStringLiteral("Plain/Stylesheet.css")), "/* the program's own look */\n");
    writeAll(dir.filePath(QStringLiteral("Bare/Stylesheet.css")), "");
    QStylesheetManager styles(dir.path());
    styles.applyStylesheet(QStringLiteral("Plain"));
    QCOMPARE(styles.current(), QStringLiteral("Plain"));
    QVERIFY(qApp->styleSheet().isEmpty());
    // A style with rules sets its sheet; one without clears it again.
    styles.applyStylesheet(QStringLiteral("Blue"));
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel { color: blue; }"));
    styles.applyStylesheet(QStringLiteral("Bare"));
    QCOMPARE(styles.current(), QStringLiteral("Bare"));
    QVERIFY(qApp->styleSheet().isEmpty());
    styles.applyStylesheet(QStringLiteral("Blue"));
    styles.applyStylesheet(QStringLiteral("Plain"));
    QVERIFY(qApp->styleSheet().isEmpty());
    qApp->setStyleSheet(QString());
    // The shipped Classic look is the program's own: its sheet sets nothing.
    QFile classic(QStringLiteral(ZANDREL_DATA_DIR "/styles/Classic/Stylesheet.css"));
    QVERIFY(classic.open(QIODevice::ReadOnly | QIODevice::Text));
    QVERIFY(!QStylesheetManager::hasRules(QString::fromUtf8(classic.readAll())));
}

namespace {

// The rules the Classic style's sheet held before the look became the
// program's own: what QClassicStyle must give without a sheet.
const char classicRules[] = "QPanelWidget {\n"
                            "    background-color: palette(window);\n"
                            "    border: 1px solid palette(mid);\n"
                            "}\n"
                            "QToolBar {\n"
                            "    spacing: [2]px;\n"
                            "}\n"
                            "QTabBar::tab {\n"
                            "    padding: [3]px [10]px;\n"
                            "}\n";

class OpenTabBar : public QTabBar
{
public:
    using QTabBar::initStyleOption;
};

class OpenTabWidget : public QTabWidget
{
public:
    explicit OpenTabWidget(QWidget *parent)
        : QTabWidget(parent)
        , bar(new OpenTabBar)
    {
        setTabBar(bar);
    }
    OpenTabBar *bar;
};

// A toolbar, tab bars of either orientation with and without icons (one
// crowded), a panel and plain controls, as measured and drawn under the
// application's style.
struct Sample
{
    QStringList metrics;
    QImage image;
};

Sample sampleUnderAppStyle()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    const QIcon icon(pixmap);
    QWidget window;
    window.resize(700, 460);
    auto *toolbar = new QToolBar(&window);
    toolbar->setGeometry(0, 0, 300, 40);
    toolbar->addAction(icon, QStringLiteral("One"));
    toolbar->addAction(icon, QStringLiteral("Two"));
    toolbar->addSeparator();
    toolbar->addAction(QStringLiteral("Three"));
    auto *tabs = new OpenTabWidget(&window);
    tabs->setGeometry(0, 40, 420, 120);
    tabs->addTab(new QWidget, QStringLiteral("Sprites"));
    tabs->addTab(new QWidget, icon, QStringLiteral("&Sounds"));
    tabs->addTab(new QWidget, QStringLiteral("W"));
    tabs->addTab(new QWidget, icon, QString());
    tabs->setTabEnabled(2, false);
    auto *side = new OpenTabBar;
    side->setParent(&window);
    side->setShape(QTabBar::RoundedWest);
    side->addTab(QStringLiteral("Left"));
    side->addTab(icon, QStringLiteral("Longer text"));
    side->setGeometry(430, 0, 60, 250);
    auto *bar = new OpenTabBar;
    bar->setParent(&window);
    bar->addTab(icon, QStringLiteral("Icon"));
    bar->addTab(QStringLiteral("Plain"));
    bar->setCurrentIndex(1);
    bar->setGeometry(0, 170, 300, 40);
    // More tabs than fit: the bar shows its scroll buttons.
    auto *crowded = new OpenTabBar;
    crowded->setParent(&window);
    for (int i = 0; i < 8; ++i)
        crowded->addTab(QStringLiteral("Crowded %1").arg(i));
    crowded->setGeometry(0, 215, 300, 40);
    // Plain controls, which the sheet's style measures and draws its own way
    // even without a rule of theirs.
    auto *controls = new QWidget(&window);
    auto *row = new QHBoxLayout(controls);
    auto *spin = new QSpinBox;
    spin->setValue(10);
    auto *edit = new QComboBox;
    edit->setEditable(true);
    edit->addItem(QStringLiteral("Courier"));
    auto *progress = new QProgressBar;
    progress->setValue(40);
    auto *arrow = new QToolButton;
    arrow->setArrowType(Qt::LeftArrow);
    for (QWidget *w : std::initializer_list<QWidget *>{spin, edit, progress, arrow, new QLineEdit(QStringLiteral("text"))})
        row->addWidget(w);
    controls->setGeometry(0, 255, 500, controls->sizeHint().height());
    auto *more = new QWidget(&window);
    auto *grid = new QGridLayout(more);
    auto *group = new QGroupBox(QStringLiteral("Group"));
    auto *inGroup = new QVBoxLayout(group);
    inGroup->addWidget(new QCheckBox(QStringLiteral("Check")));
    inGroup->addWidget(new QRadioButton(QStringLiteral("Radio")));
    auto *button = new QPushButton(QStringLiteral("Push"));
    button->setDefault(true);
    auto *slider = new QSlider(Qt::Horizontal);
    auto *tree = new QTreeWidget;
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    new QTreeWidgetItem(tree, {QStringLiteral("one"), QStringLiteral("1")});
    grid->addWidget(group, 0, 0);
    grid->addWidget(button, 0, 1);
    grid->addWidget(slider, 1, 0);
    grid->addWidget(tree, 0, 2, 2, 1);
    more->setGeometry(0, 300, 500, more->sizeHint().height());
    auto *panel = new QPanelWidget(&window);
    panel->setTitleRect(0, 20);
    panel->setTitle(QStringLiteral("Panel"));
    panel->setGeometry(500, 10, 180, 200);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return {};
    // The current tab's label is drawn with its focus frame.
    tabs->bar->setFocus();
    QCoreApplication::processEvents();

    Sample s;
    const QStyle *st = toolbar->style();
    s.metrics << QStringLiteral("toolbar %1 %2 %3")
                     .arg(st->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, toolbar))
                     .arg(st->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, toolbar))
                     .arg(st->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, toolbar));
    s.metrics << QStringLiteral("toolbar hint %1x%2").arg(toolbar->sizeHint().width()).arg(toolbar->sizeHint().height());
    for (QWidget *w : std::initializer_list<QWidget *>{spin, edit, progress, arrow, group, button, slider, tree})
        s.metrics << QStringLiteral("%1 %2,%3 %4x%5")
                         .arg(QLatin1String(w->metaObject()->className()))
                         .arg(w->x())
                         .arg(w->y())
                         .arg(w->width())
                         .arg(w->height());
    for (OpenTabBar *b : {bar, side, tabs->bar, crowded}) {
        for (int i = 0; i < b->count(); ++i) {
            QStyleOptionTab option;
            b->initStyleOption(&option, i);
            const QRect text = b->style()->subElementRect(QStyle::SE_TabBarTabText, &option, b);
            const QRect tab = b->tabRect(i);
            s.metrics << QStringLiteral("%1 tab %2: %3,%4 %5x%6 text %7,%8 %9x%10")
                             .arg(b->shape())
                             .arg(i)
                             .arg(tab.x())
                             .arg(tab.y())
                             .arg(tab.width())
                             .arg(tab.height())
                             .arg(text.x())
                             .arg(text.y())
                             .arg(text.width())
                             .arg(text.height());
        }
    }
    s.image = window.grab().toImage();
    return s;
}

} // namespace

void TestAppearance::classicStyleAsTheSheetWas_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("96 DPI") << 96;
    QTest::newRow("144 DPI") << 144;
}

void TestAppearance::classicStyleAsTheSheetWas()
{
    QFETCH(int, dpi);
    const QString before = QApplication::style()->name();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    qApp->setStyleSheet(QStylesheetManager::prepare(QString::fromLatin1(classicRules), QString(), dpi));
    const Sample sheet = sampleUnderAppStyle();
    qApp->setStyleSheet(QString());
    auto *classic = new QClassicStyle(QStyleFactory::create(QStringLiteral("Fusion")), dpi);
    QCOMPARE(classic->toolBarSpacing(), dpi == 96 ? 2 : 3);
    QApplication::setStyle(classic);
    const Sample own = sampleUnderAppStyle();
    // A user's sheet goes on top of the look, and its own rules win.
    QPanelWidget panel;
    panel.resize(40, 40);
    qApp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    const QImage under = panel.grab().toImage();
    qApp->setStyleSheet(QStringLiteral("QPanelWidget { background-color: rgb(0, 0, 255); }"));
    const QImage user = panel.grab().toImage();
    qApp->setStyleSheet(QString());
    QApplication::setStyle(before);

    QVERIFY(!sheet.image.isNull() && !own.image.isNull());
    QCOMPARE(own.metrics, sheet.metrics);
    if (own.image != sheet.image) {
        sheet.image.save(screenshotFolder() + QStringLiteral("/classic_sheet.png"));
        own.image.save(screenshotFolder() + QStringLiteral("/classic_own.png"));
        QFAIL("the look differs from the sheet's; see classic_sheet.png and classic_own.png");
    }
    QCOMPARE(under.pixel(0, 0), QGuiApplication::palette().color(QPalette::Mid).rgb());
    QCOMPARE(under.pixel(20, 20), QGuiApplication::palette().color(QPalette::Window).rgb());
    QCOMPARE(user.pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(user.pixel(20, 20), qRgb(0, 0, 255));
}

void TestAppearance::iconsetApply()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QDir(dir.path()).mkpath(QStringLiteral("Set"));
    image.save(dir.filePath(QStringLiteral("Set/new.png")));
    writeAll(dir.filePath(QStringLiteral("Set/Iconset.xml")),
             "<iconset><group><icon name=\"file_new\" file=\"old.png\"/></group>"
             "<icon name=\"file_new\" file=\"new.png\"/></iconset>");
    QIconsetManager icons(dir.path());
    QCOMPARE(QIconsetManager::instance(), &icons);
    QWidget window;
    QActionManager actions(&window);
    QAction *known = actions.createAction({8}, QStringLiteral("file_new"), 0, false);
    QAction *unknown = actions.createAction({8}, QStringLiteral("file_open"), 1, false);
    unknown->setIcon(QIcon(dir.filePath(QStringLiteral("Set/new.png"))));
    icons.applyIconset(QStringLiteral("Set"));
    actions.applyIcons();
    QCOMPARE(icons.iconFile(QStringLiteral("file_new")), dir.filePath(QStringLiteral("Set/new.png")));
    QVERIFY(!known->icon().isNull());
    QVERIFY(unknown->icon().isNull()); // not in the set: no icon
    QVERIFY(icons.icon(QStringLiteral("nothing")).isNull());
    // Unlisted set: nothing current, the map read before stays.
    icons.applyIconset(QStringLiteral("Other"));
    QVERIFY(icons.current().isEmpty());
    QVERIFY(prompt.shown.isEmpty());
}

void TestAppearance::presetLayout()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("presets/notes.txt")), "not a preset");
    writeAll(dir.filePath(QStringLiteral("presets/Test.v2.xml")),
             "<preset panel-metric=\"200,5,20\" stylesheet=\"None\">"
             "<toolbar name=\"main\" iconsize=\"16\"><button name=\"file_new\"/><separator/><separator/>"
             "<button name=\"nothing\"/><button name=\"file_open\"/></toolbar>"
             "<toolbar name=\"unknown\"><button name=\"file_open\"/></toolbar>"
             "<control name=\"info_lb\" position=\"50,50\"/>"
             "<panel name=\"sprites\" metric=\"300,0,40\">"
             "<control name=\"file_new\" position=\"10,20\" size=\"30,30\" flat=\"true\" icon=\"24\"/>"
             "<control name=\"info_lb\" position=\"1,2\" align=\"center,center\"/>"
             "<control name=\"nobody\"/></panel></preset>");
    QPresetManager presets(dir.path());
    // Listed exactly as applyPreset loads it; other files are no presets.
    QCOMPARE(presets.names(), QStringList{QStringLiteral("Test.v2")});
    presets.setDpi(96);
    Target target;
    QVERIFY(presets.applyPreset(QStringLiteral("Test.v2"), QString(), QString(), QString(), &target));
    QCOMPARE(target.main.iconSize, 16);
    QCOMPARE(target.main.actions.size(), 4);
    QCOMPARE(target.main.actions.at(0), target.actions.action(QStringLiteral("file_new")));
    QVERIFY(!target.main.actions.at(0)->isEnabled()); // the editors own the enabled state
    QCOMPARE(target.main.actions.at(1), nullptr);
    QCOMPARE(target.main.actions.at(2), nullptr);
    QCOMPARE(target.editorPanel_->minimumWidth(), 200);
    QCOMPARE(target.editorPanel_->titleTop(), 5);
    QCOMPARE(presets.metric(QStringLiteral("sprites"), QStringLiteral("editor")).minimumWidth, 300);
    QCOMPARE(presets.metric(QStringLiteral("sounds"), QStringLiteral("editor")).minimumWidth, 200);
    auto *button = qobject_cast<QToolButton *>(target.controls.value(QStringLiteral("file_new"))->widget(0));
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), target.host);
    QCOMPARE(button->pos(), QPoint(10, 20));
    QVERIFY(button->autoRaise());
    QCOMPARE(button->iconSize(), QSize(24, 24));
    auto *label = qobject_cast<QLabel *>(target.controls.value(QStringLiteral("info_lb"))->widget(0));
    QCOMPARE(label->parentWidget(), target.host); // the control outside a panel was ignored
    QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    // Applying again releases the controls first: one button, not two.
    QVERIFY(presets.applyPreset(QStringLiteral("Test.v2"), QString(), QString(), QString(), &target));
    QVERIFY(target.controls.value(QStringLiteral("file_new"))->widget(1) == nullptr);
    QCOMPARE(target.main.actions.size(), 4);
    QVERIFY(prompt.shown.isEmpty());
}

void TestAppearance::presetDefaultsAndScaling()
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("presets/P.xml")),
             "<preset><toolbar name=\"main\"/><panel name=\"sprites\">"
             "<control name=\"info_lb\" align=\"middle,top\"/></panel></preset>");
    QPresetManager presets(dir.path());
    presets.setDpi(120);
    Target target;
    QVERIFY(presets.applyPreset(QStringLiteral("P"), QString(), QString(), QString(), &target));
    QCOMPARE(target.main.iconSize, 30); // 24 at 96 DPI
    QCOMPARE(target.editorPanel_->minimumWidth(), 275);
    QCOMPARE(target.editorPanel_->titleHeight(), 37);
    QCOMPARE(presets.scaled(16), 20);
    auto *label = qobject_cast<QLabel *>(target.controls.value(QStringLiteral("info_lb"))->widget(0));
    QCOMPARE(label->alignment(), Qt::AlignTop);
    QCOMPARE(presets.colorset(), QStringLiteral("Classic"));
}

void TestAppearance::presetFaults()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("presets/Wide.xml")), "<preset panel-metric=\"1000,0,30\"/>");
    writeAll(dir.filePath(QStringLiteral("presets/Other.xml")), "<layout/>");
    writeAll(dir.filePath(QStringLiteral("presets/Broken.xml")),
             "<preset><toolbar name=\"main\"><button name=\"file_new\"/></toolbar><toolbar");
    QPresetManager presets(dir.path());
    presets.setDpi(96);
    Target target;
    target.editorPanel_->setMinimumWidth(7);
    QVERIFY(presets.applyPreset(QStringLiteral("Wide"), QString(), QString(), QString(), &target));
    QCOMPARE(target.editorPanel_->minimumWidth(), 7); // four digits do not match
    // A missing, misspelt or foreign preset changes nothing: the toolbars
    // and the placed controls stay.
    writeAll(dir.filePath(QStringLiteral("presets/Good.xml")),
             "<preset><toolbar name=\"main\"><button name=\"file_open\"/></toolbar>"
             "<panel name=\"sprites\"><control name=\"info_lb\"/></panel></preset>");
    presets.rescan();
    QVERIFY(presets.applyPreset(QStringLiteral("Good"), QString(), QString(), QString(), &target));
    QWidget *label = target.controls.value(QStringLiteral("info_lb"))->widget(0);
    QVERIFY(label && label->parentWidget() == target.host);
    for (const char *bad : {"Other", "Missing", "good", "../presets/Good"}) {
        QVERIFY(!presets.applyPreset(QLatin1String(bad), QString(), QString(), QString(), &target));
        QCOMPARE(target.main.actions.size(), 1);
        QCOMPARE(target.controls.value(QStringLiteral("info_lb"))->widget(0), label);
        QCOMPARE(label->parentWidget(), target.host);
    }
    QVERIFY(prompt.shown.isEmpty());
    QVERIFY(presets.errorString().contains(QStringLiteral("not a preset")));
    // A preset broken half-way is refused whole, before anything is
    // released (the caller says so and stands in the shipped one).
    QVERIFY(!presets.applyPreset(QStringLiteral("Broken"), QString(), QString(), QString(), &target));
    QCOMPARE(target.main.actions.size(), 1);
    QCOMPARE(target.controls.value(QStringLiteral("info_lb"))->widget(0), label);
    QVERIFY(presets.errorString().startsWith(QStringLiteral("Premature end of document")));
    QVERIFY(prompt.shown.isEmpty());
    QVERIFY(presets.applyPreset(QStringLiteral("Good"), QString(), QString(), QString(), &target));
    QCOMPARE(presets.errorString(), QString());
}

void TestAppearance::applyToolbarModes()
{
    QWidget window;
    QActionManager actions(&window);
    QAction *a = actions.createAction({8}, QStringLiteral("a"), 0, false);
    QToolBar bar;
    QToolbarHolder holder(&bar);
    QToolbarInfo def;
    def.iconSize = 20;
    def.append(a);
    def.append(nullptr);
    QPresetManager::applyToolbar(&holder, &def, false);
    QCOMPARE(bar.actions().size(), 2);
    QCOMPARE(bar.iconSize(), QSize(20, 20));
    QToolbarInfo empty;
    QPresetManager::applyToolbar(&holder, &empty, true);
    QCOMPARE(bar.actions().size(), 2);
    QVERIFY(!bar.isHidden());
    QPresetManager::applyToolbar(&holder, nullptr, false);
    QVERIFY(bar.actions().isEmpty());
    QVERIFY(bar.isHidden());
}

void TestAppearance::applyToolbarKeepsItsButtons()
{
    QWidget window;
    QActionManager actions(&window);
    QAction *a = actions.createAction({8}, QStringLiteral("a"), 0, false);
    QAction *b = actions.createAction({8}, QStringLiteral("b"), 1, false);
    QToolBar bar;
    QToolbarHolder holder(&bar);
    QToolbarInfo first;
    first.iconSize = 20;
    first.append(a);
    first.append(nullptr);
    QToolbarInfo second;
    second.iconSize = 32;
    second.append(b);
    QPresetManager::applyToolbar(&holder, {&first, &second});
    QCOMPARE(bar.actions().size(), 3);
    QVERIFY(bar.actions().at(1)->isSeparator());
    QCOMPARE(bar.actions().at(2), b);
    QCOMPARE(bar.iconSize(), QSize(20, 20));
    QWidget *button = bar.widgetForAction(a);
    QVERIFY(button);
    // The same actions again (an editor switch): the same buttons.
    QPresetManager::applyToolbar(&holder, {&first, &second});
    QCOMPARE(bar.widgetForAction(a), button);
    QCOMPARE(bar.actions().size(), 3);
    QPresetManager::applyToolbar(&holder, &first, false);
    QCOMPARE(bar.actions().size(), 2);
    button = bar.widgetForAction(a);
    QPresetManager::applyToolbar(&holder, &first, false);
    QCOMPARE(bar.widgetForAction(a), button);
    // A missing first definition leaves the icon size as it was.
    QPresetManager::applyToolbar(&holder, {nullptr, &second});
    QCOMPARE(bar.actions(), QList<QAction *>{b});
    QCOMPARE(bar.iconSize(), QSize(20, 20));
    QVERIFY(!bar.isHidden());
    QPresetManager::applyToolbar(&holder, {nullptr, nullptr});
    QVERIFY(bar.actions().isEmpty());
    QVERIFY(bar.isHidden());
}

void TestAppearance::iconsFollowTheSet()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    const QList<std::pair<const char *, QColor>> sets{{"Red", Qt::red}, {"Blue", Qt::blue}};
    for (const auto &[set, colour] : sets) {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(colour);
        QDir(dir.path()).mkpath(QLatin1String(set));
        image.save(dir.filePath(QLatin1String(set) + QStringLiteral("/new.png")));
        writeAll(dir.filePath(QLatin1String(set) + QStringLiteral("/Iconset.xml")),
                 "<iconset><icon name=\"file_new\" file=\"new.png\"/>"
                 "<icon name=\"gone\" file=\"missing.svg\"/></iconset>");
    }
    QIconsetManager icons(dir.path());
    for (const auto &[set, colour] : sets) {
        icons.applyIconset(QLatin1String(set));
        const QIcon icon = icons.icon(QStringLiteral("file_new"));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(4, 4).toImage().pixelColor(1, 1), colour);
        QCOMPARE(icons.icon(QStringLiteral("file_new")).pixmap(4, 4).toImage().pixelColor(1, 1), colour);
        // Mapped to a vector file that is not there: as null as an unmapped
        // name, the way a dialog knows to fall back on its own icon.
        QVERIFY(icons.icon(QStringLiteral("gone")).isNull());
    }
    icons.applyIconset(QStringLiteral("Other"));
    QVERIFY(icons.icon(QStringLiteral("file_new")).isNull());
}

void TestAppearance::vectorIconsEmptyAsTheToolkitSays_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    const QByteArray square = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                              "<rect width=\"8\" height=\"8\" fill=\"#ff0000\"/></svg>";
    QTest::newRow("whole") << "a.svg" << square;
    QTest::newRow("cut short") << "a.svg" << square.left(40);
    QTest::newRow("empty file") << "a.svg" << QByteArray();
    QTest::newRow("not vector data") << "a.svg" << QByteArray("GIF89a not an image");
    QTest::newRow("no file") << "a.svg" << QByteArray("-");
    QTest::newRow("upper-case suffix") << "a.SVG" << square;
    QTest::newRow("compressed suffix, no file") << "a.svgz" << QByteArray("-");
}

void TestAppearance::vectorIconsEmptyAsTheToolkitSays()
{
    // A button sizes itself by whether its icon is empty before anything
    // draws it: the set must answer exactly as the toolkit's icon of the file,
    // before the icon is drawn and after.
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Set"));
    const QString path = dir.filePath(QStringLiteral("Set/") + file);
    if (content != "-")
        writeAll(path, content);
    writeAll(dir.filePath(QStringLiteral("Set/Iconset.xml")),
             "<iconset><icon name=\"file_new\" file=\"" + file.toUtf8() + "\"/></iconset>");
    QIconsetManager icons(dir.path());
    icons.applyIconset(QStringLiteral("Set"));
    const bool expected = QIcon(path).isNull();
    const QIcon icon = icons.icon(QStringLiteral("file_new"));
    QCOMPARE(icon.isNull(), expected);
    QCOMPARE(icon.pixmap(8, 8).isNull(), QIcon(path).pixmap(8, 8).isNull());
    QCOMPARE(icon.isNull(), expected);
    if (!expected)
        QCOMPARE(icon.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::red));
}

void TestAppearance::sharedVectorFileAnsweredAsItIsNow()
{
    // Names sharing a file share its parse, but an answer must not outlive
    // the file it was read from: repaired, then broken again, then gone.
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Set"));
    const QString path = dir.filePath(QStringLiteral("Set/a.svg"));
    const QByteArray square = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                              "<rect width=\"8\" height=\"8\" fill=\"#ff0000\"/></svg>";
    writeAll(dir.filePath(QStringLiteral("Set/Iconset.xml")),
             "<iconset><icon name=\"one\" file=\"a.svg\"/><icon name=\"two\" file=\"a.svg\"/>"
             "<icon name=\"three\" file=\"a.svg\"/><icon name=\"four\" file=\"a.svg\"/></iconset>");
    QIconsetManager icons(dir.path());
    icons.applyIconset(QStringLiteral("Set"));
    writeAll(path, "GIF89a not an image");
    QVERIFY(icons.icon(QStringLiteral("one")).isNull());
    writeAll(path, square);
    QVERIFY(!icons.icon(QStringLiteral("two")).isNull());
    writeAll(path, "GIF89a");
    QVERIFY(icons.icon(QStringLiteral("three")).isNull());
    QVERIFY(QFile::remove(path));
    QVERIFY(icons.icon(QStringLiteral("four")).isNull());
}

void TestAppearance::vectorIconsDrawnAsTheToolkitDraws_data()
{
    // Edges that anti-alias and colours the style's modes change visibly.
    QTest::addColumn<QByteArray>("content");
    const QByteArray open = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
    const QByteArray shapes = "<rect x=\"1\" y=\"1\" width=\"5.5\" height=\"3.3\" fill=\"#20c040\"/>"
                              "<circle cx=\"6\" cy=\"6\" r=\"3.7\" fill=\"#d02080\" fill-opacity=\"0.6\"/></svg>";
    QTest::newRow("square") << open + "width=\"10\" height=\"10\">" + shapes;
    QTest::newRow("wide") << open + "width=\"30\" height=\"10\" viewBox=\"0 0 10 10\" "
                                    "preserveAspectRatio=\"none\">" + shapes;
    QTest::newRow("tall") << open + "width=\"7\" height=\"21\">" + shapes;
    QTest::newRow("view box only") << open + "viewBox=\"0 0 12 8\">" + shapes;
    QTest::newRow("no size") << open + ">" + shapes;
    QTest::newRow("nothing to draw") << open + "/>";
}

void TestAppearance::vectorIconsDrawnAsTheToolkitDraws()
{
    // Every drawing of a set's vector icon must match, pixel for pixel, what
    // the toolkit's icon of the same file gives for the same request.
    QFETCH(QByteArray, content);
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Set/a.svg"));
    writeAll(path, content);
    writeAll(dir.filePath(QStringLiteral("Set/Iconset.xml")),
             "<iconset><icon name=\"one\" file=\"a.svg\"/><icon name=\"two\" file=\"a.svg\"/></iconset>");
    QIconsetManager icons(dir.path());
    icons.applyIconset(QStringLiteral("Set"));
    const QIcon expected(path);
    QCOMPARE(icons.icon(QStringLiteral("one")).isNull(), expected.isNull());
    const QList<QSize> sizes{{16, 16}, {22, 22}, {40, 12}, {9, 31}, {1, 1}, {0, 16}, {-4, -4}};
    const QList<QIcon::Mode> modes{QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    for (const char *name : {"one", "two"}) {
        const QIcon icon = icons.icon(QLatin1String(name));
        for (const QSize &size : sizes) {
            for (QIcon::Mode mode : modes) {
                for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                    const QString what = QStringLiteral("%1 %2x%3 mode %4 state %5")
                                             .arg(QLatin1String(name))
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(int(mode))
                                             .arg(int(state));
                    QCOMPARE(icon.actualSize(size, mode, state), expected.actualSize(size, mode, state));
                    for (qreal scale : {1.0, 2.0}) {
                        const QPixmap ours = icon.pixmap(size, scale, mode, state);
                        const QPixmap theirs = expected.pixmap(size, scale, mode, state);
                        QVERIFY2(ours.isNull() == theirs.isNull(), qPrintable(what));
                        QCOMPARE(ours.devicePixelRatio(), theirs.devicePixelRatio());
                        QVERIFY2(ours.toImage() == theirs.toImage(), qPrintable(what));

                        // Painted into a larger ground, centred, on a device
                        // of this scale.
                        if (size.isEmpty())
                            continue;
                        QImage paintedOurs(size * scale + QSize(6, 6), QImage::Format_ARGB32_Premultiplied);
                        paintedOurs.setDevicePixelRatio(scale);
                        paintedOurs.fill(Qt::white);
                        QImage paintedTheirs = paintedOurs;
                        const QRect rect(QPoint(1, 1), size + QSize(2, 2));
                        {
                            QPainter p(&paintedOurs);
                            icon.paint(&p, rect, Qt::AlignCenter, mode, state);
                        }
                        {
                            QPainter p(&paintedTheirs);
                            expected.paint(&p, rect, Qt::AlignCenter, mode, state);
                        }
                        QVERIFY2(paintedOurs == paintedTheirs, qPrintable(what));
                    }
                }
            }
        }
        QCOMPARE(icon.availableSizes(), expected.availableSizes());
    }
}

void TestAppearance::rewrittenVectorFileDrawnAsItIsNow()
{
    // A file rewritten while the set is in force is drawn as it is now, by
    // icons asked for the first time and by sizes not drawn before.
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Set/a.svg"));
    auto square = [](const char *colour) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" "
               "height=\"8\" fill=\"" + QByteArray(colour) + "\"/></svg>";
    };
    writeAll(path, square("red"));
    writeAll(dir.filePath(QStringLiteral("Set/Iconset.xml")),
             "<iconset><icon name=\"one\" file=\"a.svg\"/><icon name=\"two\" file=\"a.svg\"/></iconset>");
    QIconsetManager icons(dir.path());
    icons.applyIconset(QStringLiteral("Set"));
    const QIcon one = icons.icon(QStringLiteral("one"));
    QCOMPARE(one.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::red));
    writeAll(path, square("#0000ff"));
    QCOMPARE(icons.icon(QStringLiteral("two")).pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::blue));
    QCOMPARE(one.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    // Broken since: no drawing where the toolkit's icon would give none.
    writeAll(path, "GIF89a");
    QVERIFY(one.pixmap(24, 24).isNull());
    QVERIFY(!one.isNull());
}

void TestAppearance::animatedVectorIconDrawnAtItsStart()
{
    // The toolkit draws every size of an animated picture as it is when
    // its clock starts: red here, turned blue a moment later.
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Set/a.svg"));
    writeAll(path, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                   "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"><animateColor attributeName=\"fill\" "
                   "from=\"#ff0000\" to=\"#0000ff\" begin=\"0.3s\" dur=\"0.1s\" fill=\"freeze\"/></rect></svg>");
    writeAll(dir.filePath(QStringLiteral("Set/Iconset.xml")), "<iconset><icon name=\"one\" file=\"a.svg\"/></iconset>");
    QIconsetManager icons(dir.path());
    icons.applyIconset(QStringLiteral("Set"));
    const QIcon icon = icons.icon(QStringLiteral("one"));
    QCOMPARE(icon.pixmap(10, 10).toImage().pixelColor(5, 5), QColor(Qt::red));
    QTest::qWait(500);
    const QImage later = icon.pixmap(12, 12).toImage();
    QCOMPARE(later, QIcon(path).pixmap(12, 12).toImage());
    QCOMPARE(later.pixelColor(6, 6), QColor(Qt::red));
}

void TestAppearance::classicIconsetCoversEveryName()
{
    // The build lays the iconset beside the program (and these tests).
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/iconsets");
    QIconsetManager icons(folder);
    icons.applyIconset(QStringLiteral("Classic"));
    QCOMPARE(icons.current(), QStringLiteral("Classic"));
    // Every action name of the caption table and the outline's row kinds.
    const QByteArray map = readAll(QStringLiteral(ZANDREL_DATA_DIR "/../program/iconsets/classic.map"));
    QVERIFY(!map.isEmpty());
    QStringList names;
    for (const QByteArray &line : map.split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            names.append(QString::fromLatin1(line.split(' ').first()));
    }
    for (const char *must : {"file_new", "editor_snd", "script_run", "imgedit_paintbucket",
                             "advpal_rgb_reset", "st_", "st_s", "st_changestate", "st_commands"})
        QVERIFY2(names.contains(QLatin1String(must)), must);
    QVERIFY(names.size() > 400);
    for (const QString &name : std::as_const(names)) {
        const QString file = icons.iconFile(name);
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(name));
    }
    const QIcon icon = icons.icon(QStringLiteral("file_save"));
    QVERIFY(!icon.pixmap(22, 22).isNull()); // the SVG renders
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
