/*
 * Runs a script on a state made for that run and turns an exception from it into a message and a
 * false result.
 */
#include "engine/qscriptrunner.h"

#include "engine/qscriptstate.h"
#include "values/qluavalues.h"

#include "core/quserprompt.h"

#include <QCoreApplication>

#include <exception>

QString QScriptRunner::errorText(const char *what, const QScriptState &state)
{
    // Both texts are cut the same way, so they still compare equal when long.
    const QString thrown = shownScriptText(QByteArrayView(what));
    const QString left = shownScriptText(state.lastError());
    return thrown == left ? thrown : thrown + QLatin1Char(' ') + left;
}

bool QScriptRunner::run(const QString &title, const std::function<void(QScriptState &)> &body, QString *message)
{
    // Declared outside the try block: the handler still reads the interpreter's stack and the stop
    // flag from it.
    QScriptState state;
    try {
        body(state);
        return true;
    } catch (const std::exception &e) {
        const QString text = errorText(e.what(), state);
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
                   // Running the file defines main; if that throws, the entry is not called.
                   state.runFile(name);
                   state.callEntry("main");
               },
               message);
}
