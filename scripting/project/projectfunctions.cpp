/*
 * Binds the global functions a script uses to log text, translate strings and reach the open
 * projects. Project lookups go through openProject and the count through openCount. Both ask the
 * source installed with setScriptProjects first and turn to the editor host when there is none.
 * With neither present the count is 0 and a lookup gives nil.
 */
#include "project/projectclasses.h"
#include "project/projectbinding.h"

#include "project/modelrefs.h"

#include "core/qmessages.h"
#include "framework/qeditorhost.h"
#include "qproject.h"

#include <QCoreApplication>
#include <QWidget>

#include <lua.hpp>

#include <luabind/luabind.hpp>

#include "values/qluavalues.h"

namespace {
namespace globalFunctions {

// Not owned: setScriptProjects stores just the pointer, so the installed object must stay alive
// until it is replaced, by null to go back to the host.
ScriptProjects *projectSource = nullptr;

int openCount()
{
    if (projectSource)
        return projectSource->count();
    const QEditorHost *shell = QEditorHost::instance();
    return shell ? shell->projectCount() : 0;
}

QProject *openProject(int index)
{
    if (projectSource)
        return projectSource->project(index);
    const QEditorHost *shell = QEditorHost::instance();
    return shell ? shell->project(index) : nullptr;
}

luabind::object projectAt(int index, lua_State *L)
{
    QProject *p = openProject(index);
    return p ? luabind::object(L, ProjectRef(p)) : nilObject(L);
}

luabind::object currentProject(lua_State *L)
{
    // The index -1 stands for the current project and is passed on unchanged, so an installed
    // source has to understand it as well as the host.
    return projectAt(-1, L);
}

int projectCount()
{
    return openCount();
}

void print(const QString &text)
{
    scriptMessages().add(QMessage::Info, shownScriptText(text));
}

// The comment is the name the running file was loaded under, so that one
// translation file serves a script's title and its texts.
QString translate(const luabind::object &text, lua_State *L)
{
    const int kind = luabind::type(text);
    if (kind == LUA_TNIL)
        return QString();
    // A number is refused too, although Lua itself would convert it to a string.
    if (kind != LUA_TSTRING)
        raiseError(L, "translate takes a string");
    const QByteArray source = luabind::object_cast<QString>(text).toUtf8();
    lua_getglobal(L, "_SCRIPT");
    // The bytes are copied before the pop, since Lua may free a string that has left the stack.
    const QByteArray comment = lua_type(L, -1) == LUA_TSTRING ? QByteArray(lua_tostring(L, -1)) : QByteArray();
    lua_pop(L, 1);
    return QCoreApplication::translate("QScriptManager", source.constData(),
                                       comment.isEmpty() ? nullptr : comment.constData());
}

} // namespace globalFunctions
} // namespace

ScriptProjects::~ScriptProjects() = default;

void setScriptProjects(ScriptProjects *projects)
{
    globalFunctions::projectSource = projects;
}

luabind::scope projectFunctions()
{
    using namespace luabind;
    return def("print", &globalFunctions::print)
        , def("translate", &globalFunctions::translate)
        , def("project", &globalFunctions::currentProject)
        , def("project", &globalFunctions::projectAt)
        , def("projectCount", &globalFunctions::projectCount);
}
