/*
 * Reads main-window presets from XML files and carries them out on a QPresetTarget and on the
 * appearance managers. applyPreset checks the whole file first, then sets style, icons and colours
 * and refreshes the DPI, and only then walks the toolbar and panel elements, whose sizes go
 * through scaled(). Toolbar elements fill the target's definitions, which applyToolbar can turn
 * into buttons on a bar. Control elements become closures handed to the target, which may run them
 * later. Panel sizes stay in m_metrics for metric().
 */
#include "layout/qpresetmanager.h"

#include "actions/qactionmanager.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "text/qsyntaxformats.h"
#include "appearance/qcolorsetmanager.h"
#include "appearance/qiconsetmanager.h"
#include "appearance/qscreenscale.h"
#include "appearance/qstylesheetmanager.h"
#include "core/fileutils.h"
#include "core/qxmlparser.h"
#include "framework/qinterfacecontrol.h"
#include "layout/qpresettarget.h"
#include "layout/qtoolbarinfo.h"
#include "widgets/qpanelwidget.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

namespace {

QPresetManager *programPresets = nullptr;

// Reads three numbers of one to three digits, such as "220,0,30". Spaces, signs and a fourth digit
// make it fail, so each value lies in 0 to 999. On failure out is left as it was and must not be
// read.
bool parseTriple(const QString &text, int out[3])
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,3}),([0-9]{1,3}),([0-9]{1,3})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = m.captured(i + 1).toInt();
    return true;
}

// The two-number form of parseTriple: "12,340" gives 12 and 340. On false a and b keep the
// caller's values.
bool parsePair(const QString &text, int &a, int &b)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,3}),([0-9]{1,3})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    a = m.captured(1).toInt();
    b = m.captured(2).toInt();
    return true;
}

// Turns "horizontal,vertical" into flags: "right,center" gives AlignRight with AlignVCenter. ok
// tells only that the text is two lowercase words; an unknown word still counts as ok and leaves
// its axis without a flag.
Qt::Alignment parseAlign(const QString &text, bool &ok)
{
    static const QRegularExpression re(QStringLiteral("^([a-z]{1,7}),([a-z]{1,7})$"));
    const QRegularExpressionMatch m = re.match(text);
    ok = m.hasMatch();
    if (!ok)
        return {};
    Qt::Alignment a;
    const QString h = m.captured(1), v = m.captured(2);
    if (h == QLatin1String("left"))
        a |= Qt::AlignLeft;
    else if (h == QLatin1String("right"))
        a |= Qt::AlignRight;
    else if (h == QLatin1String("center"))
        a |= Qt::AlignHCenter;
    else if (h == QLatin1String("justify"))
        a |= Qt::AlignJustify;
    if (v == QLatin1String("top"))
        a |= Qt::AlignTop;
    else if (v == QLatin1String("bottom"))
        a |= Qt::AlignBottom;
    else if (v == QLatin1String("center"))
        a |= Qt::AlignVCenter;
    return a;
}

// The reader must stand on a start element. A missing attribute and an empty one both give an
// empty string, so code that must tell them apart also asks hasAttribute.
QString attr(const QXmlStreamReader &r, const char *name)
{
    return r.attributes().value(QLatin1String(name)).toString();
}

// Where and how a preset puts one control, already scaled.
struct ControlPlacement
{
    QString name;
    QPoint pos;
    // Stays -1 by -1 when the preset gives no readable size, and goes to place() like that.
    QSize size{-1, -1};
    bool flat = false;
    bool iconGiven = false; // else the button's own icon size
    int iconSize = 0;
    QString align;
    QString orientation;
};

// May run after applyPreset has returned, so it works only from its arguments, never from the
// reader. The widget's type decides which fields of the placement are used.
void placeOne(QWidget *host, QInterfaceControl *control, const ControlPlacement &p)
{
    QWidget *widget = control->place(host, p.name, p.pos, p.size);
    if (!widget)
        return;
    if (auto *button = qobject_cast<QToolButton *>(widget)) {
        button->setAutoRaise(p.flat);
        if (p.iconGiven)
            button->setIconSize(QSize(p.iconSize, p.iconSize));
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        bool ok = false;
        const Qt::Alignment a = parseAlign(p.align, ok);
        if (ok)
            label->setAlignment(a);
    } else if (auto *bar = qobject_cast<QScrollBar *>(widget)) {
        const bool horizontal = p.orientation.isEmpty() || p.orientation == QLatin1String("horizontal");
        bar->setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
    } else if (auto *frame = qobject_cast<QFrame *>(widget);
               frame && control->kind() == QInterfaceControl::Separator) {
        // A QLabel is a QFrame too, which is why labels are tested earlier. The kind test keeps
        // other framed widgets from having their frame turned into a line.
        const bool horizontal = p.orientation.isEmpty() || p.orientation == QLatin1String("horizontal");
        frame->setFrameShape(horizontal ? QFrame::HLine : QFrame::VLine);
    }
    // A child given to a parent that is already visible stays hidden until it is shown.
    widget->show();
}

} // namespace

