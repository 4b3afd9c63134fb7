#include "framework/qinterfaceworkspace.h"

QInterfaceWorkspace::QInterfaceWorkspace()
    : QObject(nullptr)
{
}

void QInterfaceWorkspace::activate()
{
    m_active = true;
}

void QInterfaceWorkspace::deactivate()
{
    m_active = false;
}
