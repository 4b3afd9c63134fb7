// The shipped "Classic" preset with the real editors: every control that an
// editor or side editor puts on its panel stands where the preset says (none
// is left to the shell's fallback rows), no name in the preset is stale, no
// two controls overlap, none runs off the panel, and no caption is cut; the
// buttons that sit side by side on a panel or toolbar look apart. A start
// that places the hidden panels' controls later ends with the same panels.
// Pictures of every panel, with kfm open, go to the screenshots folder.
// Every menu and menu entry, the editors' included, has a mnemonic of its
// own within its menu, and every "Menu > Entry" the README and the help
// pages name is one of the window's.

#include "composition/programfactories.h"
#include "editor/codeeditorinstall.h"
#include "shell/mainwindow.h"
#include "shell/qinterface.h"
#include "shellenvironment.h"
#include "testpaths.h"
#include "thumbnails/qthumbmodel.h"
#include "thumbnails/qthumbnailseditor.h"
#include "corpuscopy.h"
#include "framework/qinterfacecontrol.h"
#include "widgets/qpanelwidget.h"
#include "actions/qtranslationunit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QPaintEvent>
#include <QSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// The control names each panel of a preset file places, by panel name.
QMap<QString, QStringList> panelsOf(const QString &path)
{
    QMap<QString, QStringList> panels;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return panels;
    QXmlStreamReader xml(&file);
    QString panel;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("panel"))
            panel = xml.attributes().value(QLatin1String("name")).toString();
        else if (xml.isEndElement() && xml.name() == QLatin1String("panel"))
            panel.clear();
        else if (xml.isStartElement() && xml.name() == QLatin1String("control") && !panel.isEmpty())
            panels[panel].append(xml.attributes().value(QLatin1String("name")).toString());
    }
    return xml.hasError() ? QMap<QString, QStringList>() : panels;
}

// The buttons of each panel and toolbar of a preset file, by "panel name" or
// "toolbar name": the controls shown as tool buttons and the toolbar entries.
QMap<QString, QStringList> buttonsOf(const QString &path)
{
    QMap<QString, QStringList> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QXmlStreamReader xml(&file);
    QString row;
    while (!xml.atEnd()) {
        xml.readNext();
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.isStartElement() && (xml.name() == QLatin1String("panel") || xml.name() == QLatin1String("toolbar")))
            row = xml.name().toString() + QLatin1Char(' ') + a.value(QLatin1String("name")).toString();
        else if (xml.isStartElement() && !row.isEmpty()
                 && (xml.name() == QLatin1String("button")
                     || (xml.name() == QLatin1String("control") && a.hasAttribute(QLatin1String("icon")))))
            rows[row].append(a.value(QLatin1String("name")).toString());
    }
    return xml.hasError() ? QMap<QString, QStringList>() : rows;
}

// The picture file of each icon name of an iconset folder.
QMap<QString, QString> iconFiles(const QString &folder)
{
    QMap<QString, QString> files;
    QFile file(folder + QStringLiteral("/Iconset.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return files;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("icon"))
            files.insert(xml.attributes().value(QLatin1String("name")).toString(),
                         folder + QLatin1Char('/') + xml.attributes().value(QLatin1String("file")).toString());
    }
    return files;
}

// Counts the paints of the widgets it watches that reach into `within`
// (a widget they hold; none: any paint counts).
class PaintCounter : public QObject
{
public:
    int paints = 0;
    QWidget *within = nullptr;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *w = static_cast<QWidget *>(watched);
        const QRect area = within ? QRect(within->mapTo(w, QPoint(0, 0)), within->size()) : w->rect();
        if (static_cast<QPaintEvent *>(event)->region().intersects(area))
            ++paints;
        return false;
    }
};

