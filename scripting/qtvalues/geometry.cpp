/*
 * Gives Lua scripts the classes "Point", "Line", "Rect", "Size" and "Margins" over Qt's integer
 * geometry types. Numbers arrive as QLuaCoordinate, and points and sizes that get stored pass
 * through luaPoint or luaCoordinate again, since they may come from Qt rather than from a script.
 * Each class has a property table listing the setters for its table constructor and for calling a
 * value with a table. The bind functions at the end join these tables, the setters and Qt's own
 * getters.
 */
#include "qtvalues/geometry.h"

#include "values/qluacoordinate.h"
#include "values/qluamembers.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/operator.hpp>

#include <QLine>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

using luabind::class_;
using luabind::constructor;

namespace {

// Every number a script gives these values is a coordinate (luaCoordinate):
// a point, size, line or rectangle a script makes stays where Qt's sums of
// two of them cannot overflow.
void setPointX(QPoint &p, QLuaCoordinate v) { p.setX(v); }
void setPointY(QPoint &p, QLuaCoordinate v) { p.setY(v); }

// A function rather than a plain variable, because luaApplyTable and luaConstructFromTable take
// its address as a template argument. The table is built once, at the first call, and shared from
// then on.
const QLuaPropertyTable<QPoint> &pointTable()
{
    static const QLuaPropertyTable<QPoint> table = QLuaPropertyTable<QPoint>()
        .addInt("x", &setPointX)
        .addInt("y", &setPointY);
    return table;
}

// The points are objects: a table constructor does not apply them.
const QLuaPropertyTable<QLine> &lineTable()
{
    // Empty but still needed: the two table templates in bindLine require an accessor for each
    // class.
    static const QLuaPropertyTable<QLine> table;
    return table;
}

// QRect keeps its edges and works out its width as right - left + 1 in int:
// a rectangle a script makes or changes keeps its edges within the
// coordinates' bound, the far edges included.
void setRectX(QRect &r, QLuaCoordinate v) { r.setX(v); }
// Moves the top edge and leaves the bottom where it is, so the height changes: with top 0 and
// bottom 9, setting y to 4 leaves a height of 6. setRectX does the same with left and width.
void setRectY(QRect &r, QLuaCoordinate v) { r.setY(v); }
// The far edge is the last pixel inside the rectangle. One set before the left or top edge is kept
// as it is, and the width or height is then 0 or less.
void setRectRight(QRect &r, QLuaCoordinate v) { r.setRight(v); }
void setRectBottom(QRect &r, QLuaCoordinate v) { r.setBottom(v); }
// Worked out in 64 bits, so the sum cannot overflow before luaCoordinate sees it. With left 10 and
// width 5 the right edge is 14, and 14 - 10 + 1 gives 5 back; width 0 puts it at 9, just before
// the left.
void setRectWidthTo(QRect &r, qint64 w) { r.setRight(luaCoordinate(qint64(r.left()) + w - 1)); }
void setRectHeightTo(QRect &r, qint64 h) { r.setBottom(luaCoordinate(qint64(r.top()) + h - 1)); }
// The width has been held to the bound as an argument, but left + width may still pass it, which
// is why setRectWidthTo looks at the edge again.
void setRectWidth(QRect &r, QLuaCoordinate w) { setRectWidthTo(r, w); }
void setRectHeight(QRect &r, QLuaCoordinate h) { setRectHeightTo(r, h); }
// The position stays and the far edges move. The size may come from Qt, so its numbers are brought
// to the bound before they are used.
void setRectSize(QRect &r, const QSize &s)
{
    setRectWidthTo(r, luaCoordinate(s.width()));
    setRectHeightTo(r, luaCoordinate(s.height()));
}
// A corner setter moves two edges and keeps the opposite corner, so it resizes rather than moves:
// with corners (0, 0) and (9, 9), a top left of (2, 3) leaves 8 by 7.
void setRectTopLeft(QRect &r, const QPoint &p) { r.setTopLeft(luaPoint(p)); }
void setRectTopRight(QRect &r, const QPoint &p) { r.setTopRight(luaPoint(p)); }
void setRectBottomLeft(QRect &r, const QPoint &p) { r.setBottomLeft(luaPoint(p)); }
void setRectBottomRight(QRect &r, const QPoint &p) { r.setBottomRight(luaPoint(p)); }
// luaRect takes the four numbers together, so that the far edges they lead to are held to the
// bound as well as the numbers themselves.
void initRect(const luabind::argument &self, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w,
              QLuaCoordinate h)
{
    adoptLuaInstance(self, std::make_unique<QRect>(luaRect(x, y, w, h)));
}
// Both corners lie inside the rectangle: (0, 0) and (9, 9) make it 10 by 10. The corners are not
// swapped when given the other way round.
void initRectCorners(const luabind::argument &self, const QPoint &topLeft, const QPoint &bottomRight)
{
    adoptLuaInstance(self, std::make_unique<QRect>(luaPoint(topLeft), luaPoint(bottomRight)));
}
void initRectSized(const luabind::argument &self, const QPoint &topLeft, const QSize &size)
{
    // Ends in the same luaRect as the form with four numbers: a point (1, 2) and a size of 3 by 4
    // give right 3 and bottom 5.
    const QPoint p = luaPoint(topLeft);
    adoptLuaInstance(self, std::make_unique<QRect>(luaRect(p.x(), p.y(), luaCoordinate(size.width()),
                                                           luaCoordinate(size.height()))));
}

// Position before size, and the far edges last, so that a table giving both
// the position and the size makes that rectangle in every run.
const QLuaPropertyTable<QRect> &rectTable()
{
    // From an empty rectangle, {x = 5, width = 10} sets left to 5, then right to 5 + 10 - 1 = 14.
    // The other way round, width would put right at 9 and x would then cut the width to 5. With
    // right = 20 given as well, the last step wins and the width becomes 16.
    static const QLuaPropertyTable<QRect> table = QLuaPropertyTable<QRect>()
        .addInt("x", &setRectX)
        .addInt("y", &setRectY)
        .addInt("left", &setRectX)
        .addInt("top", &setRectY)
        .addInt("width", &setRectWidth)
        .addInt("w", &setRectWidth)
        .addInt("height", &setRectHeight)
        .addInt("h", &setRectHeight)
        .addInt("right", &setRectRight)
        .addInt("bottom", &setRectBottom);
    return table;
}

void setSizeWidth(QSize &s, QLuaCoordinate v) { s.setWidth(v); }
void setSizeHeight(QSize &s, QLuaCoordinate v) { s.setHeight(v); }

// "w" and "h" are second names for the same two setters. A default QSize is -1 by -1, so a side
// that nothing sets stays -1 and the size is not valid.
const QLuaPropertyTable<QSize> &sizeTable()
{
    static const QLuaPropertyTable<QSize> table = QLuaPropertyTable<QSize>()
        .addInt("width", &setSizeWidth)
        .addInt("w", &setSizeWidth)
        .addInt("height", &setSizeHeight)
        .addInt("h", &setSizeHeight);
    return table;
}

void setMarginsLeft(QMargins &m, QLuaCoordinate v) { m.setLeft(v); }
void setMarginsRight(QMargins &m, QLuaCoordinate v) { m.setRight(v); }
void setMarginsTop(QMargins &m, QLuaCoordinate v) { m.setTop(v); }
void setMarginsBottom(QMargins &m, QLuaCoordinate v) { m.setBottom(v); }

// The four margins are separate fields, so unlike in rectTable the order of the entries does not
// change the result.
const QLuaPropertyTable<QMargins> &marginsTable()
{
    static const QLuaPropertyTable<QMargins> table = QLuaPropertyTable<QMargins>()
        .addInt("left", &setMarginsLeft)
        .addInt("right", &setMarginsRight)
        .addInt("top", &setMarginsTop)
        .addInt("bottom", &setMarginsBottom);
    return table;
}

// A line moved or made keeps its ends within the coordinates' bound, so that
// its dx and dy (a difference Qt works out in int) stay in range.
QLine translatedLine(const QLine &line, qint64 dx, qint64 dy)
{
    // The sums are made in 64 bits because dx and dy are, and each end is checked on its own. The
    // line from (0, 0) to (10, 5) moved by 3, 4 runs from (3, 4) to (13, 9); its length and
    // direction stay the same.
    return QLine(luaCoordinate(line.x1() + dx), luaCoordinate(line.y1() + dy), luaCoordinate(line.x2() + dx),
                 luaCoordinate(line.y2() + dy));
}
// The new line is complete, with all its ends checked, before it replaces the old one.
void translateLine(QLine &line, QLuaCoordinate dx, QLuaCoordinate dy) { line = translatedLine(line, dx, dy); }
// The offset's own numbers are held to the bound first, as it may be a point from Qt.
void translateLineBy(QLine &line, const QPoint &offset)
{
    line = translatedLine(line, luaCoordinate(offset.x()), luaCoordinate(offset.y()));
}
// The "translated" forms return a new line and leave this one unchanged; the "translate" forms
// change it in place.
QLine translatedLineXY(const QLine &line, QLuaCoordinate dx, QLuaCoordinate dy)
{
    return translatedLine(line, dx, dy);
}
QLine translatedLineBy(const QLine &line, const QPoint &offset)
{
    return translatedLine(line, luaCoordinate(offset.x()), luaCoordinate(offset.y()));
}
// Bound in place of QLine's own constructor from two points, which would take the points without
// luaPoint.
void initLinePoints(const luabind::argument &self, const QPoint &p1, const QPoint &p2)
{
    adoptLuaInstance(self, std::make_unique<QLine>(luaPoint(p1), luaPoint(p2)));
}
// The arguments are coordinates already, so they need no second check here.
void setLine(QLine &line, QLuaCoordinate x1, QLuaCoordinate y1, QLuaCoordinate x2, QLuaCoordinate y2)
{
    line.setLine(x1, y1, x2, y2);
}
void setLinePoints(QLine &line, const QPoint &p1, const QPoint &p2) { line.setPoints(luaPoint(p1), luaPoint(p2)); }
void setLineP1(QLine &line, const QPoint &p) { line.setP1(luaPoint(p)); }
void setLineP2(QLine &line, const QPoint &p) { line.setP2(luaPoint(p)); }
// In 64 bits: a line from the toolkit may reach further than a script's.
double lineDx(const QLine &line) { return double(qint64(line.x2()) - line.x1()); }
// Widening the first operand makes the whole subtraction 64-bit: from -2,000,000,000 to
// 2,000,000,000 the answer is 4,000,000,000, more than an int holds. A double carries it to Lua
// exactly.
double lineDy(const QLine &line) { return double(qint64(line.y2()) - line.y1()); }

// Returns a new rectangle, an empty one when the two do not overlap. Scripts reach it as both
// "intersect" and "intersected"; neither changes its operands.
QRect intersectedRect(const QRect &a, const QRect &b)
{
    return a.intersected(b);
}

// Edges count as inside: a rectangle with right edge 9 meets one whose left edge is 9, but not one
// that starts at 10.
bool rectsIntersect(const QRect &a, const QRect &b)
{
    return a.intersects(b);
}

// With proper set, a point on an edge does not count: for edges 0 and 9, x = 9 is inside without
// it and outside with it.
bool containsXYProper(const QRect &r, QLuaCoordinate x, QLuaCoordinate y, bool proper)
{
    return r.contains(x, y, proper);
}

// A function of its own because a default argument of Qt's contains is not visible to luabind
// through a function's address.
bool containsXY(const QRect &r, QLuaCoordinate x, QLuaCoordinate y)
{
    return r.contains(x, y);
}

// The point is compared and not stored, so it does not go through luaPoint.
bool containsPoint(const QRect &r, const QPoint &p, bool proper)
{
    return r.contains(p, proper);
}

// A rectangle that is not empty contains itself without proper, but not with it, since the edges
// then have to lie strictly inside.
bool containsRect(const QRect &r, const QRect &other, bool proper)
{
    return r.contains(other, proper);
}

} // namespace

