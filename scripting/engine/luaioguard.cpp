#include "engine/luaioguard.h"

#include "engine/qscriptstate.h"
#include "values/qluastatetoken.h"
#include "sandbox/qscriptpathacts.h"

#include <lua.hpp>

#include <QByteArray>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

// Every file a script reaches through io or loadfile is opened here, by the
// path guard's scriptOpenFile, which judges the descriptor it opened: the
// io library's own opening (fopen on the name) would open whatever the name
// leads to by then. The handles are the io library's own kind (luaL_Stream
// under LUA_FILEHANDLE), so every file method and io function keeps working
// on them; the reads are this file's, bounded by scriptIoReadLimit.

namespace {

// The io library's functions these stand in front of, in the registry.
const char baseInputKey = 0;
const char baseOutputKey = 0;

// How often a long read looks at the run's clock.
constexpr qint64 checkEvery = qint64(1) << 20;

// Lua raises its errors with a long jump, past C++ destructors: whatever
// owns memory is gone before an error is raised.

// The read limit as the messages say it ("1024 MB", "1000 bytes").
void limitText(char (&text)[32])
{
    const qint64 limit = scriptIoReadLimit();
    if (limit % (1 << 20) == 0)
        std::snprintf(text, sizeof text, "%lld MB", static_cast<long long>(limit >> 20));
    else
        std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(limit));
}

int closeStream(lua_State *L)
{
    auto *stream = static_cast<luaL_Stream *>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
    const int result = std::fclose(stream->f);
    return luaL_fileresult(L, result == 0, nullptr);
}

// Pushes a file handle on f, which it then owns.
void pushStream(lua_State *L, FILE *f)
{
    auto *stream = static_cast<luaL_Stream *>(lua_newuserdata(L, sizeof(luaL_Stream)));
    stream->f = nullptr;
    stream->closef = nullptr;
    luaL_setmetatable(L, LUA_FILEHANDLE);
    stream->f = f;
    stream->closef = &closeStream;
}

// open(2)'s flags for one of io's modes ("r", "w+", "ab" ...); -1 for a
// mode io does not know.
int openFlags(const char *mode)
{
    int flags = 0;
    switch (mode[0]) {
    case 'r':
        flags = O_RDONLY;
        break;
    case 'w':
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = O_WRONLY | O_CREAT | O_APPEND;
        break;
    default:
        return -1;
    }
    const char *rest = mode + 1;
    if (*rest == '+') {
        flags = (flags & ~O_ACCMODE) | O_RDWR;
        ++rest;
    }
    return std::strspn(rest, "b") == std::strlen(rest) ? flags : -1;
}

// Opens name for the script and pushes its handle; otherwise pushes nothing,
// and gives the message naming the file and errno's value.
bool pushOpened(lua_State *L, const QByteArray &name, const char *mode, QByteArray *why, int *error)
{
    const int flags = openFlags(mode);
    errno = 0;
    const int fd = scriptOpenFile(name, flags, why);
    if (fd < 0) {
        *error = errno ? errno : EACCES;
        return false;
    }
    // fdopen with the mode as given: it neither makes nor empties the file.
    FILE *f = ::fdopen(fd, mode);
    if (!f) {
        *error = errno;
        *why = name + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    pushStream(L, f);
    return true;
}

QByteArray nameArgument(lua_State *L, int index)
{
    size_t length = 0;
    const char *name = luaL_checklstring(L, index, &length);
    return QByteArray(name, int(length));
}

// Pushes the handle of the name at index, or nil, the message and errno's
// value (three values) when it does not open.
int pushOpenedOrFailure(lua_State *L, int index, const char *mode)
{
    luaL_checkstring(L, index);
    bool opened = false;
    int error = 0;
    {
        QByteArray why;
        opened = pushOpened(L, nameArgument(L, index), mode, &why, &error);
        if (!opened) {
            lua_pushnil(L);
            lua_pushlstring(L, why.constData(), size_t(why.size()));
        }
    }
    if (opened)
        return 1;
    lua_pushinteger(L, error);
    return 3;
}

// Opens the name at index or raises an error that names it.
void pushOpenedOrRaise(lua_State *L, int index, const char *mode)
{
    if (pushOpenedOrFailure(L, index, mode) == 1)
        return;
    lua_pop(L, 1);
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    lua_error(L);
}

int ioOpen(lua_State *L)
{
    luaL_checkstring(L, 1);
    const char *mode = luaL_optstring(L, 2, "r");
    luaL_argcheck(L, openFlags(mode) != -1, 2, "invalid mode");
    return pushOpenedOrFailure(L, 1, mode);
}

luaL_Stream *openStream(lua_State *L, int index)
{
    auto *stream = static_cast<luaL_Stream *>(luaL_checkudata(L, index, LUA_FILEHANDLE));
    if (!stream->closef)
        luaL_error(L, "attempt to use a closed file");
    return stream;
}

// The default input or output (io.input() or io.output()).
void pushDefault(lua_State *L, const char *key)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    lua_call(L, 0, 1);
}