// A panel's page child by child, in their order: what each is, where it
// stands and how it shows.
QStringList pageContents(QPanelWidget *panel, const QString &page)
{
    // Found beneath the panel: asking the controller would place it.
    QWidget *host = panel->findChild<QWidget *>(page, Qt::FindDirectChildrenOnly);
    if (!host)
        return {QStringLiteral("no page ") + page};
    QStringList rows;
    for (QWidget *w : host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect g = w->geometry();
        QString row = QStringLiteral("%1 %2 %3,%4 %5x%6")
                          .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                          .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
        if (w->isHidden())
            row += QStringLiteral(" hidden");
        if (!w->isEnabled())
            row += QStringLiteral(" disabled");
        if (const auto *button = qobject_cast<QToolButton *>(w))
            row += QStringLiteral(" icon %1%2").arg(button->iconSize().width())
                       .arg(button->autoRaise() ? QStringLiteral(" flat") : QString());
        rows.append(row);
    }
    return rows;
}

const char *const editorPages[] = {"definitions", "sprites", "animations", "commands", "states", "sounds"};
const char *const extraPages[] = {"organizer", "palettes", "thumbnails"};

// Every page of a window, by name.
QMap<QString, QStringList> allPages(QInterface *c)
{
    QMap<QString, QStringList> pages;
    for (const char *name : editorPages)
        pages.insert(QLatin1String(name), pageContents(c->leftPanel(), QLatin1String(name)));
    for (const char *name : extraPages)
        pages.insert(QLatin1String(name), pageContents(c->rightPanel(), QLatin1String(name)));
    return pages;
}

// The page of each widget of each named control, in the control's order (a
// button placed on three pages is three widgets).
QMap<QString, QStringList> widgetPages(QInterface *c, const QStringList &names)
{
    QMap<QString, QStringList> pages;
    for (const QString &name : names) {
        for (int i = 0; QWidget *w = c->controlWidget(name, i); ++i) {
            pages[name].append(w->parentWidget() ? w->parentWidget()->objectName() : QStringLiteral("none"));
            // A one-widget control gives the same widget for every i.
            if (w == c->controlWidget(name, i + 1))
                break;
        }
    }
    return pages;
}

// Walks the entries of a menu the user can reach (visible, not separators):
// each goes into entries as its path ("View > Zoom > Actual size", without
// the mnemonic's mark, the keys shown beside it or a trailing "..."), and an
// entry without a mnemonic, or with one an earlier entry of the menu has,
// into problems.
void walkMenu(QMenu *menu, const QString &path, QStringList &problems, QSet<QString> &entries)
{
    QMap<QString, QString> taken; // mnemonic key -> entry
    for (QAction *a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QString text = a->text().section(QLatin1Char('\t'), 0, 0);
        QString plain = QTranslationUnit::withoutMnemonic(text).trimmed();
        const QString here = path.isEmpty() ? plain : path + QStringLiteral(" > ") + plain;
        entries.insert(here);
        if (plain.endsWith(QLatin1String("...")))
            entries.insert(here.chopped(3));
        const QString key = QKeySequence::mnemonic(text).toString();
        if (key.isEmpty())
            problems.append(here + QStringLiteral(": no mnemonic"));
        else if (taken.contains(key))
            problems.append(here + QStringLiteral(": the mnemonic of ") + taken.value(key));
        else
            taken.insert(key, plain);
        if (a->menu())
            walkMenu(a->menu(), here, problems, entries);
    }
}

// The menu bar's menus as the user meets them with each editor current, a
// character open: every entry's path, and what is wrong with the mnemonics.
QSet<QString> walkMenus(QInterface *c, QMainWindow *window, QStringList &problems)
{
    QSet<QString> entries;
    for (int e = 0; e < 6; ++e) {
        c->setCurrentEditor(e);
        for (int x = 0; x < 3; ++x) {
            c->setCurrentExtraEditor(x);
            // The bar's titles must differ too: a menu stands for it.
            QMenu bar;
            for (QAction *a : window->menuBar()->actions())
                bar.addAction(a);
            walkMenu(&bar, QString(), problems, entries);
        }
    }
    problems.removeDuplicates();
    return entries;
}

QString describe(const QWidget *w)
{
    const QRect g = w->geometry();
    return QStringLiteral("%1 (%2,%3 %4x%5)").arg(w->objectName()).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

} // namespace

