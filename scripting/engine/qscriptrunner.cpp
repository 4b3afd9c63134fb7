#include "engine/qscriptrunner.h"

#include "engine/qscriptstate.h"

#include "core/quserprompt.h"

#include <QCoreApplication>

#include <exception>

bool QScriptRunner::run(const QString &title, const std::function<void(QScriptState &)> &body, QString *message)
{
    QScriptState state;
    try {
        body(state);
        return true;
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what()) + QLatin1Char(' ') + state.lastError();
        if (message)
            *message = text;
        if (!state.wasStopped())
            QUserPrompt::instance()->critical(title, text);
    }
    return false;
}

bool QScriptRunner::runTool(const QString &name, QString *message)
{
    return run(QCoreApplication::translate("QScriptRunner", "Tool script error"),
               [&name](QScriptState &state) {
                   state.runFile(name);
                   state.callEntry("main");
               },
               message);
}