// "__init" with a table serves the constructor form, Point{x = 1, y = 2}; "__call" applies a table
// to a point that exists already.
luabind::scope bindPoint()
{
    return class_<QPoint>("Point")
        .def(constructor<>())
        .def(constructor<QLuaCoordinate, QLuaCoordinate>())
        .def("__call", &luaApplyTable<QPoint, &pointTable>)
        .def("__init", &luaConstructFromTable<QPoint, &pointTable>)
        .property("x", &luaGetter<&QPoint::x>, &setPointX)
        .property("y", &luaGetter<&QPoint::y>, &setPointY);
}

// x1, y1, x2 and y2 can be read but not assigned; the ends change through p1, p2, setLine,
// setPoints and translate. dx and dy use the 64-bit functions above in place of QLine's own.
luabind::scope bindLine()
{
    return class_<QLine>("Line")
        .def(constructor<>())
        .def("__init", &initLinePoints)
        .def(constructor<QLuaCoordinate, QLuaCoordinate, QLuaCoordinate, QLuaCoordinate>())
        .def("__call", &luaApplyTable<QLine, &lineTable>)
        .def("__init", &luaConstructFromTable<QLine, &lineTable>)
        .def("setLine", &setLine)
        .def("setPoints", &setLinePoints)
        .def("translate", &translateLine)
        .def("translate", &translateLineBy)
        .def("translated", &translatedLineXY)
        .def("translated", &translatedLineBy)
        .property("isNull", &luaGetter<&QLine::isNull>)
        .property("x1", &luaGetter<&QLine::x1>)
        .property("x2", &luaGetter<&QLine::x2>)
        .property("y1", &luaGetter<&QLine::y1>)
        .property("y2", &luaGetter<&QLine::y2>)
        .property("dx", &lineDx)
        .property("dy", &lineDy)
        .property("p1", &luaGetter<&QLine::p1>, &setLineP1)
        .property("p2", &luaGetter<&QLine::p2>, &setLineP2);
}