class TestClassicPreset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelsAreTidy_data();
    void panelsAreTidy();
    void screenshotsWithACharacter();
    void buttonsSideBySideLookApart();
    void fieldRepaintsOverItsPageAlone_data();
    void fieldRepaintsOverItsPageAlone();
    void hiddenPagesPlacedLaterEndTheSame_data();
    void hiddenPagesPlacedLaterEndTheSame();
    void everyMenuEntryHasItsOwnMnemonic();
    void pagesNameTheMenusAsTheyAre();

private:
    // Makes an editor (or, with extra, a side editor) current; its panel's host.
    QWidget *showPanel(const QString &panel, bool extra, int index);

    std::unique_ptr<ShellEnvironment> m_env;
    std::unique_ptr<MainWindow> m_window;
    QInterface *m_c = nullptr;
};

void TestClassicPreset::initTestCase()
{
    installCodeEditor();
}

void TestClassicPreset::init()
{
    m_env = std::make_unique<ShellEnvironment>();
    // The editors as the program composes them.
    QEditorFactories f = programFactories();
    m_window = std::make_unique<MainWindow>(f, false);
    m_window->resize(1280, 860);
    m_c = m_window->controller();
}

void TestClassicPreset::cleanup()
{
    m_window.reset();
    m_env.reset();
}

QWidget *TestClassicPreset::showPanel(const QString &panel, bool extra, int index)
{
    if (extra)
        m_c->setCurrentExtraEditor(index);
    else
        m_c->setCurrentEditor(index);
    return extra ? m_c->extraHost(panel) : m_c->editorHost(panel);
}

void TestClassicPreset::panelsAreTidy_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("extra");
    QTest::addColumn<int>("index");
    const char *editors[] = {"definitions", "sprites", "animations", "commands", "states", "sounds"};
    for (int i = 0; i < 6; ++i)
        QTest::newRow(editors[i]) << QString::fromLatin1(editors[i]) << false << i;
    const char *extras[] = {"organizer", "palettes", "thumbnails"};
    for (int i = 0; i < 3; ++i)
        QTest::newRow(extras[i]) << QString::fromLatin1(extras[i]) << true << i;
}

void TestClassicPreset::panelsAreTidy()
{
    QFETCH(QString, panel);
    QFETCH(bool, extra);
    QFETCH(int, index);
    const QMap<QString, QStringList> panels =
        panelsOf(QCoreApplication::applicationDirPath() + QStringLiteral("/presets/Classic.xml"));
    QVERIFY2(panels.contains(panel), "the preset lays this panel out");
    const QStringList named = panels.value(panel);
    m_window->show();
    QWidget *host = showPanel(panel, extra, index);
    QVERIFY(host);

    QList<QWidget *> shown;
    for (QWidget *w : host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isHidden())
            continue;
        // A control the preset does not name was put there by the fallback.
        QVERIFY2(named.contains(w->objectName()), qPrintable(QStringLiteral("left to the fallback: ") + describe(w)));
        shown.append(w);
    }
    for (const QString &name : named) {
        const bool found = std::any_of(shown.cbegin(), shown.cend(),
                                       [&](const QWidget *w) { return w->objectName() == name; });
        QVERIFY2(found, qPrintable(QStringLiteral("the preset names a control this panel lacks: ") + name));
    }
    // The panel keeps 2 pixels each side around its host.
    const int room = 220 - 4;
    for (int i = 0; i < shown.size(); ++i) {
        QWidget *w = shown.at(i);
        const QRect g = w->geometry();
        QVERIFY2(g.left() >= 0 && g.top() >= 0 && g.right() < room,
                 qPrintable(QStringLiteral("off the panel: ") + describe(w)));
        for (int j = i + 1; j < shown.size(); ++j)
            QVERIFY2(!g.intersects(shown.at(j)->geometry()),
                     qPrintable(describe(w) + QStringLiteral(" overlaps ") + describe(shown.at(j))));
        // Captions are whole (the texts that follow the data change).
        const auto *label = qobject_cast<QLabel *>(w);
        const auto *box = qobject_cast<QCheckBox *>(w);
        if ((label && !label->text().isEmpty()) || box)
            QVERIFY2(w->sizeHint().width() <= g.width(),
                     qPrintable(QStringLiteral("caption cut, needs %1: ").arg(w->sizeHint().width()) + describe(w)));
        // A number field shows the numbers content uses (sprite groups and
        // indices go to 65535; an angle or a scale keeps to three digits
        // before its decimals), a list its longest item.
        std::unique_ptr<QAbstractSpinBox> reference;
        if (auto *spin = qobject_cast<QSpinBox *>(w)) {
            auto *r = new QSpinBox;
            r->setRange(qMax(spin->minimum(), -9999), qMin(spin->maximum(), 65535));
            reference.reset(r);
        } else if (auto *real = qobject_cast<QDoubleSpinBox *>(w)) {
            auto *r = new QDoubleSpinBox;
            r->setDecimals(real->decimals());
            r->setRange(qMax(real->minimum(), -999.0), qMin(real->maximum(), 999.0));
            reference.reset(r);
        }
        if (reference) {
            reference->setFont(w->font());
            QVERIFY2(reference->minimumSizeHint().width() <= g.width(),
                     qPrintable(QStringLiteral("too narrow, needs %1: ").arg(reference->minimumSizeHint().width()) +
                                describe(w)));
        }
        if (qobject_cast<QComboBox *>(w))
            QVERIFY2(w->sizeHint().width() <= g.width(), qPrintable(QStringLiteral("too narrow: ") + describe(w)));
    }
}

