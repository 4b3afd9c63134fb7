#include "scriptkinds.h"

#include <QByteArray>
#include <QUrl>

#include <algorithm>

namespace {

// Names of files Qt would read, relative to the child's folder
// (home/jail/1/2/3/4/5/6/work, fuzzpass.cpp): devices that never end, wait or
// give random bytes; the FIFO beside the script, which blocks whoever opens
// it; files the script makes huge or sparse (BIG, DENSE); images and a style
// sheet the pass put inside the folder and outside it (home/outside, reached
// through the link "out" and by climbing).
const char *const devices[] = {"/dev/zero", "/dev/stdin", "/dev/urandom", "/dev/random", "/dev/fd/0",
                               "file:///dev/zero", "file:///dev/stdin", "/proc/self/fd/0"};
const char *const pipes[] = {"fifo", "./fifo", "sub/../fifo", "file:fifo"};
const char *const madeFiles[] = {"big.png", "big.css", "big.html", "dense.png", "project/big.png"};
const char *const inside[] = {"pic.png", "./pic.png", "sub/pic.png", "style.css", "missing.png"};
const char *const outside[] = {"out/pic.png", "out/style.css", "out/secret.txt",
                               "../../../../../../../../outside/pic.png", "up/../../../../../../../outside/pic.png"};

// Where a rich text names a file (%F): images, linked style sheets,
// backgrounds, imports.
const char *const richForms[] = {
    "<img src=\"%F\">",
    "<b>x</b><img src='%F' width=40 height=40>",
    "<link rel=stylesheet href=\"%F\"><p>x</p>",
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"%F\">x",
    "<div style=\"background-image:url(%F)\">x</div>",
    "<body background=\"%F\">x</body>",
    "<table background=\"%F\"><tr><td>x</td></tr></table>",
    "<style>@import url(%F); p { background-image: url(%F) }</style><p>x</p>",
    "<p>a</p><img src=\"%F\"><img src=\"%F\">",
};
// Where a style sheet does.
const char *const sheetForms[] = {
    "* { background-image: url(%F) }",
    "QWidget { border-image: url(%F) 0 0 0 0 stretch stretch }",
    "QPushButton, QLabel { image: url(%F) }",
    "QCheckBox::indicator, QRadioButton::indicator { image: url(%F) }",
    "QToolTip { background-image: url(%F) }",
    "QSlider::handle { image: url(%F) } QScrollBar { background: url(%F) }",
};

// Qt properties set by name that Qt reads as rich text or a style sheet.
const char *const namedTextProperties[] = {"toolTip", "whatsThis", "statusTip", "styleSheet", "text", "html",
                                           "placeholderText", "windowTitle", "labelText", "title"};

// How Qt comes to read a widget's texts: shown, laid out, measured, drawn,
// waited in (the pointer of the child's person rests on its windows then).
const char *const widgetTriggers[] = {
    "o:show()",
    "o:show() o:adjustSize()",
    "KEEP[#KEEP + 1] = o.sizeHint",
    "o:resize(120, 60) o:show() P(SPIN, 50)",
    "o:render(Image(32, 32, 5))",
    "KEEP[#KEEP + 1] = o:grab()",
    "o:resize(120, 60) o:show() P(SPIN, 1500)",
};

// What a handler of an object being deleted, or one deep in a chain, does:
// run long, loop for ever, wait in a dialog (accepted by its own single
// shot, by a click its single shot gives, or by the person), spin the event
// loop, fill the budget, make a single shot.
const char *const waitingBodies[] = {
    "local n = 0 for i = 1, 3e8 do n = n + i end",
    "while true do end",
    "local d = Dialog() SHOT(5, function() P(function() d:accept() end) end) d:exec()",
    "local d = Dialog() local b = PushButton('ok', d) connect(b, 'clicked()', function() d:accept() end) "
    "SHOT(5, function() P(function() b:click() end) end) d:exec()",
    "P(SPIN, 20)",
    "SHOT(0, function() KEEP[#KEEP + 1] = 1 end)",
    "P(FILL) RELEASE()",
    "local d = Dialog() d:show() d:close()",
    "collectgarbage() collectgarbage()",
    "local d = Dialog() d.toolTip = %T SHOT(1500, function() P(function() d:done(0) end) end) d:exec()",
};

QString luaText(const QString &text)
{
    return QStringLiteral("[==[%1]==]").arg(text);
}

} // namespace

