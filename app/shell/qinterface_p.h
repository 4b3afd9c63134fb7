#ifndef QINTERFACE_P_H
#define QINTERFACE_P_H

// What the source files of QInterface share among themselves.

#include "shell/qinterface.h"

namespace QInterfaceParts {

// The Tools menu's scripts, installed by the program's composition.
QInterface::ToolScripts &toolScriptsHook();

} // namespace QInterfaceParts

#endif // QINTERFACE_P_H