// x and left are one edge under two names, as are y and top. Assigning any of them resizes the
// rectangle; center can be read but not set.
luabind::scope bindRect()
{
    return class_<QRect>("Rect")
        .def(constructor<>())
        .def("__init", &initRectCorners)
        .def("__init", &initRectSized)
        .def("__init", &initRect)
        .def("__call", &luaApplyTable<QRect, &rectTable>)
        .def("__init", &luaConstructFromTable<QRect, &rectTable>)
        .def("intersect", &intersectedRect)
        .def("intersected", &intersectedRect)
        .def("intersects", &rectsIntersect)
        .def("contains", &containsXYProper)
        .def("contains", &containsXY)
        .def("contains", &containsPoint)
        .def("contains", &containsRect)
        .property("x", &luaGetter<&QRect::x>, &setRectX)
        .property("y", &luaGetter<&QRect::y>, &setRectY)
        .property("left", &luaGetter<&QRect::left>, &setRectX)
        .property("right", &luaGetter<&QRect::right>, &setRectRight)
        .property("width", &luaGetter<&QRect::width>, &setRectWidth)
        .property("height", &luaGetter<&QRect::height>, &setRectHeight)
        .property("w", &luaGetter<&QRect::width>, &setRectWidth)
        .property("h", &luaGetter<&QRect::height>, &setRectHeight)
        .property("top", &luaGetter<&QRect::top>, &setRectY)
        .property("bottom", &luaGetter<&QRect::bottom>, &setRectBottom)
        .property("topLeft", &luaGetter<&QRect::topLeft>, &setRectTopLeft)
        .property("topRight", &luaGetter<&QRect::topRight>, &setRectTopRight)
        .property("bottomLeft", &luaGetter<&QRect::bottomLeft>, &setRectBottomLeft)
        .property("bottomRight", &luaGetter<&QRect::bottomRight>, &setRectBottomRight)
        .property("size", &luaGetter<&QRect::size>, &setRectSize)
        .property("center", &luaGetter<&QRect::center>);
}

