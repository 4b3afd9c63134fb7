/*
 * Creates the find bar and the multi-line dialog, hands both to the controller, and wires them up:
 * requests go to the controller, its icon and language signals come back, and two actions open the
 * widgets.
 */
#include "find/findinstall.h"

#include "find/finddlgmlt.h"
#include "find/qquickfind.h"
#include "shell/qinterface.h"

#include <QAction>
#include <QMainWindow>

void installFind(QInterface *controller)
{
    if (!controller || !controller->window())
        return;
    QMainWindow *window = controller->window();
    auto *bar = new QQuickFind(window->centralWidget());
    // Hidden explicitly, so that showing the window does not show the bar with it.
    bar->hide();
    controller->setQuickFind(bar);
    auto *dialog = new FindDlgMlt(window);
    dialog->setModal(false);
    controller->setFloatingPanel(QStringLiteral("find_multi"), dialog);
    QObject::connect(bar, &QQuickFind::doFind, controller, &QInterface::doFind);
    QObject::connect(bar, &QQuickFind::doReplace, controller, &QInterface::doReplace);
    QObject::connect(dialog, &FindDlgMlt::find, controller, &QInterface::doFind);
    QObject::connect(dialog, &FindDlgMlt::replace, controller, &QInterface::doReplace);
    QObject::connect(controller, &QInterface::iconsApplied, bar, &QQuickFind::updateIcons);
    QObject::connect(controller, &QInterface::retranslated, bar, &QQuickFind::retranslate);
    QObject::connect(controller, &QInterface::retranslated, dialog, &FindDlgMlt::retranslate);
    if (QAction *action = controller->actions()->action(QStringLiteral("edit_find_replace"))) {
        // Drops the action's existing connections to the controller, which would otherwise still
        // run beside the new one.
        QObject::disconnect(action, nullptr, controller, nullptr);
        QObject::connect(action, &QAction::triggered, bar, [bar] {
            bar->show();
            // Needed when the bar is already visible: show() then sends no show event, so
            // showEvent would not move the focus.
            bar->focusFind();
        });
    }
    if (QAction *action = controller->actions()->action(QStringLiteral("edit_find_replace_multi"))) {
        QObject::disconnect(action, nullptr, controller, nullptr);
        QObject::connect(action, &QAction::triggered, dialog, [dialog] {
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
        });
    }
}
