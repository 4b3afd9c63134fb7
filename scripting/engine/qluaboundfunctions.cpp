#include "engine/qluaboundfunctions.h"

#include "engine/qluaboundcallobserver.h"

#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaobjecttree.h"
#include "reference/qscriptreflection.h"
#include "values/qluaenums.h"
#include "values/qluavalues.h"

#include <luabind/detail/call.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/error.hpp>
#include <luabind/make_function.hpp>
#include <lua.hpp>

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Whether text begins as Lua's positions do ("name:12: ").
bool startsWithPosition(const char *text)
{
    const char *colon = std::strstr(text, ": ");
    for (; colon; colon = std::strstr(colon + 2, ": ")) {
        const char *digits = colon;
        while (digits > text && std::isdigit(static_cast<unsigned char>(digits[-1])))
            --digits;
        if (digits < colon && digits > text && digits[-1] == ':')
            return true;
    }
    return false;
}

// The message of the exception being handled, in Lua's words: its text after
// the script position, never a C++ type's name. Nothing is made on the stack
// here: inside a handler, a Lua error (an allocation failing at the run's
// budget) would jump out of it. keepTop: a luabind::error whose error value,
// on the stack already, is no string: that value is raised as it is.
struct ExceptionMessage
{
    std::string text;
    bool keepTop = false;
};
ExceptionMessage exceptionMessage(lua_State *L)
{
    ExceptionMessage message;
    try {
        throw;
    } catch (const luabind::error &) {
        // What its thrower pushed: luaL_where's text (empty when the caller
        // is C), or what a Lua function the call ran raised.
        if (lua_gettop(L) > 0 && lua_type(L, -1) != LUA_TSTRING) {
            message.keepTop = true;
            return message;
        }
        message.text = "error";
        if (lua_gettop(L) > 0) {
            size_t size = 0;
            const char *text = lua_tolstring(L, -1, &size);
            message.text.assign(text, size);
            lua_pop(L, 1);
        }
        if (!startsWithPosition(message.text.c_str()))
            message.text = luaScriptPosition(L) + message.text;
    } catch (const QLuaPositionedError &e) {
        message.text = e.what();
    } catch (const std::bad_alloc &) {
        message.text = luaScriptPosition(L) + "not enough memory";
    } catch (const std::exception &e) {
        message.text = luaScriptPosition(L) + e.what();
    } catch (const char *text) {
        message.text = luaScriptPosition(L) + text;
    } catch (...) {
        message.text = luaScriptPosition(L) + "unknown error in a bound call";
    }
    return message;
}

int pushTextOf(lua_State *L)
{
    const auto *text = static_cast<const std::string *>(lua_touserdata(L, 1));
    lua_pushlstring(L, text->data(), text->size());
    return 1;
}

// Pushes text, in protected mode: with the run at its budget, Lua's own
// "not enough memory" comes instead (a string Lua keeps made).
void pushMessage(lua_State *L, const std::string &text)
{
    lua_pushcfunction(L, &pushTextOf);
    lua_pushlightuserdata(L, const_cast<std::string *>(&text));
    lua_pcall(L, 1, 1, 0);
}

// Pushes the message of an exception caught (exceptionMessage).
void pushCaught(lua_State *L, const ExceptionMessage &message)
{
    if (!message.keepTop)
        pushMessage(L, message.text);
}

