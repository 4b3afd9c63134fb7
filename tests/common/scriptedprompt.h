#ifndef SCRIPTEDPROMPT_H
#define SCRIPTEDPROMPT_H

#include "core/quserprompt.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

// A prompt for tests: records every box it was shown and answers questions
// and file dialogs from queues (the default button / an empty name when a
// queue is empty). Installs itself for its lifetime.
class ScriptedPrompt : public QUserPrompt
{
public:
    struct Shown {
        QString kind; // "question", "information", "warning", "critical", "open", "save"
        QString title;
        QString text; // the message; for a file dialog, its filter
        QString folder = {}; // for a file dialog, where it opens
    };

    ScriptedPrompt() { QUserPrompt::setInstance(this); }
    ~ScriptedPrompt() override { QUserPrompt::setInstance(nullptr); }

    QList<Button> answers;
    QStringList fileNames;
    QList<Shown> shown;
    // Run at each question before it is answered, to see what the asker had
    // done by then.
    std::function<void(const Shown &)> onQuestion;

    Button question(const QString &title, const QString &text, Buttons, Button defaultButton) override
    {
        shown.append({QStringLiteral("question"), title, text});
        if (onQuestion)
            onQuestion(shown.last());
        return answers.isEmpty() ? defaultButton : answers.takeFirst();
    }
    void information(const QString &title, const QString &text) override
    {
        shown.append({QStringLiteral("information"), title, text});
    }
    void warning(const QString &title, const QString &text) override
    {
        shown.append({QStringLiteral("warning"), title, text});
    }
    void critical(const QString &title, const QString &text) override
    {
        shown.append({QStringLiteral("critical"), title, text});
    }
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override
    {
        shown.append({QStringLiteral("open"), title, filter, folder});
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    // The name as a user types it into the dialog: the program's own
    // saveFileName then gives it the extension of the filter chosen (the
    // first, or the one chosenFilters gives).
    QStringList chosenFilters;
    QString askSaveFileName(const QString &title, const QString &folder, const QString &filter,
                            QString *chosenFilter) override
    {
        if (!chosenFilters.isEmpty())
            *chosenFilter = chosenFilters.takeFirst();
        shown.append({QStringLiteral("save"), title, filter, folder});
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }

    int count(const QString &kind) const
    {
        int n = 0;
        for (const Shown &s : shown)
            n += s.kind == kind;
        return n;
    }
};

#endif // SCRIPTEDPROMPT_H
