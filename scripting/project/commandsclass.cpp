#include "project/projectclasses.h"

#include "project/modelrefs.h"

#include "enginetext/qcommands.h"
#include "text/qstringparam.h"

#include <QTextDocument>

#include <luabind/adopt_policy.hpp>
#include <luabind/luabind.hpp>

#include "values/qluavalues.h"

namespace {
namespace commandsMembers {

// Lua passes positions as numbers; the model counts them unsigned, so a
// negative one would wrap around to a huge valid-looking index.
bool inRange(int i, const QCommands *cmds)
{
    return i >= 0 && uint(i) < cmds->count();
}

luabind::object commandOrNil(lua_State *L, QCommand *command)
{
    return command ? luabind::object(L, CommandRef(command)) : nilObject(L);
}

int count(const CommandsRef &self, lua_State *L)
{
    return int(self.commands(L)->count());
}

// Handed to Lua as a new object that Lua owns (nil for none): the loops
// that walk every command call this most.
CommandRef *at(const CommandsRef &self, int i, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    return inRange(i, cmds) ? new CommandRef(cmds->at(uint(i))) : nullptr;
}

luabind::object add(const CommandsRef &self, lua_State *L)
{
    return commandOrNil(L, self.commands(L)->add());
}

luabind::object insert(const CommandsRef &self, int i, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    // Outside the list the model appends, as add() does.
    return commandOrNil(L, cmds->insert(i < 0 ? cmds->count() : uint(i)));
}

void clear(const CommandsRef &self, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    // Emptied as one edit of the text, so that Undo brings the commands back
    // and the file keeps its name; the text file's own clear() starts a new,
    // unnamed file and forgets the undo history.
    QElementCursor &c = cmds->editCursor;
    c.cursor.select(QTextCursor::Document);
    cmds->beginEdit();
    cmds->removeText(c);
    cmds->endEdit();
}

void remove(const CommandsRef &self, int i, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    if (inRange(i, cmds))
        cmds->remove(uint(i));
}

void duplicate(const CommandsRef &self, int i, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    if (inRange(i, cmds))
        cmds->duplicate(uint(i));
}

void move(const CommandsRef &self, int i, int j, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    if (inRange(i, cmds) && inRange(j, cmds))
        cmds->move(uint(i), uint(j));
}

int find(const CommandsRef &self, int from, const QString &name, lua_State *L)
{
    QCommands *cmds = self.commands(L);
    return from < 0 ? -1 : cmds->find(uint(from), name);
}

void autoOrganize(const CommandsRef &self, lua_State *L)
{
    self.commands(L)->autoOrganize();
}

// The name is the group's "name" line: the one the engine reads and the
// commands list shows. A group without one gets one below its header, so
// that naming a command just added is never lost.
QString name(const CommandRef &self, lua_State *L)
{
    return self.command(L)->name(false);
}

void setName(const CommandRef &self, const QString &name, lua_State *L)
{
    QCommand *command = self.command(L);
    if (command->findById(ParamName)) {
        command->setName(name, false);
        return;
    }
    QString value = name;
    value.remove(QLatin1Char('"'));
    for (QChar &ch : value) {
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar::LineSeparator
            || ch == QChar::ParagraphSeparator)
            ch = QLatin1Char(' ');
    }
    QElementTextEditor *text = command->owner;
    text->insertLineAfter(command, QStringLiteral("name = \"%1\"").arg(value), true);
}

int length(const CommandRef &self, lua_State *L)
{
    return self.command(L)->length();
}

QString notation(const CommandRef &self, lua_State *L)
{
    return self.command(L)->command();
}

} // namespace commandsMembers
} // namespace

luabind::scope commandsClass()
{
    using namespace luabind;
    return class_<CommandsRef, DocumentRef>("Commands")
        .property("count", &commandsMembers::count)
        .def("at", &commandsMembers::at, adopt(result))
        .def("add", &commandsMembers::add)
        .def("insert", &commandsMembers::insert)
        .def("clear", &commandsMembers::clear)
        .def("remove", &commandsMembers::remove)
        .def("duplicate", &commandsMembers::duplicate)
        .def("move", &commandsMembers::move)
        .def("find", &commandsMembers::find)
        .def("autoOrganize", &commandsMembers::autoOrganize);
}

luabind::scope commandClass()
{
    using namespace luabind;
    return class_<CommandRef, ParamGroupRef>("Command")
        .property("name", &commandsMembers::name, &commandsMembers::setName)
        .property("length", &commandsMembers::length)
        .property("command", &commandsMembers::notation);
}