// io.input(name) and io.output(name) open through the guard and hand the
// handle to the io library's own function.
int chooseDefault(lua_State *L, const char *key, const char *mode)
{
    const bool named = lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER;
    if (named) {
        pushOpenedOrRaise(L, 1, mode);
        lua_replace(L, 1);
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int ioInput(lua_State *L)
{
    return chooseDefault(L, &baseInputKey, "r");
}

int ioOutput(lua_State *L)
{
    return chooseDefault(L, &baseOutputKey, "w");
}

// A read's budget: what one read call may still take in.
struct ReadBudget
{
    lua_State *L;
    qint64 left;
    qint64 sinceCheck = 0;

    // Takes count bytes more; past the limit a Lua error.
    void take(qint64 count)
    {
        left -= count;
        if (left < 0) {
            char amount[32];
            limitText(amount);
            luaL_error(L, "read: more than %s in one read; read the file in parts", amount);
        }
        sinceCheck += count;
        if (sinceCheck >= checkEvery) {
            sinceCheck = 0;
            if (!QScriptState::checkpoint(L))
                luaL_error(L, "%s", luaStoppedMessage);
        }
    }
};

// A line, its end kept or not; false at the end of the file with nothing
// read. Reads in pieces under the stream's lock, and takes the lock off
// before anything that may raise a Lua error.
bool readLine(lua_State *L, FILE *f, bool keepEnd, ReadBudget &budget)
{
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    char piece[4096];
    bool any = false;
    for (;;) {
        size_t length = 0;
        int c = EOF;
        ::flockfile(f);
        while (length < sizeof piece && (c = getc_unlocked(f)) != EOF && c != '\n')
            piece[length++] = char(c);
        ::funlockfile(f);
        if (c == '\n' && keepEnd && length < sizeof piece)
            piece[length++] = '\n';
        any = any || length > 0 || c == '\n';
        budget.take(qint64(length));
        luaL_addlstring(&buffer, piece, length);
        if (c == EOF || c == '\n')
            break;
    }
    luaL_pushresult(&buffer);
    return any;
}

// Up to count bytes (everything to the end for count -1); false when count
// was asked for and nothing came.
bool readChars(lua_State *L, FILE *f, qint64 count, ReadBudget &budget)
{
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    qint64 total = 0;
    while (count < 0 || total < count) {
        size_t want = LUAL_BUFFERSIZE;
        if (count >= 0 && qint64(want) > count - total)
            want = size_t(count - total);
        char *place = luaL_prepbuffsize(&buffer, want);
        const size_t got = std::fread(place, 1, want, f);
        budget.take(qint64(got));
        luaL_addsize(&buffer, got);
        total += qint64(got);
        if (got < want)
            break;
    }
    luaL_pushresult(&buffer);
    return count < 0 || total > 0;
}

bool atEnd(lua_State *L, FILE *f)
{
    const int c = std::getc(f);
    std::ungetc(c, f);
    lua_pushliteral(L, "");
    return c != EOF;
}

// A number as C's scanf reads one (decimal or hexadecimal, with a sign, a
// point and an exponent), after white space; at most a few hundred
// characters of it, so that a file of digits is not one long call.
bool readNumber(lua_State *L, FILE *f, ReadBudget &budget)
{
    constexpr int longest = 200;
    int c = std::getc(f);
    qint64 skipped = 0;
    while (c != EOF && std::isspace(c)) {
        if (++skipped == 4096) {
            budget.take(skipped);
            skipped = 0;
        }
        c = std::getc(f);
    }
    budget.take(skipped);
    char text[longest + 1];
    int length = 0;
    const auto accept = [&](const char *set) {
        if (c == EOF || length >= longest || !std::strchr(set, c))
            return false;
        text[length++] = char(c);
        c = std::getc(f);
        return true;
    };
    accept("+-");
    const char *digits = "0123456789";
    const char *exponent = "eE";
    if (accept("0") && accept("xX")) {
        digits = "0123456789abcdefABCDEF";
        exponent = "pP";
    }
    while (accept(digits)) { }
    if (accept("."))
        while (accept(digits)) { }
    if (accept(exponent)) {
        accept("+-");
        while (accept("0123456789")) { }
    }
    if (c != EOF)
        std::ungetc(c, f);
    budget.take(length);
    lua_pushlstring(L, text, size_t(length));
    int isNumber = 0;
    const lua_Number value = lua_tonumberx(L, -1, &isNumber);
    lua_pop(L, 1);
    if (!isNumber) {
        lua_pushnil(L);
        return false;
    }
    lua_pushnumber(L, value);
    return true;
}

// Reads what the formats from index first on ask for (a line when there
// are none) and returns how many values it pushed: one per format up to the
// first that finds nothing, which gives nil.
int readFormats(lua_State *L, FILE *f, int first)
{
    ReadBudget budget{L, scriptIoReadLimit()};
    int formats = lua_gettop(L) - first + 1;
    std::clearerr(f);
    bool success = true;
    int n = first;
    if (formats <= 0) {
        success = readLine(L, f, false, budget);
        n = first + 1;
    } else {
        luaL_checkstack(L, formats + LUA_MINSTACK, "too many arguments");
        for (; formats-- && success; ++n) {
            if (lua_type(L, n) == LUA_TNUMBER) {
                const lua_Number count = lua_tonumber(L, n);
                success =
                    count < 1 ? atEnd(L, f) : readChars(L, f, count >= 9e15 ? qint64(9e15) : qint64(count), budget);
                continue;
            }
            const char *format = lua_tostring(L, n);
            luaL_argcheck(L, format, n, "invalid option");
            if (format[0] == '*')
                ++format;
            switch (format[0]) {
            case 'n':
                success = readNumber(L, f, budget);
                break;
            case 'l':
                success = readLine(L, f, false, budget);
                break;
            case 'L':
                success = readLine(L, f, true, budget);
                break;
            case 'a':
                readChars(L, f, -1, budget);
                break;
            default:
                return luaL_argerror(L, n, "invalid format");
            }
        }
    }
    if (std::ferror(f))
        return luaL_fileresult(L, 0, nullptr);
    if (!success) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return n - first;
}

int fileRead(lua_State *L)
{
    return readFormats(L, openStream(L, 1)->f, 2);
}

int ioRead(lua_State *L)
{
    pushDefault(L, &baseInputKey);
    lua_insert(L, 1);
    return readFormats(L, openStream(L, 1)->f, 2);
}

// The iterator of lines: upvalues the handle, the number of formats,
// whether to close the file at its end, then the formats.
int nextLine(lua_State *L)
{
    auto *stream = static_cast<luaL_Stream *>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!stream->closef)
        return luaL_error(L, "file is already closed");
    lua_settop(L, 0);
    const int formats = int(lua_tointeger(L, lua_upvalueindex(2)));
    luaL_checkstack(L, formats + LUA_MINSTACK, "too many arguments");
    for (int i = 1; i <= formats; ++i)
        lua_pushvalue(L, lua_upvalueindex(3 + i));
    const int n = readFormats(L, stream->f, 1);
    if (!lua_isnil(L, -n))
        return n;
    // nil and a message: an error of the file.
    if (n > 1)
        return luaL_error(L, "%s", lua_tostring(L, -n + 1));
    if (lua_toboolean(L, lua_upvalueindex(3))) {
        lua_settop(L, 0);
        lua_pushvalue(L, lua_upvalueindex(1));
        const lua_CFunction close = stream->closef;
        stream->closef = nullptr;
        close(L);
    }
    return 0;
}

// Pushes the iterator over the handle at index 1 with the formats after it.
void pushLines(lua_State *L, bool closeAtEnd)
{
    const int formats = lua_gettop(L) - 1;
    luaL_argcheck(L, formats <= LUA_MINSTACK - 3, LUA_MINSTACK - 3, "too many arguments");
    lua_pushvalue(L, 1);
    lua_pushinteger(L, formats);
    lua_pushboolean(L, closeAtEnd);
    for (int i = 2; i <= formats + 1; ++i)
        lua_pushvalue(L, i);
    lua_pushcclosure(L, &nextLine, 3 + formats);
}

int fileLines(lua_State *L)
{
    openStream(L, 1);
    pushLines(L, false);
    return 1;
}

int ioLines(lua_State *L)
{
    if (lua_isnone(L, 1))
        lua_pushnil(L);
    if (lua_isnil(L, 1)) {
        pushDefault(L, &baseInputKey);
        lua_replace(L, 1);
        openStream(L, 1);
        pushLines(L, false);
    } else {
        pushOpenedOrRaise(L, 1, "r");
        lua_replace(L, 1);
        pushLines(L, true);
    }
    return 1;
}

// loadfile's reader: the file's bytes, after a byte-order mark and a first
// line starting with '#' (its line break stays, so that numbers hold), up to
// the read limit.
struct ChunkReader
{
    ChunkReader(lua_State *L, int file)
        : fd(file)
        , budget{L, scriptIoReadLimit()}
    {
    }

    int fd;
    ReadBudget budget;
    bool started = false;
    bool tooLarge = false;
    bool stopped = false;
    size_t offset = 0;
    ssize_t filled = 0;
    char buffer[16384] = {};

    bool fill()
    {
        offset = 0;
        do
            filled = ::read(fd, buffer, sizeof buffer);
        while (filled < 0 && errno == EINTR);
        if (filled <= 0) {
            filled = 0;
            return false;
        }
        budget.left -= filled;
        budget.sinceCheck += filled;
        if (budget.left < 0) {
            tooLarge = true;
            filled = 0;
            return false;
        }
        if (budget.sinceCheck >= checkEvery) {
            budget.sinceCheck = 0;
            if (!QScriptState::checkpoint(budget.L)) {
                stopped = true;
                filled = 0;
                return false;
            }
        }
        return true;
    }

    // Skips the start the way the stand-alone interpreter does.
    void start()
    {
        started = true;
        if (!fill())
            return;
        if (filled >= 3 && std::memcmp(buffer, "\xEF\xBB\xBF", 3) == 0)
            offset = 3;
        if (size_t(filled) <= offset || buffer[offset] != '#')
            return;
        for (;;) {
            const void *end = std::memchr(buffer + offset, '\n', size_t(filled) - offset);
            if (end) {
                offset = size_t(static_cast<const char *>(end) - buffer);
                return;
            }
            if (!fill())
                return;
        }
    }

    static const char *read(lua_State *, void *data, size_t *size)
    {
        auto *self = static_cast<ChunkReader *>(data);
        *size = 0;
        if (!self->started)
            self->start();
        while (size_t(self->filled) <= self->offset) {
            if (!self->fill())
                return nullptr;
        }
        *size = size_t(self->filled) - self->offset;
        const char *bytes = self->buffer + self->offset;
        self->offset = size_t(self->filled);
        return bytes;
    }
};

// Gives the chunk on top the environment at index env (0: none).
int loaded(lua_State *L, int status, int env)
{
    if (status != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (env) {
        lua_pushvalue(L, env);
        if (!lua_setupvalue(L, -2, 1))
            lua_pop(L, 1);
    }
    return 1;
}

// What became of reading a chunk from a file.
enum class ChunkRead { Loaded, Refused, TooLarge, Stopped };

// Reads the chunk of the file named at index 1 and leaves on the stack the
// function or lua_load's message (Loaded, status set), the message (Refused,
// TooLarge) or nothing (Stopped).
ChunkRead readChunk(lua_State *L, int *status)
{
    const QByteArray name = nameArgument(L, 1);
    QByteArray why;
    const int fd = scriptOpenFile(name, O_RDONLY, &why);
    if (fd < 0) {
        lua_pushlstring(L, why.constData(), size_t(why.size()));
        return ChunkRead::Refused;
    }
    auto reader = std::make_unique<ChunkReader>(L, fd);
    const QByteArray chunkName = '@' + name;
    *status = lua_load(L, &ChunkReader::read, reader.get(), chunkName.constData(), "t");
    ::close(fd);
    if (reader->stopped) {
        lua_pop(L, 1);
        return ChunkRead::Stopped;
    }
    if (reader->tooLarge) {
        lua_pop(L, 1);
        char amount[32];
        limitText(amount);
        lua_pushfstring(L, "%s: larger than %s, the most a script file may hold", name.constData(), amount);
        return ChunkRead::TooLarge;
    }
    return ChunkRead::Loaded;
}

// loadfile(name [, mode [, env]]): source text only, whatever mode says.
int loadFile(lua_State *L)
{
    const int env = lua_isnone(L, 3) ? 0 : 3;
    if (lua_isnoneornil(L, 1))
        return loaded(L, luaL_loadbufferx(L, "", 0, "=stdin", "t"), env);
    luaL_checkstring(L, 1);
    int status = LUA_OK;
    switch (readChunk(L, &status)) {
    case ChunkRead::Loaded:
        return loaded(L, status, env);
    case ChunkRead::Stopped:
        return luaL_error(L, "%s", luaStoppedMessage);
    case ChunkRead::Refused:
    case ChunkRead::TooLarge:
        break;
    }
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// dofile reads through the guarded loadfile even when the global is
// replaced.
const char loaders[] = R"lua(
local baseLoad, guardedLoadfile = ...
local error = error
-- load and loadstring (text only) come from the 5.1 compatibility functions.
loadfile = guardedLoadfile
function dofile(file)
  local f, message = guardedLoadfile(file)
  if not f then error(message, 2) end
  return f()
end
)lua";

// The file handle's metatable, which is its own __index in the io library,
// gets a methods table of its own: a script reaching io.stdout.__index would
// otherwise reach the metatable and could set a __gc there, which Lua runs
// with the hooks off.
void separateMethods(lua_State *L)
{
    luaL_getmetatable(L, LUA_FILEHANDLE);
    const int meta = lua_gettop(L);
    lua_newtable(L);
    const int methods = meta + 1;
    for (const char *name : {"close", "flush", "seek", "setvbuf", "write"}) {
        lua_getfield(L, meta, name);
        lua_setfield(L, methods, name);
        lua_pushnil(L);
        lua_setfield(L, meta, name);
    }
    lua_pushcfunction(L, &fileRead);
    lua_setfield(L, methods, "read");
    lua_pushcfunction(L, &fileLines);
    lua_setfield(L, methods, "lines");
    for (const char *name : {"read", "lines"}) {
        lua_pushnil(L);
        lua_setfield(L, meta, name);
    }
    lua_setfield(L, meta, "__index");
    lua_pushboolean(L, 0);
    lua_setfield(L, meta, "__metatable");
    lua_pop(L, 1);
}

} // namespace

void openGuardedIo(lua_State *L)
{
    const int top = lua_gettop(L);
    luaL_requiref(L, LUA_IOLIBNAME, luaopen_io, 1);
    const int io = lua_gettop(L);
    lua_pushnil(L);
    lua_setfield(L, io, "popen");
    separateMethods(L);

    lua_getfield(L, io, "input");
    lua_rawsetp(L, LUA_REGISTRYINDEX, &baseInputKey);
    lua_getfield(L, io, "output");
    lua_rawsetp(L, LUA_REGISTRYINDEX, &baseOutputKey);
    const luaL_Reg functions[] = {{"open", &ioOpen}, {"input", &ioInput}, {"output", &ioOutput},
                                  {"read", &ioRead}, {"lines", &ioLines}, {nullptr, nullptr}};
    luaL_setfuncs(L, functions, 0);

    // An empty standard input.
    if (FILE *empty = std::fopen("/dev/null", "re")) {
        lua_rawgetp(L, LUA_REGISTRYINDEX, &baseInputKey);
        pushStream(L, empty);
        lua_pushvalue(L, -1);
        lua_setfield(L, io, "stdin");
        lua_call(L, 1, 0);
    }

    // Fixed source that compiles and runs; a failure would leave the
    // message on the stack, which the settop drops.
    if (luaL_loadbufferx(L, loaders, sizeof loaders - 1, "=loaders", "t") == LUA_OK) {
        lua_getglobal(L, "load");
        lua_pushcfunction(L, &loadFile);
        lua_pcall(L, 2, 0, 0);
    }
    lua_settop(L, top);
}
