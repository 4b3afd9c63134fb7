// The kinds of scriptkinds.h that reach the bounds of what Qt does outside a
// script's calls: widgets grown past what a window may show after their
// show, and handlers ended where no event loop may run whose message
// handlers loop.

#include "scriptkinds.h"

namespace {

// A widget in a shown dialog's layout, grown after the show by what Qt lays
// out later (%O is the widget): fonts and paddings of style sheets, a font,
// minimum sizes, the margins of a layout of its own.
const char *const growths[] = {
    "%O.styleSheet = 'QLabel, QComboBox, QAbstractSpinBox, QPushButton { font-size: 3000px; }'",
    "%O.styleSheet = '* { font-size: 30000px; }'",
    "%O.styleSheet = 'QAbstractSpinBox, QComboBox, QPushButton, QLabel { padding: 2000px; }'",
    "%O.styleSheet = '* { padding: 600px 9000px; }'",
    "%O.font = Font('Sans', 3000)",
    "%O.minimumWidth = 40000 %O.minimumHeight = 300",
    "%O:setMinimumSize(5000, 5000)",
    "local l = VBoxLayout(%O) l:setContentsMargins(0, 0, 0, 2^53)",
    "local l = HBoxLayout(%O) l:setContentsMargins(2^31 - 1, 0, 0, 0) l:activate()",
};

// The widgets grown: one a window paints clipped, and controls the style
// paints whole.
const char *const grownClasses[] = {"Label", "ComboBox", "IntEdit", "FloatEdit", "PushButton", "Frame"};

// What comes after the growth: the widget drawn whole (render, grab), and a
// dialog of the script's own whose single shot has work to do, counted as
// called only once its work is done (the refusal of a growth no call caused
// failed whatever handler ran next).
const char *const afterGrowth[] = {
    "P(function() o:render(Painter(Image(8, 8, 5))) end)",
    "P(function() o:render(Image(16, 16, 5)) end)",
    "P(function() KEEP[#KEEP + 1] = o:grab() end)",
    "P(function() o:adjustSize() o:render(Image(8, 8, 5)) end)",
    "",
};

// A loop that only the watchdog ends, inside xpcall with a message handler
// that loops too.
const char loopingXpcall[] = "xpcall(function() while true do end end, function(m) while true do end end)";

} // namespace

QString ScriptKinds::growthAfterShow(FuzzDraw &d) const
{
    QStringList parts;
    const QString cls = d.pickOf(grownClasses);
    parts << QStringLiteral("local w = Dialog() local lay = VBoxLayout(w) local o = %1() lay:addWidget(o) "
                            "KEEP[#KEEP + 1] = w")
                 .arg(cls);
    const bool shown = d.chance(70);
    if (shown)
        parts << QStringLiteral("P(function() w:show() end) P(SPIN, 0)");
    QString growth = d.pickOf(growths);
    parts << QStringLiteral("P(function() %1 end)").arg(growth.replace(QLatin1String("%O"), QStringLiteral("o")));
    // A widget never shown is laid out by Qt only inside its render: it is
    // always rendered, as it is.
    const QString after = shown ? d.pickOf(afterGrowth) : QString::fromLatin1(afterGrowth[d.below(2)]);
    if (!after.isEmpty())
        parts << after;
    // A dialog of the script's own, closed by its single shot, which has no
    // part in the growth: it counts as called once its work is done.
    parts << QStringLiteral("local w2 = Dialog() SHOTS.made = SHOTS.made + 1 "
                            "Timer.singleShot(%1, function() w2:done(0) SHOTS.ran = SHOTS.ran + 1 end) "
                            "P(function() w2:exec() end)")
                 .arg(d.pick({"20", "200", "600"}));
    return parts.join(QLatin1Char(' '));
}

QString ScriptKinds::loopingMessageHandler(FuzzDraw &d) const
{
    const QString name = QStringLiteral("Looping%1").arg(d.below(1000000));
    const QString loop = QString::fromLatin1(loopingXpcall);
    QStringList parts;
    switch (d.below(3)) {
    case 0:
        // A paint: the window of a dialog the script waits in.
        parts << QStringLiteral("class '%1' (AbstractButton) function %1:__init(p) AbstractButton.__init(self, p) end "
                                "function %1:paintEvent(e) if %1_done then return end %1_done = true %2 end")
                     .arg(name, loop);
        {
            // A shot due after the child's wait for shots is not counted: the
            // ended handler's error ends the exec early, and a run that ends
            // before its shots are due drops them with its state.
            const QString due = d.pick({"50", "1500", "15000"});
            parts << QStringLiteral("local w = Dialog() w:setGeometry(100, 100, 300, 200) local b = %1(w) "
                                    "b:setGeometry(0, 0, 300, 200) KEEP[#KEEP + 1] = w "
                                    "%3(%2, function() P(function() w:accept() end) end) P(function() w:exec() end)")
                         .arg(name, due,
                              due == QLatin1String("15000") ? QStringLiteral("Timer.singleShot") : QStringLiteral("SHOT"));
        }
        break;
    case 1:
        // A deletion: the object's destroyed handler.
        parts << QStringLiteral("local o = %1() connect(o, 'destroyed()', function() %2 end) o = nil "
                                "collectgarbage() collectgarbage()")
                     .arg(d.pick({"Object", "Widget", "Timer"}), loop);
        break;
    default:
        // An item's compare while Qt sorts.
        parts << QStringLiteral("class '%1' (ListWidgetItem) function %1:__init(t) ListWidgetItem.__init(self, t) end "
                                "function %1:__lt(o) if not %1_done then %1_done = true %2 end "
                                "return self.text < o.text end")
                     .arg(name, loop);
        parts << QStringLiteral("local v = ListWidget() KEEP[#KEEP + 1] = v for _, t in ipairs({'b', 'a', 'c'}) do "
                                "v:addItem(%1(t)) end P(function() v:sortItems() end)")
                     .arg(name);
        break;
    }
    return parts.join(QLatin1Char(' '));
}
