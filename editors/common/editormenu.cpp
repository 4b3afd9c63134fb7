#include "common/editormenu.h"

#include "shell/qinterface.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

QMenu *insertEditorMenu()
{
    QInterface *controller = QInterface::instance();
    if (!controller || !controller->window())
        return nullptr;
    QMenuBar *bar = controller->window()->menuBar();
    auto *menu = new QMenu(bar);
    const QList<QAction *> entries = bar->actions();
    if (entries.size() >= 2)
        bar->insertMenu(entries.at(entries.size() - 2), menu);
    else
        bar->addMenu(menu);
    return menu;
}
