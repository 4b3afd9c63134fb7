#include "common/qtextfileeditor.h"

#include "actions/qactionmanager.h"
#include "actions/qtranslationunit.h"
#include "common/editormenu.h"
#include "common/textsave.h"
#include "common/viewstate.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "editor/qtexteditor.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "framework/qeditorhost.h"
#include "framework/qinterfacecontrol.h"
#include "qproject.h"
#include "text/qsyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"
#include "workspace/qtextworkspace.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>
#include <QTreeView>

QTextFileEditor::QTextFileEditor(QEditorHost *host, const Info &info, QTextWorkspace *workspace)
    : QTextDocumentEditor(host, workspace)
    , m_info(info)
{
    QEditorHost *controller = host;
    if (!controller)
        return;
    m_menu = insertEditorMenu(host);
    static const char *const handlers[4] = {SLOT(clear()), SLOT(open()), SLOT(save()), SLOT(saveAs())};
    const QList<int> scope{m_info.index};
    for (int i = 0; i < 4; ++i) {
        QAction *a = controller->actions()->createAction(scope, QString::fromLatin1(m_info.actions[i]),
                                                         m_info.actionIds[i], false, this, handlers[i]);
        if (m_menu)
            m_menu->addAction(a);
        controller->registerControl(QString::fromLatin1(m_info.actions[i]), new QInterfaceControlAction(a));
    }
    if (m_menu)
        m_menu->addSeparator();
    auto *tree = new QInterfaceControlWidget(QInterfaceControl::TreeView, QInterfaceControl::NoCaption, this,
                                             SLOT(viewSelItem(QModelIndex)), nullptr, nullptr);
    controller->registerControl(QString::fromLatin1(m_info.treeName), tree);
    m_outlineView = qobject_cast<QTreeView *>(tree->widget(0));
    QTranslationUnit unit;
    retranslate(unit);
}

QTextFileEditor::~QTextFileEditor()
{
    delete m_menu;
}

QString QTextFileEditor::actionText(uint id) const
{
    QEditorHost *controller = host();
    return controller ? controller->actions()->unit().actionText(id) : QString();
}

void QTextFileEditor::retranslate(QTranslationUnit &unit)
{
    if (m_menu)
        unit.translateMenu(m_menu, m_info.actionId);
}

void QTextFileEditor::setProject(QProject *project)
{
    m_project = project;
    m_currentFile = project ? fileOf(project) : nullptr;
    refreshOutline();
    if (m_active)
        workspace()->showDocument(m_currentFile);
}

void QTextFileEditor::refreshOutline()
{
    if (!m_outlineView)
        return;
    QSyntaxProcessor *processor = m_currentFile ? m_currentFile->processor() : nullptr;
    setOutlineModel(m_outlineView, processor ? processor->hierarchy() : nullptr);
}

void QTextFileEditor::activate(bool connect)
{
    if (connect && workspace()) {
        // The state files' tabs belong to the states editor alone.
        workspace()->tabBar()->hide();
        workspace()->showDocument(m_currentFile);
        refreshOutline();
    }
    QTextDocumentEditor::activate(connect);
}

void QTextFileEditor::cursorChanged(QPoint pos)
{
    QTextDocumentEditor::cursorChanged(pos);
    keepViewState(m_currentFile, view(), pos);
}

void QTextFileEditor::showLineAtTop(int line)
{
    QTextEditor *v = view();
    if (!v || !v->document())
        return;
    v->showLine(line, 1);
    v->setFocus(Qt::OtherFocusReason);
}

void QTextFileEditor::viewSelItem(const QModelIndex &index)
{
    if (!m_active || !m_currentFile || !index.isValid())
        return;
    QSyntaxProcessor *processor = m_currentFile->processor();
    QSyntaxHierarchy *outline = processor ? processor->hierarchy() : nullptr;
    if (!outline || index.model() != outline)
        return;
    // The outline counts lines from 1 (0: an entry without a line), the
    // code editor from 0.
    const int line = outline->lineNumber(index);
    if (line <= 0)
        return;
    showLineAtTop(line - 1);
}

void QTextFileEditor::rememberFolder(const QString &file)
{
    if (m_info.keepsFolder && m_project)
        setLastPath(m_project->paths, QStringLiteral("proj_path"), QFileInfo(file).absolutePath());
}

void QTextFileEditor::clear()
{
    if (!m_currentFile || !m_currentFile->confirmDiscard())
        return;
    makeCurrent();
    m_currentFile->clear();
    refreshOutline();
}

void QTextFileEditor::open()
{
    if (!m_currentFile || !m_currentFile->confirmDiscard())
        return;
    const QString path = QUserPrompt::instance()->openFileName(
        actionText(m_info.actionIds[1]), m_project ? m_project->pathSetting(QStringLiteral("proj_path")) : QString(),
        tr(m_info.filter));
    if (path.isEmpty())
        return;
    rememberFolder(path);
    makeCurrent();
    if (!m_currentFile->load(path, setting(QStringLiteral("default_codepage")).toUInt(), false))
        QUserPrompt::instance()->warning(actionText(m_info.actionIds[1]),
                                         tr("%1 could not be read.").arg(QDir::toNativeSeparators(path)));
    // A text read anew may come with another language, and so another outline.
    refreshOutline();
    if (m_active && workspace() && workspace()->shownText() != m_currentFile)
        workspace()->showDocument(m_currentFile);
}

void QTextFileEditor::save()
{
    if (!m_currentFile)
        return;
    makeCurrent();
    // Not into a file the DEF's line no longer names without asking; a text
    // read again from the file the line names has nothing to save.
    QString path = m_currentFile->fileName();
    bool reloaded = false;
    if (m_project && (!m_project->settlePartLine(m_currentFile, &path, &reloaded) || reloaded))
        return;
    if (path != m_currentFile->fileName()) {
        saveTextOrSay(m_currentFile, path, false, actionText(m_info.actionIds[2]));
        return;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        saveAs();
        return;
    }
    saveTextOrSay(m_currentFile, path, false, actionText(m_info.actionIds[2]));
}

void QTextFileEditor::saveAs()
{
    if (!m_currentFile)
        return;
    QEditorHost *controller = host();
    // The dialog opens on the text's own name.
    const auto type = QProjectFileType(m_info.fileType);
    const QString folder =
        m_project ? m_project->proposedSavePath(type, int(m_project->states.indexOf(m_currentFile.data()))) : QString();
    const QString path = controller ? controller->saveFileName(type, folder)
                                    : QUserPrompt::instance()->saveFileName(actionText(m_info.actionIds[3]), folder,
                                                                            tr(m_info.filter));
    if (path.isEmpty())
        return;
    rememberFolder(path);
    makeCurrent();
    // Content for an engine that reads UTF-8 may be written so; older engines
    // read only the text's own code page.
    const bool versioned = m_project && m_project->definitions && m_project->definitions->version() != 0;
    const bool utf8 = versioned && controller && controller->askSaveAsUtf8();
    saveTextOrSay(m_currentFile, path, utf8, actionText(m_info.actionIds[3]));
}
