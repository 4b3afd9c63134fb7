#include "editor/codeeditorinstall.h"

#include "editor/qtextdoclayout.h"
#include "lua/qluasyntaxprocessor.h"
#include "syntax/installmugensyntax.h"

void installCodeEditor()
{
    installCodeEditorLayout();
    installLuaSyntaxProcessor();
    installMugenSyntax();
}
