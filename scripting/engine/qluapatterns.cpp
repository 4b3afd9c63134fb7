#include "engine/qluapatterns.h"

#include "values/qluastatetoken.h"

#include <lua.hpp>

#include <cstddef>
#include <cstring>

// Lua raises its errors with longjmp through these functions: everything here
// is plain data, with nothing for a destructor to release. A namespace of its
// own keeps the helpers' short names apart from other units of a unity build.

namespace luapatterns {
namespace {

constexpr char escapeChar = '%';
// As in Lua 5.2: captures per pattern, and nested matcher calls (items
// followed by '*', '+', '-' or '?', and captures) before "pattern too complex".
constexpr int maxCaptures = 32;
constexpr int maxDepth = 200;
constexpr ptrdiff_t unfinishedCapture = -1;
constexpr ptrdiff_t positionCapture = -2;

// The steps of a search: each matcher call, each character a repetition or
// a balance scans, each character a set or a back reference compares. Lua's
// own matcher runs as one C call that the interpreter's hooks never reach, so
// a long search would hold the program without the watchdog's question: every
// so many steps the matcher looks at the run's clock and stop state instead.
// Counting is cheap; the look at the clock is a few hundred nanoseconds, a
// small part of the steps between two looks.
constexpr long long stepsPerCheck = 1 << 16;

struct Capture
{
    const char *start;
    ptrdiff_t length;
};

struct Matcher
{
    lua_State *L;
    LuaPatternCheckpoint checkpoint;
    const char *subject;
    const char *subjectEnd;
    const char *patternEnd;
    int level;
    int depthLeft;
    long long untilCheck;
    Capture captures[maxCaptures];
};

void checkRun(Matcher &m)
{
    m.untilCheck = stepsPerCheck;
    if (m.checkpoint && !m.checkpoint(m.L)) {
        // As the stop raises it in Lua code: at the script line that called.
        luaL_where(m.L, 1);
        lua_pushstring(m.L, luaStoppedMessage);
        lua_concat(m.L, 2);
        lua_error(m.L);
    }
}

inline void step(Matcher &m, long long count = 1)
{
    m.untilCheck -= count;
    if (m.untilCheck < 0)
        checkRun(m);
}

// The checkpoint the string functions of L were opened with (their upvalue).
LuaPatternCheckpoint checkpointOf(lua_State *L)
{
    return reinterpret_cast<LuaPatternCheckpoint>(lua_touserdata(L, lua_upvalueindex(1)));
}

void start(Matcher &m, lua_State *L, const char *s, size_t length, const char *pattern, size_t patternLength,
           LuaPatternCheckpoint checkpoint)
{
    m.L = L;
    m.checkpoint = checkpoint;
    m.subject = s;
    m.subjectEnd = s + length;
    m.patternEnd = pattern + patternLength;
    m.untilCheck = stepsPerCheck;
}

// Before each attempt at a start position.
void reset(Matcher &m)
{
    m.level = 0;
    m.depthLeft = maxDepth;
}

// The character classes of the C locale, whatever locale the program runs
// in, so that a script's results do not depend on the user's settings.
bool isLowerC(int c) { return c >= 'a' && c <= 'z'; }
bool isUpperC(int c) { return c >= 'A' && c <= 'Z'; }
bool isDigitC(int c) { return c >= '0' && c <= '9'; }
bool isAlphaC(int c) { return isLowerC(c) || isUpperC(c); }
bool isAlnumC(int c) { return isAlphaC(c) || isDigitC(c); }
bool isSpaceC(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isControlC(int c) { return (c >= 0 && c < 32) || c == 127; }
bool isGraphC(int c) { return c > 32 && c < 127; }
bool isPunctC(int c) { return isGraphC(c) && !isAlnumC(c); }
bool isHexC(int c) { return isDigitC(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int lowerC(int c) { return isUpperC(c) ? c - 'A' + 'a' : c; }

// Whether character c belongs to the class %cls; a letter that names no class
// and any other character stand for themselves.
bool inClass(int c, int cls)
{
    bool in;
    switch (lowerC(cls)) {
    case 'a': in = isAlphaC(c); break;
    case 'c': in = isControlC(c); break;
    case 'd': in = isDigitC(c); break;
    case 'g': in = isGraphC(c); break;
    case 'l': in = isLowerC(c); break;
    case 'p': in = isPunctC(c); break;
    case 's': in = isSpaceC(c); break;
    case 'u': in = isUpperC(c); break;
    case 'w': in = isAlnumC(c); break;
    case 'x': in = isHexC(c); break;
    case 'z': in = c == 0; break; // Lua 5.1's class of the zero byte
    default: return cls == c;
    }
    return isUpperC(cls) ? !in : in;
}

// Whether c is in the set [ ... ] from open (the '[') to close (the ']').
bool inSet(int c, const char *open, const char *close)
{
    const char *p = open + 1;
    bool complement = false;
    if (*p == '^') {
        complement = true;
        ++p;
    }
    for (; p < close; ++p) {
        if (*p == escapeChar) {
            ++p;
            if (inClass(c, (unsigned char)*p))
                return !complement;
        } else if (p[1] == '-' && p + 2 < close) {
            if ((unsigned char)p[0] <= c && c <= (unsigned char)p[2])
                return !complement;
            p += 2;
        } else if ((unsigned char)*p == c) {
            return !complement;
        }
    }
    return complement;
}

// The end of the single-character item at p (a character, '.', a %class or a
// set), where its suffix would be.
const char *itemEnd(Matcher &m, const char *p)
{
    const char first = *p++;
    if (first == escapeChar) {
        if (p == m.patternEnd)
            luaL_error(m.L, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (first == '[') {
        const char *open = p - 1;
        if (*p == '^')
            ++p;
        // The first character of a set is a member even when it is ']'.
        do {
            if (p == m.patternEnd)
                luaL_error(m.L, "malformed pattern (missing ']')");
            const char c = *p++;
            if (c == escapeChar && p < m.patternEnd)
                ++p;
        } while (*p != ']');
        step(m, p - open);
        return p + 1;
    }
    return p;
}

// Whether the item from p to end matches the character at s.
bool matchesOne(Matcher &m, const char *s, const char *p, const char *end)
{
    if (s >= m.subjectEnd)
        return false;
    const int c = (unsigned char)*s;
    switch (*p) {
    case '.': return true;
    case escapeChar: return inClass(c, (unsigned char)p[1]);
    case '[':
        step(m, end - p);
        return inSet(c, p, end - 1);
    default: return (unsigned char)*p == c;
    }
}

const char *matchHere(Matcher &m, const char *s, const char *p);

// %bxy at p (pointing at x).
const char *matchBalance(Matcher &m, const char *s, const char *p)
{
    if (p >= m.patternEnd - 1)
        luaL_error(m.L, "malformed pattern (missing arguments to '%%b')");
    if (*s != *p)
        return nullptr;
    const char open = p[0];
    const char close = p[1];
    int depth = 1;
    const char *from = s;
    while (++s < m.subjectEnd) {
        if (*s == close) {
            if (--depth == 0) {
                step(m, s - from);
                return s + 1;
            }
        } else if (*s == open) {
            ++depth;
        }
    }
    step(m, s - from);
    return nullptr;
}

// The item p..end followed by '*' (or '+' once one is matched): as many as
// possible, then fewer until the rest matches.
const char *matchGreedy(Matcher &m, const char *s, const char *p, const char *end)
{
    ptrdiff_t count = 0;
    while (matchesOne(m, s + count, p, end))
        ++count;
    step(m, count);
    for (; count >= 0; --count) {
        step(m);
        if (const char *result = matchHere(m, s + count, end + 1))
            return result;
    }
    return nullptr;
}

// The item followed by '-': as few as possible.
const char *matchLazy(Matcher &m, const char *s, const char *p, const char *end)
{
    for (;;) {
        step(m);
        if (const char *result = matchHere(m, s, end + 1))
            return result;
        if (!matchesOne(m, s, p, end))
            return nullptr;
        ++s;
    }
}

const char *openCapture(Matcher &m, const char *s, const char *p, ptrdiff_t kind)
{
    if (m.level >= maxCaptures)
        luaL_error(m.L, "too many captures");
    m.captures[m.level].start = s;
    m.captures[m.level].length = kind;
    ++m.level;
    const char *result = matchHere(m, s, p);
    if (!result)
        --m.level;
    return result;
}

const char *closeCapture(Matcher &m, const char *s, const char *p)
{
    int open = m.level - 1;
    while (open >= 0 && m.captures[open].length != unfinishedCapture)
        --open;
    if (open < 0)
        luaL_error(m.L, "invalid pattern capture");
    m.captures[open].length = s - m.captures[open].start;
    const char *result = matchHere(m, s, p);
    if (!result)
        m.captures[open].length = unfinishedCapture;
    return result;
}

// The capture a back reference %1 .. %9 (the character digit) names.
int referencedCapture(Matcher &m, int digit)
{
    const int index = digit - '1';
    if (index < 0 || index >= m.level || m.captures[index].length == unfinishedCapture)
        luaL_error(m.L, "invalid capture index %%%d", index + 1);
    return index;
}

const char *matchReference(Matcher &m, const char *s, int digit)
{
    const Capture &capture = m.captures[referencedCapture(m, digit)];
    // A position capture has no text: its length, taken unsigned, never fits.
    const size_t length = size_t(capture.length);
    if (size_t(m.subjectEnd - s) >= length) {
        step(m, (long long)length);
        if (std::memcmp(capture.start, s, length) == 0)
            return s + length;
    }
    return nullptr;
}

// The rest of the pattern from p against the subject from s: where the match
// ends, or null. Calls itself for each choice it may have to take back.
const char *matchHere(Matcher &m, const char *s, const char *p)
{
    if (m.depthLeft-- == 0)
        luaL_error(m.L, "pattern too complex");
    for (;;) {
        step(m);
        if (p == m.patternEnd)
            break;
        if (*p == '(') {
            s = p[1] == ')' ? openCapture(m, s, p + 2, positionCapture)
                            : openCapture(m, s, p + 1, unfinishedCapture);
            break;
        }
        if (*p == ')') {
            s = closeCapture(m, s, p + 1);
            break;
        }
        if (*p == '$' && p + 1 == m.patternEnd) {
            if (s != m.subjectEnd)
                s = nullptr;
            break;
        }
        if (*p == escapeChar && p[1] == 'b') {
            s = matchBalance(m, s, p + 2);
            if (!s)
                break;
            p += 4;
            continue;
        }
        if (*p == escapeChar && p[1] == 'f') {
            p += 2;
            if (*p != '[')
                luaL_error(m.L, "missing '[' after '%%f' in pattern");
            const char *end = itemEnd(m, p);
            const int before = s == m.subject ? 0 : (unsigned char)s[-1];
            // At the end of the subject the character after is its
            // terminating zero.
            step(m, 2 * (end - p));
            if (!inSet(before, p, end - 1) && inSet((unsigned char)*s, p, end - 1)) {
                p = end;
                continue;
            }
            s = nullptr;
            break;
        }
        if (*p == escapeChar && p[1] >= '0' && p[1] <= '9') {
            s = matchReference(m, s, (unsigned char)p[1]);
            if (!s)
                break;
            p += 2;
            continue;
        }
        const char *end = itemEnd(m, p);
        if (!matchesOne(m, s, p, end)) {
            if (*end == '*' || *end == '?' || *end == '-') {
                p = end + 1;
                continue;
            }
            s = nullptr;
            break;
        }
        if (*end == '?') {
            if (const char *result = matchHere(m, s + 1, end + 1)) {
                s = result;
                break;
            }
            p = end + 1;
            continue;
        }
        if (*end == '+') {
            s = matchGreedy(m, s + 1, p, end);
            break;
        }
        if (*end == '*') {
            s = matchGreedy(m, s, p, end);
            break;
        }
        if (*end == '-') {
            s = matchLazy(m, s, p, end);
            break;
        }
        ++s;
        p = end;
    }
    ++m.depthLeft;
    return s;
}

// Pushes capture i of a match from s to end (the whole match when the pattern
// has no captures and i is 0).
void pushCapture(Matcher &m, int i, const char *s, const char *end)
{
    if (i >= m.level) {
        if (i != 0)
            luaL_error(m.L, "invalid capture index");
        lua_pushlstring(m.L, s, size_t(end - s));
        return;
    }
    const Capture &capture = m.captures[i];
    if (capture.length == unfinishedCapture)
        luaL_error(m.L, "unfinished capture");
    if (capture.length == positionCapture)
        lua_pushinteger(m.L, lua_Integer(capture.start - m.subject + 1));
    else
        lua_pushlstring(m.L, capture.start, size_t(capture.length));
}

// Pushes every capture (or the whole match when s is not null and the
// pattern has none); how many.
int pushCaptures(Matcher &m, const char *s, const char *end)
{
    const int count = m.level == 0 && s ? 1 : m.level;
    luaL_checkstack(m.L, count, "too many captures");
    for (int i = 0; i < count; ++i)
        pushCapture(m, i, s, end);
    return count;
}

// Whether the pattern has none of the characters that make it a pattern
// rather than plain text (it may hold zero bytes).
bool isPlain(const char *p, size_t length)
{
    static const char specials[] = "^$*+?.([%-";
    for (size_t i = 0; i < length; ++i) {
        if (std::memchr(specials, p[i], sizeof specials - 1))
            return false;
    }
    return true;
}

// Lua 5.2's reading of a negative start position: counted from the end; 0
// when it is before the start.
size_t relativePosition(lua_Integer position, size_t length)
{
    if (position >= 0)
        return size_t(position);
    if (size_t(0) - size_t(position) > length)
        return 0;
    return length - (size_t(0) - size_t(position)) + 1;
}

int findOrMatch(lua_State *L, bool find)
{
    size_t length = 0;
    size_t patternLength = 0;
    const char *s = luaL_checklstring(L, 1, &length);
    const char *p = luaL_checklstring(L, 2, &patternLength);
    size_t init = relativePosition(luaL_optinteger(L, 3, 1), length);
    if (init < 1) {
        init = 1;
    } else if (init > length + 1) {
        lua_pushnil(L);
        return 1;
    }
    if (find && (lua_toboolean(L, 4) || isPlain(p, patternLength))) {
        // Two-way search: linear in the subject whatever the text.
        const void *found = memmem(s + init - 1, length - (init - 1), p, patternLength);
        if (found) {
            const size_t at = size_t(static_cast<const char *>(found) - s);
            lua_pushinteger(L, lua_Integer(at + 1));
            lua_pushinteger(L, lua_Integer(at + patternLength));
            return 2;
        }
        lua_pushnil(L);
        return 1;
    }
    const bool anchored = *p == '^';
    if (anchored) {
        ++p;
        --patternLength;
    }
    Matcher m;
    start(m, L, s, length, p, patternLength, checkpointOf(L));
    const char *from = s + init - 1;
    do {
        reset(m);
        if (const char *end = matchHere(m, from, p)) {
            if (!find)
                return pushCaptures(m, from, end);
            lua_pushinteger(L, lua_Integer(from - s + 1));
            lua_pushinteger(L, lua_Integer(end - s));
            return pushCaptures(m, nullptr, nullptr) + 2;
        }
        step(m);
    } while (from++ < m.subjectEnd && !anchored);
    lua_pushnil(L);
    return 1;
}

int stringFind(lua_State *L) { return findOrMatch(L, true); }
int stringMatch(lua_State *L) { return findOrMatch(L, false); }

// The iterator of gmatch; upvalues: the checkpoint, the subject, the pattern,
// where the next search starts (0-based). A '^' is an ordinary character
// here, as in Lua 5.2.
int gmatchNext(lua_State *L)
{
    size_t length = 0;
    size_t patternLength = 0;
    const char *s = lua_tolstring(L, lua_upvalueindex(2), &length);
    const char *p = lua_tolstring(L, lua_upvalueindex(3), &patternLength);
    Matcher m;
    start(m, L, s, length, p, patternLength, checkpointOf(L));
    for (const char *from = s + size_t(lua_tointeger(L, lua_upvalueindex(4))); from <= m.subjectEnd; ++from) {
        reset(m);
        if (const char *end = matchHere(m, from, p)) {
            // After an empty match the next search starts one further on.
            const size_t next = size_t(end - s) + (end == from ? 1 : 0);
            lua_pushinteger(L, lua_Integer(next));
            lua_replace(L, lua_upvalueindex(4));
            return pushCaptures(m, from, end);
        }
        step(m);
    }
    return 0;
}

int stringGmatch(lua_State *L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, &gmatchNext, 4);
    return 1;
}

// A replacement string's text for a match from s to end: %0 the match, %1 ..
// %9 its captures, %% a '%'.
void addReplacementString(Matcher &m, luaL_Buffer &buffer, const char *s, const char *end)
{
    size_t length = 0;
    const char *text = lua_tolstring(m.L, 3, &length);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != escapeChar) {
            luaL_addchar(&buffer, text[i]);
            continue;
        }
        ++i;
        // A '%' that ends the text is followed by the string's terminating zero.
        const char c = text[i];
        if (c == '0') {
            luaL_addlstring(&buffer, s, size_t(end - s));
        } else if (c >= '1' && c <= '9') {
            pushCapture(m, c - '1', s, end);
            luaL_addvalue(&buffer);
        } else {
            if (c != escapeChar)
                luaL_error(m.L, "invalid use of '%%' in replacement string");
            luaL_addchar(&buffer, c);
        }
    }
}

// Adds what replaces the match from s to end; nil or false from a table or a
// function keeps the match.
void addReplacement(Matcher &m, luaL_Buffer &buffer, const char *s, const char *end, int kind)
{
    lua_State *L = m.L;
    if (kind == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        const int count = pushCaptures(m, s, end);
        // Lua code, under the state's hooks like any other.
        lua_call(L, count, 1);
    } else if (kind == LUA_TTABLE) {
        pushCapture(m, 0, s, end);
        lua_gettable(L, 3);
    } else {
        addReplacementString(m, buffer, s, end);
        return;
    }
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, size_t(end - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(&buffer);
}

int stringGsub(lua_State *L)
{
    size_t length = 0;
    size_t patternLength = 0;
    const char *s = luaL_checklstring(L, 1, &length);
    const char *p = luaL_checklstring(L, 2, &patternLength);
    const int kind = lua_type(L, 3);
    // A negative count, taken unsigned as Lua 5.2 does, has no limit.
    const size_t maxReplacements = size_t(luaL_optinteger(L, 4, lua_Integer(length + 1)));
    luaL_argcheck(L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
                  "string/function/table expected");
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    const bool anchored = *p == '^';
    if (anchored) {
        ++p;
        --patternLength;
    }
    Matcher m;
    start(m, L, s, length, p, patternLength, checkpointOf(L));
    const char *from = s;
    size_t replaced = 0;
    while (replaced < maxReplacements) {
        reset(m);
        const char *end = matchHere(m, from, p);
        step(m);
        if (end) {
            ++replaced;
            addReplacement(m, buffer, from, end, kind);
        }
        if (end && end > from)
            from = end;
        else if (from < m.subjectEnd)
            luaL_addchar(&buffer, *from++);
        else
            break;
        if (anchored)
            break;
    }
    luaL_addlstring(&buffer, from, size_t(m.subjectEnd - from));
    luaL_pushresult(&buffer);
    lua_pushinteger(L, lua_Integer(replaced));
    return 2;
}

} // namespace
} // namespace luapatterns

void openLuaPatterns(lua_State *L, LuaPatternCheckpoint checkpoint)
{
    lua_getglobal(L, LUA_STRLIBNAME);
    if (lua_istable(L, -1)) {
        // The iterators gmatch makes read it from gmatch's own upvalue.
        lua_pushlightuserdata(L, reinterpret_cast<void *>(checkpoint));
        const luaL_Reg functions[] = {
            {"find", &luapatterns::stringFind},
            {"match", &luapatterns::stringMatch},
            {"gmatch", &luapatterns::stringGmatch},
            {"gsub", &luapatterns::stringGsub},
            {nullptr, nullptr},
        };
        luaL_setfuncs(L, functions, 1);
    }
    lua_pop(L, 1);
}
