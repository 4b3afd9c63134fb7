/*
 * Gives scripts a painter for images and widgets, built on QPainter. A painting starts in
 * beginImage() or beginWidget() and closes in finish(), callEnded() or targetGone(); meanwhile an
 * image and its painter point at each other, and shallow images are painted through a 32-bit
 * shadow. The free functions adapt Lua's numbers, tables and texts to QPainter calls, and
 * bindPainter() registers them under the names scripts use. Polygon fills are measured before they
 * start, and long lists and outlines are drawn in parts with a look at the run's clock between
 * them, so that one call cannot hold the program for long.
 */
#include "qtvalues/painter.h"

#include "engine/qscriptstate.h"
#include "qtvalues/image.h"
#include "values/qluacoordinate.h"
#include "values/qluaenums.h"
#include "values/qluamembers.h"
#include "values/qluatextargs.h"
#include "values/qluatexts.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>

#include <QLine>
#include <QPaintDevice>
#include <QPolygon>
#include <QWidget>

#include <vector>

using luabind::class_;
using luabind::constructor;

// Finishing here, not in QPainter's own destructor, matters because the members go before the base
// class: QPainter would otherwise end on a shadow image already destroyed, the shadow's pixels
// would never reach the target, and the image would keep a pointer to a dead painter.
ScriptPainter::~ScriptPainter()
{
    finish();
}

// Starts painting on image and returns whether it did. Images of up to 8 bits a pixel are painted
// through m_shadow, a 32-bit copy whose pixels reach the image only in finish(); deeper ones are
// painted directly. L is needed for the shadow's memory check and charge.
bool ScriptPainter::beginImage(ScriptImage &image, lua_State *L)
{
    // A painter already at work keeps its present target: the refusal comes before anything is
    // changed.
    if (isActive() || image.isNull())
        return false;
    const bool indexed = image.depth() <= 8;
    // This can raise a Lua error, so it runs while no painting has been touched and before the
    // conversion makes any pixels. A 1000 x 1000 image of 8 bits takes 1,000,000 bytes, but its
    // shadow needs 4,000,000.
    if (indexed && image.colorCount() > 0)
        checkNewScriptImage(L, image.width(), image.height(), QImage::Format_ARGB32);
    // An earlier painter of the same image ends first. Its shadow must be written back before the
    // conversion below copies the pixels, or its drawing would be absent from the new shadow and
    // lost when that one is written back.
    if (image.painter)
        image.painter->finish();
    if (indexed) {
        // Without a colour table the shadow's colours could not be mapped back to indexes, so such
        // an image is refused.
        if (image.colorCount() == 0)
            return false;
        m_shadow = image.convertToFormat(QImage::Format_ARGB32);
        if (!begin(&m_shadow)) {
            m_shadow = QImage();
            return false;
        }
        // Charged once the painting has begun, so the failure path above has no charge to undo;
        // finish() and targetGone() clear it.
        m_shadowCharge.set(L, m_shadow.sizeInBytes());
    } else if (!begin(&image)) {
        return false;
    }
    // Both directions are linked only after begin() succeeded. A false return therefore never
    // leaves the image pointing at this painter.
    m_target = &image;
    image.painter = this;
    return true;
}

// Starts painting on widget. m_target stays null, which tells finish() that there are no pixels to
// copy back.
bool ScriptPainter::beginWidget(QWidget *widget)
{
    // The tie is tried last, so a null widget or a busy painter leaves none behind. It still
    // precedes begin(): a refused tie means no painting starts, and a failed begin() takes the tie
    // back.
    if (!widget || isActive() || !QLuaCallFromQt::tie(this))
        return false;
    if (!begin(widget)) {
        QLuaCallFromQt::untie(this);
        return false;
    }
    return true;
}

// Only ends the QPainter, as a widget painting has no shadow or image link to settle. A later
// finish() then finds the painter inactive and returns false.
void ScriptPainter::callEnded()
{
    if (isActive())
        end();
}

