#include "editor/codeeditorinstall.h"

#include "editor/qtextdoclayout.h"
#include "lua/qluasyntaxprocessor.h"
#include "outline/qmugensyntaxhierarchy.h"

void installCodeEditor()
{
    installCodeEditorLayout();
    installLuaSyntaxProcessor();
    installEngineOutline();
}
