/*
 * Builds one modeless dialog owned by the main window and joins it to the controller by signals in
 * both directions, then lets the menu action bring it up.
 */
#include "clipboard/clipboardinstall.h"

#include "clipboard/clipdlg.h"
#include "shell/qinterface.h"

#include <QAction>
#include <QMainWindow>

void installClipboardDialog(QInterface *controller)
{
    if (!controller || !controller->window())
        return;
    auto *dialog = new ClipDlg(controller->window());
    dialog->setModal(false);
    QObject::connect(dialog, &ClipDlg::execAction, controller, &QInterface::execAction);
    QObject::connect(controller, &QInterface::retranslated, dialog, &ClipDlg::retranslate);
    controller->setFloatingPanel(QStringLiteral("clipboard"), dialog);
    if (QAction *action = controller->actions()->action(QStringLiteral("view_clipboard"))) {
        // Whatever answered the action before gives way to the container.
        QObject::disconnect(action, nullptr, controller, nullptr);
        // The dialog is the context object, so the connection ends with it and the lambda can't
        // run on a deleted dialog.
        QObject::connect(action, &QAction::triggered, dialog, [dialog] {
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
        });
    }
}
