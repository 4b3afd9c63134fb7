/*
 * Rewires the main window's script editor action so that triggering it runs a ScriptEd dialog,
 * then refreshes the Tools menu and the project once the dialog has closed.
 */
#include "scripteditor/scripteditorinstall.h"

#include "scripteditor/scripted.h"
#include "shell/qinterface.h"

#include <QAction>
#include <QMainWindow>

void installScriptEditor(QInterface *controller)
{
    if (!controller || !controller->window())
        return;
    QAction *action = controller->actions()->action(QStringLiteral("tools_script_editor"));
    if (!action)
        return;
    // The controller's own slot only says the editor is not built.
    QObject::disconnect(action, nullptr, controller, nullptr);
    // The controller is the context object, so the connection ends with it.
    QObject::connect(action, &QAction::triggered, controller, [controller] {
        ScriptEd editor(controller->window());
        editor.setScriptsChanged([controller] { controller->buildToolsMenu(); });
        editor.exec();
        controller->buildToolsMenu();
        controller->rebindProject();
    });
}
