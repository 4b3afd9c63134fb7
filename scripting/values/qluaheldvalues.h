#ifndef QLUAHELDVALUES_H
#define QLUAHELDVALUES_H

// The values of the bound value classes (images, painters, fonts, brushes,
// points: every class luabind holds a C++ object for) that a run's Lua holds.
//
// luabind keeps such a value's object in a holder of memory of its own, which
// the value's finaliser destroys. Lua does not start a finaliser when its
// collector runs with the C stack at Lua's limit (200 nested C calls): it
// frees the value without it, and the object, an image's pixels and their
// charge among them, would outlive the run. So every such holder made while
// a run's Lua runs is kept in that run's list until its finaliser destroys
// it, and what is still kept when the state closes is destroyed then.
//
// This header must be read before any unit makes luabind instantiate a
// holder: the scripting library's and the tests' precompiled headers (or
// forced includes) bring it first.

#include <luabind/luabind.hpp>
#include <luabind/detail/instance_holder.hpp>

#include <cstddef>
#include <memory>
#include <utility>

class QLuaHeldValue;

// The holders of one state's values, kept until Lua finalises them.
class QLuaHeldValues
{
public:
    QLuaHeldValues() = default;
    QLuaHeldValues(const QLuaHeldValues &) = delete;
    QLuaHeldValues &operator=(const QLuaHeldValues &) = delete;

    // The list of the run whose Lua runs now (the innermost enterRun not
    // left yet); null when none does or that run keeps none.
    static QLuaHeldValues *running();
    // Lua of the run that keeps values (null: of a state that keeps none)
    // starts to run, and stops: the values luabind makes meanwhile are that
    // run's. Each enterRun is followed by one leaveRun, innermost first.
    static void enterRun(QLuaHeldValues *values);
    static void leaveRun();

    // How many are kept.
    size_t size() const { return m_size; }

    // Destroys every holder still kept: values Lua freed without their
    // finaliser, once every other finaliser of the state has run. Each holder
    // lives in memory of its own (malloc'd, as luabind frees it).
    void destroyLost();

private:
    friend class QLuaHeldValue;
    // Linked through the holders themselves: a value made costs no
    // allocation more.
    QLuaHeldValue *m_first = nullptr;
    size_t m_size = 0;
};

// A holder's link in the list of the run it was made in (none when no run's
// Lua ran): in while the holder lives, out when it goes.
class QLuaHeldValue
{
protected:
    QLuaHeldValue() = default;
    ~QLuaHeldValue() { unlink(); }
    QLuaHeldValue(const QLuaHeldValue &) = delete;
    QLuaHeldValue &operator=(const QLuaHeldValue &) = delete;

    void link(luabind::detail::instance_holder *holder)
    {
        QLuaHeldValues *values = QLuaHeldValues::running();
        if (!values)
            return;
        m_values = values;
        m_holder = holder;
        m_next = values->m_first;
        if (m_next)
            m_next->m_previous = this;
        values->m_first = this;
        ++values->m_size;
    }

private:
    friend class QLuaHeldValues;
    void unlink()
    {
        if (!m_values)
            return;
        if (m_previous)
            m_previous->m_next = m_next;
        else
            m_values->m_first = m_next;
        if (m_next)
            m_next->m_previous = m_previous;
        --m_values->m_size;
        m_values = nullptr;
        m_previous = m_next = nullptr;
    }

    QLuaHeldValues *m_values = nullptr;
    luabind::detail::instance_holder *m_holder = nullptr;
    QLuaHeldValue *m_previous = nullptr;
    QLuaHeldValue *m_next = nullptr;
};

namespace luabind {
namespace detail {

// The holder luabind makes for a value it owns (a constructor's object, a
// value a call returns): luabind's own, kept by the running run's list.
template <class T, class Pointee>
class pointer_holder<std::unique_ptr<T>, Pointee> : public instance_holder, private QLuaHeldValue
{
public:
    pointer_holder(std::unique_ptr<T> p, class_id dynamicId, void *dynamicPtr)
        : instance_holder(check_const_pointer(static_cast<T *>(nullptr)))
        , m_p(std::move(p))
        , m_dynamicId(dynamicId)
        , m_dynamicPtr(dynamicPtr)
    {
        // Only memory of its own outlives the value Lua frees.
        static_assert(sizeof(pointer_holder) > 32, "a holder this small would live inside its Lua value");
        link(this);
    }

    std::pair<void *, int> get(cast_graph const &casts, class_id target) const override
    {
        if (target == registered_class<std::unique_ptr<T>>::id)
            return std::pair<void *, int>(&m_p, 0);
        void *naked = const_cast<void *>(static_cast<void const *>(m_weak ? m_weak : m_p.get()));
        if (!naked)
            return std::pair<void *, int>(nullptr, 0);
        return casts.cast(naked, static_class_id(static_cast<T *>(nullptr)), target, m_dynamicId, m_dynamicPtr);
    }

    void release() override
    {
        m_weak = const_cast<void *>(static_cast<void const *>(m_p.get()));
        m_p.release();
    }

private:
    mutable std::unique_ptr<T> m_p;
    // The object once released (adopted elsewhere), as luabind keeps it.
    void *m_weak = nullptr;
    class_id m_dynamicId;
    void *m_dynamicPtr;
};

} // namespace detail
} // namespace luabind

#endif // QLUAHELDVALUES_H