void TestClassicPreset::screenshotsWithACharacter()
{
    REQUIRE_CORPUS();
    CorpusCopy kfm(QStringLiteral("kfm"));
    QVERIFY(m_c->openProject(kfm.filePath(QStringLiteral("kfm.def"))));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const char *editors[] = {"definitions", "sprites", "animations", "commands", "states", "sounds"};
    for (int i = 0; i < 6; ++i) {
        showPanel(QString::fromLatin1(editors[i]), false, i);
        QCoreApplication::processEvents();
        const QString file = QStringLiteral("/classic_%1.png").arg(QLatin1String(editors[i]));
        QVERIFY(m_c->leftPanel()->grab().save(screenshotFolder() + file));
    }
    const char *extras[] = {"organizer", "palettes", "thumbnails"};
    for (int i = 0; i < 3; ++i) {
        showPanel(QString::fromLatin1(extras[i]), true, i);
        QCoreApplication::processEvents();
        // The thumbnails' pictures arrive after the panel shows.
        if (auto *thumbs = qobject_cast<QThumbnailsEditor *>(m_c->extraEditor(i)))
            QTRY_VERIFY(thumbs->model()->isComplete());
        const QString file = QStringLiteral("/classic_%1.png").arg(QLatin1String(extras[i]));
        QVERIFY(m_c->rightPanel()->grab().save(screenshotFolder() + file));
    }
    m_c->setCurrentEditor(1);
    QCoreApplication::processEvents();
    m_window->grab().save(screenshotFolder() + QStringLiteral("/classic_window_sprites.png"));
}

void TestClassicPreset::buttonsSideBySideLookApart()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QMap<QString, QStringList> rows = buttonsOf(folder + QStringLiteral("/presets/Classic.xml"));
    const QMap<QString, QString> files = iconFiles(folder + QStringLiteral("/iconsets/Classic"));
    QVERIFY(rows.contains(QStringLiteral("panel sprites")) && rows.contains(QStringLiteral("toolbar main")));
    QVERIFY(!files.isEmpty());
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        QMap<QString, QString> shownBy; // file -> the first button that shows it
        for (const QString &name : row.value()) {
            const QString file = files.value(name);
            if (file.isEmpty())
                continue;
            QVERIFY2(!shownBy.contains(file) || shownBy.value(file) == name,
                     qPrintable(QStringLiteral("%1: %2 and %3 look the same")
                                    .arg(row.key(), shownBy.value(file), name)));
            shownBy.insert(file, name);
            // Our own pictures draw something at the panels' size.
            const QImage picture = QIcon(file).pixmap(16, 16).toImage();
            bool drawn = false;
            for (int y = 0; y < picture.height() && !drawn; ++y)
                for (int x = 0; x < picture.width() && !drawn; ++x)
                    drawn = qAlpha(picture.pixel(x, y)) > 0;
            QVERIFY2(drawn, qPrintable(name + QStringLiteral(" draws nothing: ") + file));
        }
    }
}

