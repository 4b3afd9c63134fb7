#ifndef QLUAMEMORY_H
#define QLUAMEMORY_H

// The memory a script run takes outside Lua's allocator: an image's pixels,
// the cells and sections of the tables it sizes, the items it makes. Lua's
// allocator counts only Lua's own values, so a script holding a few images
// of a few hundred megabytes, or asking a table for ten million rows, would
// never meet the state's budget. Such memory is charged to the state's
// account before it is taken, against the same budget as Lua's memory, and
// given back when the value holding it goes.
//
// Images are implicitly shared: a copy shares its pixels until one of them is
// written to. Every image value a script holds is nevertheless charged its
// whole size, as any write would make the copy its own: the account may count
// more than is really taken, never less.
//
// Those charges are early refusals, made before the memory is taken. What
// judges a run in the end is the process's heap, measured (luaHeapBytes): the
// heap held when the run started is its baseline, and growth past the budget
// raises "not enough memory" where the run looks at its clock (the
// interpreter's hook, QScriptState::checkpoint) and when bound calls return
// (paced by luaHeapLookDue). Whatever grows the heap
// counts, the program's own work for the script (the model's undo steps, a
// widget's layout) included: the budget is meant large beside it. Runs that
// overlap (a run started from inside another, two runs taking turns in the
// event loop) each judge the growth since their own start: the growth of a
// later run counts for every run started before it.

#include <QByteArray>
#include <QtGlobal>

#include <memory>

struct lua_State;
class QObject;
class QString;
class QVariant;

class QLuaMemoryAccount
{
public:
    // budget: the bytes Lua's values and the outside memory may take
    // together; luaBytes: what Lua's allocator holds now, read at each
    // charge (null: nothing).
    QLuaMemoryAccount(qint64 budget, const size_t *luaBytes);
    QLuaMemoryAccount(const QLuaMemoryAccount &) = delete;
    QLuaMemoryAccount &operator=(const QLuaMemoryAccount &) = delete;

    qint64 budget() const { return m_budget; }
    // The bytes charged outside Lua's allocator.
    qint64 outside() const { return m_outside; }
    // What the run holds against its budget now: Lua's values and the bytes
    // charged outside them.
    qint64 used() const;
    // Charges bytes when they fit the budget with what Lua holds; false,
    // charging nothing, when they do not.
    bool take(qint64 bytes);
    // Charges bytes whether or not they fit (a copy of a value already
    // charged, memory already taken).
    void force(qint64 bytes);
    void give(qint64 bytes);
    // The state closed: Lua's allocator is no longer read.
    void detach() { m_lua = nullptr; }

    // The heap the process held when the run started (luaHeapBytes): its
    // growth past that counts against the budget from then on. Before it is
    // set (a state that is no script run's) the heap is not judged.
    void setHeapBaseline(qint64 bytes) { m_heapBaseline = bytes; }
    bool judgesHeap() const { return m_heapBaseline >= 0; }
    // The heap's growth since the baseline, measured now and remembered; 0
    // when the heap is not judged or has shrunk below the baseline.
    qint64 measureHeapGrowth();
    // The growth last measured, without measuring again.
    qint64 lastHeapGrowth() const { return m_heapGrowth; }

    // Memory Qt would take for the run outside any call (a window's backing
    // store, see values/qluawindowcost.h) was refused where no error can be
    // raised: the run's next look at its heap (luaHeapFits) answers that it
    // does not fit, once, so that "not enough memory" comes at the call's
    // return or the next instruction. why: the error raised in its place
    // (empty: "not enough memory").
    void refuseLater(const QByteArray &why = QByteArray());
    // Whether a refusal waits, forgetting it; its message is then the one
    // takeRefusalMessage gives.
    bool takeRefusal();
    // The error the refusal takeRefusal last took raises, forgetting it:
    // "not enough memory" unless it was given another.
    QByteArray takeRefusalMessage();

private:
    qint64 m_budget;
    qint64 m_outside = 0;
    const size_t *m_lua;
    qint64 m_heapBaseline = -1;
    qint64 m_heapGrowth = 0;
    bool m_refused = false;
    QByteArray m_refusalWhy;
    QByteArray m_takenWhy;
};

// The bytes the process's heap holds now: glibc's blocks in use and its
// mapped blocks (mallinfo2), or, in a build with the address sanitizer, whose
// allocator replaces glibc's, the sanitizer's own count. Takes from well
// under a microsecond to some tens of microseconds on a fragmented heap: for
// the looks at the clock and luaHeapLookDue's pace, not for every call.
qint64 luaHeapBytes();
// Whether a look at the heap after a bound call is due: a millisecond (a
// coarse clock) after the last look, or 50 times what the last look took
// when that is longer, so that fast calls pay next to nothing and a call
// that lasted longer is looked after at its return.
bool luaHeapLookDue();
// luaHeapLookDue, or the last look found a run past its budget (which every
// bound call's return then looks at again until it is not): the one test a
// bound call's return makes before anything else, a few nanoseconds.
bool luaHeapLookWanted();
// Whether the heap's growth since L's run started, with bytes more, stays
// within its budget; when it would not, Lua collects its garbage in full and
// the heap is measured again. True for a state whose heap is not judged;
// false, once, after a refusal waits (QLuaMemoryAccount::refuseLater).
// inHook: asked from Lua's hook, where Lua runs with its hooks off (see
// luaSetAfterCollection).
bool luaHeapFits(lua_State *L, qint64 bytes = 0, bool inHook = false);
// What the layers above do after each full collection luaHeapFits and
// luaMemoryFits have Lua make, where Lua runs with its hooks on (never for a
// look from Lua's hook): free what the collection's finalisers handed over,
// since no script code may run inside a finaliser. waiting tells whether
// anything handed over waits still: a look from the hook then finds the heap
// fitting for now, the next look where Lua's hooks are on deciding. Nulls for
// nothing.
void luaSetAfterCollection(void (*afterCollection)(), bool (*waiting)());