QPresetManager::QPresetManager(const QString &programFolder)
    : m_path(programFolder + QStringLiteral("/presets"))
{
    programPresets = this;
    rescan();
}

QString QPresetManager::filePath(const QString &preset) const
{
    return m_path + QLatin1Char('/') + preset + QStringLiteral(".xml");
}

QPresetManager::~QPresetManager()
{
    // A manager made later may have taken the place; destroying the older one must not unregister
    // it.
    if (programPresets == this)
        programPresets = nullptr;
}

QPresetManager *QPresetManager::instance()
{
    return programPresets;
}

void QPresetManager::rescan()
{
    m_names.clear();
    // Exactly the names applyPreset can load: "name.xml" lists as "name",
    // whatever dots the name holds; other files are not presets.
    const QFileInfoList files = QDir(m_path).entryInfoList({QStringLiteral("*.xml")},
                                                           QDir::Files | QDir::NoSymLinks | QDir::Readable,
                                                           QDir::Name);
    for (const QFileInfo &f : files) {
        const QString name = f.fileName().chopped(4);
        // QDir's name filter ignores case by default, so "A.XML" gets this far. It is dropped
        // because filePath builds a lowercase suffix, which a case-sensitive file system would not
        // match.
        if (!name.isEmpty() && f.fileName().endsWith(QLatin1String(".xml")))
            m_names.append(name);
    }
}

// A positive value outlasts later presets, since applyPreset reads the screen only while
// m_fixedDpi is false. Metrics already stored keep their old scale until a preset is applied
// again.
void QPresetManager::setDpi(int dpi)
{
    m_fixedDpi = dpi > 0;
    m_dpi = m_fixedDpi ? dpi : screenDpi();
}

int QPresetManager::scaled(int v) const
{
    return scaledTo(v, m_dpi);
}

// Not const: asking for a fallback that was never stored inserts an all-zero metric under that
// name and returns it.
QPanelMetric QPresetManager::metric(const QString &name, const QString &fallback)
{
    auto it = m_metrics.constFind(name);
    if (it != m_metrics.constEnd())
        return *it;
    return m_metrics[fallback];
}

// Replace mode hands a one-element list to the other overload, so a null definition clears and
// hides the bar. In append mode null adds nothing, but the visibility is still matched to what the
// bar holds.
void QPresetManager::applyToolbar(QToolbarHolder *holder, const QToolbarInfo *definition, bool append)
{
    if (!append) {
        applyToolbar(holder, QList<const QToolbarInfo *>{definition});
        return;
    }
    QToolBar *bar = holder ? holder->toolbar() : nullptr;
    if (!bar)
        return;
    bar->setVisible(!bar->actions().isEmpty() || (definition && !definition->actions.isEmpty()));
    if (!definition)
        return;
    for (QAction *act : definition->actions) {
        if (act)
            bar->addAction(act);
        else
            bar->addSeparator();
    }
}

