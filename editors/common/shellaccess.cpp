#include "common/shellaccess.h"

#include "actions/qactionmanager.h"
#include "shell/qinterface.h"

#include <QMainWindow>

QMainWindow *shellWindow()
{
    QInterface *c = QInterface::instance();
    return c ? c->window() : nullptr;
}

QString actionCaption(uint id, const char *fallback)
{
    QInterface *c = QInterface::instance();
    return c ? c->actions()->unit().actionText(id) : QString::fromLatin1(fallback);
}
