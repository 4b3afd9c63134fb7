// Input fields built by scripts: combo boxes with Lua values as entry data,
// integer and decimal fields, sliders and scroll bars; their constructor
// tables, the order their keys apply in, and their signals reaching Lua.

#include "engine/qscriptstate.h"
#include "luasnippet.h"
#include "qtobjects/qluaobjects.h"
#include "testpaths.h"

#include <luabind/luabind.hpp>

#include <lua.hpp>

#include <QComboBox>
#include <QtTest>

#include <memory>

class TestScriptFields : public QObject
{
    Q_OBJECT

private slots:
    // Each snippet asserts what its constructor table and members gave.
    void constructorKeysAndMembers_data()
    {
        QTest::addColumn<QString>("code");

        // ComboBox
        QTest::newRow("combo entries are in place before currentIndex")
            << "local c = ComboBox{ {'a', 'b', 'c'}, currentIndex = 1 }\n"
               "assert(c.count == 3 and c.currentIndex == 1 and c.currentText == 'b' and c:itemText(0) == 'a')";
        QTest::newRow("combo entry list under any key")
            << "local c = ComboBox{ items = {'x', 'y'} }; assert(c.count == 2 and c:itemText(1) == 'y')";
        QTest::newRow("combo keyed entry holds the Lua value as data")
            << "local t = {1, 2}\n"
               "local c = ComboBox{ { Red = 10, Tbl = t, 'plain', 5, {'nested'} } }\n"
               "assert(c.count == 3, c.count)\n"
               "assert(c:itemText(0) == 'plain' and type(c:itemData(0)) ~= 'number')\n"
               "local red, tbl = c:findText('Red'), c:findText('Tbl')\n"
               "assert(c:itemData(red) == 10 and c:itemData(tbl) == t)\n"
               "assert(c:findData(10) == -1, 'a Lua-value entry is no integer')\n"
               "c:addItem('Int', 10); assert(c:findData(10) == 3)";
        QTest::newRow("combo item data by role and set")
            << "local c = ComboBox(); c:addItem('a'); c:setItemData(0, 'tip', 3)\n"
               "assert(c:itemData(0, 3) == 'tip'); c:setItemData(0, 2.5); assert(c:itemData(0) == 2.5)\n"
               "assert(c:findData('tip', 3) == 0 and c:findData(2.5) == 0)";
        QTest::newRow("combo addItems and insertItems")
            << "local c = ComboBox(); c:addItems({'a', 'b'}); assert(c.count == 2)\n"
               "c:insertItems(0, {'x', 5, 'y'}); assert(c.count == 4 and c:itemText(0) == 'x' and c:itemText(1) == 'y')\n"
               "c:insertItem(1, 'i'); assert(c:itemText(1) == 'i' and c:itemText(2) == 'y')\n"
               "c:addItems(5); c:insertItems(0, 'z'); assert(c.count == 5)";
        QTest::newRow("combo findText is exact and case-sensitive")
            << "local c = ComboBox{ {'a', 'b'} }; assert(c:findText('B') == -1 and c:findText('b') == 1)\n"
               "assert(c:findText('') == -1)";
        QTest::newRow("combo currentText sets only the edit text")
            << "local c = ComboBox{ {'a', 'b'} }; c.currentText = 'zz'; assert(c.currentText == 'a')\n"
               "c.editable = true; c.currentText = 'zz'; assert(c.currentText == 'zz' and c.currentIndex == 0)\n"
               "c:clearEditText(); assert(c.currentText == '')";
        QTest::newRow("combo editable needs a boolean")
            << "local c = ComboBox{ editable = 1 }; assert(not c.editable and c.lineEdit == nil)";
        QTest::newRow("combo from something not a table is empty")
            << "local c = ComboBox('x'); assert(c.count == 0); assert(c(5) == c and c.count == 0)\n"
               "assert(c{ {'q'} } == c and c.count == 1); c:clear(); assert(c.count == 0)";
        QTest::newRow("combo takes a line edit")
            << "local c = ComboBox{ {'a'} }; local e = LineEdit(); c.lineEdit = e\n"
               "assert(c.editable and c.lineEdit == e); c:setEditText('q'); assert(e.text == 'q')";
        QTest::newRow("combo icon members match no Lua value")
            << "local c = ComboBox{ {'a'} }; assert(not pcall(c.itemIcon, c, 0))";
        QTest::newRow("combo widget keys apply")
            << "local c = ComboBox{ toolTip = 'tip', {'a'} }; assert(c.toolTip == 'tip' and c.count == 1)";

        // IntEdit, FloatEdit, AbstractSpinBox
        QTest::newRow("int range keys; max and maximum are one")
            << "local s = IntEdit{ min = 10, max = 20 }\n"
               "assert(s.minimum == 10 and s.maximum == 20 and s.max == s.maximum and s.min == s.minimum)\n"
               "s.max = 30; assert(s.maximum == 30); s:setRange(-5, 5); assert(s.min == -5 and s.max == 5)";
        QTest::newRow("int value drops the fraction, float keeps it")
            << "assert(IntEdit{ value = 7.9 }.value == 7 and FloatEdit{ value = 2.5 }.value == 2.5)\n"
               "local s = IntEdit(); s.value = 3.7; assert(s.value == 3)";
        QTest::newRow("int value from a string is skipped, set raises")
            << "local s = IntEdit{ value = '5', singleStep = 2 }; assert(s.value == 0 and s.singleStep == 2)\n"
               "local ok, e = pcall(function() s:setValue('5') end)\n"
               "assert(not ok and tostring(e):find('No matching overload found, candidates:', 1, true))";
        QTest::newRow("int keys from both maps; prefix and suffix")
            << "local s = IntEdit{ readOnly = true, suffix = ' px', prefix = '$', value = 4 }\n"
               "assert(s.readOnly and s.text == '$4 px' and s.cleanText == '4')";
        QTest::newRow("spin table call changes only its keys")
            << "local s = IntEdit{ value = 9 }; assert(s{ wrapping = true } == s and s.wrapping and s.value == 9)";
        QTest::newRow("spin keys ignore case")
            << "local s = IntEdit{ Value = 6, MAX = 300 }; assert(s.value == 6 and s.maximum == 300)";
        QTest::newRow("float decimals and step")
            << "local f = FloatEdit{ decimals = 3, singleStep = 0.125 }\n"
               "assert(f.decimals == 3 and f.singleStep == 0.125); f.decimals = 1.9; assert(f.decimals == 1)\n"
               "f:setRange(-1.5, 1.5); assert(f.minimum == -1.5 and f.max == 1.5)";
        QTest::newRow("abstract spin box frame and flags")
            << "local a = AbstractSpinBox{ frame = false, alignment = 4, buttonSymbols = 2 }\n"
               "assert(not a.frame and a.alignment == 4 and a.buttonSymbols == 2)";
        QTest::newRow("spin text is read-only")
            << "local s = IntEdit(); local ok, e = pcall(function() s.text = 'x' end)\n"
               "assert(not ok and tostring(e):find('read only', 1, true))";
        QTest::newRow("spin steps")
            << "local s = IntEdit{ singleStep = 5 }; s:stepUp(); s:stepUp(); s:stepDown(); s:stepBy(3)\n"
               "assert(s.value == 20, s.value)";

        // AbstractSlider, Slider, ScrollBar
        QTest::newRow("slider tick keys")
            << "local s = Slider{ tickInterval = 5, tickPosition = 3 }; assert(s.tickInterval == 5 and s.tickPosition == 3)";
        QTest::newRow("slider orientation constructors")
            << "assert(Slider(1).orientation == 1 and Slider().orientation == 2)\n"
               "assert(ScrollBar(1).orientation == 1 and ScrollBar().orientation == 2)\n"
               "local w = Widget(); local s = Slider(1, w); assert(s.parent == w and s.orientation == 1)\n"
               "assert(AbstractSlider(2).maximum == 99, 'a number is no orientation for the base')";
        QTest::newRow("slider range keys; max and maximum are one")
            << "local s = Slider{ min = 0, max = 10 }; assert(s.max == 10 and s.maximum == 10 and s.min == 0)\n"
               "s:setMax(50); assert(s.maximum == 50); s:setMaximum(40); assert(s.max == 40)\n"
               "s:setMin(5); assert(s.minimum == 5)";
        QTest::newRow("scroll bar keys; a slider key is skipped")
            << "local b = ScrollBar{ pageStep = 20, orientation = 1, tickInterval = 5, singleStep = 3 }\n"
               "assert(b.pageStep == 20 and b.orientation == 1 and b.singleStep == 3)";
        QTest::newRow("slider table call drops the fraction")
            << "local s = Slider(); assert(s{ value = 7.5 } == s and s.value == 7)";
        QTest::newRow("slider booleans")
            << "local s = Slider{ invertedAppearance = true, invertedControls = true, tracking = false }\n"
               "assert(s.invertedAppearance and s.invertedControls and not s.tracking)\n"
               "local t = Slider{ tracking = 0 }; assert(t.tracking)";
        QTest::newRow("scroll area takes its scroll bars")
            << "local a = AbstractScrollArea(); assert(a.horizontalScrollBar.orientation == 1)\n"
               "local old = a.verticalScrollBar; local b = ScrollBar(1); a.verticalScrollBar = b\n"
               "assert(a.verticalScrollBar == b and b.parent ~= nil and b.orientation == 2)\n"
               "local ok, e = pcall(function() return old.value end)\n"
               "assert(not ok and tostring(e):find('no longer exists', 1, true), tostring(e))\n"
               "a.verticalScrollBar = nil; assert(a.verticalScrollBar == b)\n"
               "a:addScrollBarWidget(Label(), 2)";
        QTest::newRow("Lua classes derive from the fields")
            << "class 'Percent' (IntEdit)\n"
               "function Percent:__init() IntEdit.__init(self); self.max = 100; self.suffix = '%' end\n"
               "function Percent:half() return self.value / 2 end\n"
               "local p = Percent(); p.value = 150; assert(p.value == 100 and p:half() == 50 and p.text == '100%')\n"
               "class 'Choice' (ComboBox)\n"
               "function Choice:__init(list) ComboBox.__init(self); self:addItems(list) end\n"
               "assert(Choice{ 'a', 'b' }.count == 2)\n"
               "class 'Level' (Slider)\n"
               "function Level:__init() Slider.__init(self, 1) end; assert(Level().orientation == 1)";
        QTest::newRow("slider set from a string raises")
            << "local s = Slider(); local ok, e = pcall(function() s:setValue('x') end)\n"
               "assert(not ok and tostring(e):find('No matching overload found', 1, true))";
    }
    void constructorKeysAndMembers()
    {
        QFETCH(QString, code);
        QScriptState state;
        QCOMPARE(runSnippet(state, code), QString());
    }