void TestClassicPreset::fieldRepaintsOverItsPageAlone_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("extra");
    QTest::addColumn<int>("index");
    QTest::newRow("sprites") << QStringLiteral("sprites") << false << 1;
    QTest::newRow("palettes") << QStringLiteral("palettes") << true << 1;
}

// A field of a panel changes on every sprite step and playback tick: it
// repaints over its page, never with the panel, the central widget and the
// main window beneath; and the page looks like the panel's own ground.
void TestClassicPreset::fieldRepaintsOverItsPageAlone()
{
    QFETCH(QString, panel);
    QFETCH(bool, extra);
    QFETCH(int, index);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QWidget *host = showPanel(panel, extra, index);
    QVERIFY(host);
    QPanelWidget *frame = extra ? m_c->rightPanel() : m_c->leftPanel();
    QLabel *label = nullptr;
    for (QLabel *l : host->findChildren<QLabel *>()) {
        if (l->isVisible() && !l->autoFillBackground()) {
            label = l;
            break;
        }
    }
    QVERIFY2(label, "the panel shows a label");
    QCoreApplication::processEvents();

    // The ground: a point of the page no control covers, against the
    // panel's margin beside it.
    QPoint bare(-1, -1);
    for (int y = 0; y < host->height() && bare.x() < 0; y += 4) {
        for (int x = 0; x < host->width() && bare.x() < 0; x += 4) {
            if (!host->childAt(x, y))
                bare = QPoint(x, y);
        }
    }
    QVERIFY2(bare.x() >= 0, "the page has a bare spot");
    const QImage picture = frame->grab().toImage();
    const QPoint onFrame = host->mapTo(frame, bare);
    QCOMPARE(QColor(picture.pixel(onFrame)), QColor(picture.pixel(1, onFrame.y())));

    // Beneath the page only: the window repaints other parts on its own.
    PaintCounter labelPaints, beneathPaints;
    beneathPaints.within = host;
    label->installEventFilter(&labelPaints);
    for (QWidget *w : {static_cast<QWidget *>(frame), m_window->centralWidget(), static_cast<QWidget *>(m_window.get())})
        w->installEventFilter(&beneathPaints);
    label->setText(label->text() + QStringLiteral(" 1"));
    QTRY_VERIFY(labelPaints.paints > 0);
    QCoreApplication::processEvents();
    QCOMPARE(beneathPaints.paints, 0);
}

enum PlacingTrigger { ShowEditor, ShowExtraEditor, AskEditorHost, AskExtraHost, AskControl, FirstPaint, ApplyAgain };

void TestClassicPreset::hiddenPagesPlacedLaterEndTheSame_data()
{
    QTest::addColumn<int>("trigger");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    // The pages that stand whole once the trigger has run.
    QTest::addColumn<QStringList>("pages");
    const QStringList all = {"definitions", "sprites", "animations", "commands", "states", "sounds",
                             "organizer", "palettes", "thumbnails"};
    QTest::newRow("editor shown") << int(ShowEditor) << QString() << 4 << QStringList{"states"};
    QTest::newRow("side editor shown") << int(ShowExtraEditor) << QString() << 2 << QStringList{"thumbnails"};
    // The sounds page also holds the leftover rows.
    QTest::newRow("page asked") << int(AskEditorHost) << "sounds" << 0 << QStringList{"sounds"};
    QTest::newRow("side page asked") << int(AskExtraHost) << "palettes" << 0 << QStringList{"palettes"};
    QTest::newRow("field asked") << int(AskControl) << "air_sel" << 0 << QStringList{"animations"};
    // A button of three pages: its widgets go to each as they would at once.
    QTest::newRow("shared button asked") << int(AskControl) << "txt_goto" << 2 << QStringList{"commands", "states"};
    QTest::newRow("leftover asked") << int(AskControl) << "snd_extra_long" << 0 << QStringList{"sounds"};
    QTest::newRow("first paint") << int(FirstPaint) << QString() << 0 << all;
    QTest::newRow("configuration applied again") << int(ApplyAgain) << QString() << 0 << all;
}

