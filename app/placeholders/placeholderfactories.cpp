#include "placeholders/placeholderfactories.h"

#include "framework/qeditorpanels.h"
#include "placeholders/qplaceholdereditor.h"
#include "placeholders/qplaceholderextraeditor.h"
#include "placeholders/qplaceholderworkspace.h"

#include <QCoreApplication>

namespace {

// The values the real editors report, so that switching, panels, toolbars
// and the project-kind masks behave now as they will then.
const QPlaceholderEditorInfo editorInfos[] = {
    {0, "editor_def", "definitions", 64, ExtraToolbar | EditorPanel, 0, 255, -1},
    {1, "editor_sff", "sprites", 69, ExtraToolbar | EditorPanel | ExtraEditorPanel, 1, 255, 1},
    {2, "editor_air", "animations", 140, ExtraToolbar | EditorPanel | ExtraEditorPanel, 1, 239, 2},
    {3, "editor_cmd", "commands", 203, ExtraToolbar | EditorPanel | ExtraEditorPanel | StateControllerList, 0, 2, 0},
    {4, "editor_st", "states", 208, ExtraToolbar | EditorPanel | StateControllerList, 0, 2, -1},
    {5, "editor_snd", "sounds", 221, ExtraToolbar | EditorPanel | ExtraEditorPanel, 1, 2, 0},
};

QString workspaceNotice(const char *what)
{
    return QCoreApplication::translate("QPlaceholderWorkspace", "The %1 workspace is not built yet.")
        .arg(QString::fromLatin1(what));
}

} // namespace

QEditorFactories placeholderFactories()
{
    QEditorFactories f;
    f.workspaces.append([]() { return new QPlaceholderWorkspace(0, "text", workspaceNotice("text")); });
    f.workspaces.append([]() {
        return new QPlaceholderWorkspace(1, "animsprites", workspaceNotice("sprite and animation"));
    });
    for (const QPlaceholderEditorInfo &info : editorInfos)
        f.editors.append([info]() { return new QPlaceholderEditor(info); });
    f.extraEditors.append([]() { return new QPlaceholderExtraEditor(0, "organizer", 296); });
    f.extraEditors.append([]() { return new QPlaceholderExtraEditor(1, "palettes", 116); });
    f.extraEditors.append([]() { return new QPlaceholderExtraEditor(2, "thumbnails", 304); });
    return f;
}
