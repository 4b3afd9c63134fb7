#ifndef QSCRIPTRUNNER_H
#define QSCRIPTRUNNER_H

#include <QString>

#include <functional>

class QScriptState;

// The contract of every script runner: a fresh state, the script and its
// entry function run inside one guarded block, a failure shown once as a
// critical box through the model's prompt ("<what> <interpreter's message>"),
// and the state closed in every case.
namespace QScriptRunner {

// The box text of a failed run: what() and the message the interpreter left
// on the stack, joined by a blank (each cut as shownScriptText cuts). Where
// loading or running the chunk failed, what() is that message itself: it is
// said once.
QString errorText(const char *what, const QScriptState &state);

// Runs body on a fresh state. A std::exception thrown by it is shown under
// title as errorText, unless the user stopped the run through the watchdog
// (they know already, and the script's output says so). Returns false when
// body failed; message (when given) receives the box text.
bool run(const QString &title, const std::function<void(QScriptState &)> &body, QString *message = nullptr);

// Runs the script file named with its category ("tool/Sub/Check") and then
// its function main; the box is titled "Tool script error".
bool runTool(const QString &name, QString *message = nullptr);

} // namespace QScriptRunner

#endif // QSCRIPTRUNNER_H
