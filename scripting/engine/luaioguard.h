#ifndef LUAIOGUARD_H
#define LUAIOGUARD_H

struct lua_State;

// Opens the io library the way scripts get it, and makes every way of
// loading code take source text only (precompiled chunks can crash the
// interpreter: 5.2 does not verify them). Every file name a script hands to
// io, loadfile or dofile goes through the one path guard (scriptMayUsePath:
// files on a disk only, never a FIFO, a device or /proc); io.popen is gone
// (with os closed it would be the one way left to run programs); standard
// input is an empty file, so a script never waits for a terminal nobody
// types into, nor reads the program's own standard input (loadfile and
// dofile without a name read that empty input too). Needs the base library
// open.
void openGuardedIo(lua_State *L);

#endif // LUAIOGUARD_H
