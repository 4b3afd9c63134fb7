#ifndef HOOKSCOPE_H
#define HOOKSCOPE_H

// A hook of type Hook (a function pointer the scripting layer hands the model
// for the length of a script's call) installed on this thread while a scope
// lives. Scopes nest: the hook before comes back when one ends. Each Hook type
// has one slot, made in the model's library (see the explicit instantiations
// beside each hook's declaration), so every library sees the same hook.
template <class Hook>
class HookScope
{
public:
    explicit HookScope(Hook hook)
        : m_previous(slot())
    {
        slot() = hook;
    }
    ~HookScope() { slot() = m_previous; }
    HookScope(const HookScope &) = delete;
    HookScope &operator=(const HookScope &) = delete;

    // The hook installed on this thread; null when none is.
    static Hook installed() { return slot(); }

private:
    static Hook &slot();

    Hook m_previous;
};

template <class Hook>
Hook &HookScope<Hook>::slot()
{
    thread_local Hook hook = nullptr;
    return hook;
}

#endif // HOOKSCOPE_H