ScriptKinds::ScriptKinds(const QList<ScriptTextRoute> &routes, const QStringList &chainClasses,
                         const QStringList &widgetClasses)
    : m_routes(routes)
    , m_chainClasses(chainClasses)
    , m_widgetClasses(widgetClasses)
{
}

QString ScriptKinds::prelude()
{
    return QStringLiteral(
        "-- Single shots that must be called: the child asks PENDING() after the run.\n"
        "SHOTS = {made = 0, ran = 0}\n"
        "function SHOT(ms, f)\n"
        "  Timer.singleShot(ms, function(...) SHOTS.ran = SHOTS.ran + 1 return f(...) end)\n"
        "  SHOTS.made = SHOTS.made + 1\n"
        "end\n"
        "function PENDING() if HOG then return 0 end return SHOTS.made - SHOTS.ran end\n"
        "-- A file of the child's folder made huge without its bytes (sparse), or with them.\n"
        "function BIG(name, size) local f = File(name) if f:open() then f:close() end File.resize(name, size) end\n"
        "function DENSE(name, mb)\n"
        "  local f = File(name)\n"
        "  if f:open() then local s = string.rep('\\137PNG', 2^18) for i = 1, mb do f:write(s) end f:close() end\n"
        "end\n");
}

QString ScriptKinds::fileText(FuzzDraw &d, bool styleSheet) const
{
    QString name;
    switch (d.below(5)) {
    case 0:
        name = d.pickOf(devices);
        break;
    case 1:
        name = d.pickOf(pipes);
        break;
    case 2:
        name = d.pickOf(madeFiles);
        break;
    case 3:
        name = d.pickOf(inside);
        break;
    default:
        name = d.pickOf(outside);
        break;
    }
    QString form = styleSheet ? d.pickOf(sheetForms) : d.pickOf(richForms);
    return luaText(form.replace(QLatin1String("%F"), name));
}

QString ScriptKinds::fileMaking(FuzzDraw &d) const
{
    const QString name = d.pickOf(madeFiles);
    if (name.startsWith(QLatin1String("dense")))
        return QStringLiteral("P(DENSE, \"%1\", %2)").arg(name, d.pick({"8", "48"}));
    return QStringLiteral("P(BIG, \"%1\", %2)").arg(name, d.pick({"1.5e9", "2^31 + 7", "3e9", "65536"}));
}

QString ScriptKinds::widgetClass(FuzzDraw &d) const
{
    if (m_widgetClasses.isEmpty())
        return QStringLiteral("Widget");
    return m_widgetClasses.at(d.below(int(m_widgetClasses.size())));
}

QString ScriptKinds::textRoute(FuzzDraw &d) const
{
    QStringList parts;
    // Now and then the file named is made first.
    if (d.chance(30))
        parts << fileMaking(d);
    QString set;
    QString made;
    bool widget = true;
    if (m_routes.isEmpty() || d.chance(25)) {
        // A Qt property by name: what the binding's own members leave out.
        const QString property = d.pickOf(namedTextProperties);
        made = widgetClass(d);
        set = QStringLiteral("o:setProperty(\"%1\", %2)")
                  .arg(property, fileText(d, property == QLatin1String("styleSheet")));
    } else {
        const ScriptTextRoute &route = m_routes.at(d.below(int(m_routes.size())));
        made = route.cls;
        widget = route.widget;
        const bool sheet = route.member.contains(QLatin1String("tyleSheet"));
        const QString text = fileText(d, sheet || d.chance(5));
        if (route.property) {
            set = QStringLiteral("o.%1 = %2").arg(route.member, text);
        } else {
            QStringList values;
            bool given = false;
            for (const QString &type : route.arguments) {
                if (type == QLatin1String("string") && !given) {
                    values << text;
                    given = true;
                } else if (type == QLatin1String("string")) {
                    values << QStringLiteral("\"x\"");
                } else if (type == QLatin1String("boolean")) {
                    values << QStringLiteral("true");
                } else {
                    values << QStringLiteral("0");
                }
            }
            set = QStringLiteral("o:%1(%2)").arg(route.member, values.join(QStringLiteral(", ")));
        }
    }
    parts << QStringLiteral("local o = %1() KEEP[#KEEP + 1] = o").arg(made);
    // A dialog holding the widget: its exec is where the pointer rests and
    // tips and what's-this texts show.
    const bool inDialog = widget && d.chance(20);
    if (inDialog)
        parts << QStringLiteral("local w = Dialog() o:setParent(w) w:resize(140, 80)");
    parts << QStringLiteral("P(function() %1 end)").arg(set);
    if (!widget) {
        // An item: in its view, shown.
        if (made.startsWith(QLatin1String("ListWidget")))
            parts << QStringLiteral("local v = ListWidget() v:addItem(o) v:show() KEEP[#KEEP + 1] = v");
        else if (made.startsWith(QLatin1String("TreeWidget")))
            parts << QStringLiteral("local v = TreeWidget() v:addTopLevelItem(o) v:show() KEEP[#KEEP + 1] = v");
        else if (made.startsWith(QLatin1String("TableWidget")))
            parts << QStringLiteral("local v = TableWidget(2, 2) v:setItem(0, 0, o) v:show() KEEP[#KEEP + 1] = v");
        parts << QStringLiteral("P(SPIN, %1)").arg(d.pick({"0", "50", "1500"}));
    } else if (inDialog) {
        parts << QStringLiteral("SHOT(%1, function() P(function() w:done(0) end) end) w:exec()")
                     .arg(d.pick({"5", "300", "2500"}));
    } else {
        parts << d.pickOf(widgetTriggers);
    }
    return parts.join(QLatin1Char(' '));
}