luabind::scope bindSize()
{
    return class_<QSize>("Size")
        .def(constructor<>())
        .def(constructor<QLuaCoordinate, QLuaCoordinate>())
        .def("__call", &luaApplyTable<QSize, &sizeTable>)
        .def("__init", &luaConstructFromTable<QSize, &sizeTable>)
        .property("width", &luaGetter<&QSize::width>, &setSizeWidth)
        .property("w", &luaGetter<&QSize::width>, &setSizeWidth)
        .property("height", &luaGetter<&QSize::height>, &setSizeHeight)
        .property("h", &luaGetter<&QSize::height>, &setSizeHeight);
}

// The four numbers follow QMargins' order of left, top, right, bottom: Margins(1, 2, 3, 4) has top
// 2 and right 3.
luabind::scope bindMargins()
{
    return class_<QMargins>("Margins")
        .def(constructor<>())
        .def(constructor<QLuaCoordinate, QLuaCoordinate, QLuaCoordinate, QLuaCoordinate>())
        .def("__call", &luaApplyTable<QMargins, &marginsTable>)
        .def("__init", &luaConstructFromTable<QMargins, &marginsTable>)
        .property("left", &luaGetter<&QMargins::left>, &setMarginsLeft)
        .property("right", &luaGetter<&QMargins::right>, &setMarginsRight)
        .property("top", &luaGetter<&QMargins::top>, &setMarginsTop)
        .property("bottom", &luaGetter<&QMargins::bottom>, &setMarginsBottom);
}