// Ends the painting, writes a shadow back to its image and leaves the painter ready for another
// begin. Returns false when nothing was being painted, so a repeated call does no work.
bool ScriptPainter::finish()
{
    // Untied before the activity check, so that the tie also goes when the painting has already
    // ended.
    QLuaCallFromQt::untie(this);
    if (!isActive())
        return false;
    // The painting ends before the shadow is read, so that the pixels converted below are final.
    const bool ended = end();
    if (m_target) {
        // Converting with the target's own colour table keeps the meaning of its indexes.
        // Dithering is off: each pixel takes the nearest colour in the table, so with a table of
        // black and white a dark grey becomes plain black, not a pattern of dots.
        if (!m_shadow.isNull()) {
            const QImage back = m_shadow.convertToFormat(m_target->format(), m_target->colorTable(),
                                                         Qt::ThresholdDither | Qt::AvoidDither);
            // The same size and format as the target: its rows take the
            // pixels in place, so copies made before the painting keep theirs.
            if (back.size() == m_target->size() && back.format() == m_target->format()) {
                // scanLine() on the target detaches it from copies that share its pixels before
                // the first write. Rows are copied with their padding: 10 pixels of 8 bits take 12
                // bytes.
                for (int row = 0; row < back.height(); ++row)
                    memcpy(m_target->scanLine(row), back.constScanLine(row), size_t(back.bytesPerLine()));
            }
        }
        // The image must forget this painter here, as the painter may be destroyed long before the
        // image is.
        m_target->painter = nullptr;
    }
    m_target = nullptr;
    m_shadow = QImage();
    m_shadowCharge.clear();
    return ended;
}

// Ends the painting when its image is going away: unlike finish(), it writes no pixels back and
// leaves the image's painter pointer alone. It has to run while the image still exists, since
// end() still works on the device being painted.
void ScriptPainter::targetGone()
{
    QLuaCallFromQt::untie(this);
    m_target = nullptr;
    if (isActive())
        end();
    m_shadow = QImage();
    m_shadowCharge.clear();
}

