/*
 * Ties the "tools_export_html" action to a modal export dialog, doing nothing when the window or
 * action is missing.
 */
#include "htmlexport/htmlexportinstall.h"

#include "actions/qactionmanager.h"
#include "core/quserprompt.h"
#include "htmlexport/exphtmldlg.h"
#include "shell/qinterface.h"

#include <QAction>
#include <QMainWindow>

void installHtmlExport(QInterface *controller)
{
    if (!controller || !controller->window())
        return;
    QAction *action = controller->actions()->action(QStringLiteral("tools_export_html"));
    if (!action)
        return;
    // Drops every earlier connection from the action to the controller, so installing again does
    // not open two dialogs.
    QObject::disconnect(action, nullptr, controller, nullptr);
    QObject::connect(action, &QAction::triggered, controller, [controller] {
        // Asked at each trigger, so the dialog gets the project open then.
        QProject *project = controller->project();
        if (!project) {
            QUserPrompt::instance()->information(QObject::tr("Export to HTML"),
                                                 QObject::tr("Open a character to export first."));
            return;
        }
        ExpHtmlDlg dialog(controller->window(), project);
        dialog.exec();
    });
}
