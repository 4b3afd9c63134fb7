#include "project/projectclasses.h"

#include "project/graphicclasses.h"
#include "project/graphicrefs.h"
#include "project/modelrefs.h"

#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "qproject.h"

#include <luabind/luabind.hpp>

#include "values/qluavalues.h"
#include "sandbox/qscriptpathacts.h"

#include "core/fileutils.h"
#include "core/quserprompt.h"

namespace {
namespace projectMembers {

bool isProjectKind(int kind)
{
    switch (kind) {
    case Character:
    case Storyboard:
    case Stage:
    case Font:
    case SystemScreen:
    case FightFX:
        return true;
    default:
        return false;
    }
}

int type(const ProjectRef &self, lua_State *L)
{
    return int(self.get(L)->type());
}

void setType(const ProjectRef &self, int kind, lua_State *L)
{
    QProject *p = self.get(L);
    // Any other number would leave the project a kind no editor serves.
    if (!isProjectKind(kind))
        raiseError(L, "unknown project kind");
    if (int(p->type()) == kind)
        return;
    p->setType(QProjectType(kind));
    emit p->definitions->typeChanged(p);
}

luabind::object definitions(const ProjectRef &self, lua_State *L)
{
    QProject *p = self.get(L);
    return p->definitions ? luabind::object(L, DefinitionsRef(p->definitions)) : nilObject(L);
}

luabind::object animations(const ProjectRef &self, lua_State *L)
{
    return projectAnimations(L, self.get(L));
}

luabind::object sprites(const ProjectRef &self, lua_State *L)
{
    return projectSprites(L, self.get(L));
}

luabind::object commands(const ProjectRef &self, lua_State *L)
{
    QProject *p = self.get(L);
    return p->commands ? luabind::object(L, CommandsRef(p->commands)) : nilObject(L);
}

int statesCount(const ProjectRef &self, lua_State *L)
{
    return self.get(L)->stateCount();
}

luabind::object states(const ProjectRef &self, int index, lua_State *L)
{
    QSyntaxTextEditor *text = self.get(L)->state(index);
    return text ? luabind::object(L, DocumentRef(text)) : nilObject(L);
}

// A new, empty state file at the end of the list, titled title.
luabind::object addState(const ProjectRef &self, const QString &title, lua_State *L)
{
    return luabind::object(L, DocumentRef(self.get(L)->addState(title)));
}

// The definition file goes through the guard; the files it names are read
// by the model's own readers, which take regular files only.
bool fromFile(const ProjectRef &self, const QString &path, int codePage, bool backup, bool adopt,
              lua_State *L)
{
    QProject *p = self.get(L);
    if (!scriptMayReadFile(path))
        return false;
    // A load replaces the texts, the archive and their histories: the run's
    // steps close first.
    endScriptEdits(L, p->sprites);
    // The readers judge what they open, not only the name looked at above.
    const OpenedFileCheckScope judged(scriptMayUseDescriptor);
    // A backup's folder and copies are made in folders judged first.
    const ScriptSaveScope backups;
    QQuietPrompt quiet;
    return p->fromFile(path, uint(codePage), backup, !adopt);
}

bool toFile(const ProjectRef &self, const QString &path, bool utf8, lua_State *L)
{
    QProject *project = self.get(L);
    if (!scriptMayUsePath(path, ScriptPathUse::File))
        return false;
    QQuietPrompt quiet;
    // Every part's file, not only the DEF's, follows the script file rule
    // and is made and put in place through its judged folder.
    const ScriptSaveScope judged;
    // A script's save asks nothing: every part keeps its name in the new folder.
    return project->toFile(path, utf8, false);
}

} // namespace projectMembers
} // namespace

luabind::scope projectClass()
{
    using namespace luabind;
    return class_<ProjectRef>("Project")
        .property("type", &projectMembers::type, &projectMembers::setType)
        .property("definitions", &projectMembers::definitions)
        .property("commands", &projectMembers::commands)
        .property("sprites", &projectMembers::sprites)
        .property("animations", &projectMembers::animations)
        .property("statesCount", &projectMembers::statesCount)
        .def("states", &projectMembers::states)
        .def("addState", &projectMembers::addState)
        .def("fromFile", &projectMembers::fromFile)
        .def("toFile", &projectMembers::toFile)
        .enum_("constants")[constantValues(projectConstants())];
}

const std::vector<ClassConstant> &projectConstants()
{
    static const std::vector<ClassConstant> constants = {
        {"Character", Character}, {"Storyboard", Storyboard}, {"Stage", Stage},
        {"Font", Font}, {"SystemScreen", SystemScreen}, {"FightFX", FightFX}};
    return constants;
}
