#ifndef SHELLENVIRONMENTFIXTURE_H
#define SHELLENVIRONMENTFIXTURE_H

// A shell environment made afresh for each test, with its scripted prompt at
// hand, for the tests that make their own main windows.

#include "scriptedprompt.h"
#include "shellenvironment.h"

#include <memory>

class ShellEnvironmentFixture
{
protected:
    void openEnvironment()
    {
        m_env = std::make_unique<ShellEnvironment>();
        m_prompt = m_env->prompt.get();
    }

    void closeEnvironment()
    {
        m_prompt = nullptr;
        m_env.reset();
    }

    std::unique_ptr<ShellEnvironment> m_env;
    ScriptedPrompt *m_prompt = nullptr;
};

#endif // SHELLENVIRONMENTFIXTURE_H
