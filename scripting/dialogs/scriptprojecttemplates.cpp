#include "dialogs/scriptprojecttemplates.h"

#include "dialogs/projdlg.h"
#include "engine/qscriptmanager.h"
#include "engine/qscriptrunner.h"
#include "engine/qscriptstate.h"
#include "project/modelrefs.h"
#include "values/qluavalues.h"

#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "qproject.h"

#include <lua.hpp>

#include <luabind/luabind.hpp>

#include <QCoreApplication>

#include <memory>
#include <stdexcept>

namespace {

std::function<int(ProjDlg &)> &chooserHook()
{
    static std::function<int(ProjDlg &)> hook;
    return hook;
}

// The program's script index, read again for each choice: templates the
// user adds show without a restart.
void refreshIndex()
{
    static std::unique_ptr<QScriptManager> own;
    if (QScriptManager *index = QScriptManager::instance()) {
        index->rescan();
        return;
    }
    own = std::make_unique<QScriptManager>(nullptr, QMugenModel::programFolder(), QMugenModel::writableFolder());
}

QString tr(const char *text)
{
    return QCoreApplication::translate("ScriptProjectTemplates", text);
}

} // namespace

void ScriptProjectTemplates::setChooserHook(std::function<int(ProjDlg &)> hook)
{
    chooserHook() = std::move(hook);
}

bool ScriptProjectTemplates::choose(QWidget *parent, QString &name)
{
    refreshIndex();
    ProjDlg dialog(parent);
    const int result = chooserHook() ? chooserHook()(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    name = dialog.selectedTemplate();
    return true;
}

bool ScriptProjectTemplates::fill(QWidget *parent, const QString &name, QProject *project)
{
    Q_UNUSED(parent);
    QScriptState state;
    lua_State *L = state.state();
    // The messages that are no Lua error name the script, as Lua's own do.
    auto raise = [L, &name](const char *text) {
        const QByteArray message = (QStringLiteral("project/") + name + QStringLiteral(": ")).toUtf8() + text;
        lua_pushstring(L, message.constData());
        throw std::runtime_error("lua runtime error");
    };
    try {
        state.runFile(QStringLiteral("project/") + name);
        lua_getglobal(L, "template");
        if (!lua_isfunction(L, -1)) {
            lua_pop(L, 1);
            raise("the script has no function \"template\"");
        }
        luabind::object(L, ProjectRef(project)).push(L);
        if (QScriptState::protectedCall(L, 1, 1) != LUA_OK)
            throw std::runtime_error("lua runtime error");
        if (!lua_isboolean(L, -1)) {
            lua_pop(L, 1);
            // Nothing returned is no answer either: only true keeps the project.
            raise("the function \"template\" did not return true or false");
        }
        const bool keep = lua_toboolean(L, -1);
        lua_pop(L, 1);
        return keep;
    } catch (const std::exception &e) {
        if (!state.wasStopped())
            QUserPrompt::instance()->critical(tr("Template script error"),
                                              QScriptRunner::errorText(e.what(), state));
        return false;
    }
}

void installProjectTemplates()
{
    static ScriptProjectTemplates templates;
    QProjectTemplates::setInstance(&templates);
}
