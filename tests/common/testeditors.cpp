#include "testeditors.h"

#include "actions/qtranslationunit.h"
#include "core/qmugenmodel.h"
#include "framework/qeditorhost.h"
#include "framework/qeditorpanels.h"
#include "framework/qinterfacecontrol.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

TestEditor::TestEditor(QEditorHost *controller, const TestEditorInfo &info)
    : QInterfaceEditor(controller)
    , m_info(info)
{
    if (!controller)
        return;
    QTranslationUnit unit;
    m_menu = controller->window()->menuBar()->addMenu(unit.actionMenuText(uint(info.actionId)));
    // A named control the preset does not know, as the real editors have:
    // the shell places it below the preset's own.
    auto *label = new QInterfaceControlWidget(QInterfaceControl::Label, QInterfaceControl::NoCaption,
                                              nullptr, nullptr, nullptr, nullptr);
    if (auto *l = qobject_cast<QLabel *>(label->widget(0))) {
        l->setText(QStringLiteral("The %1 editor is a test double.").arg(QString::fromLatin1(info.name)));
        l->setWordWrap(true);
    }
    controller->registerControl(QString::fromLatin1(info.name) + QStringLiteral("_label"), label);
}

TestEditor::~TestEditor()
{
    delete m_menu;
}

void TestEditor::activate(bool connect)
{
    QInterfaceEditor::activate(connect);
    if (!connect)
        return;
    QEditorHost *shell = host();
    if (!shell)
        return;
    int extra = m_info.extraEditor;
    // The commands editor offers the organizer only when the user asked for it.
    if (m_info.index == 3)
        extra = setting(QStringLiteral("show_organizer")).toBool() ? 0 : NoExtraEditor;
    if (extra >= 0)
        shell->setCurrentExtraEditor(extra);
}

void TestEditor::retranslate(QTranslationUnit &unit)
{
    unit.translateMenu(m_menu, uint(m_info.actionId));
}

TestWorkspace::TestWorkspace(QEditorHost *host, int index, const char *name)
    : QInterfaceWorkspace(host)
    , m_index(index)
    , m_name(name)
    , m_widget(new QLabel(QString::fromLatin1(name)))
{
    m_widget->setAlignment(Qt::AlignCenter);
}

TestWorkspace::~TestWorkspace()
{
    // Once in the workspace stack the widget belongs to the window.
    if (!m_widget->parent())
        delete m_widget;
}

QWidget *TestWorkspace::widget() const
{
    return m_widget;
}

namespace {

// The values the real editors report, so that switching, panels, toolbars
// and the project-kind masks behave as in the program.
const TestEditorInfo editorInfos[] = {
    {0, "editor_def", "definitions", 64, ExtraToolbar | EditorPanel, 0, 255, -1},
    {1, "editor_sff", "sprites", 69, ExtraToolbar | EditorPanel | ExtraEditorPanel, 1, 255, 1},
    {2, "editor_air", "animations", 140, ExtraToolbar | EditorPanel | ExtraEditorPanel, 1, 239, 2},
    {3, "editor_cmd", "commands", 203, ExtraToolbar | EditorPanel | ExtraEditorPanel | StateControllerList, 0, 2, 0},
    {4, "editor_st", "states", 208, ExtraToolbar | EditorPanel | StateControllerList, 0, 2, -1},
    {5, "editor_snd", "sounds", 221, ExtraToolbar | EditorPanel | ExtraEditorPanel, 1, 2, 0},
};

} // namespace

QEditorFactories testEditorFactories()
{
    QEditorFactories f;
    f.workspaces.append([](QEditorHost *host) { return new TestWorkspace(host, 0, "text"); });
    f.workspaces.append([](QEditorHost *host) { return new TestWorkspace(host, 1, "animsprites"); });
    for (const TestEditorInfo &info : editorInfos)
        f.editors.append([info](QEditorHost *host) { return new TestEditor(host, info); });
    f.extraEditors.append([](QEditorHost *host) { return new TestExtraEditor(host, 0, "organizer", 296); });
    f.extraEditors.append([](QEditorHost *host) { return new TestExtraEditor(host, 1, "palettes", 116); });
    f.extraEditors.append([](QEditorHost *host) { return new TestExtraEditor(host, 2, "thumbnails", 304); });
    return f;
}
