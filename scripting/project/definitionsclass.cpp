/*
 * Shows a definitions text to Lua as the class Definitions, on top of what its DocumentRef base
 * offers. Every accessor resolves its reference again through definitions(L), so a script that
 * kept a reference to a deleted or reread text gets a Lua error, not a dangling pointer. Only name
 * has a setter.
 */
#include "project/projectclasses.h"

#include "project/modelrefs.h"

#include "enginetext/qdefinitions.h"

#include <luabind/luabind.hpp>

#include "values/qluavalues.h"

namespace {
namespace definitionsMembers {

int type(const DefinitionsRef &self, lua_State *L)
{
    return int(self.definitions(L)->kind());
}

QString name(const DefinitionsRef &self, lua_State *L)
{
    return self.definitions(L)->name();
}

void setName(const DefinitionsRef &self, const QString &name, lua_State *L)
{
    QDefinitions *def = self.definitions(L);
    // Assigning the name it already has ends here, without calling setName or emitting
    // nameChanged.
    if (def->name() == name)
        return;
    def->setName(name);
    // The tab of the project follows the name, as after the DEF was read.
    emit def->nameChanged(def->owner(), name);
}

double version(const DefinitionsRef &self, lua_State *L)
{
    return double(self.definitions(L)->version());
}

QPoint localCoord(const DefinitionsRef &self, lua_State *L)
{
    return self.definitions(L)->localCoord();
}

QString baseDirectory(const DefinitionsRef &self, lua_State *L)
{
    return self.definitions(L)->baseDirectory();
}

} // namespace definitionsMembers
} // namespace

// The base named here must already be registered, so bindProjectModel lists textDocumentClass()
// earlier.
luabind::scope definitionsClass()
{
    using namespace luabind;
    return class_<DefinitionsRef, DocumentRef>("Definitions")
        .property("type", &definitionsMembers::type)
        .property("name", &definitionsMembers::name, &definitionsMembers::setName)
        .property("version", &definitionsMembers::version)
        .property("localCoord", &definitionsMembers::localCoord)
        .property("baseDirectory", &definitionsMembers::baseDirectory);
}