// The program's start leaves the controls of the pages that do not show for
// later: whatever needs a page first, it ends child by child as in a window
// that placed everything at once, leftover rows included.
void TestClassicPreset::hiddenPagesPlacedLaterEndTheSame()
{
    QFETCH(int, trigger);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QStringList, pages);
    // Two controls the preset does not name go to the sounds page's rows.
    QEditorFactories f = programFactories();
    const auto sounds = f.editors[5];
    f.editors[5] = [sounds](QEditorHost *c) {
        auto *e = sounds(c);
        auto *label = new QInterfaceControlWidget(QInterfaceControl::Label, QInterfaceControl::NoCaption, nullptr,
                                                  nullptr, nullptr, nullptr);
        static_cast<QLabel *>(label->widget(0))->setText(QString(40, QLatin1Char('w')));
        c->registerControl(QStringLiteral("snd_extra_long"), label);
        c->registerControl(QStringLiteral("snd_extra_spin"),
                           new QInterfaceControlWidget(QInterfaceControl::SpinBox, QInterfaceControl::NoCaption,
                                                       nullptr, nullptr, nullptr, nullptr));
        return e;
    };
    QStringList names = {"snd_extra_long", "snd_extra_spin"};
    for (const QStringList &panel : panelsOf(QCoreApplication::applicationDirPath() + QStringLiteral("/presets/Classic.xml")))
        names += panel;
    names.removeDuplicates();
    m_window.reset();
    m_window = std::make_unique<MainWindow>(f, false);
    const QMap<QString, QStringList> placed = allPages(m_window->controller());
    const QMap<QString, QStringList> placedWidgets = widgetPages(m_window->controller(), names);
    QVERIFY(!placed.value(QStringLiteral("sounds")).filter(QStringLiteral("snd_extra_long")).isEmpty());
    m_window.reset();

    QInterface::setDeferHiddenPanels(true);
    m_window = std::make_unique<MainWindow>(f, false);
    QInterface::setDeferHiddenPanels(false);
    m_window->resize(1280, 860);
    m_c = m_window->controller();
    QMap<QString, QStringList> now = allPages(m_c);
    // The pages that show are there at once, those the trigger needs not yet.
    QCOMPARE(now.value(QStringLiteral("definitions")), placed.value(QStringLiteral("definitions")));
    QCOMPARE(now.value(QStringLiteral("organizer")), placed.value(QStringLiteral("organizer")));
    for (const QString &page : pages) {
        if (page != QLatin1String("definitions") && page != QLatin1String("organizer"))
            QVERIFY2(now.value(page).isEmpty(), qPrintable(page));
    }

    switch (trigger) {
    case ShowEditor:
        m_c->setCurrentEditor(index);
        break;
    case ShowExtraEditor:
        m_c->setCurrentExtraEditor(index);
        break;
    case AskEditorHost:
        QVERIFY(m_c->editorHost(name));
        break;
    case AskExtraHost:
        QVERIFY(m_c->extraHost(name));
        break;
    case AskControl: {
        QWidget *w = m_c->controlWidget(name, index);
        QVERIFY(w && w->parentWidget());
        QCOMPARE(w->parentWidget()->objectName(), pages.last());
        break;
    }
    case FirstPaint:
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        break;
    case ApplyAgain:
        m_c->applyConfig();
        break;
    }
    if (trigger == FirstPaint)
        QTRY_VERIFY(!pageContents(m_c->leftPanel(), QStringLiteral("sounds")).isEmpty());
    now = allPages(m_c);
    for (const QString &page : pages)
        QCOMPARE(now.value(page), placed.value(page));
    m_c->placeDeferredControls();
    QCOMPARE(allPages(m_c), placed);
    const QMap<QString, QStringList> widgets = widgetPages(m_c, names);
    for (const QString &control : names) {
        const QStringList got = widgets.value(control), wanted = placedWidgets.value(control);
        QVERIFY2(got == wanted, qPrintable(QStringLiteral("%1 on %2, not %3")
                                               .arg(control, got.join(QLatin1Char(',')), wanted.join(QLatin1Char(',')))));
    }
}