// Keeps the leading run of actions that already match, removes the rest from the back and appends
// what is missing. With A, B, C shown and A, B, D wanted, kept is 2: C goes, D comes, and the
// buttons of A and B are not made again.
void QPresetManager::applyToolbar(QToolbarHolder *holder, const QList<const QToolbarInfo *> &definitions)
{
    QToolBar *bar = holder ? holder->toolbar() : nullptr;
    if (!bar)
        return;
    QList<QAction *> wanted;
    bool any = false;
    for (const QToolbarInfo *definition : definitions) {
        if (definition) {
            any = true;
            wanted += definition->actions;
        }
    }
    if (!any) {
        bar->clear();
        bar->hide();
        return;
    }
    if (const QToolbarInfo *first = definitions.value(0))
        bar->setIconSize(QSize(first->iconSize, first->iconSize));
    // The buttons the bar already shows in the wanted order stay: making
    // them again on every switch of editor costs more than the rest of the
    // switch, and the extra bar's own part leads every workspace's.
    const QList<QAction *> shown = bar->actions();
    // A null in wanted matches only a separator whose parent is the bar, as addSeparator makes it;
    // a separator action owned elsewhere does not stand in for it.
    qsizetype kept = 0;
    while (kept < shown.size() && kept < wanted.size()
           && (wanted.at(kept) ? shown.at(kept) == wanted.at(kept)
                               : shown.at(kept)->isSeparator() && shown.at(kept)->parent() == bar))
        ++kept;
    // A bar changed while shown lays its new buttons out one by one, and
    // each button shown has the bar and the window laid out again. Hidden
    // meanwhile, it shows them all at once when it shows itself, at the
    // size it asks for, which is the one the window then gives it.
    // Only a bar placed by a layout: the layout gives it its size again.
    const QWidget *owner = bar->parentWidget();
    const bool refill = (kept < shown.size() || kept < wanted.size()) && !bar->isWindow() && owner && owner->layout();
    if (refill && bar->isVisible())
        bar->hide();
    for (qsizetype i = shown.size() - 1; i >= kept; --i) {
        QAction *act = shown.at(i);
        bar->removeAction(act);
        // A separator the bar made is nobody else's: it would pile up.
        if (act->isSeparator() && act->parent() == bar)
            delete act;
    }
    for (qsizetype i = kept; i < wanted.size(); ++i) {
        if (QAction *act = wanted.at(i))
            bar->addAction(act);
        else
            bar->addSeparator();
    }
    if (refill && !wanted.isEmpty() && bar->isHidden())
        bar->resize(bar->sizeHint());
    bar->setVisible(!wanted.isEmpty());
}

