/*
 * Registers TextElement, ParameterGroup and Parameter as Lua classes through luabind, with getters
 * that resolve their reference object against the calling Lua state at every access and turn the
 * result into a Lua value.
 */
#include "project/projectclasses.h"

#include "project/modelrefs.h"

#include "text/qgroupparam.h"
#include "text/qparamgroup.h"

#include <luabind/luabind.hpp>

#include "values/qluavalues.h"

namespace {
namespace elementMembers {

double type(const ElementRef &self, lua_State *L)
{
    return double(self.get(L)->flags());
}

int count(const ParamGroupRef &self, lua_State *L)
{
    return self.group(L)->count();
}

// A lookup that finds no parameter gives the script nil, so no ParameterRef is ever made here from
// a null pointer.
luabind::object parameterOrNil(lua_State *L, QGroupParam *param)
{
    return param ? luabind::object(L, ParameterRef(param)) : nilObject(L);
}

luabind::object at(const ParamGroupRef &self, int i, lua_State *L)
{
    return parameterOrNil(L, self.group(L)->at(i));
}

luabind::object findByName(const ParamGroupRef &self, const QString &name, lua_State *L)
{
    return parameterOrNil(L, self.group(L)->findByName(name));
}

double id(const ParameterRef &self, lua_State *L)
{
    // The cast to quint32 keeps the number from going negative: an id of -1 reads as 4294967295,
    // which a double holds exactly.
    return double(quint32(self.parameter(L)->id));
}

QString name(const ParameterRef &self, lua_State *L)
{
    return self.parameter(L)->name();
}

luabind::object value(const ParameterRef &self, lua_State *L)
{
    const QVariant v = self.parameter(L)->value();
    variantToLua(L, v);
    // Taken before the pop: the object keeps its own reference, so the value outlives its stack
    // slot.
    luabind::object result(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return result;
}

} // namespace elementMembers
} // namespace

luabind::scope textElementClass()
{
    using namespace luabind;
    return class_<ElementRef>("TextElement").property("type", &elementMembers::type);
}

// ElementRef as base gives scripts the type property here too; luabind needs that base registered
// first.
luabind::scope parameterGroupClass()
{
    using namespace luabind;
    return class_<ParamGroupRef, ElementRef>("ParameterGroup")
        .property("count", &elementMembers::count)
        .def("at", &elementMembers::at)
        .def("findByName", &elementMembers::findByName);
}

luabind::scope parameterClass()
{
    using namespace luabind;
    return class_<ParameterRef, ElementRef>("Parameter")
        .property("id", &elementMembers::id)
        .property("name", &elementMembers::name)
        .property("value", &elementMembers::value);
}