// The account of the state L belongs to; null for a state without one (a
// plain Lua state).
std::shared_ptr<QLuaMemoryAccount> luaMemoryAccount(lua_State *L);

// The error to raise where luaHeapFits or luaMemoryFits answered false for
// L: the refusal's own message when a refusal that had one (a window too
// large to paint) was what they took, else "not enough memory". Asked once
// for each such answer.
QByteArray luaHeapRefusalMessage(lua_State *L);

// Whether bytes more would fit L's budget now, by the account's charges and
// by the heap's growth since the run started (measured afresh for a charge
// of a megabyte or more, else as last measured); when they would not, Lua
// collects its garbage in full first (values gone since give their memory
// back) and looks again. True for a state without an account.
bool luaMemoryFits(lua_State *L, qint64 bytes);
// Raises the Lua error "not enough memory" (as luaRaiseError; a waiting
// refusal's own message, luaHeapRefusalMessage) unless bytes more fit L's
// budget.
void luaRequireMemory(lua_State *L, qint64 bytes);
// Raises "not enough memory" (as luaRequireMemory) unless the heap's growth
// since L's run started fits its budget (luaHeapFits): for a bound call that
// builds its result in parts, between two parts.
void luaRequireHeap(lua_State *L);
// What the texts of the Lua table at index take once Qt holds them (UTF-16
// with their blocks, luaTextBytes), each with perText bytes more, read from
// the table without converting anything: the string values, and with
// stringKeys the string keys too (a key naming an entry whose value is its
// data: its text and a Lua value's reference). 0 when index holds no table.
qint64 luaTableTextBytes(lua_State *L, int index, qint64 perText, bool stringKeys = false);
// The bytes L's run may still take before "not enough memory", the lesser of
// what its charges and its measured heap growth leave (0 when it is at or
// past its budget); -1 for a state without an account (no limit).
qint64 luaMemoryLeft(lua_State *L);

// A charge held by a value: given back when the value goes. A copy charges
// the same account again, unchecked (what it copies was checked when made).
class QLuaMemoryCharge
{
public:
    QLuaMemoryCharge() = default;
    QLuaMemoryCharge(const QLuaMemoryCharge &other);
    QLuaMemoryCharge &operator=(const QLuaMemoryCharge &other);
    QLuaMemoryCharge(QLuaMemoryCharge &&other) noexcept;
    QLuaMemoryCharge &operator=(QLuaMemoryCharge &&other) noexcept;
    ~QLuaMemoryCharge();

    // Charges bytes to L's state in place of what was held, unchecked: for
    // memory already taken after luaRequireMemory said it fits. Nothing is
    // charged for a state without an account.
    void set(lua_State *L, qint64 bytes);
    // Changes the charge to bytes, raising "not enough memory" (and keeping
    // the old charge) when the growth does not fit.
    void resize(lua_State *L, qint64 bytes);
    // Charges bytes in place of what was held, unchecked, to the account
    // charged now; nothing when none is (a value never charged, a state
    // without an account).
    void change(qint64 bytes);
    void clear();
    qint64 bytes() const { return m_bytes; }

private:
    std::shared_ptr<QLuaMemoryAccount> m_account;
    qint64 m_bytes = 0;
};

// Raises message as a Lua error at the script line that made the call: a
// QLuaPositionedError, which the bound call's entry raises in Lua as it is.
[[noreturn]] void luaRaiseError(lua_State *L, const char *message);

// Charges bytes for what object holds in place of its previous charge (the
// cells and sections of a table a script sized); given back when object is
// deleted. Raises "not enough memory", changing nothing, when growth does not
// fit.
void luaChargeObject(lua_State *L, QObject *object, qint64 bytes);
// The same for one part of what object holds (its text, its tool tip, a combo
// box's entries): each part is charged apart from the others, and each is
// given back when object is deleted. part names a static text.
void luaChargeObject(lua_State *L, QObject *object, const char *part, qint64 bytes);
// What part of object is charged now; 0 when nothing.
qint64 luaObjectCharge(const QObject *object, const char *part);
// The part of object charged for text in place of its previous text:
// luaChargeObject with luaTextBytes.
void luaChargeText(lua_State *L, QObject *object, const char *part, const QString &text);

// What a Qt object a script makes takes on the C++ side before it holds
// anything (its private part, a widget's window data, a view's models and
// scroll bars): charged while the object lives, given back when it is
// deleted. False, charging nothing, when the charge does not fit: the caller
// then deletes the object and raises "not enough memory". A widget is
// watched from then on for the backing store it takes as a shown window
// (luaWatchWindow).
bool luaChargeNewObject(lua_State *L, QObject *object);

// What QImage takes for an image beyond its pixels (its shared data and the
// pixel block's own header): a script making millions of tiny images holds
// far more than their pixels.
constexpr qint64 luaImageBlockBytes = 256;

// The bytes a text takes held by Qt (UTF-16 with its block's header).
qint64 luaTextBytes(const QString &text);
// The bytes a value stored by Qt takes beyond the value itself: a text's
// characters, a byte array, an image's or a texture brush's pixels, each of
// a list's values; 0 for the small values (numbers, colours, points).
qint64 luaVariantBytes(const QVariant &value);

#endif // QLUAMEMORY_H
