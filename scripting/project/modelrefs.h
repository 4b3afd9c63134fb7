#ifndef MODELREFS_H
#define MODELREFS_H

#include "text/qtextelement.h"

#include <QPointer>

#include <luabind/object.hpp>

class QCommand;
class QCommands;
class QDefinitions;
class QGroupParam;
class QParamGroup;
class QProject;
class QSyntaxTextEditor;

struct lua_State;

// What scripts hold of the model: references that never own, never keep an
// object alive and notice when it is gone. A project or a text file is
// watched through a QPointer (GuardedRef); a text element, which the model recycles
// through its pools, through QTextElementRef, so that a reference to a
// removed command never edits the command that took over its object.
//
// The derived references add no data: they only say which Lua class the
// object is shown as, so that the members of that class see the right type.

// Raises "object no longer exists" in the calling script, with the script's
// position. Never returns.
[[noreturn]] void raiseStale(lua_State *L);
// Raises message, with the script's position, in the calling script.
[[noreturn]] void raiseError(lua_State *L, const char *message);
// Pushes nil and hands it out as an object, for members that return an
// object or nothing.
luabind::object nilObject(lua_State *L);

// A reference to a model object that the model deletes outright (a project,
// a text file, the animations, the sprite archive), watched through a
// QPointer.
template <class T>
struct GuardedRef
{
    GuardedRef() = default;
    explicit GuardedRef(T *target)
        : object(target)
    {
    }

    QPointer<T> object;

    // The object, or a Lua error when it was deleted.
    T *get(lua_State *L) const
    {
        T *o = object.data();
        if (!o)
            raiseStale(L);
        return o;
    }
};

using ProjectRef = GuardedRef<QProject>;

// The text files are shown as one class with a subclass per kind of file.
// A state file that the project read another file into (the project read
// again) counts as gone, as the other parts' objects do.
struct DocumentRef : GuardedRef<QSyntaxTextEditor>
{
    DocumentRef() = default;
    explicit DocumentRef(QSyntaxTextEditor *text);
    virtual ~DocumentRef() = default;

    // The text, or a Lua error when it was deleted or read anew by its project.
    QSyntaxTextEditor *get(lua_State *L) const;

private:
    quint64 m_reloads = 0;
};

struct DefinitionsRef : DocumentRef
{
    using DocumentRef::DocumentRef;
    QDefinitions *definitions(lua_State *L) const;
};

struct CommandsRef : DocumentRef
{
    using DocumentRef::DocumentRef;
    QCommands *commands(lua_State *L) const;
};

struct ElementRef
{
    ElementRef() = default;
    explicit ElementRef(QTextElement *element)
        : ref(element)
    {
    }
    virtual ~ElementRef() = default;

    QTextElementRef<QTextElement> ref;

    // The element, or a Lua error when it left its document.
    QTextElement *get(lua_State *L) const;
};

struct ParamGroupRef : ElementRef
{
    using ElementRef::ElementRef;
    QParamGroup *group(lua_State *L) const;
};

struct CommandRef : ParamGroupRef
{
    using ParamGroupRef::ParamGroupRef;
    QCommand *command(lua_State *L) const;
};

struct ParameterRef : ElementRef
{
    using ElementRef::ElementRef;
    QGroupParam *parameter(lua_State *L) const;
};

#endif // MODELREFS_H