// What luabind's entry point does, bracketed as a bound call and with its
// argument errors said in Lua's terms. Upvalues: luabind's function object
// and its tag (so that luabind still knows the function for its own), and for
// a property's setter the property's name.
int guardedEntry(lua_State *L)
{
    const auto *impl =
        *static_cast<const luabind::detail::function_object *const *>(lua_touserdata(L, lua_upvalueindex(1)));
    const int arguments = lua_gettop(L);
    noteLuaBoundCall(L, impl);
    int results = 0;
    bool error = false;
    {
        const QLuaBoundCall call(L, arguments);
        ExceptionMessage caught;
        try {
            luabind::detail::invoke_context context;
            results = impl->call(L, context);
            if (!context) {
                context.format_error(L, impl);
                error = true;
                const char *property =
                    lua_type(L, lua_upvalueindex(3)) == LUA_TSTRING ? lua_tostring(L, lua_upvalueindex(3)) : nullptr;
                const QString text = scriptCallArgumentError(L, -1, arguments, property);
                if (!text.isEmpty()) {
                    pushMessage(L, luaScriptPosition(L) + text.toStdString());
                    lua_replace(L, -2);
                }
            }
        } catch (...) {
            error = true;
            caught = exceptionMessage(L);
        }
        if (error && !caught.text.empty())
            pushCaught(L, caught);
        // Children the call added past a bound are taken back before Qt
        // walks them; the call's own error, if any, is the one raised.
        if (luaObjectTreesUnsettled()) {
            const QString refused = luaSettleObjectTrees();
            if (!refused.isEmpty() && !error) {
                error = true;
                pushMessage(L, luaScriptPosition(L) + refused.toStdString());
            }
        }
    }
    // Outside the bracket: Lua's error and yield jump over this frame.
    if (!error)
        QLuaBoundCall::afterCall(L);
    if (error)
        return lua_error(L);
    if (results < 0)
        return lua_yield(L, -results - 1);
    return results;
}

// luabind's own metamethods of its instances and classes (operators,
// __tostring, __index) read an object through its holder, which throws once
// the object is gone: nothing of luabind's catches that there, and a C++
// exception must not cross Lua's frames. The guard holds the metamethod's
// upvalues where it had them, then the metamethod itself, and calls it as
// it was called.
int guardedMetamethod(lua_State *L)
{
    int last = 1;
    while (lua_type(L, lua_upvalueindex(last + 1)) != LUA_TNONE)
        ++last;
    const lua_CFunction original = *static_cast<const lua_CFunction *>(lua_touserdata(L, lua_upvalueindex(last)));
    int results = 0;
    bool error = false;
    {
        ExceptionMessage caught;
        try {
            results = original(L);
        } catch (...) {
            error = true;
            caught = exceptionMessage(L);
        }
        if (error)
            pushCaught(L, caught);
    }
    if (error)
        return lua_error(L);
    return results;
}

// Puts the guard in front of each metamethod of the metatable at index that
// is a C function. The integer keys stay: luabind knows its metatables by
// what they hold there.
void guardMetamethods(lua_State *L, int index)
{
    index = lua_absindex(L, index);
    if (!lua_istable(L, index))
        return;
    std::vector<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1) && lua_tocfunction(L, -1) != &guardedMetamethod) {
            const char *name = lua_tostring(L, -2);
            if (std::strncmp(name, "__", 2) == 0 && std::strcmp(name, "__gc") != 0)
                names.emplace_back(name);
        }
        lua_pop(L, 1);
    }
    for (const std::string &name : names) {
        lua_getfield(L, index, name.c_str());
        const int function = lua_gettop(L);
        const lua_CFunction original = lua_tocfunction(L, function);
        int upvalues = 0;
        while (lua_getupvalue(L, function, upvalues + 1))
            ++upvalues;
        *static_cast<lua_CFunction *>(lua_newuserdata(L, sizeof(lua_CFunction))) = original;
        lua_pushcclosure(L, &guardedMetamethod, upvalues + 1);
        lua_setfield(L, index, name.c_str());
        lua_settop(L, function - 1);
    }
}

bool isLuabindFunction(lua_State *L, int index)
{
    return lua_iscfunction(L, index) && lua_tocfunction(L, index) != &guardedEntry
           && luabind::detail::is_luabind_function(L, index);
}

class Guard
{
public:
    explicit Guard(lua_State *L)
        : m_L(L)
    {
        // Each function once: luabind copies a base's members into each
        // derived class's table, and those copies must stay the same value.
        lua_newtable(L);
        m_done = lua_gettop(L);
    }
    // Puts the stack back as it was when the guard began.
    ~Guard() { lua_settop(m_L, m_done - 1); }

