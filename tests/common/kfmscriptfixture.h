#ifndef KFMSCRIPTFIXTURE_H
#define KFMSCRIPTFIXTURE_H

#include "corpuscopy.h"
#include "luasnippet.h"
#include "engine/qscriptstate.h"
#include "project/projectbinding.h"
#include "projectvocabulary.h"
#include "qproject.h"

#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

// The projects scripts reach: those of list by position, and current for a
// position outside it (project() without a number asks for that one).
class ScriptTestProjects : public ScriptProjects
{
public:
    int count() const override { return int(list.size()); }
    QProject *project(int index) const override
    {
        return index >= 0 && index < list.size() ? list.at(index) : current;
    }

    QList<QProject *> list;
    QProject *current = nullptr;
};

// The set-up of tests that run Lua snippets on a real character: the model's
// start-up for the whole test, and for each test case a writable copy of kfm
// opened as the one project scripts reach.
class KfmScriptFixture
{
public:
    // For initTestCase and cleanupTestCase.
    void start()
    {
        vocabulary = std::make_unique<ProjectVocabulary>();
        setScriptProjects(&projects);
    }
    void stop()
    {
        setScriptProjects(nullptr);
        vocabulary.reset();
    }

    // For init: false when the copy of kfm does not open.
    bool open()
    {
        copy = std::make_unique<CorpusCopy>(QStringLiteral("kfm"));
        project = std::make_unique<QProject>();
        if (!project->fromFile(copy->filePath(QStringLiteral("kfm.def")), 0, false, false))
            return false;
        projects.list = {project.get()};
        projects.current = project.get();
        return true;
    }
    // Closes the project; the copy stays until close().
    void closeProject()
    {
        projects.list.clear();
        projects.current = nullptr;
        project.reset();
    }
    // For cleanup.
    void close()
    {
        closeProject();
        copy.reset();
    }

    std::unique_ptr<ProjectVocabulary> vocabulary;
    std::unique_ptr<CorpusCopy> copy;
    std::unique_ptr<QProject> project;
    ScriptTestProjects projects;
};

#endif // KFMSCRIPTFIXTURE_H