namespace {

// The values of the table at the keys 1, 2, 3 ... that are bound values of
// the class T (named className); every other value is skipped.
template <class T>
QList<T> valuesOf(const luabind::object &table, const char *className)
{
    // Holds copies, so callers can adjust the values without changing those the script keeps.
    QList<T> values;
    if (luabind::type(table) != LUA_TTABLE)
        return values;
    // The first nil ends the list, while a value of another kind is passed over: {p1, 5, p2}
    // yields p1 and p2, but {p1, nil, p3} yields p1 alone.
    for (int i = 1;; ++i) {
        luabind::object value = table[i];
        if (luabind::type(value) == LUA_TNIL)
            break;
        // The class is checked by name before the cast, and a cast that yields null adds nothing.
        if (isLuaClass(value, className)) {
            if (T *p = luabind::object_cast_nothrow<T *>(value).get_value_or(nullptr))
                values.append(*p);
        }
    }
    return values;
}

// Reads a table's Points and passes each through luaPoint(), as the calls taking a single point
// do. The result is empty when the table holds none.
QPolygon polygonOf(const luabind::object &table)
{
    QPolygon polygon(valuesOf<QPoint>(table, "Point"));
    for (QPoint &p : polygon)
        p = luaPoint(p);
    return polygon;
}

// Filling a polygon takes one C++ call whose work grows with its edges times
// the rows they cross: its points are bounded. Stroking takes time with the
// length of the outline, which no bound on points limits: long outlines and
// lists of shapes are drawn a part at a time, looking at the run's clock
// between the parts.
constexpr qsizetype maxPolygonPoints = 10000;
// Points in one stroked part, which makes 63 segments. It is also the size up to which a polygon
// is drawn in a single call.
constexpr int strokePartPoints = 64;

// Exactly 10000 points pass and 10001 raise the error, before anything is drawn.
QPolygon boundedPolygonOf(const luabind::object &table)
{
    QPolygon polygon = polygonOf(table);
    if (polygon.size() > maxPolygonPoints)
        luaRaiseError(table.interpreter(), "Painter: more than 10000 points in one polygon");
    return polygon;
}

// Filling walks every row each edge crosses on the device: its time grows
// with those crossings (an antialiased fill about four times as fast, as it
// works out each pixel's coverage). A ring or a star crosses each row a few
// times; a zigzag of thousands of points over a tall image would keep one
// call busy for minutes.
constexpr double maxFillCrossings = 250000;
constexpr double maxAntialiasedFillCrossings = 60000;

// Adds up the device rows each edge crosses and raises an error above the limit. With no
// transform, a rectangle from row 10 to row 110 counts 1 + 101 + 1 + 101 = 204. A zigzag whose
// edges run from row 0 to row 1000 of an image 1000 high counts 1001 an edge, so 250 of them pass
// the limit of 250000.
void checkFillWork(lua_State *L, const ScriptPainter &p, const QPolygon &polygon)
{
    const QPaintDevice *device = p.device();
    // Fewer than three points enclose no area to fill.
    if (!device || polygon.size() < 3)
        return;
    // Counted after the painter's transform: scale(1, 10) makes the same points cross about ten
    // times the rows.
    const QPolygonF mapped = p.transform().map(QPolygonF(polygon));
    const double height = device->height();
    double crossings = 0;
    for (qsizetype i = 0; i < mapped.size(); ++i) {
        const QPointF &a = mapped.at(i);
        // The remainder brings the last point back to the first, so the closing edge is counted
        // too.
        const QPointF &b = mapped.at((i + 1) % mapped.size());
        // Only rows on the device count. An edge from -50 to 20 counts 21, and one wholly above or
        // below the device ends with bottom < top and adds nothing.
        const double top = qMax(0.0, qMin(a.y(), b.y()));
        const double bottom = qMin(height, qMax(a.y(), b.y()));
        if (bottom >= top)
            crossings += bottom - top + 1;
    }
    // The hint is read at the time of the call, so the same polygon may pass without antialiasing
    // and be refused with it.
    const bool antialiased = p.testRenderHint(QPainter::Antialiasing);
    if (crossings > (antialiased ? maxAntialiasedFillCrossings : maxFillCrossings)) {
        luaRaiseError(L, "Painter: polygon too large to fill (its edges cross more than 250000 rows of the image, "
                         "60000 antialiased)");
    }
}

// Raises the stop error when the checkpoint says the run may not go on. Parts already drawn stay
// on the device.
void checkClock(lua_State *L)
{
    if (!QScriptState::checkpoint(L))
        luaRaiseError(L, luaStoppedMessage);
}

// Hands draw a pointer into items and a count, at most part of them at a time: 150 lines in parts
// of 64 go as 64, 64 and 22. The clock is looked at after each part, the last included; an empty
// list draws nothing.
template <class T, class Draw>
void drawInParts(lua_State *L, const QList<T> &items, qsizetype part, Draw draw)
{
    for (qsizetype from = 0; from < items.size(); from += part) {
        draw(items.constData() + from, int(qMin(part, items.size() - from)));
        checkClock(L);
    }
}

// A polyline of more than one part is stroked as consecutive polylines
// sharing their end points (a wide pen draws its caps there instead of a
// join).
void strokeInParts(lua_State *L, ScriptPainter &p, const QPolygon &line)
{
    if (line.size() <= strokePartPoints) {
        p.drawPolyline(line);
        return;
    }
    // The step is one less than a part, so each part starts on the point where the previous one
    // ended: 100 points go as 0 to 63 and 63 to 99. The condition from + 1 < size keeps a lone
    // last point from becoming a part: 127 points end exactly with the second one.
    for (qsizetype from = 0; from + 1 < line.size(); from += strokePartPoints - 1) {
        p.drawPolyline(line.constData() + from, int(qMin<qsizetype>(strokePartPoints, line.size() - from)));
        checkClock(L);
    }
}

// A polygon small enough is drawn in one call; a larger one is filled without
// the pen, then its outline stroked in parts.
template <class Fill>
void drawPolygonInParts(lua_State *L, ScriptPainter &p, const QPolygon &polygon, Fill fill)
{
    if (polygon.size() <= strokePartPoints) {
        fill(polygon);
        return;
    }
    // The pen is put away for the fill and put back before checkClock(), which may raise an error:
    // a stopped call leaves the script's pen in place.
    const QPen pen = p.pen();
    p.setPen(Qt::NoPen);
    fill(polygon);
    p.setPen(pen);
    checkClock(L);
    if (pen.style() == Qt::NoPen)
        return;
    // A polyline does not close itself, so the first point is added at the end: 100 corners are
    // stroked as 101 points, in two parts.
    QPolygon outline = polygon;
    outline << polygon.first();
    strokeInParts(L, p, outline);
}

// Runs for Painter(image). The result of beginImage() is not reported: a refusal gives an idle
// painter, which can begin later. The painter is made on the heap because the image keeps its
// address, which stays the same when ownership moves to the Lua value.
void painterOnImage(const luabind::argument &self, ScriptImage &image)
{
    auto painter = std::make_unique<ScriptPainter>();
    painter->beginImage(image, self.interpreter());
    adoptLuaInstance<ScriptPainter>(self, std::move(painter));
}

// Runs for Painter(widget); as with an image, a refused begin, such as for a null widget, leaves
// an idle painter.
void painterOnWidget(const luabind::argument &self, QWidget *widget)
{
    auto painter = std::make_unique<ScriptPainter>();
    painter->beginWidget(widget);
    adoptLuaInstance<ScriptPainter>(self, std::move(painter));
}

// luabind supplies L itself, so a script writes begin(image). Each overload is a function of its
// own name, which lets bindPainter() take its address without a cast.
bool beginImage(ScriptPainter &painter, ScriptImage &image, lua_State *L) { return painter.beginImage(image, L); }
bool beginWidget(ScriptPainter &painter, QWidget *widget) { return painter.beginWidget(widget); }
// Goes through finish() and not QPainter's end(), which would leave a shadow's pixels uncopied and
// the image still linked.
bool done(ScriptPainter &painter) { return painter.finish(); }
void save(ScriptPainter &painter) { painter.save(); }
void restore(ScriptPainter &painter) { painter.restore(); }

// A painter text's flags: the alignment and Qt's text flags.
int textFlags(double flags)
{
    return int(luaFlagBits(flags, QLuaFlagBits::textFlags, "text flags"));
}

void scale(ScriptPainter &painter, double sx, double sy) { painter.scale(sx, sy); }
void setPenPen(ScriptPainter &painter, const QPen &pen) { painter.setPen(pen); }
void setPenColor(ScriptPainter &painter, const QColor &color) { painter.setPen(color); }
// A custom dash needs its pattern, which a style number does not carry: that
// style comes through a Pen.
void setPenStyle(ScriptPainter &painter, double style)
{
    painter.setPen(luaEnum(style, Qt::NoPen, Qt::DashDotDotLine, "pen style"));
}
void setBrushBrush(ScriptPainter &painter, const QBrush &brush) { painter.setBrush(brush); }
// Gradient and texture styles need a gradient or a texture, which a style
// number does not carry (a Brush does); Qt has no styles between the
// patterns and those.
void setBrushStyle(ScriptPainter &painter, double style)
{
    // The accepted numbers are 0 to 14; gradient styles start at 15.
    painter.setBrush(luaEnum(style, Qt::NoBrush, Qt::DiagCrossPattern, "brush style"));
}
void setBrushOriginPoint(ScriptPainter &painter, const QPoint &p) { painter.setBrushOrigin(luaPoint(p)); }
void setBrushOriginXY(ScriptPainter &painter, QLuaCoordinate x, QLuaCoordinate y) { painter.setBrushOrigin(x, y); }
QPainter::RenderHints renderHintsOf(double hints)
{
    return luaFlags<QPainter::RenderHints>(hints, QLuaFlagBits::renderHints, "render hints");
}
// Turns the given hints on or off and leaves the others as they are.
void setRenderHints(ScriptPainter &painter, double hints, bool on)
{
    painter.setRenderHints(renderHintsOf(hints), on);
}
// One hint is a set of them for Qt too (it ors it in or out).
void setRenderHint2(ScriptPainter &painter, double hint, bool on)
{
    painter.setRenderHints(renderHintsOf(hint), on);
}
void setRenderHint1(ScriptPainter &painter, double hint) { setRenderHint2(painter, hint, true); }

// These getters return copies. A script that changes a pen or brush it has read must assign it
// back to the property for the painter to use it.
QBrush brush(const ScriptPainter &painter) { return painter.brush(); }
QPoint brushOrigin(const ScriptPainter &painter) { return painter.brushOrigin(); }
QFont font(const ScriptPainter &painter) { return painter.font(); }
void setFont(ScriptPainter &painter, const QFont &font) { painter.setFont(font); }
QPen pen(const ScriptPainter &painter) { return painter.pen(); }
QBrush background(const ScriptPainter &painter) { return painter.background(); }
void setBackground(ScriptPainter &painter, const QBrush &brush) { painter.setBackground(brush); }
int backgroundMode(const ScriptPainter &painter) { return int(painter.backgroundMode()); }
void setBackgroundMode(ScriptPainter &painter, double mode)
{
    // 0 is transparent and 1 is opaque, the mode in which the background brush is drawn behind
    // texts and the gaps of patterns.
    painter.setBackgroundMode(luaEnum(mode, Qt::TransparentMode, Qt::OpaqueMode, "background mode"));
}
double opacity(const ScriptPainter &painter) { return painter.opacity(); }
void setOpacity(ScriptPainter &painter, double opacity) { painter.setOpacity(opacity); }
int renderHints(const ScriptPainter &painter) { return int(painter.renderHints()); }
// Setter of the renderHints property, which adds hints and clears none: with 2 set, assigning 1
// reads back as 3. Clearing a hint takes setRenderHints(hints, false).
void addRenderHints(ScriptPainter &painter, double hints) { painter.setRenderHints(renderHintsOf(hints), true); }

// For arcs, chords and pies, a is the start angle and s the span, in Qt's sixteenths of a degree:
// a quarter turn is 1440 and a full circle 5760.
void drawArcRect(ScriptPainter &p, const QRect &r, int a, int s) { p.drawArc(luaRect(r), a, s); }
void drawArc(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h, int a, int s) { p.drawArc(luaRect(x, y, w, h), a, s); }
void drawChordRect(ScriptPainter &p, const QRect &r, int a, int s) { p.drawChord(luaRect(r), a, s); }
void drawChord(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h, int a, int s) { p.drawChord(luaRect(x, y, w, h), a, s); }
void drawPieRect(ScriptPainter &p, const QRect &r, int a, int s) { p.drawPie(luaRect(r), a, s); }
void drawPie(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h, int a, int s) { p.drawPie(luaRect(x, y, w, h), a, s); }
void drawConvexPolygon(ScriptPainter &p, const luabind::object &t)
{
    // The points are bounded first, then the fill is measured, and only then is anything drawn.
    // Whether the polygon is convex is not checked; that is up to the script.
    const QPolygon polygon = boundedPolygonOf(t);
    checkFillWork(t.interpreter(), p, polygon);
    drawPolygonInParts(t.interpreter(), p, polygon, [&p](const QPolygon &poly) { p.drawConvexPolygon(poly); });
}
void drawEllipseRect(ScriptPainter &p, const QRect &r) { p.drawEllipse(luaRect(r)); }
void drawEllipse(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h) { p.drawEllipse(luaRect(x, y, w, h)); }
void drawEllipseCenter(ScriptPainter &p, const QPoint &c, QLuaCoordinate rx, QLuaCoordinate ry) { p.drawEllipse(luaPoint(c), rx, ry); }
void drawLineLine(ScriptPainter &p, const QLine &l) { p.drawLine(luaLine(l)); }
void drawLinePoints(ScriptPainter &p, const QPoint &a, const QPoint &b) { p.drawLine(luaPoint(a), luaPoint(b)); }
void drawLine(ScriptPainter &p, QLuaCoordinate x1, QLuaCoordinate y1, QLuaCoordinate x2, QLuaCoordinate y2) { p.drawLine(x1, y1, x2, y2); }

// One overload for both lists: a table of Lines draws them, any other table
// its Points taken in pairs.
void drawLines(ScriptPainter &p, const luabind::object &t)
{
    // One Line in the table is enough to choose this form: a table that mixes Lines and Points
    // draws its Lines alone.
    QList<QLine> lines = valuesOf<QLine>(t, "Line");
    for (QLine &line : lines)
        line = luaLine(line);
    if (!lines.isEmpty()) {
        drawInParts(t.interpreter(), lines, 64, [&p](const QLine *part, int n) { p.drawLines(part, n); });
        return;
    }
    QList<QPoint> points = valuesOf<QPoint>(t, "Point");
    for (QPoint &point : points)
        point = luaPoint(point);
    // A last point without a partner is dropped: five points give two lines. The pairs then go 128
    // points, or 64 lines, at a time.
    if (points.size() % 2)
        points.removeLast();
    // Pairs of points stay together in each part (of an even size).
    drawInParts(t.interpreter(), points, 128, [&p](const QPoint *part, int n) { p.drawLines(part, n / 2); });
}

void drawPointPoint(ScriptPainter &p, const QPoint &pt) { p.drawPoint(luaPoint(pt)); }
void drawPoint(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y) { p.drawPoint(x, y); }
void drawPoints(ScriptPainter &p, const luabind::object &t)
{
    // Nothing is filled here, so the number of points is not capped: 10000 of them go as 4096,
    // 4096 and 1808, with a look at the clock after each.
    drawInParts(t.interpreter(), QList<QPoint>(polygonOf(t)), 4096, [&p](const QPoint *points, int n) { p.drawPoints(points, n); });
}
void drawPolygonRule(ScriptPainter &p, const luabind::object &t, double rule)
{
    // The rule decides what happens where the outline overlaps itself: for a five-pointed star
    // drawn in one stroke, OddEvenFill leaves the middle empty and WindingFill fills it.
    const Qt::FillRule fillRule = luaEnum(rule, Qt::OddEvenFill, Qt::WindingFill, "fill rule");
    const QPolygon polygon = boundedPolygonOf(t);
    checkFillWork(t.interpreter(), p, polygon);
    drawPolygonInParts(t.interpreter(), p, polygon,
                       [&p, fillRule](const QPolygon &poly) { p.drawPolygon(poly, fillRule); });
}
void drawPolygon(ScriptPainter &p, const luabind::object &t) { drawPolygonRule(p, t, Qt::OddEvenFill); }
// Takes any number of points, since a polyline is only stroked and the clock can stop it between
// parts.
void drawPolyline(ScriptPainter &p, const luabind::object &t) { strokeInParts(t.interpreter(), p, polygonOf(t)); }
void drawRectRect(ScriptPainter &p, const QRect &r) { p.drawRect(luaRect(r)); }
void drawRect(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h) { p.drawRect(luaRect(x, y, w, h)); }
void drawRects(ScriptPainter &p, const luabind::object &t)
{
    QList<QRect> rects = valuesOf<QRect>(t, "Rect");
    for (QRect &rect : rects)
        rect = luaRect(rect);
    // Rectangles are filled as well as outlined, and go in small parts: 40 of them as 16, 16 and
    // 8.
    drawInParts(t.interpreter(), rects, 16, [&p](const QRect *part, int n) { p.drawRects(part, n); });
}
// Absolute radii are in the painter's units, relative ones in percent of half the side: on a
// rectangle 200 wide, a relative x radius of 50 rounds 50 units.
Qt::SizeMode sizeMode(double mode)
{
    return luaEnum(mode, Qt::AbsoluteSize, Qt::RelativeSize, "size mode");
}
void roundedRectMode(ScriptPainter &p, const QRect &r, double xr, double yr, double mode)
{
    p.drawRoundedRect(luaRect(r), xr, yr, sizeMode(mode));
}
void roundedMode(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h, double xr, double yr, double mode)
{
    p.drawRoundedRect(luaRect(x, y, w, h), xr, yr, sizeMode(mode));
}
// The mode 0 is Qt::AbsoluteSize.
void roundedRect(ScriptPainter &p, const QRect &r, double xr, double yr) { roundedRectMode(p, r, xr, yr, 0); }
void rounded(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h, double xr, double yr) { roundedMode(p, x, y, w, h, xr, yr, 0); }
// A text is laid out whole in one call (wrapped, line by line for its
// rectangle), whether it is drawn or only measured: every painter text is
// held to the bound of interface texts. member: the call, as scripts name it.
void checkPainterText(lua_State *L, const QString &s, const char *member = "drawText")
{
    luaCheckText(L, "Painter", member, s, QLuaTextKind::Interface);
}
QRect boundingRectNumbers(ScriptPainter &painter, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h, double flags, const QLuaInterfaceText &text, lua_State *L)
{
    // Flags and text are both checked before Qt lays the text out; the other calls that take flags
    // keep the same order.
    const int checked = textFlags(flags);
    checkPainterText(L, text, "boundingRect");
    return painter.boundingRect(luaRect(x, y, w, h), checked, text);
}
QRect boundingRect(ScriptPainter &painter, const QRect &rect, double flags, const QLuaInterfaceText &text, lua_State *L)
{
    const int checked = textFlags(flags);
    checkPainterText(L, text, "boundingRect");
    return painter.boundingRect(luaRect(rect), checked, text);
}
// The point is the left end of the text's baseline, so at y = 0 most letters stand above the top
// edge. The forms taking a rectangle lay the text inside it by the flags.
void drawTextPoint(ScriptPainter &p, const QPoint &pt, const QLuaInterfaceText &s, lua_State *L)
{
    checkPainterText(L, s);
    p.drawText(luaPoint(pt), s);
}
void drawTextXY(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, const QLuaInterfaceText &s, lua_State *L)
{
    checkPainterText(L, s);
    p.drawText(x, y, s);
}
QRect drawTextRect(ScriptPainter &p, const QRect &r, double flags, const QLuaInterfaceText &s, lua_State *L)
{
    const int checked = textFlags(flags);
    checkPainterText(L, s);
    // Qt fills in the rectangle the text took, which is returned to the script; it can be larger
    // than the one given.
    QRect bounds;
    p.drawText(luaRect(r), checked, s, &bounds);
    return bounds;
}
QRect drawTextNumbers(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h, double flags, const QLuaInterfaceText &s, lua_State *L)
{
    const int checked = textFlags(flags);
    checkPainterText(L, s);
    QRect bounds;
    p.drawText(luaRect(x, y, w, h), checked, s, &bounds);
    return bounds;
}
// Erasing paints with the painter's background brush, so the result depends on the background
// property.
void eraseRectRect(ScriptPainter &p, const QRect &r) { p.eraseRect(luaRect(r)); }
void eraseRect(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h) { p.eraseRect(luaRect(x, y, w, h)); }
void fillRectBrush(ScriptPainter &p, const QRect &r, const QBrush &b) { p.fillRect(luaRect(r), b); }
void fillRectColor(ScriptPainter &p, const QRect &r, const QColor &c) { p.fillRect(luaRect(r), c); }
// One number is a named colour, as Color(n) reads it; patterns come through
// Brush(color, style).
void fillRectGlobal(ScriptPainter &p, const QRect &r, int color)
{
    // The range covers Qt's named colours, 0 to 19: 7 fills with red, while 20 or -1 draws nothing
    // and raises no error.
    if (color >= Qt::color0 && color <= Qt::transparent)
        p.fillRect(luaRect(r), Qt::GlobalColor(color));
}
void fillNumbersBrush(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h, const QBrush &b) { p.fillRect(luaRect(x, y, w, h), b); }
void fillNumbersColor(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h, const QColor &c) { p.fillRect(luaRect(x, y, w, h), c); }
void fillNumbersGlobal(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w, QLuaCoordinate h, int color)
{
    fillRectGlobal(p, luaRect(x, y, w, h), color);
}
Qt::ImageConversionFlags conversion(double flags)
{
    return luaFlags<Qt::ImageConversionFlags>(flags, QLuaFlagBits::imageConversion, "image conversion flags");
}
// A target rectangle scales the image to fit; a point draws it at its own size.
void drawImageTarget(ScriptPainter &p, const QRect &target, const ScriptImage &image) { p.drawImage(luaRect(target), image); }
void drawImagePoint(ScriptPainter &p, const QPoint &pt, const ScriptImage &image) { p.drawImage(luaPoint(pt), image); }
// Takes only the source part of the image and scales it to the target.
void drawImageTargetSource(ScriptPainter &p, const QRect &target, const ScriptImage &image, const QRect &source,
                           double flags)
{
    p.drawImage(luaRect(target), image, luaRect(source), conversion(flags));
}
void drawImagePointSource(ScriptPainter &p, const QPoint &pt, const ScriptImage &image, const QRect &source,
                          double flags)
{
    p.drawImage(luaPoint(pt), image, luaRect(source), conversion(flags));
}
void drawImageTargetSource3(ScriptPainter &p, const QRect &t, const ScriptImage &i, const QRect &s)
{
    drawImageTargetSource(p, t, i, s, 0);
}
void drawImagePointSource3(ScriptPainter &p, const QPoint &pt, const ScriptImage &i, const QRect &s)
{
    drawImagePointSource(p, pt, i, s, 0);
}
// The forms given as plain numbers all end here; the digit in each name counts the arguments a
// script passes. A source width or height of -1 means up to the image's edge, which is how the
// shorter forms fill in what they lack.
void drawImage8(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, const ScriptImage &i, QLuaCoordinate sx, QLuaCoordinate sy, QLuaCoordinate sw, QLuaCoordinate sh, double flags)
{
    p.drawImage(x, y, i, sx, sy, sw, sh, conversion(flags));
}
void drawImage7(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, const ScriptImage &i, QLuaCoordinate sx, QLuaCoordinate sy, QLuaCoordinate sw, QLuaCoordinate sh)
{
    drawImage8(p, x, y, i, sx, sy, sw, sh, 0);
}
void drawImage6(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, const ScriptImage &i, QLuaCoordinate sx, QLuaCoordinate sy, QLuaCoordinate sw)
{
    drawImage8(p, x, y, i, sx, sy, sw, -1, 0);
}
void drawImage5(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, const ScriptImage &i, QLuaCoordinate sx, QLuaCoordinate sy)
{
    drawImage8(p, x, y, i, sx, sy, -1, -1, 0);
}
// With an image 100 wide, drawImage(10, 20, image, 5) draws its columns 5 to 99, at their full
// height, starting at x = 10.
void drawImage4(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, const ScriptImage &i, QLuaCoordinate sx)
{
    drawImage8(p, x, y, i, sx, 0, -1, -1, 0);
}
void drawImage3(ScriptPainter &p, QLuaCoordinate x, QLuaCoordinate y, const ScriptImage &i) { drawImage8(p, x, y, i, 0, 0, -1, -1, 0); }

} // namespace

