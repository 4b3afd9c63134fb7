#ifndef PROJECTBINDING_H
#define PROJECTBINDING_H

class QProject;
struct lua_State;

// Registers the project-model classes and the global functions print,
// translate, project and projectCount into the state's global table. Run
// once for each new state, after luabind and the Qt binding.
void bindProjectModel(lua_State *L);

// Where project() and projectCount() find the open projects.
class ScriptProjects
{
public:
    virtual ~ScriptProjects();
    virtual int count() const = 0;
    // The project at index (tab order), the current one for a negative or
    // too large index; null when there is none.
    virtual QProject *project(int index) const = 0;
};

// Hands project() and projectCount() another source of projects (a program
// without the shell, a test); null gives them the shell's tabs back. Not
// owned.
void setScriptProjects(ScriptProjects *projects);

#endif // PROJECTBINDING_H
