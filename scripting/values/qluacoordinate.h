#ifndef QLUACOORDINATE_H
#define QLUACOORDINATE_H

// Coordinates and sizes from scripts. Lua numbers are doubles, any of them
// may arrive (2^31, 1e300, NaN), while Qt keeps geometry in int and adds it up
// in int, inline in its headers: a rectangle's right edge is x + width - 1, a
// line's dx is x2 - x1, a translation adds. Every coordinate, size, point,
// line and rectangle a script gives a bound member goes through the one
// conversion here: clamped to +-(2^30 - 1), where the sum or difference of
// two never overflows; a fraction is dropped and NaN reads as 0.

#include <luabind/luabind.hpp>

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

constexpr int luaCoordinateBound = (1 << 30) - 1;

inline int luaCoordinate(qint64 number)
{
    constexpr qint64 bound = luaCoordinateBound;
    return int(number < -bound ? -bound : number > bound ? bound : number);
}
inline int luaCoordinate(double number)
{
    constexpr double bound = luaCoordinateBound;
    if (std::isnan(number))
        return 0;
    return int(number < -bound ? -bound : number > bound ? bound : number);
}
inline int luaCoordinate(int number)
{
    return luaCoordinate(qint64(number));
}

inline QPoint luaPoint(const QPoint &p)
{
    return QPoint(luaCoordinate(p.x()), luaCoordinate(p.y()));
}
inline QSize luaSize(const QSize &s)
{
    return QSize(luaCoordinate(s.width()), luaCoordinate(s.height()));
}
inline QLine luaLine(const QLine &l)
{
    return QLine(luaPoint(l.p1()), luaPoint(l.p2()));
}
// The rectangle at x, y of width w and height h, its far edges clamped too.
inline QRect luaRect(qint64 x, qint64 y, qint64 w, qint64 h)
{
    const int left = luaCoordinate(x);
    const int top = luaCoordinate(y);
    return QRect(QPoint(left, top), QPoint(luaCoordinate(left + w - 1), luaCoordinate(top + h - 1)));
}
// A rectangle with its edges clamped (Qt's own rectangles may reach further).
inline QRect luaRect(const QRect &r)
{
    return QRect(luaPoint(r.topLeft()), luaPoint(r.bottomRight()));
}

// A parameter of a bound function that is a coordinate or a size: any Lua
// number, clamped by luaCoordinate; it reads as the int it holds.
struct QLuaCoordinate
{
    QLuaCoordinate(qint64 number = 0)
        : value(luaCoordinate(number))
    {
    }
    operator int() const { return value; }
    int value;
};

namespace luabind {

template <>
struct default_converter<QLuaCoordinate> : native_converter_base<QLuaCoordinate>
{
    static int compute_score(lua_State *L, int index)
    {
        return lua_type(L, index) == LUA_TNUMBER ? 0 : -1;
    }
    QLuaCoordinate from(lua_State *L, int index) { return QLuaCoordinate(luaCoordinate(double(lua_tonumber(L, index)))); }
    void to(lua_State *L, QLuaCoordinate value) { lua_pushinteger(L, value.value); }
};
template <>
struct default_converter<const QLuaCoordinate &> : default_converter<QLuaCoordinate>
{
};

} // namespace luabind

#endif // QLUACOORDINATE_H