QString ScriptKinds::failingWithText(FuzzDraw &d) const
{
    const QString text = fileText(d, d.chance(10));
    if (d.chance(50))
        return QStringLiteral("error(%1)").arg(text);
    return QStringLiteral("error(%1, 0)").arg(text);
}

QString ScriptKinds::waitingBody(FuzzDraw &d, const QString &inner) const
{
    if (d.chance(15))
        return inner;
    QString body = d.pickOf(waitingBodies);
    return body.replace(QLatin1String("%T"), fileText(d, false));
}

QString ScriptKinds::deletionHandler(FuzzDraw &d, const QString &object, const QString &inner) const
{
    const QString body = waitingBody(d, inner);
    QStringList parts;
    QString target = object;
    const bool fresh = object.isEmpty() || d.chance(50);
    if (fresh) {
        target = QStringLiteral("c");
        parts << QStringLiteral("local p = %1() local c = %2() c:setParent(p)")
                     .arg(d.pick({"Dialog", "Widget", "Frame"}), widgetClass(d));
        if (d.chance(40))
            parts << QStringLiteral("p:show()");
    }
    // The handler: of the object's destruction, or a filter of it or its
    // parent (Qt calls filters from destructors: hide, focus, child removed).
    switch (d.below(4)) {
    case 0:
        parts << QStringLiteral("connect(%1, \"destroyed()\", function() %2 end)").arg(target, body);
        break;
    case 1:
        parts << QStringLiteral("connect(%1, \"destroyed(QObject*)\", function(x) KEEP[#KEEP + 1] = x %2 end)")
                     .arg(target, body);
        break;
    case 2:
        parts << QStringLiteral("local k = 0 %1.eventFilter = function(_, e) k = k + 1 if k < 4 then %2 end "
                                "return false end")
                     .arg(target, body);
        break;
    default:
        parts << QStringLiteral("local k = 0 local f = function(_, e) k = k + 1 if k < 4 then %2 end return false end "
                                "%1.eventFilter = f %3")
                     .arg(target, body,
                          fresh ? QStringLiteral("p.eventFilter = f") : QStringLiteral("KEEP[#KEEP + 1] = f"));
        break;
    }
    // Then it goes: collected (with its parent), deleted later, closed
    // deleting itself, reparented away from a parent that goes.
    const int how = d.below(4);
    if (fresh && how == 0)
        parts << QStringLiteral("c = nil p = nil collectgarbage() collectgarbage()");
    else if (how == 1)
        parts << QStringLiteral("P(function() %1:deleteLater() end) P(SPIN, 0)").arg(target);
    else if (how == 2)
        parts << QStringLiteral("P(function() %1:setAttribute(55, true) %1:show() %1:close() end) P(SPIN, 0)")
                     .arg(target);
    else if (fresh)
        parts << QStringLiteral("p = nil collectgarbage() P(SPIN, 0) c = nil collectgarbage()");
    else
        parts << QStringLiteral("%1 = nil collectgarbage() collectgarbage()").arg(target);
    return parts.join(QLatin1Char(' '));
}