    // Every entry of the table at index.
    void table(int index)
    {
        lua_State *L = m_L;
        index = lua_absindex(L, index);
        lua_pushnil(L);
        while (lua_next(L, index)) {
            const char *key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : nullptr;
            if (isLuabindFunction(L, -1)) {
                guarded(lua_gettop(L), nullptr);
                lua_pushvalue(L, -3);
                lua_insert(L, -2);
                lua_rawset(L, index);
            } else if (lua_tocfunction(L, -1) == &luabind::detail::property_tag) {
                property(lua_gettop(L), key);
            } else if (lua_iscfunction(L, -1)) {
                quickPath(lua_gettop(L), nullptr);
            }
            lua_pop(L, 1);
        }
    }

private:
    // Pushes the guarded form of the luabind function at index.
    void guarded(int index, const char *propertyName)
    {
        lua_State *L = m_L;
        lua_pushvalue(L, index);
        lua_rawget(L, m_done);
        if (!lua_isnil(L, -1))
            return;
        lua_pop(L, 1);
        lua_getupvalue(L, index, 1);
        lua_getupvalue(L, index, 2);
        int upvalues = 2;
        if (propertyName) {
            lua_pushstring(L, propertyName);
            ++upvalues;
        }
        lua_pushcclosure(L, &guardedEntry, upvalues);
        lua_pushvalue(L, index);
        lua_pushvalue(L, -2);
        lua_rawset(L, m_done);
    }

    // A C function put in front of a luabind function keeps it as its first
    // upvalue, and calls it from there.
    void quickPath(int index, const char *propertyName)
    {
        lua_State *L = m_L;
        if (!lua_getupvalue(L, index, 1))
            return;
        if (isLuabindFunction(L, -1)) {
            guarded(lua_gettop(L), propertyName);
            lua_setupvalue(L, index, 1);
        }
        lua_pop(L, 1);
    }

    // A property's entry holds its getter and its setter as upvalues 1 and 2.
    void property(int index, const char *name)
    {
        lua_State *L = m_L;
        lua_pushvalue(L, index);
        lua_rawget(L, m_done);
        const bool done = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (done)
            return;
        lua_pushvalue(L, index);
        lua_pushboolean(L, 1);
        lua_rawset(L, m_done);
        for (int n = 1; n <= 2; ++n) {
            if (!lua_getupvalue(L, index, n))
                continue;
            const int accessor = lua_gettop(L);
            const char *setterOf = n == 2 ? name : nullptr;
            if (isLuabindFunction(L, accessor)) {
                guarded(accessor, setterOf);
                lua_setupvalue(L, index, n);
            } else if (lua_iscfunction(L, accessor)) {
                quickPath(accessor, setterOf);
            }
            lua_settop(L, accessor - 1);
        }
    }

    lua_State *m_L;
    int m_done;
};

} // namespace

void guardBoundFunctions(lua_State *L)
{
    Guard guard(L);
    if (luabind::detail::class_registry *registry = luabind::detail::class_registry::get_registry(L)) {
        for (const int metatable : {registry->cpp_instance(), registry->cpp_class(), registry->lua_class()}) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, metatable);
            guardMetamethods(L, -1);
            lua_pop(L, 1);
        }
        for (const auto &entry : registry->get_classes()) {
            const luabind::detail::class_rep *crep = entry.second;
            if (!crep)
                continue;
            lua_rawgeti(L, LUA_REGISTRYINDEX, crep->metatable_ref());
            guardMetamethods(L, -1);
            lua_pop(L, 1);
            crep->get_table(L);
            guard.table(-1);
            lua_pop(L, 1);
            crep->get_default_table(L);
            guard.table(-1);
            lua_pop(L, 1);
        }
    }
    lua_pushglobaltable(L);
    const int globals = lua_gettop(L);
    guard.table(globals);
    // The functions the program adds to the libraries' tables.
    lua_pushnil(L);
    while (lua_next(L, globals)) {
        if (lua_istable(L, -1) && !lua_rawequal(L, -1, globals))
            guard.table(-1);
        lua_pop(L, 1);
    }
}