    // Qt clamps into the range, and a handler sees the clamped value.
    void rangesClamp_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("int edit")
            << "local seen; local s = IntEdit{ min = 0, max = 10, valueChanged = function(v) seen = v end }\n"
               "s.value = 50; assert(s.value == 10 and seen == 10); s:setValue(-4); assert(s.value == 0 and seen == 0)\n"
               "local t = IntEdit{ min = 0, max = 10, value = 50 }; assert(t.value == 10)";
        QTest::newRow("float edit")
            << "local f = FloatEdit{ min = -1, max = 1 }; f.value = 7; assert(f.value == 1); f.value = -7\n"
               "assert(f.value == -1)";
        QTest::newRow("slider and scroll bar")
            << "local s = Slider{ min = 0, max = 10 }; s.value = 11; assert(s.value == 10)\n"
               "s:setRange(20, 30); assert(s.value == 20)\n"
               "local b = ScrollBar{ max = 5, value = 9 }; assert(b.value == 5)";
    }
    void rangesClamp()
    {
        QFETCH(QString, code);
        QScriptState state;
        QCOMPARE(runSnippet(state, code), QString());
    }

    // Keys go in the fixed priority, whatever order the table walks them in;
    // each state has its own hash seed, so a hundred states try many orders.
    void keyPriorityHoldsInEveryRun_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("int range before value")
            << "assert(IntEdit{ min = 0, max = 255, value = 200 }.value == 200)\n"
               "assert(IntEdit{ value = -20, minimum = -50 }.value == -20)";
        QTest::newRow("decimals before value")
            << "assert(FloatEdit{ value = 2.5678, decimals = 3 }.value == 2.568)\n"
               "assert(FloatEdit{ value = 500.25, max = 1000 }.value == 500.25)";
        QTest::newRow("editable before currentText")
            << "local c = ComboBox{ currentText = 'typed', editable = true, {'a'} }\n"
               "assert(c.currentText == 'typed' and c.count == 1)";
        QTest::newRow("slider range before value")
            << "assert(Slider{ value = 500, max = 1000, min = 100 }.value == 500)\n"
               "assert(ScrollBar{ value = 250, maximum = 300 }.value == 250)";
        QTest::newRow("keyed entries in one order")
            << "local c = ComboBox{ { b = 1, a = 2, c = 3 }, { 'x' }, z = { 'z' }, y = { 'y' } }\n"
               "local t = {}; for i = 0, c.count - 1 do t[#t + 1] = c:itemText(i) end\n"
               "assert(table.concat(t, ',') == 'a,b,c,x,y,z', table.concat(t, ','))";
    }
    void keyPriorityHoldsInEveryRun()
    {
        QFETCH(QString, code);
        for (int i = 0; i < 100; ++i) {
            QScriptState state;
            QCOMPARE(runSnippet(state, code), QString());
        }
    }

    void spinBoxSignals()
    {
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral(
                                "local calls, got = 0\n"
                                "local f = function(v) calls = calls + 1; got = v end\n"
                                "local s = IntEdit{ valueChanged = f }; assert(s.valueChanged == f)\n"
                                "s.value = 3; assert(calls == 1 and got == 3); s.value = 3; assert(calls == 1)\n"
                                "local d; local e = FloatEdit{ valueChanged = function(v) d = v end }\n"
                                "e.value = 2.5; assert(d == 2.5, tostring(d))")),
                 QString());
    }

    void sliderSignals()
    {
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral(
                                "local log = {}\n"
                                "local function note(name) return function(...)\n"
                                "  log[#log + 1] = name .. table.concat({...}, ',') end end\n"
                                "local s = Slider{ min = 0, max = 99, valueChanged = note('v'),\n"
                                "  rangeChanged = note('r'), actionTriggered = note('a'), sliderMoved = note('m') }\n"
                                "s.sliderPressed = note('p'); s.sliderReleased = note('u')\n"
                                "s:setRange(0, 10); s.value = 4; s:triggerAction(1)\n"
                                "s.sliderDown = true; s.sliderPosition = 8; s.sliderDown = false\n"
                                "local text = table.concat(log, ' ')\n"
                                "assert(text == 'r0,10 v4 a1 v5 p m8 a7 v8 u', text)\n"
                                "local f = function() end; local b = ScrollBar(); b.sliderPressed = f\n"
                                "assert(b.sliderPressed == f); b.sliderReleased = 5; assert(b.sliderReleased == nil)")),
                 QString());
    }

    // Qt 6 names the combo box's text signals textActivated,
    // currentTextChanged and textHighlighted; scripts keep the Qt 4 names,
    // as signal properties and in connect, and both reach one slot.
    void comboTextSignalsUnderOldNames()
    {
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral(
                                "got = {}\n"
                                "c = ComboBox{ {'a', 'b', 'c'},\n"
                                "  activated = function(i) got.activated = i end,\n"
                                "  activatedString = function(t) got.activatedString = t end,\n"
                                "  currentIndexChanged = function(i) got.index = i end,\n"
                                "  currentIndexChangedString = function(t) got.indexString = t end }\n"
                                "hl = function(t) got.highlighted = t end\n"
                                "assert(connect(c, 'highlighted(const QString &)', hl))\n"
                                "assert(c.highlightedString == hl)\n"
                                "c.highlighted = function(i) got.highlightedIndex = i end\n"
                                "c.editTextChanged = function(t) got.edit = t end\n"
                                "c.currentIndex = 2; assert(got.index == 2 and got.indexString == 'c')\n"
                                "assert(got.activated == nil, 'a change by the script is no activation')")),
                 QString());

        auto *combo = qobject_cast<QComboBox *>(luaGlobalObject(state, "c"));
        QVERIFY(combo);
        // What a user's key does: choose the entry above and activate it.
        QTest::keyClick(combo, Qt::Key_Up);
        QCOMPARE(combo->currentIndex(), 1);
        emit combo->textHighlighted(QStringLiteral("a"));
        emit combo->highlighted(0);
        QCOMPARE(runSnippet(state, QStringLiteral(
                                "assert(got.activated == 1 and got.activatedString == 'b', tostring(got.activatedString))\n"
                                "assert(got.index == 1 and got.indexString == 'b')\n"
                                "assert(got.highlighted == 'a' and got.highlightedIndex == 0)\n"
                                "c.editable = true; c.currentText = 'typed'; assert(got.edit == 'typed')\n"
                                "got.indexString = nil; c.currentIndex = 0; assert(got.indexString == 'a')\n"
                                "c.activatedString = nil; got.activatedString = nil; got.activated = nil")),
                 QString());
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(runSnippet(state, QStringLiteral("assert(got.activatedString == nil and got.activated == 1)")),
                 QString());
    }

    // The fields as a tool script's dialog shows them, left as a picture.
    void fieldsInADialog()
    {
        QScriptState state;
        QCOMPARE(runSnippet(state, QStringLiteral(
                                "d = Dialog{ windowTitle = 'Fields' }\n"
                                "d.layout = FormLayout{\n"
                                "  {'Colour:', ComboBox{ {'Red', 'Green', 'Blue'}, currentIndex = 2 }},\n"
                                "  {'Count:', IntEdit{ min = 0, max = 255, value = 200, suffix = ' px' }},\n"
                                "  {'Scale:', FloatEdit{ value = 2.5678, decimals = 3 }},\n"
                                "  {'Level:', Slider{ orientation = 1, max = 10, value = 7, tickPosition = 3,\n"
                                "    tickInterval = 1 }},\n"
                                "  {'Offset:', ScrollBar{ orientation = 1, max = 100, value = 30, pageStep = 20 }} }\n"
                                "d:resize(320, 200)")),
                 QString());
        auto *dialog = qobject_cast<QWidget *>(luaGlobalObject(state, "d"));
        QVERIFY(dialog);
        const auto combos = dialog->findChildren<QComboBox *>();
        QCOMPARE(combos.size(), 1);
        QCOMPARE(combos.first()->currentText(), QStringLiteral("Blue"));
        const QImage picture = dialog->grab().toImage();
        QVERIFY(picture.save(screenshotFolder() + QStringLiteral("/scriptfields_dialog.png")));
    }
};

QTEST_MAIN(TestScriptFields)
#include "tst_scriptfields.moc"