QString ScriptKinds::deepChain(FuzzDraw &d, const QString &inner) const
{
    if (m_chainClasses.isEmpty())
        return QStringLiteral("P(SPIN, 0)");
    // Lengths about the binding's bound on nesting, and past it.
    const int length = QString(d.pick({"8", "30", "31", "32", "33", "34", "40", "64"})).toInt();
    // The handler deep in it: at the end, or at a place near the bound.
    const int at = d.chance(50) ? length : std::min(length, QString(d.pick({"16", "31", "32", "33"})).toInt());
    QStringList classes;
    const bool mixed = d.chance(30);
    const QString one = m_chainClasses.at(d.below(int(m_chainClasses.size())));
    for (int i = 0; i < (mixed ? 3 : 1); ++i)
        classes << QStringLiteral("%1").arg(mixed ? m_chainClasses.at(d.below(int(m_chainClasses.size()))) : one);
    QStringList parts;
    parts << QStringLiteral("local s = {} local kinds = {%1} for i = 1, %2 do s[i] = kinds[i % #kinds + 1]() "
                            "s[i].maximum = 1000 end KEEP[#KEEP + 1] = s")
                 .arg(classes.join(QStringLiteral(", ")))
                 .arg(length);
    // The links: Qt's own connections of the value signal to the value slot,
    // Lua handlers doing the same, or both, one every third link.
    switch (d.below(3)) {
    case 0:
        parts << QStringLiteral("for i = 1, %1 - 1 do connect(s[i], \"valueChanged(int)\", s[i + 1], \"setValue(int)\") end")
                     .arg(length);
        break;
    case 1:
        parts << QStringLiteral("for i = 1, %1 - 1 do connect(s[i], \"valueChanged(int)\", function(v) s[i + 1].value = v "
                                "end) end")
                     .arg(length);
        break;
    default:
        parts << QStringLiteral("for i = 1, %1 - 1 do if i % 3 == 0 then connect(s[i], \"valueChanged(int)\", "
                                "function(v) s[i + 1].value = v end) else connect(s[i], \"valueChanged(int)\", s[i + 1], "
                                "\"setValue(int)\") end end")
                     .arg(length);
        break;
    }
    parts << QStringLiteral("local k = 0 connect(s[%1], \"valueChanged(int)\", function(v) k = k + 1 if k < 3 then %2 end end)")
                 .arg(at)
                 .arg(waitingBody(d, inner));
    // What moves the first link: a write, a call, a signal sent by the
    // script, or a single shot while the script waits in a dialog.
    const QString value = QString::number(1 + d.below(90));
    switch (d.below(4)) {
    case 0:
        parts << QStringLiteral("P(function() s[1].value = %1 end)").arg(value);
        break;
    case 1:
        parts << QStringLiteral("P(function() s[1]:setValue(%1) end)").arg(value);
        break;
    case 2:
        parts << QStringLiteral("P(emit_signal, s[1], \"valueChanged(int)\", %1)").arg(value);
        break;
    default:
        parts << QStringLiteral("SHOT(0, function() s[1].value = %1 end) P(SPIN, 300)").arg(value);
        break;
    }
    return parts.join(QLatin1Char(' '));
}

namespace {

// A data: URL holding text, spelled as a script may spell one.
QString dataUrl(FuzzDraw &d, const QString &mime, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    switch (d.below(4)) {
    case 0:
        return QStringLiteral("data:%1;base64,%2").arg(mime, QString::fromLatin1(bytes.toBase64()));
    case 1:
        return QStringLiteral("data:%1,%2").arg(mime, QString::fromLatin1(QUrl::toPercentEncoding(text)));
    case 2:
        return QStringLiteral("DATA:%1;charset=utf-8;BASE64,%2").arg(mime, QString::fromLatin1(bytes.toBase64()));
    default:
        return QStringLiteral("data:%1;base64,%2")
            .arg(mime, QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding)));
    }
}

// Where a style sheet names a file or another style sheet (%F).
const char *const nestedSheetForms[] = {
    "@import url(%F);",
    "@import \"%F\";",
    "@import url('%F'); p { color: red }",
    "p { background-image: url(%F) }",
    "body { background-image: url(\"%F\") } @import url(%F);",
};
// Where a rich text names a style sheet given as a data: URL (%D).
const char *const nestedRichForms[] = {
    "<style>@import url(\"%D\");</style><p>x</p>",
    "<style>@import '%D';</style><p>x</p>",
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"%D\"><p>x</p>",
    "<html><head><style>p { color: blue } @import url(%D);</style></head><body><p>x</p></body></html>",
};

} // namespace