// luabind chooses among functions registered under one name by the number and types of the
// arguments, so a new overload must differ from the others in these. Painter() without arguments
// makes an idle painter that needs begin(); the two __init functions serve the forms that start
// painting at once.
luabind::scope bindPainter()
{
    return class_<ScriptPainter>("Painter")
        .def(constructor<>())
        .def("__init", &painterOnWidget)
        .def("__init", &painterOnImage)
        .def("begin", &beginWidget)
        .def("begin", &beginImage)
        .def("done", &done)
        .def("save", &save)
        .def("restore", &restore)
        .def("boundingRect", &boundingRectNumbers)
        .def("boundingRect", &boundingRect)
        .def("scale", &scale)
        .def("setPen", &setPenPen)
        .def("setPen", &setPenColor)
        .def("setPen", &setPenStyle)
        .def("setBrush", &setBrushBrush)
        .def("setBrush", &setBrushStyle)
        .def("setBrushOrigin", &setBrushOriginPoint)
        .def("setBrushOrigin", &setBrushOriginXY)
        .def("setRenderHints", &setRenderHints)
        .def("setRenderHint", &setRenderHint2)
        .def("setRenderHint", &setRenderHint1)
        .property("brush", &brush, &setBrushBrush)
        .property("brushOrigin", &brushOrigin, &setBrushOriginPoint)
        .property("font", &font, &setFont)
        .property("pen", &pen, &setPenPen)
        .property("background", &background, &setBackground)
        .property("backgroundMode", &backgroundMode, &setBackgroundMode)
        .property("opacity", &opacity, &setOpacity)
        .property("renderHints", &renderHints, &addRenderHints)
        .def("drawArc", &drawArcRect)
        .def("drawArc", &drawArc)
        .def("drawChord", &drawChordRect)
        .def("drawChord", &drawChord)
        .def("drawConvexPolygon", &drawConvexPolygon)
        .def("drawEllipse", &drawEllipseRect)
        .def("drawEllipse", &drawEllipse)
        .def("drawEllipse", &drawEllipseCenter)
        .def("drawLine", &drawLineLine)
        .def("drawLine", &drawLinePoints)
        .def("drawLine", &drawLine)
        .def("drawLines", &drawLines)
        .def("drawPie", &drawPieRect)
        .def("drawPie", &drawPie)
        .def("drawPoint", &drawPointPoint)
        .def("drawPoint", &drawPoint)
        .def("drawPoints", &drawPoints)
        .def("drawPolygon", &drawPolygonRule)
        .def("drawPolygon", &drawPolygon)
        .def("drawPolyline", &drawPolyline)
        .def("drawRect", &drawRectRect)
        .def("drawRect", &drawRect)
        .def("drawRects", &drawRects)
        .def("drawRoundedRect", &roundedRectMode)
        .def("drawRoundedRect", &roundedMode)
        .def("drawRoundedRect", &roundedRect)
        .def("drawRoundedRect", &rounded)
        .def("drawText", &drawTextPoint)
        .def("drawText", &drawTextXY)
        .def("drawText", &drawTextRect)
        .def("drawText", &drawTextNumbers)
        .def("eraseRect", &eraseRectRect)
        .def("eraseRect", &eraseRect)
        .def("fillRect", &fillRectBrush)
        .def("fillRect", &fillRectColor)
        .def("fillRect", &fillRectGlobal)
        .def("fillRect", &fillNumbersBrush)
        .def("fillRect", &fillNumbersColor)
        .def("fillRect", &fillNumbersGlobal)
        .def("drawImage", &drawImageTarget)
        .def("drawImage", &drawImagePoint)
        .def("drawImage", &drawImageTargetSource)
        .def("drawImage", &drawImagePointSource)
        .def("drawImage", &drawImageTargetSource3)
        .def("drawImage", &drawImagePointSource3)
        .def("drawImage", &drawImage8)
        .def("drawImage", &drawImage7)
        .def("drawImage", &drawImage6)
        .def("drawImage", &drawImage5)
        .def("drawImage", &drawImage4)
        .def("drawImage", &drawImage3);
}
