#ifndef SCRIPTWORDS_H
#define SCRIPTWORDS_H

// The dictionaries the script generator draws from: names, numbers, strings,
// tables, signatures, the forms of the global functions and what handlers
// do to the objects around them. Each is a list of Lua expressions or
// statements ("%1" and "%2" stand for objects, where a form says so).

namespace scriptwords {

// Names the file classes get: in the child's folder (it runs in
// home/jail/a/b/work, the project's copy in "project"), and ones that try to
// leave it: through "..", through links the child made to a folder beside
// its own ("out", "up"), a link to itself, a dangling one, a FIFO (which
// blocks whoever opens it), a NUL inside. No name climbs past home.
const char *const pathNames[] = {
    "\"f.txt\"",          "\"sub\"",        "\"sub/deeper/f.lua\"", "\"../f.txt\"",     "\"../../up.txt\"",
    "\"out/secret.txt\"", "\"out\"",        "\"up/x\"",             "\"loop\"",         "\"dangling\"",
    "\"./x/../../f\"",    "\"f.txt\\0.lua\"", "\"project\"",          "\"project/*\"",    "\"fifo\"",
    "\".\"",              "\"..\"",         "\"\"",                 "\"*\"",            "\"script.lua\"",
    "LONG(300)",         "\"f.txt\"",      "\"new.txt\"",          "\"../../../x\"",
};

// Whole numbers past which the binding checks, and Qt's own limits.
const char *const boundaryNumbers[] = {
    "2^31-1", "-2^31-1", "-2^31+1", "32767", "32768", "-32768", "99999",  "100000", "100001", "1000000",
    "1000001", "24000",  "2^24",    "255",   "256",   "1023",   "4096",   "2^16-1", "2^30",   "2^53+1",
};

// Qt slots of the classes scripts make, by signature, for the connections of
// a Qt signal to a Qt slot: a slot fits a signal whose arguments begin with
// its own.
const char *const slotSignatures[] = {
    "click()",         "animateClick()",       "toggle()",           "show()",           "hide()",
    "close()",         "deleteLater()",        "update()",           "repaint()",        "raise()",
    "lower()",         "setFocus()",           "clear()",            "selectAll()",      "undo()",
    "redo()",          "copy()",               "paste()",            "cut()",            "accept()",
    "reject()",        "done(int)",            "open()",             "exec()",           "adjustSize()",
    "showMaximized()", "showMinimized()",      "showNormal()",       "start()",          "start(int)",
    "stop()",          "setText(QString)",     "setValue(int)",      "setEnabled(bool)", "setVisible(bool)",
    "setDisabled(bool)", "setHidden(bool)",    "setChecked(bool)",   "setCurrentIndex(int)",
    "setCurrentRow(int)", "appendPlainText(QString)", "append(QString)", "insertPlainText(QString)",
    "setPlainText(QString)", "setHtml(QString)", "setNum(int)",      "setNum(double)",   "setWindowTitle(QString)",
    "setMinimum(int)", "setMaximum(int)",      "reset()",            "scrollToBottom()", "scrollToTop()",
    "expandAll()",     "collapseAll()",        "setStyleSheet(QString)", "setToolTip(QString)", "back()",
    "next()",          "restart()",            "stepUp()",           "stepDown()",       "setEditText(QString)",
    "clearContents()", "insert(QString)",      "setPlaceholderText(QString)", "zoomIn(int)", "setFocus()",
};

// What a Lua class's virtuals answer Qt: sizes, indices and counts that are
// huge, negative or no number, objects, errors and waits.
const char *const virtualAnswers[] = {
    "2^31-1", "2^31", "-1", "0", "1", "3", "nil", "0/0", "1e308", "-2^31",
    "true", "'x'", "{}", "Size(2^31-1, 2^31-1)", "Size(-1, -1)", "Rect(0, 0, 1e9, 1e9)",
};

// The virtuals a Lua class of a bound one may define: a layout's, an item's,
// a wizard page's, paint.
const char *const layoutVirtuals[] = {"count", "itemAt", "takeAt", "addItem", "sizeHint", "setGeometry",
                                      "minimumSize", "maximumSize", "expandingDirections", "hasHeightForWidth",
                                      "heightForWidth", "invalidate"};
const char *const itemVirtuals[] = {"data", "setData", "__lt"};
const char *const pageVirtuals[] = {"nextId", "isComplete", "validatePage", "initializePage", "cleanupPage"};

// The global functions that luabind does not type, in forms of their own.
const char *const plainGlobalForms[] = {
    "load(\"return 1\")",
    "load(string.rep(\"x = 1 \", 200000))",
    "load(function() return nil end)",
    "load(\"return ...\", \"chunk\", \"t\", {})",
    "load(\"\\27Lua\", \"b\", \"b\")",
    "loadstring(\"return 2\")()",
    "loadstring(string.rep(\"(\", 300))",
    "xpcall(function() %1 end, function(m) return m end)",
    "xpcall(error, function(m) %1 return m end, 'x')",
    "setfenv(1, _G)",
    "setfenv(function() end, {})",
    "getfenv(1)",
    "getfenv(0)",
    "gcinfo()",
    "table.getn({1, 2})",
    "table.setn({}, 3)",
    "math.mod(7, 0)",
    "string.gfind(string.rep('a', 1000), 'a*')()",
    "dofile(\"f.lua\")",
    "loadfile(\"sub/deeper/f.lua\")",
    "loadfile(\"out/secret.txt\")",
    "setmetatable({}, {__gc = function() %1 end})",
    "collectgarbage(\"step\", 0)",
    "collectgarbage(\"count\")",
    "class_info(%2)",
    "class_names()",
    "emit_signal(%2, \"changed()\")",
    "emit_signal(%2, \"valueChanged(int)\", 2^31-1)",
    "emit_signal(%2, \"destroyed()\")",
    "local t = {} for i = 1, 200000 do t[i] = (i * 7919) % 1000 end table.sort(t)",
    "local t = {} for i = 1, 300 do t[i] = i end table.sort(t, function(a, b) %1 return a > b end)",
    "local co = coroutine.wrap(function(...) %1 coroutine.yield(1) %1 end) co() co()",
    "coroutine.resume(coroutine.create(function() P(function() %1 end) end))",
    // Lua's own libraries with numbers and strings of the dictionaries (%N,
    // %S): counts and ranges that are huge, negative or no number.
    "string.rep(%S, %N)",
    "string.rep(%S, %N, %S)",
    "string.sub(%S, %N, %N)",
    "string.format(\"%\" .. %N .. \"d\", 1)",
    "string.char(%N)",
    "table.concat({1, 2, 3}, %S, %N, %N)",
    "table.insert({}, %N, 1)",
    "table.unpack({}, %N, %N)",
    "select(%N, 1, 2)",
    "math.random(%N)",
    "tostring(%N):rep(%N)",
};

// Number of object slots a script shares among its statements.
constexpr int slotCount = 16;
// How deep handlers nest inside handlers.
constexpr int deepestHandler = 2;

// Numbers that break what assumes a sane size, index, colour or fraction.
const char *const hostileNumbers[] = {
    "2^31",  "-2^31", "2^31-1", "2^32",    "-1",       "0/0",        "1/0",   "-1/0",
    "-0.0",  "0.5",   "-2.5",   "1e308",   "-1e308",   "2^53",       "2^63",  "1e-300",
    "65535", "65536", "100000", "-100000", "16777216", "4294967295", "1.5e9",
};
const char *const saneNumbers[] = {"0", "1", "2", "3", "5", "10", "-1", "100", "0", "1"};

const char *const hostileStrings[] = {
    "\"\"",
    "\"x\"",
    "\"Fuzz\"",
    "LONG(30000)",
    "string.rep(\"\\233\", 5000)",
    "\"\\0\\1\\255\\254\"",
    "RICH(4)",
    "RICH(12)",
    "string.rep(\"<div>\", 250)",
    "\"<b><i>text</b>\"",
    "\"%s%n%d\"",
    "\"*\"",
    "\"[(\"",
    "\"a\\nb\\r\\nc\"",
    "\"&#0;&#x110000;&amp\"",
    "\"<table><tr><td colspan=2147483647>x</td></tr></table>\"",
    "\"clicked()\"",
    "\"QPushButton { width: 2147483647px }\"",
    "\"* { font-size: 1e9px }\"",
    "\"<span style='font-size:60000px'>MW<br>MW</span>\"",
    "string.rep(\"a\\n\", 20000)",
    "\"objectName\"",
    "\"text\"",
    "\"value\"",
    "\"\\226\\128\\174rtl\"",
};

const char *const tables[] = {
    "{}",
    "{1, 2, 3}",
    "DEEP(10)",
    "DEEP(300)",
    "CYC()",
    "{\"a\", \"b\", LONG(2000)}",
    "{x = 1, y = 2, w = 3, h = 4}",
    "{0/0, 1/0, -0.0}",
    "{[2^31] = 1, [-1] = 2}",
    "fromString(\"abc\\0def\")",
};

// Signals by their Qt signature, for connect(): many classes have none of
// them, which is an error the script gets and goes past.
const char *const signalSignatures[] = {
    "destroyed()",
    "destroyed(QObject*)",
    "objectNameChanged(QString)",
    "clicked()",
    "clicked(bool)",
    "toggled(bool)",
    "pressed()",
    "released()",
    "valueChanged(int)",
    "valueChanged(double)",
    "textChanged(QString)",
    "textChanged()",
    "textEdited(QString)",
    "currentIndexChanged(int)",
    "currentTextChanged(QString)",
    "currentRowChanged(int)",
    "itemSelectionChanged()",
    "itemChanged(QListWidgetItem*)",
    "itemChanged(QTreeWidgetItem*,int)",
    "cellChanged(int,int)",
    "currentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)",
    "timeout()",
    "finished(int)",
    "accepted()",
    "rejected()",
    "cursorPositionChanged()",
    "selectionChanged()",
    "contentsChange(int,int,int)",
    "stateChanged(int)",
    "currentIdChanged(int)",
    "canceled()",
    "activated(int)",
    "rangeChanged(int,int)",
    "sliderMoved(int)",
    "itemExpanded(QTreeWidgetItem*)",
    "itemClicked(QListWidgetItem*)",
};

// What a handler does to the objects around it: delete (drop and collect),
// clear, take, reparent, and call back into what is being delivered.
const char *const hostileActions[] = {
    "%1 = nil; collectgarbage()",
    "collectgarbage()",
    "%1:setParent(nil); %1 = nil; collectgarbage()",
    "%1:setParent(%2)",
    "%1.parent = %2",
    "%1:clear()",
    "%1:takeItem(0)",
    "%1:takeTopLevelItem(0)",
    "%1:takeChild(0)",
    "%1:takeAt(0)",
    "%1:removeRow(0)",
    "%1:removeItem(0)",
    "%1:removeWidget(%2)",
    "%1:setRowCount(0)",
    "%1:close()",
    "%1:hide(); %1:show()",
    "%1:repaint()",
    "%1:render(Image(8, 8, 5))",
    // Rendering runs paint handlers while it draws on a painter or an image
    // the script holds, and other handlers end that painter or let the image
    // go meanwhile.
    "RI = Image(8, 8, 5); RP = Painter(RI); %1:render(RP)",
    "%1:render(RI or Image(8, 8, 5))",
    "RI = nil; collectgarbage()",
    "RP:done()",
    // A child made a window of its own, or a window made a child, while
    // its window may be the one Qt is painting or waiting in.
    "%1.windowFlags = 1; %1:show()",
    "%1.windowFlags = 0",
    "%1:click()",
    "%1.value = %1.value + 1",
    "%1.text = tostring(%1.text) .. 'x'",
    "%1:setCurrentRow(0)",
    "%1:addItem('again')",
    "%1.layout = %2",
    "%1:installEventFilter(%2)",
    "%1.eventFilter = nil",
    "SPIN(0)",
    // The object, with whatever handlers and filters it has, goes as the
    // child of a parent the collector frees.
    "local p = Widget(); %1:setParent(p); p = nil; collectgarbage()",
    "local p = Dialog(); %1:setParent(p); p:show(); p = nil; collectgarbage()",
};

} // namespace scriptwords

#endif // SCRIPTWORDS_H