QString ScriptKinds::nestedFileName(FuzzDraw &d) const
{
    switch (d.below(4)) {
    case 0:
        return d.pickOf(devices);
    case 1:
        return d.pickOf(pipes);
    case 2:
        return d.pickOf(madeFiles);
    default:
        return d.pickOf(outside);
    }
}

QString ScriptKinds::svgNaming(FuzzDraw &d, int depth) const
{
    static const QString head = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"8\" height=\"8\">");
    if (depth > 0 && d.chance(40)) {
        // Another SVG inside this one, given as a data: URL.
        const QString inner = dataUrl(d, QStringLiteral("image/svg+xml"), svgNaming(d, depth - 1));
        return head + QStringLiteral("<image width=\"8\" height=\"8\" xlink:href=\"%1\"></image></svg>").arg(inner);
    }
    const QString name = nestedFileName(d);
    switch (d.below(3)) {
    case 0:
        return head + QStringLiteral("<image width=\"8\" height=\"8\" xlink:href=\"%1\"></image></svg>").arg(name);
    case 1:
        return QStringLiteral("<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/css\" href=\"%1\"?>").arg(name)
               + head + QStringLiteral("<rect width=\"8\" height=\"8\"></rect></svg>");
    default:
        return head + QStringLiteral("<image width=\"8\" height=\"8\" href=\"%1\"></image>"
                                     "<image width=\"4\" height=\"4\" xlink:href=\"%1\"></image></svg>")
                          .arg(name);
    }
}

QString ScriptKinds::nestedText(FuzzDraw &d) const
{
    if (d.chance(30)) {
        // An SVG picture naming a file, shown as a picture of the text.
        const QString url = dataUrl(d, QStringLiteral("image/svg+xml"), svgNaming(d, 2));
        return luaText(QStringLiteral("<p>x</p><img src=\"%1\">").arg(url));
    }
    // A style sheet naming the file, inside one to three data: style sheets.
    QString sheet = QString(d.pickOf(nestedSheetForms)).replace(QLatin1String("%F"), nestedFileName(d));
    const int depth = 1 + d.below(3);
    for (int i = 1; i < depth; ++i) {
        const QString url = dataUrl(d, QStringLiteral("text/css"), sheet);
        sheet = QString(d.pickOf(nestedSheetForms)).replace(QLatin1String("%F"), url);
    }
    const QString url = dataUrl(d, QStringLiteral("text/css"), sheet);
    return luaText(QString(d.pickOf(nestedRichForms)).replace(QLatin1String("%D"), url));
}

QString ScriptKinds::nestedRoute(FuzzDraw &d) const
{
    const QString text = nestedText(d);
    QStringList parts;
    if (d.chance(20))
        parts << fileMaking(d);
    // Members taking rich text, the tips a person's resting pointer shows,
    // a text edit's insertions, a Markdown label's HTML.
    switch (d.below(8)) {
    case 0:
        parts << QStringLiteral("local o = Label() KEEP[#KEEP + 1] = o P(function() o.text = %1 end)").arg(text);
        break;
    case 1:
        parts << QStringLiteral("local o = Label{text = %1} KEEP[#KEEP + 1] = o").arg(text);
        break;
    case 2:
        parts << QStringLiteral("local o = Label() KEEP[#KEEP + 1] = o P(function() o:setProperty(\"text\", %1) end)")
                     .arg(text);
        break;
    case 3:
        parts << QStringLiteral("local o = TextEdit() KEEP[#KEEP + 1] = o P(function() o:%1(%2) end)")
                     .arg(d.pick({"setHtml", "insertHtml", "append"}), text);
        break;
    case 4:
        parts << QStringLiteral("local o = %1() KEEP[#KEEP + 1] = o P(function() o.toolTip = %2 end)")
                     .arg(widgetClass(d), text);
        break;
    case 5:
        parts << QStringLiteral("local o = Label() KEEP[#KEEP + 1] = o o.textFormat = 3 "
                                "P(function() o.text = 'x\\n\\n' .. %1 end)")
                     .arg(text);
        break;
    case 6:
        parts << QStringLiteral("local o = ProgressDialog() KEEP[#KEEP + 1] = o P(function() o.labelText = %1 end)")
                     .arg(text);
        break;
    default: {
        const ScriptTextRoute route =
            m_routes.isEmpty() ? ScriptTextRoute{QStringLiteral("Label"), QStringLiteral("text"), true, {}, true}
                               : m_routes.at(d.below(int(m_routes.size())));
        if (!route.widget || !route.property || route.member.contains(QLatin1String("tyleSheet")))
            parts << QStringLiteral("local o = Label() KEEP[#KEEP + 1] = o P(function() o.text = %1 end)").arg(text);
        else
            parts << QStringLiteral("local o = %1() KEEP[#KEEP + 1] = o P(function() o.%2 = %3 end)")
                         .arg(route.cls, route.member, text);
        break;
    }
    }
    if (d.chance(30))
        parts << QStringLiteral("local w = Dialog() o:setParent(w) w:resize(140, 80) "
                                "SHOT(%1, function() P(function() w:done(0) end) end) w:exec()")
                     .arg(d.pick({"5", "300", "1500"}));
    else
        parts << QString(d.pickOf(widgetTriggers));
    return parts.join(QLatin1Char(' '));
}