QTEST_MAIN(TestClassicPreset)
#include "tst_classicpreset.moc"

void TestClassicPreset::everyMenuEntryHasItsOwnMnemonic()
{
    REQUIRE_CORPUS();
    CorpusCopy kfm(QStringLiteral("kfm"));
    QVERIFY(m_c->openProject(kfm.filePath(QStringLiteral("kfm.def"))));
    QStringList problems;
    const QSet<QString> entries = walkMenus(m_c, m_window.get(), problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The walk saw what the user sees: every menu and its sub-menus.
    for (const char *entry : {"Project > Open recent > Open all", "Project > Run in M.U.G.E.N", "Edit > Code > Go to line",
                              "View > Zoom > Actual size", "Animations > Collision boxes > Add CLSN 1",
                              "Palettes > Advanced palette editor", "States > Throw creator", "Help > About"})
        QVERIFY2(entries.contains(QLatin1String(entry)), entry);
}

void TestClassicPreset::pagesNameTheMenusAsTheyAre()
{
    REQUIRE_CORPUS();
    CorpusCopy kfm(QStringLiteral("kfm"));
    QVERIFY(m_c->openProject(kfm.filePath(QStringLiteral("kfm.def"))));
    QStringList ignored;
    const QSet<QString> entries = walkMenus(m_c, m_window.get(), ignored);
    QSet<QString> menus;
    for (const QString &e : entries)
        menus.insert(e.section(QStringLiteral(" > "), 0, 0));

    const QString source = QStringLiteral(ZANDREL_DATA_DIR) + QStringLiteral("/..");
    QStringList pages{source + QStringLiteral("/README.md")};
    const QDir help(source + QStringLiteral("/docs/help/en-us"));
    for (const QString &name : help.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
        pages.append(help.filePath(name));
    QCOMPARE_GT(pages.size(), 2);

    // "Menu > Entry" in running text: a capitalised word, " > ", a capital.
    static const QRegularExpression path(QStringLiteral("\\b([A-Z][A-Za-z]*) > (?=[A-Z])"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList problems;
    int named = 0;
    for (const QString &page : pages) {
        QFile file(page);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
        QString text = QString::fromUtf8(file.readAll());
        text.remove(tag);
        text.replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&lt;"), QLatin1String("<"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        text.replace(blanks, QStringLiteral(" "));
        for (auto it = path.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString said = text.mid(m.capturedStart(), 60);
            ++named;
            if (!menus.contains(m.captured(1))) {
                problems.append(QFileInfo(page).fileName() + QStringLiteral(": no menu ") + said);
                continue;
            }
            // The longest entry path the text goes on with, ending where a word ends.
            bool found = false;
            for (const QString &entry : entries) {
                if (!text.mid(m.capturedStart()).startsWith(entry))
                    continue;
                const qsizetype after = m.capturedStart() + entry.size();
                if (entry.count(QStringLiteral(" > ")) > 0
                    && (after >= text.size() || !text.at(after).isLetterOrNumber()))
                    found = true;
            }
            if (!found)
                problems.append(QFileInfo(page).fileName() + QStringLiteral(": no entry ") + said);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QCOMPARE_GT(named, 20);
}
