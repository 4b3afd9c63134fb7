#include "common/projectimport.h"

#include "shell/qinterface.h"

#include <QWidget>

bool anotherProjectOpen()
{
    const QInterface *controller = QInterface::instance();
    return controller && controller->projectCount() >= 2;
}

QProject *openProject(quint64 handle)
{
    QInterface *controller = QInterface::instance();
    if (!controller || handle == 0)
        return nullptr;
    for (int i = 0; i < controller->projectCount(); ++i) {
        QProject *p = controller->project(i);
        if (quint64(quintptr(p)) == handle)
            return p;
    }
    return nullptr;
}