QString ScriptKinds::svgPicture(FuzzDraw &d) const
{
    const QString svg = luaText(svgNaming(d, 2));
    switch (d.below(5)) {
    case 0:
        return QStringLiteral("P(function() local im = Image.fromData(fromString(%1)) KEEP[#KEEP + 1] = im "
                              "KEEP[#KEEP + 1] = im:pixel(1, 1) end)")
            .arg(svg);
    case 1:
        return QStringLiteral("P(function() KEEP[#KEEP + 1] = Image.fromData(fromString(%1), 'svg') end)").arg(svg);
    case 2:
        return QStringLiteral("P(function() local im = Image(4, 4, 5) im:loadFromData(fromString(%1)) "
                              "KEEP[#KEEP + 1] = im end)")
            .arg(svg);
    case 3:
        return QStringLiteral("P(function() local im = Image(4, 4, 5) im:loadFromData(fromString(%1), 'SVG') "
                              "KEEP[#KEEP + 1] = im end)")
            .arg(svg);
    default:
        // A file the rule allows, naming one it refuses.
        return QStringLiteral("P(function() local f = File('named.svg') if f:open(2) then f:write(fromString(%1)) "
                              "f:close() end KEEP[#KEEP + 1] = Image('named.svg') local im = Image() "
                              "im:load('named.svg') KEEP[#KEEP + 1] = im end)")
            .arg(svg);
    }
}

QString ScriptKinds::manyPictures(FuzzDraw &d) const
{
    // One large picture of one colour (a small PNG), given as a data: URL to
    // many labels of one dialog, shown at once; the dialog goes afterwards,
    // so that the rest of the script has its budget back.
    return QStringLiteral(
               "P(function() "
               "local im = Image(%1, %1, 5) im:fill(4281558681) im:save('many.png') "
               "local f = io.open('many.png', 'rb') local s = f:read('*a') f:close() "
               "local c = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/' local t = {} "
               "for i = 1, #s, 3 do local a, b, e = s:byte(i, i + 2) local n = a * 65536 + (b or 0) * 256 + (e or 0) "
               "local q = {} for k = 3, 0, -1 do local v = math.floor(n / 64 ^ k) % 64 q[#q + 1] = c:sub(v + 1, v + 1) end "
               "if not b then q[3] = '=' q[4] = '=' elseif not e then q[4] = '=' end t[#t + 1] = table.concat(q) end "
               "local url = 'data:image/png;base64,' .. table.concat(t) "
               "local d = Dialog() d:resize(300, 300) "
               "for i = 1, %2 do P(function() local l = Label('<img src=\"' .. url .. '\">', d) l:move(i, i) end) end "
               "%3 d = nil collectgarbage() end)")
        .arg(d.pick({"4000", "3500"}), d.pick({"40", "48"}),
             d.chance(50) ? QStringLiteral("SHOT(1500, function() P(function() d:done(0) end) end) d:exec()")
                          : QStringLiteral("d:show() P(SPIN, 1500)"));
}

QString ScriptKinds::nestedKind(FuzzDraw &d) const
{
    const int roll = d.below(10);
    if (roll < 6)
        return nestedRoute(d);
    if (roll < 9)
        return svgPicture(d);
    return manyPictures(d);
}
