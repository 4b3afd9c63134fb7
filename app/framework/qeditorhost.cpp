#include "framework/qeditorhost.h"

namespace {
QEditorHost *programHost = nullptr;
}

QEditorHost::~QEditorHost()
{
    if (programHost == this)
        programHost = nullptr;
}

QEditorHost *QEditorHost::instance()
{
    return programHost;
}

void QEditorHost::setInstance(QEditorHost *host)
{
    programHost = host;
}