bool QPresetManager::applyPreset(const QString &preset, const QString &iconset,
                                 const QString &stylesheet, const QString &colorset,
                                 QPresetTarget *target)
{
    // The file is read and checked whole before anything is released: a
    // missing, misspelt or damaged preset must leave the window as it is.
    m_error.clear();
    if (preset.isEmpty() || preset.contains(QLatin1Char('/')) || preset.contains(QLatin1Char('\\'))) {
        m_error = QCoreApplication::translate("QPresetManager", "It is not a preset name.");
        return false;
    }
    QByteArray bytes;
    if (!readRegularFile(filePath(preset), bytes)) {
        m_error = QFileInfo::exists(filePath(preset))
            ? QCoreApplication::translate("QPresetManager", "The file cannot be read.")
            : QCoreApplication::translate("QPresetManager", "The file does not exist.");
        return false;
    }
    {
        // The first pass only looks for errors. A reader meets a missing end tag only when it gets
        // there, and by then the second pass would already have changed the window.
        QXmlStreamReader check(bytes);
        while (!check.atEnd())
            check.readNext();
        if (check.hasError()) {
            m_error = QStringLiteral("%1 at line, %2, column %3")
                          .arg(check.errorString())
                          .arg(check.lineNumber())
                          .arg(check.columnNumber());
            return false;
        }
    }
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QXmlParser parser(&device);
    if (!parser.readNextElement("preset")) {
        m_error = QCoreApplication::translate("QPresetManager", "It is not a preset.");
        return false;
    }
    if (target) {
        // From here on the window changes. The definitions are emptied first because the toolbar
        // elements below only append to them.
        target->clearToolbarDefinitions();
        target->releaseControls();
    }
    QXmlStreamReader &r = parser.reader;
    // The caller's choice wins, then the preset's attribute, even an empty one, then "Classic". It
    // must be called while the reader still stands on the preset element, whose attributes are
    // gone after the next readNext.
    const auto chosen = [&r](const QString &given, const char *key) {
        if (!given.isEmpty())
            return given;
        const QString own = attr(r, key);
        return r.attributes().hasAttribute(QLatin1String(key)) ? own : QStringLiteral("Classic");
    };
    const QString style = chosen(stylesheet, "stylesheet");
    const QString icons = chosen(iconset, "iconset");
    m_colorset = chosen(colorset, "colorset");
    const QString panelMetric = r.attributes().hasAttribute(QLatin1String("panel-metric"))
                                    ? attr(r, "panel-metric") : QStringLiteral("220,0,30");
    const QString extraMetric = r.attributes().hasAttribute(QLatin1String("extra-metric"))
                                    ? attr(r, "extra-metric") : QStringLiteral("220,0,30");

    if (QStylesheetManager *styles = QStylesheetManager::instance())
        styles->applyStylesheet(style);
    if (QIconsetManager *sets = QIconsetManager::instance()) {
        sets->applyIconset(icons);
        if (target && target->actionManager())
            target->actionManager()->applyIcons();
    }
    if (QColorsetManager *colors = QColorsetManager::instance()) {
        // The text formats take the set's colours (or the built-in ones where
        // the set is missing), and the open texts show them at once.
        colors->load(m_colorset, false);
        QSyntaxFormats::instance()->setColors(colors->colors());
        rehighlightAllTexts();
    }
    // Has to come before the first scaled() below, or the metrics would be stored at the old
    // scale.
    if (!m_fixedDpi)
        m_dpi = screenDpi();
    if (!target)
        return true;

    // Text that is not three numbers changes neither the panel nor the stored metric; a null panel
    // still gets its metric stored. The keys used below are the fallback names for metric().
    const auto applyPanelMetric = [this](const QString &text, QPanelWidget *panel, const QString &key) {
        int v[3];
        if (!parseTriple(text, v))
            return;
        QPanelMetric m{scaled(v[0]), scaled(v[1]), scaled(v[2])};
        if (panel) {
            panel->setMinimumSize(m.minimumWidth, 0);
            panel->setTitleRect(m.titleTop, m.titleHeight);
        }
        m_metrics.insert(key, m);
    };
    applyPanelMetric(panelMetric, target->editorPanel(), QStringLiteral("editor"));
    applyPanelMetric(extraMetric, target->extraPanel(), QStringLiteral("extra"));

    QActionManager *actions = target->actionManager();
    // When the target does not know a toolbar or panel, this loop runs on into its children, where
    // button, separator and control match no branch and are passed over.
    while (!r.atEnd()) {
        parser.readNext();
        if (parser.token != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("toolbar")) {
            QToolbarInfo *def = target->toolbarDefinition(attr(r, "name"));
            if (!def)
                continue;
            bool ok = false;
            const int size = attr(r, "iconsize").toInt(&ok);
            // 24 replaces a missing or unreadable icon size and is scaled like a given one.
            def->iconSize = scaled(ok ? size : 24);
            while (!r.atEnd()) {
                parser.readNext();
                if (parser.token == QXmlStreamReader::EndElement && r.name() == QLatin1String("toolbar"))
                    break;
                if (parser.token != QXmlStreamReader::StartElement)
                    continue;
                if (r.name() == QLatin1String("button")) {
                    // The action keeps its enabled state: the editors own it.
                    if (QAction *act = actions ? actions->action(attr(r, "name")) : nullptr)
                        def->append(act);
                } else if (r.name() == QLatin1String("separator")) {
                    // Null is the mark that applyToolbar turns into a separator.
                    def->append(nullptr);
                }
            }
        } else if (r.name() == QLatin1String("panel")) {
            const QString name = attr(r, "name");
            const QString parent = attr(r, "parent");
            const bool editorSide = parent.isEmpty() || parent == QLatin1String("editor");
            QWidget *host = editorSide ? target->editorHost(name) : target->extraHost(name);
            if (!host)
                continue;
            int v[3];
            if (parseTriple(attr(r, "metric"), v))
                m_metrics.insert(name, QPanelMetric{scaled(v[0]), scaled(v[1]), scaled(v[2])});
            while (!r.atEnd()) {
                parser.readNext();
                if (parser.token == QXmlStreamReader::EndElement && r.name() == QLatin1String("panel"))
                    break;
                if (parser.token != QXmlStreamReader::StartElement || r.name() != QLatin1String("control"))
                    continue;
                const QString controlName = attr(r, "name");
                QInterfaceControl *control = target->control(controlName);
                if (!control)
                    continue;
                // Everything the placing needs is read now: it may run later.
                ControlPlacement p;
                p.name = controlName;
                int x = 0, y = 0, w = -1, h = -1;
                if (!parsePair(attr(r, "position"), x, y))
                    x = y = 0;
                p.pos = QPoint(scaled(x), scaled(y));
                if (parsePair(attr(r, "size"), w, h))
                    p.size = QSize(scaled(w), scaled(h));
                p.flat = attr(r, "flat") == QLatin1String("true");
                // toShort refuses numbers above 32767, so "40000" counts as not given and the
                // button keeps its own icon size.
                const int icon = attr(r, "icon").toShort(&p.iconGiven);
                if (p.iconGiven)
                    p.iconSize = qint16(scaled(icon));
                p.align = r.attributes().hasAttribute(QLatin1String("align")) ? attr(r, "align")
                                                                               : QStringLiteral("left,top");
                p.orientation = attr(r, "orientation");
                // The closure copies the placement, since p is gone when a target runs it later.
                // Host and control are captured as plain pointers and must live until then.
                target->placeControl(host, control, [host, control, p] { placeOne(host, control, p); });
            }
        }
    }
    parser.showError();
    return true;
}
