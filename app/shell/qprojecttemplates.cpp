/*
 * Holds one process-wide pointer to the installed chooser; destroying that chooser clears it, so
 * instance() returns null afterwards.
 */
#include "shell/qprojecttemplates.h"

namespace {
QProjectTemplates *installed = nullptr;
}

QProjectTemplates::~QProjectTemplates()
{
    if (installed == this)
        installed = nullptr;
}

QProjectTemplates *QProjectTemplates::instance()
{
    return installed;
}

void QProjectTemplates::setInstance(QProjectTemplates *templates)
{
    installed = templates;
}
