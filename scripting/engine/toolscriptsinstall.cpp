/*
 * Hands the shell three callbacks around one script index, made on first use; listing rescans it,
 * while titling and running ask for no rescan.
 */
#include "engine/toolscriptsinstall.h"

#include "engine/qscriptmanager.h"
#include "engine/qscriptrunner.h"

#include "core/qmugenmodel.h"

#include <QWidget>

#include "shell/qinterface.h"

#include <memory>

namespace {

// Made again when the user's folder moved (tests give each run its own).
QScriptManager &programIndex()
{
    // Replacing the index leaves earlier references dangling, so each callback fetches it anew.
    static std::unique_ptr<QScriptManager> index;
    const QString user = QMugenModel::writableFolder();
    if (!index || index->userFolder() != user + QStringLiteral("/scripts")) {
        // Destroys the old index before the new one is constructed; assignment alone would let
        // both exist briefly.
        index.reset();
        index = std::make_unique<QScriptManager>(nullptr, QMugenModel::programFolder(), user);
    }
    return *index;
}

} // namespace

void installToolScripts()
{
    QInterface::ToolScripts scripts;
    scripts.list = [] {
        QScriptManager &index = programIndex();
        index.rescan();
        return index.scripts(QStringLiteral("tool"));
    };
    scripts.title = [](const QString &text, const QString &comment) {
        return programIndex().translate(text, comment);
    };
    scripts.run = [](QWidget *, const QString &path) {
        // Called only for its effect: after a folder change the index is remade before the runner
        // starts.
        programIndex();
        return QScriptRunner::runTool(path);
    };
    QInterface::setToolScripts(std::move(scripts));
}
