#include "composition/programfactories.h"
#include "animations/gtotodlg.h"
#include "animations/qanimationseditor.h"
#include "clipboard/clipboardinstall.h"
#include "commands/qcommandseditor.h"
#include "definitions/qdefinitionseditor.h"
#include "encoding/encdlg.h"
#include "engine/toolscriptsinstall.h"
#include "find/findinstall.h"
#include "htmlexport/htmlexportinstall.h"
#include "organizer/qorganizereditor.h"
#include "palettes/qpaletteseditor.h"
#include "placeholders/placeholderfactories.h"
#include "scripteditor/scripteditorinstall.h"
#include "shell/qinterface.h"
#include "shell/shelldialogsinstall.h"
#include "sounds/qsoundseditor.h"
#include "sprites/qspriteseditor.h"
#include "sprites/savespr.h"
#include "states/qstateseditor.h"
#include "states/sctrledit.h"
#include "thumbnails/qthumbnailseditor.h"
#include "workspace/qanimspriteworkspace.h"
#include "workspace/qtextworkspace.h"
#include "workspace/texteditorfactories.h"

// Each library, once built, replaces its placeholders here (for instance
// f.editors[1] = [] { return new QSpritesEditor; }).
QEditorFactories programFactories()
{
    QInterface::setSpritesVersionAsker(&SaveSpr::ask);
    installToolScripts();
    QTextWorkspace::setLineAsker(&GtoToDlg::askLine);
    QEditorFactories f = placeholderFactories();
    addTextEditors(f);
    QTextWorkspace::setCodePageAsker(&EncDlg::ask);
    QTextWorkspace::setTemplateEditor(&SCtrlEdit::edit);
    f.editors[0] = [] { return new QDefinitionsEditor; };
    f.editors[3] = [] { return new QCommandsEditor; };
    // The palettes panel shows its palettes on, and picks colours from, the
    // canvas of the graphic workspace.
    f.extraEditors[1] = [] { return new QPalettesEditor; };
    f.workspaces[1] = [] { return new QAnimSpriteWorkspace; };
    f.editors[1] = [] { return new QSpritesEditor; };
    f.editors[2] = [] { return new QAnimationsEditor; };
    f.editors[4] = [] { return new QStatesEditor; };
    f.editors[5] = [] { return new QSoundsEditor; };
    f.extraEditors[0] = [] { return new QOrganizerEditor; };
    f.extraEditors[2] = [] { return new QThumbnailsEditor; };
    f.tools.append(installFind);
    f.tools.append(installShellDialogs);
    f.tools.append(installHtmlExport);
    f.tools.append(installClipboardDialog);
    f.tools.append(installScriptEditor);
    return f;
}
