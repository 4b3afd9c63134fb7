#include "framework/qinterfaceextraeditor.h"

QInterfaceExtraEditor::QInterfaceExtraEditor()
    : QObject(nullptr)
{
}

void QInterfaceExtraEditor::activate(bool connect)
{
    if (connect)
        m_active = true;
}

void QInterfaceExtraEditor::deactivate()
{
    m_active = false;
}
