#ifndef QLUAMEMBERS_H
#define QLUAMEMBERS_H

// Helpers for binding Qt classes with luabind.
//
// luabind deduces signatures from plain member pointers, but since C++17
// `noexcept` is part of a function's type and Qt 6 marks most accessors with
// it: such members are bound through `luaGetter<&QPoint::x>` and
// `luaSetter<&QPoint::setX>`, free functions taking the object first.
//
// Table constructors (`Point{x = 1, y = 2}`) and table calls (`p{x = 3}`)
// apply a table through a QLuaPropertyTable: keys without regard to case, in
// the table's fixed order rather than the table's traversal order (which
// differs from state to state), so `Rect{x = 1, w = 5}` means the same in
// every run.

#include <luabind/class.hpp>
#include <luabind/detail/constructor.hpp>
#include <luabind/object.hpp>

#include "values/qluacoordinate.h"

#include <QByteArray>

#include <algorithm>
#include <functional>
#include <string>
#include <memory>
#include <utility>
#include <vector>

namespace luamembers_detail {

template <class F>
struct Member;
template <class C, class R>
struct Member<R (C::*)() const>
{
    using Class = C;
    using Result = R;
};
template <class C, class R>
struct Member<R (C::*)() const noexcept>
{
    using Class = C;
    using Result = R;
};
template <class C, class A>
struct Member<void (C::*)(A)>
{
    using Class = C;
    using Argument = A;
};
template <class C, class A>
struct Member<void (C::*)(A) noexcept>
{
    using Class = C;
    using Argument = A;
};

template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

} // namespace luamembers_detail

// The result of a const member without arguments, copied out.
template <auto Get>
luamembers_detail::Plain<typename luamembers_detail::Member<decltype(Get)>::Result>
luaGetter(const typename luamembers_detail::Member<decltype(Get)>::Class &object)
{
    return (object.*Get)();
}

// A member taking one argument.
template <auto Set>
void luaSetter(typename luamembers_detail::Member<decltype(Set)>::Class &object,
               typename luamembers_detail::Member<decltype(Set)>::Argument value)
{
    (object.*Set)(value);
}

// Makes value the C++ instance of the Lua object being constructed (self of an
// "__init"); Lua owns it from then on.
template <class T>
void adoptLuaInstance(const luabind::argument &self, std::unique_ptr<T> value)
{
    using namespace luabind::detail;
    using Holder = pointer_holder<std::unique_ptr<T>, T>;
    object_rep *rep = luabind::touserdata<object_rep>(self);
    void *naked = value.get();
    void *storage = rep->allocate(sizeof(Holder));
    rep->set_instance(new (storage) Holder(std::move(value), registered_class<T>::id, naked));
}

// The keys a table may set on a T, in the order they are applied.
template <class T>
class QLuaPropertyTable
{
public:
    // Applies one value; returns without effect when the value has the wrong
    // Lua type.
    using Setter = std::function<void(T &, const luabind::object &)>;

    // Adds a key (matched without regard to case) applied after every key
    // added before it.
    QLuaPropertyTable &add(const char *key, Setter setter)
    {
        m_entries.push_back({QByteArray(key).toLower(), std::move(setter)});
        return *this;
    }
    // A key taking an integer: a number, its fraction dropped.
    QLuaPropertyTable &addInt(const char *key, void (*set)(T &, int))
    {
        return add(key, [set](T &object, const luabind::object &value) {
            if (luabind::type(value) == LUA_TNUMBER)
                set(object, luabind::object_cast<int>(value));
        });
    }
    // A key taking a coordinate or a size (luaCoordinate).
    QLuaPropertyTable &addInt(const char *key, void (*set)(T &, QLuaCoordinate))
    {
        return add(key, [set](T &object, const luabind::object &value) {
            if (luabind::type(value) == LUA_TNUMBER)
                set(object, QLuaCoordinate(luaCoordinate(luabind::object_cast<double>(value))));
        });
    }

    // A key taking a number as Lua holds it (for luaEnum and luaInteger).
    QLuaPropertyTable &addNumber(const char *key, void (*set)(T &, double))
    {
        return add(key, [set](T &object, const luabind::object &value) {
            if (luabind::type(value) == LUA_TNUMBER)
                set(object, luabind::object_cast<double>(value));
        });
    }

    // Applies the table's keys that this map holds; other keys and values of
    // the wrong type are skipped. Nothing happens when table is no table.
    void apply(T &object, const luabind::object &table) const
    {
        if (luabind::type(table) != LUA_TTABLE)
            return;
        // Gathered first: a key may be spelled in several cases, and the
        // spelling that sorts first wins, whatever the traversal order.
        std::vector<std::pair<QByteArray, std::pair<QByteArray, luabind::object>>> found;
        for (luabind::iterator it(table), end; it != end; ++it) {
            luabind::object key = it.key();
            if (luabind::type(key) != LUA_TSTRING)
                continue;
            const QByteArray spelled(luabind::object_cast<std::string>(key).c_str());
            const QByteArray lower = spelled.toLower();
            bool known = false;
            for (const auto &entry : m_entries)
                known = known || entry.first == lower;
            if (!known)
                continue;
            auto same = std::find_if(found.begin(), found.end(), [&](const auto &f) { return f.first == lower; });
            if (same == found.end())
                found.push_back({lower, {spelled, luabind::object(*it)}});
            else if (spelled < same->second.first)
                same->second = {spelled, luabind::object(*it)};
        }
        for (const auto &entry : m_entries) {
            for (const auto &f : found) {
                if (f.first == entry.first)
                    entry.second(object, f.second.second);
            }
        }
    }

private:
    std::vector<std::pair<QByteArray, Setter>> m_entries;
};

// "__init" of a table constructor: a default T with the table applied.
template <class T, const QLuaPropertyTable<T> &(*Table)()>
void luaConstructFromTable(const luabind::argument &self, const luabind::object &table)
{
    auto value = std::make_unique<T>();
    Table().apply(*value, table);
    adoptLuaInstance(self, std::move(value));
}

// "__call" of a table call: applies the table to the object and returns the
// same Lua value.
template <class T, const QLuaPropertyTable<T> &(*Table)()>
luabind::object luaApplyTable(const luabind::argument &self, const luabind::object &table)
{
    lua_State *L = self.interpreter();
    self.push(L);
    luabind::object object(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    if (T *value = luabind::object_cast_nothrow<T *>(object).get_value_or(nullptr))
        Table().apply(*value, table);
    return object;
}

#endif // QLUAMEMBERS_H
