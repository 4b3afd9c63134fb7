/*
 * Installs the layout, the Lua processor and the engine syntax, then sets the shared formats' font
 * to one derived from their current font.
 */
#include "editor/codeeditorinstall.h"

#include "editor/qtextdoclayout.h"
#include "editor/qtexteditor.h"
#include "lua/qluasyntaxprocessor.h"
#include "syntax/installmugensyntax.h"
#include "text/qsyntaxformats.h"

void installCodeEditor()
{
    installCodeEditorLayout();
    installLuaSyntaxProcessor();
    installMugenSyntax();
    QSyntaxFormats *formats = QSyntaxFormats::instance();
    formats->setFont(QTextEditor::layoutFont(formats->font()), false);
}
