#ifndef QLUANOLOOP_H
#define QLUANOLOOP_H

#include <QString>

// Where Qt calls into Lua from the middle of work of its own that an event
// loop must not interrupt: it deletes an object (a destroyed handler, the
// filters and slots its destructor reaches), paints a window, lays out a
// Lua layout, asks a Lua item for its data or sorts items. An event loop
// there (a dialog's exec, the watchdog's question, a modal progress
// dialog's repaint) would deliver what Qt posted to objects half deleted,
// paint the window again inside its paint, or run a view against a model
// in the middle of a change. So none runs: exec and the other waits fail
// with a Lua error, and the watchdog, which could not ask there, ends the
// Lua it finds running past its interval with a Lua error instead
// (luaNoLoopOverrun).
class QLuaNoLoop
{
public:
    // why ends the sentence "while Qt ..." ("deletes an object"); a null
    // why opens nothing, so that a caller can open one only where needed.
    explicit QLuaNoLoop(const char *why);
    ~QLuaNoLoop();
    QLuaNoLoop(const QLuaNoLoop &) = delete;
    QLuaNoLoop &operator=(const QLuaNoLoop &) = delete;

    // The innermost open reason; null when an event loop may run.
    static const char *reason();
    // The innermost open one, as a number no other has had; 0 when none is
    // open.
    static quint64 current();
    // Whether the one current() gave as serial is still open.
    static bool stillOpen(quint64 serial);
    // Throws std::runtime_error("member: no event loop runs while Qt ...")
    // when one is open; nothing otherwise.
    static void refuse(const char *member);

private:
    bool m_pushed = false;
};

// The message of the watchdog's error where it cannot ask (QLuaNoLoop::
// reason gives why): the run's worked seconds and why.
QString luaNoLoopOverrun(qint64 seconds, const char *why);

constexpr const char *luaNoLoopDeleting = "deletes an object";
constexpr const char *luaNoLoopDeletingItems = "deletes items";

#endif // QLUANOLOOP_H
