#include "find/findinstall.h"

#include "find/finddlgmlt.h"
#include "find/qquickfind.h"
#include "shell/qinterface.h"

#include <QAction>
#include <QBoxLayout>
#include <QMainWindow>

void installFind(QInterface *controller)
{
    if (!controller || !controller->window())
        return;
    QMainWindow *window = controller->window();
    QWidget *central = window->centralWidget();
    auto *bar = new QQuickFind(central);
    bar->hide();
    if (auto *layout = qobject_cast<QBoxLayout *>(central ? central->layout() : nullptr))
        layout->addWidget(bar);
    auto *dialog = new FindDlgMlt(window);
    dialog->setModal(false);
    QObject::connect(bar, &QQuickFind::doFind, controller, &QInterface::doFind);
    QObject::connect(bar, &QQuickFind::doReplace, controller, &QInterface::doReplace);
    QObject::connect(dialog, &FindDlgMlt::find, controller, &QInterface::doFind);
    QObject::connect(dialog, &FindDlgMlt::replace, controller, &QInterface::doReplace);
    if (QAction *action = controller->actions()->action(QStringLiteral("edit_find_replace"))) {
        QObject::disconnect(action, nullptr, controller, nullptr);
        QObject::connect(action, &QAction::triggered, bar, [bar] {
            bar->show();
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
