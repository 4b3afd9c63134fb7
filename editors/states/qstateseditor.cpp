/*
 * Edits a project's state files, one tab for each, with an outline of the shown file beside the
 * text. setProject() stores the project and its saved view data; activate() then fills the tab
 * bar, and tabChanged() picks the file, attaches its outline and shows its text in the workspace.
 * Tab i stands for state i of the project, so code that adds, moves or removes one has to do the
 * same to the other. Commands make the editor current before they change a file, and the dialogs'
 * results are inserted into the text on show.
 */
#include "states/qstateseditor.h"

#include "actions/qactionmanager.h"
#include "actions/qtranslationunit.h"
#include "common/editormenu.h"
#include "common/projectimport.h"
#include "common/textsave.h"
#include "common/viewstate.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "editor/qtexteditor.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "framework/qeditorhost.h"
#include "framework/qinterfacecontrol.h"
#include "offsetviewer/offsetdlg.h"
#include "outline/qmugenoutlinenode.h"
#include "outline/qmugensyntaxhierarchy.h"
#include "palfx/palfxdlg.h"
#include "qproject.h"
#include "states/qstateseditordata.h"
#include "text/qjointundo.h"
#include "text/qsyntaxprocessor.h"
#include "workspace/qtextworkspace.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeView>

namespace {

// The scope of the editor's own shortcuts.
const QList<int> statesScope{4};

// How many state files "New" has made in this run of the program, over all
// projects: each gets the next number.
int newStates = 0;

const char *const saveFilter = "Constants (*.cns);;States (*.st);;Text (*.txt);;Lua script (*.lua)";

QMainWindow *mainWindow(QEditorHost *c)
{
    return c ? c->window() : nullptr;
}

// Passes null on at each step, so callers may hand in a missing file and need one test on the
// result.
QSyntaxHierarchy *outlineOf(const QSyntaxTextEditor *text)
{
    QSyntaxProcessor *processor = text ? text->processor() : nullptr;
    return processor ? processor->hierarchy() : nullptr;
}

// The entry of a state as the chosen format names it.
QString entryName(const QString &title, int format)
{
    // For the title "200 - Light punch" format 0 gives "200", format 1 gives "Light punch" and
    // format 2 the whole title. The expressions are static, so they are built once and not for
    // each entry of a log.
    static const QRegularExpression patterns[3] = {
        QRegularExpression(QStringLiteral("^\\s*(\\-?\\d+)\\s")),
        QRegularExpression(QStringLiteral("^\\s*\\-?\\d+\\s*\\-\\s*(.*)$")),
        QRegularExpression(QStringLiteral("^(.*)$")),
    };
    // A format outside 0 to 2 is bounded to the nearest pattern, so the array is not read past its
    // ends.
    const QRegularExpressionMatch match =
        patterns[qBound(0, format, 2)].match(title, 0, QRegularExpression::NormalMatch,
                                            QRegularExpression::AnchorAtOffsetMatchOption);
    // A title that doesn't fit the pattern, such as one without a number, is returned whole.
    return match.hasMatch() ? match.captured(1) : title;
}

} // namespace

QStatesEditor::QStatesEditor(QEditorHost *host, QTextWorkspace *workspace)
    : QTextDocumentEditor(host, workspace)
{
    createMenu();
}

QStatesEditor::~QStatesEditor()
{
    delete m_menu;
    // The view is deleted only when createMenu() made it itself; otherwise it came from the host's
    // control.
    if (m_ownOutlineView)
        delete m_outlineView;
}

// Falls back to the translated built-in text both without a host and when the host has no text for
// the number.
QString QStatesEditor::actionText(uint id, const char *fallback) const
{
    QEditorHost *controller = host();
    const QString text = controller ? controller->actions()->unit().actionText(id) : QString();
    return text.isEmpty() ? tr(fallback) : text;
}

// Builds the menu, its actions and the outline view. The menu has to come before the actions, as
// menuAction() puts each one into it, but it may be null: the actions are then made without a
// menu.
void QStatesEditor::createMenu()
{
    QEditorHost *controller = host();
    if (!controller) {
        // Made alone (a benchmark, a tool): the outline still needs a view.
        m_outlineView = new QTreeView;
        m_ownOutlineView = true;
        connect(m_outlineView, &QTreeView::clicked, this, &QStatesEditor::viewSelItem);
        connect(m_outlineView, &QTreeView::activated, this, &QStatesEditor::viewSelItem);
        setUpOutlineView();
        return;
    }
    m_menu = insertEditorMenu(host());
    menuAction("st_new", 209, SLOT(clear()), false);
    menuAction("st_open", 210, SLOT(open()), false);
    menuAction("st_save", 211, SLOT(save()), false);
    menuAction("st_saveas", 212, SLOT(saveAs()), false);
    if (m_menu)
        m_menu->addSeparator();
    // From here on the actions follow the enabled() signal, so they turn grey when the project has
    // no state file; the file commands above stay out of this.
    menuAction("st_var_list", 213, SLOT(varList(bool)), true, true);
    menuAction("st_var_log", 214, SLOT(varLog()), true);
    menuAction("st_palfx", 215, SLOT(palFXEditor()), true);
    menuAction("st_offset", 216, SLOT(offsetViewer()), true);
    menuAction("st_throw", 217, SLOT(throwCreator()), true);

    controller->registerControl(QStringLiteral("st_tree"),
                                new QInterfaceControlWidget(QInterfaceControl::TreeView, QInterfaceControl::NoCaption,
                                                            this, SLOT(viewSelItem(QModelIndex)), nullptr, nullptr));
    // The tree widget is made by the host, so it can be fetched by name only after the control was
    // registered.
    m_outlineView = qobject_cast<QTreeView *>(controller->controlWidget(QStringLiteral("st_tree")));
    if (m_outlineView)
        connect(m_outlineView, &QTreeView::activated, this, &QStatesEditor::viewSelItem);
    setUpOutlineView();
    QTranslationUnit unit;
    // Run once here with a default unit so that the menu has its title from the start.
    retranslate(unit);
}

void QStatesEditor::setUpOutlineView()
{
    // Every row is one line of text: the view need not measure each of the
    // thousands a large file has when it takes another file's outline.
    if (m_outlineView)
        m_outlineView->setUniformRowHeights(true);
}

// Creates an action, puts it into the menu and registers it as a control under the same name. With
// tool set, the action is tied to enabled(), which updateAvailability() sends. The host is used
// without a test: call this only when there is one, as createMenu() does.
QAction *QStatesEditor::menuAction(const char *name, uint id, const char *slot, bool tool, bool checkable)
{
    QEditorHost *controller = host();
    QAction *a = controller->actions()->createAction(statesScope, QString::fromLatin1(name), id, checkable, this,
                                                     slot, tool ? SIGNAL(enabled(bool)) : nullptr);
    if (m_menu)
        m_menu->addAction(a);
    controller->registerControl(QString::fromLatin1(name), new QInterfaceControlAction(a));
    // The list is how action() tells this editor's actions from the others the host knows.
    m_actions.append(a);
    return a;
}

QAction *QStatesEditor::action(const QString &name) const
{
    QEditorHost *controller = host();
    if (!controller)
        return nullptr;
    QAction *a = controller->actions()->action(name);
    // The host looks names up among the actions of the whole program, so one that was not made
    // here is turned into null.
    return m_actions.contains(a) ? a : nullptr;
}

void QStatesEditor::retranslate(QTranslationUnit &unit)
{
    if (m_menu)
        unit.translateMenu(m_menu, 208);
}

// Null without a workspace. A bar that is not null thus proves the workspace is there, and several
// methods rely on that.
QTabBar *QStatesEditor::tabs() const
{
    return workspace() ? workspace()->tabBar() : nullptr;
}

// Tries a joint undo over the state files first and takes the plain undo of this text when there
// is no file or the joint one reports false. The predicate tells which documents belong to this
// editor's project.
void QStatesEditor::undo()
{
    QSyntaxTextEditor *text = document();
    const auto stateFile = [this](const QTextDocument *d) { return isStateDocument(d); };
    // The refresh is not part of the condition. It runs on either path, as a joint undo may change
    // the modified mark of files whose tabs are not current.
    if (!text || !QJointUndo::undo(text->document, stateFile, [this]() { QTextDocumentEditor::undo(); }))
        QTextDocumentEditor::undo();    refreshTabTexts();
}

// Mirrors undo(), with the same fallback and the same refresh of all tabs.
void QStatesEditor::redo()
{
    QSyntaxTextEditor *text = document();
    const auto stateFile = [this](const QTextDocument *d) { return isStateDocument(d); };
    if (!text || !QJointUndo::redo(text->document, stateFile, [this]() { QTextDocumentEditor::redo(); }))
        QTextDocumentEditor::redo();    refreshTabTexts();
}

// Compares document pointers, so two files with equal text are still told apart.
bool QStatesEditor::isStateDocument(const QTextDocument *d) const
{
    if (!m_project)
        return false;
    for (const QSyntaxTextEditor *text : std::as_const(m_project->states)) {
        if (text->document == d)
            return true;
    }
    return false;
}

QSyntaxTextEditor *QStatesEditor::document() const
{
    return m_currentFile;
}

// Looks up the project's view data or makes it as the project's child, so it is deleted with the
// project. Tabs and the shown file are left alone here: activate() brings them in line.
void QStatesEditor::setProject(QProject *project)
{
    m_project = project;
    m_editorData = nullptr;
    if (!project)
        return;
    // Direct children only, so data deeper in the project's tree is not mistaken for it.
    m_editorData = project->findChild<QStatesEditorData *>(QString(), Qt::FindDirectChildrenOnly);
    if (!m_editorData)
        m_editorData = new QStatesEditorData(project);
}

QString QStatesEditor::tabText(const QSyntaxTextEditor *text) const
{
    return text->title() + (text->isModified() ? QStringLiteral("*") : QString());
}

// Turns the tab and text signals on or off as a whole, so that the bar can be refilled without
// tabChanged() running for each step. Unique connections make a second call with true harmless.
void QStatesEditor::connectTabs(bool on)
{
    QTabBar *bar = tabs();
    if (!bar)
        return;
    if (!on) {
        disconnect(bar, nullptr, this, nullptr);
        // Named one by one, unlike the bar's: other connections from the workspace to this object
        // must survive.
        disconnect(workspace(), &QTextWorkspace::modified, this, &QStatesEditor::textChanged);
        disconnect(workspace(), &QTextWorkspace::textChanged, this, &QStatesEditor::textChanged);
        return;
    }
    connect(bar, &QTabBar::currentChanged, this, &QStatesEditor::tabChanged, Qt::UniqueConnection);
    connect(bar, &QTabBar::tabMoved, this, &QStatesEditor::tabMoved, Qt::UniqueConnection);
    connect(bar, &QTabBar::tabCloseRequested, this, &QStatesEditor::tabClosed, Qt::UniqueConnection);
    connect(workspace(), &QTextWorkspace::modified, this, &QStatesEditor::textChanged, Qt::UniqueConnection);
    // The workspace's: each file is shown in a view of its own.
    connect(workspace(), &QTextWorkspace::textChanged, this, &QStatesEditor::textChanged, Qt::UniqueConnection);
}

// Brings the actions, the tab bar and the read-only state in line with the number of state files.
// Call it after a file was added or removed.
void QStatesEditor::updateAvailability()
{
    const int n = m_project ? m_project->stateCount() : 0;
    emit enabled(n > 0);
    if (QTabBar *bar = tabs())
        bar->setVisible(n > 0);
    QEditorHost *controller = host();
    // The text view is shared with other editors, so its read-only state is set only while this
    // editor is the current one, by its own flag or by the host's index.
    const bool current = m_active || (controller && controller->currentEditorIndex() == index());
    if (current && view())
        view()->setReadOnly(n == 0);
}

// With connect false only the base class and the availability are brought up to date. With true
// the tab bar is rebuilt from the project and the tab last used there is shown.
void QStatesEditor::activate(bool connect)
{
    QTextDocumentEditor::activate(connect);
    updateAvailability();
    if (!connect)
        return;
    QTabBar *bar = tabs();
    if (!bar)
        return;
    // The signals must be off during the refill: the first tab added becomes current by itself,
    // and tabChanged(0) would overwrite the saved index before it is read below.
    connectTabs(false);
    while (bar->count() > 0)
        bar->removeTab(0);
    if (m_project) {
        for (const QSyntaxTextEditor *text : std::as_const(m_project->states))
            bar->addTab(tabText(text));
    }
    connectTabs(true);
    bar->show();
    refreshTabTexts();
    if (bar->count() == 0) {
        // No state file: the bar reports nothing, yet what another project
        // left on show must go.
        tabChanged(-1);
        // tabChanged(-1) clears the outline but not the text view, so the view is emptied here.
        workspace()->showDocument(nullptr);
        return;
    }
    // The saved index may be out of date: a saved 4 with three tabs left gives 2.
    const int wanted = m_editorData ? qBound(0, m_editorData->index, qMax(0, bar->count() - 1)) : 0;
    // The bar reports no change for the tab that is current already.
    if (bar->currentIndex() == wanted)
        tabChanged(wanted);
    else
        bar->setCurrentIndex(wanted);
}

// Undoes activate(). The signals are cut before the tabs are removed, so the saved index keeps the
// tab to return to.
void QStatesEditor::deactivate()
{
    if (m_currentFile)
        disconnect(m_currentFile, &QSyntaxTextEditor::hierarchyUpdated, this, &QStatesEditor::updated);
    m_currentFile = nullptr;
    connectTabs(false);
    if (QTabBar *bar = tabs()) {
        bar->hide();
        while (bar->count() > 0)
            bar->removeTab(0);
    }
    QTextDocumentEditor::deactivate();
    // The other text editors share the code editor.
    if (view())
        view()->setReadOnly(false);
}

// The one place that sets the current file to a real one. It lets go of the old file first, so
// outline updates of a file no longer shown don't reach updated(). An index outside the project's
// list leaves no current file and an empty outline.
void QStatesEditor::tabChanged(int i)
{
    if (m_currentFile)
        disconnect(m_currentFile, &QSyntaxTextEditor::hierarchyUpdated, this, &QStatesEditor::updated);
    m_currentFile = nullptr;
    if (m_project && i >= 0 && i < m_project->stateCount()) {
        if (m_editorData)
            m_editorData->index = i;
        m_currentFile = m_project->state(i);
        QSyntaxHierarchy *outline = outlineOf(m_currentFile);
        // The variable list mode belongs to the editor, not the file, so each file gets it as it
        // comes on show, before its outline is put into the view.
        if (outline)
            outline->setMode(m_varListMode ? 1 : 0);
        setOutlineModel(m_outlineView, outline);
        workspace()->showDocument(m_currentFile);
        connect(m_currentFile, &QSyntaxTextEditor::hierarchyUpdated, this, &QStatesEditor::updated,
                Qt::UniqueConnection);
        if (QTextEditor *v = view()) {
            const QTextCursor cursor = v->textCursor();
            // Reports the cursor through the base version on purpose: the override here would also
            // call keepViewState() for a mere change of tab.
            QTextDocumentEditor::cursorChanged(QPoint(cursor.blockNumber(), cursor.positionInBlock()));
        }
    } else {
        setOutlineModel(m_outlineView, nullptr);
    }
}

// Moves the state in the project as the bar moved its tab, which keeps the two numberings equal.
// The saved index is read again because the current tab may have shifted: with tab 2 current,
// moving tab 0 to 2 makes it tab 1.
void QStatesEditor::tabMoved(int from, int to)
{
    if (!m_project)
        return;
    m_project->moveState(from, to);
    if (m_editorData && tabs())
        m_editorData->index = tabs()->currentIndex();
}

// Closes a file after asking about unsaved changes; a refusal leaves all as it was.
void QStatesEditor::tabClosed(int i)
{
    if (!m_project || i < 0 || i >= m_project->stateCount())
        return;
    QSyntaxTextEditor *text = m_project->state(i);
    if (!text->confirmDiscard())
        return;
    if (m_currentFile)
        disconnect(m_currentFile, &QSyntaxTextEditor::hierarchyUpdated, this, &QStatesEditor::updated);
    // The current file, the outline and the view must let go of the text before the project
    // removes it. This is done even when another tab is closed, which is why a file has to be
    // shown again below.
    m_currentFile = nullptr;
    setOutlineModel(m_outlineView, nullptr);
    workspace()->showDocument(nullptr);
    // The state goes before its tab: if the bar then reports a new current tab, tabChanged() finds
    // the project's list already numbered the same way.
    m_project->removeState(i);
    QTabBar *bar = tabs();
    bar->removeTab(i);
    // Removing a tab before the current one only shifts it: no change is
    // reported, yet the file must be shown again.
    if (!m_currentFile && bar->currentIndex() >= 0)
        tabChanged(bar->currentIndex());
    // After the last file this hides the bar and makes the view read-only.
    updateAvailability();
}

// Updates the star of the current tab alone. It runs on each edit, so the bar is touched only when
// the text differs.
void QStatesEditor::textChanged()
{
    QTabBar *bar = tabs();
    if (!m_currentFile || !bar || bar->currentIndex() < 0)
        return;
    const QString text = tabText(m_currentFile);
    if (bar->tabText(bar->currentIndex()) != text)
        bar->setTabText(bar->currentIndex(), text);
}

// Updates all tabs, and ties each document's modified mark to this method, so a file changed while
// another is on show gets its star as well. The unique connection allows calling it any number of
// times.
void QStatesEditor::refreshTabTexts()
{
    QTabBar *bar = tabs();
    // While the counts differ, as in the middle of adding or removing a file, tab i need not be
    // state i, so nothing is done.
    if (!m_project || !bar || bar->count() != m_project->stateCount())
        return;
    for (int i = 0; i < bar->count(); ++i) {
        QSyntaxTextEditor *file = m_project->state(i);
        const QString text = tabText(file);
        if (bar->tabText(i) != text)
            bar->setTabText(i, text);
        if (file->document)
            connect(file->document, &QTextDocument::modificationChanged, this, &QStatesEditor::refreshTabTexts,
                    Qt::UniqueConnection);
    }
}

// After the base class has handled the move, the position is kept with the file as its view state.
void QStatesEditor::cursorChanged(QPoint pos)
{
    QTextDocumentEditor::cursorChanged(pos);
    keepViewState(m_currentFile, view(), pos);
}

// Shows the line of the chosen outline entry. The document is compared because the shared view may
// hold another text, in which the line number would mean nothing.
void QStatesEditor::viewSelItem(const QModelIndex &index)
{
    QTextEditor *v = view();
    QSyntaxHierarchy *outline = outlineOf(m_currentFile);
    if (!m_active || !v || !outline || v->document() != m_currentFile->document)
        return;
    // The outline counts lines from 1, the code editor from 0.
    const int line = outline->lineNumber(index);
    if (line <= 0)
        return;
    v->showLine(line - 1, 1);
    v->setFocus(Qt::OtherFocusReason);
}

// The tab is switched first, so the base class moves the cursor in the right file. A file number
// outside the bar leaves the tab as it is.
void QStatesEditor::navigateTo(int file, int column, int line)
{
    QTabBar *bar = tabs();
    if (m_active && bar && file >= 0 && file < bar->count() && file != bar->currentIndex())
        bar->setCurrentIndex(file);
    QTextDocumentEditor::navigateTo(file, column, line);
}

void QStatesEditor::replace(const QString &text, const QString &replacement, const QQuickFindOptions &options,
                            bool all)
{
    QTextDocumentEditor::replace(text, replacement, options, all);
    if (all)
        textChanged();
}

// Adds an empty state file to the project and shows it. The running number only goes up, so titles
// made in one run don't repeat even after files were closed.
void QStatesEditor::clear()
{
    if (!m_project)
        return;
    makeCurrent();
    ++newStates;
    const QString title = tr("States %1").arg(newStates);
    m_project->addState(title);
    if (QTabBar *bar = tabs()) {
        // A current editor lists the new file with the others; activation
        // may have listed it already.
        if (bar->count() < m_project->stateCount())
            bar->addTab(title);
        // addState() puts the new file last, so the last index is its tab.
        bar->setCurrentIndex(m_project->stateCount() - 1);
    }
    updateAvailability();
}

// Adds the file as a state first and then loads into it; if the load fails, that last entry is
// taken out again and the user is told. Needs a project, which open() has tested.
bool QStatesEditor::addFile(const QString &path)
{
    QSyntaxTextEditor *text = m_project->addState(QString());
    if (!text->load(path, setting(QStringLiteral("default_codepage")).toUInt(), false)) {
        m_project->removeState(m_project->stateCount() - 1);
        QUserPrompt::instance()->warning(
            tr("Open"), tr("The state file \"%1\" could not be read.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (QTabBar *bar = tabs()) {
        // The tab is added after the load, when the text knows its title. Activation may have
        // listed the file already, hence the comparison.
        if (bar->count() < m_project->stateCount())
            bar->addTab(tabText(text));
        bar->setCurrentIndex(m_project->stateCount() - 1);
    }
    return true;
}

void QStatesEditor::open()
{
    if (!m_project)
        return;
    const QString filter = actionText(405, "All supported") + QStringLiteral(" (*.cns *.st *.txt *.lua);;")
        + tr(saveFilter);
    const QString path = QUserPrompt::instance()->openFileName(actionText(210, "Open"),
                                                               m_project->pathSetting(QStringLiteral("proj_path")),
                                                               filter);
    if (path.isEmpty())
        return;
    makeCurrent();
    addFile(path);
    updateAvailability();
}

// Saves under the known name, or passes on to saveAs() when the text has no file yet or its file
// is gone from the disk.
void QStatesEditor::save()
{
    if (!m_currentFile)
        return;
    makeCurrent();
    // Not into a file the DEF's line no longer names without asking; a text
    // read again from the file the line names has nothing to save.
    QString path = m_currentFile->fileName();
    bool reloaded = false;
    // Stops when the question about the name was not settled, or when the text was just read
    // again.
    if (m_project && (!m_project->settlePartLine(m_currentFile, &path, &reloaded) || reloaded))
        return;
    // settlePartLine() may have put another path in place. That one is written without the test
    // below, as the file need not exist yet.
    if (path != m_currentFile->fileName()) {
        saveTextOrSay(m_currentFile, path, false, actionText(211, "Save"));
        textChanged();
        return;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        saveAs();
        return;
    }
    // A text that could not be written is said, and stays marked unsaved.
    saveTextOrSay(m_currentFile, path, false, actionText(211, "Save"));
    textChanged();
}

void QStatesEditor::saveAs()
{
    if (!m_currentFile || !m_project)
        return;
    // A guarded pointer, since the text may be deleted while the dialog is open; the test after
    // the dialog then ends the save.
    QPointer<QSyntaxTextEditor> text = m_currentFile;
    // The dialog opens on the state file's own name.
    const QString path = QUserPrompt::instance()->saveFileName(
        actionText(211, "Save"), m_project->proposedSavePath(FileST, int(m_project->states.indexOf(m_currentFile.data()))),
        tr(saveFilter));
    if (path.isEmpty() || !text)
        return;
    makeCurrent();
    bool utf8 = false;
    // The encoding is asked about only when the project's definitions have a version other than 0;
    // otherwise the file is not written as UTF-8.
    if (m_project->definitions && m_project->definitions->version() != 0) {
        QEditorHost *controller = host();
        utf8 = controller ? controller->askSaveAsUtf8(QFileInfo(path).fileName())
                          : QUserPrompt::instance()->question(tr("Save as UTF-8"), tr("Save the file as UTF-8?"))
                == QUserPrompt::Yes;
    }
    saveTextOrSay(text, path, utf8, actionText(212, "Save as"));
    textChanged();
}

// Builds a listing of which states use each variable, merged over all the texts given. Group 0 of
// an outline's variable tree holds the integer variables and group 1 the floats; child i of a
// group is variable i, and its children are the uses.
QString QStatesEditor::variableLog(const QList<QSyntaxTextEditor *> &texts, const VarDlg::Values &options)
{
    QList<const QMugenVarNode *> groups[2];
    for (const QSyntaxTextEditor *text : texts) {
        auto *outline = dynamic_cast<QMugenSyntaxHierarchy *>(outlineOf(text));
        if (!outline)
            continue;
        // A rebuild still waiting is finished now, or the log would miss the latest edits.
        if (outline->rebuildPending())
            outline->finishRebuild();
        const QMugenVarNode *root = outline->varRoot();
        for (int g = 0; g < 2 && root && g < root->children.size(); ++g)
            groups[g].append(root->children.at(g));
    }
    const auto write = [&](int group, int count, const char *heading, const char *name) {
        QString out = QString::fromLatin1(heading);
        for (int i = 0; i < count; ++i) {
            QStringList entries;
            for (const QMugenVarNode *g : std::as_const(groups[group])) {
                // A file's tree may hold fewer variables than the full count, so it is skipped for
                // the higher numbers.
                if (i >= g->children.size())
                    continue;
                for (const QMugenVarNode *use : std::as_const(g->children.at(i)->children)) {
                    // A use that belongs to no state definition has no title to name and is left
                    // out.
                    if (use->stateDef)
                        entries.append(entryName(use->stateDef->title.toString(), options.format));
                }
            }
            if (options.onlyUsed && entries.isEmpty())
                continue;
            // With format 0 and one line, variable 3 used in states 200 and 210 gives "; var(3):=
            // 200, 210". Numbers below 10 get a blank in front to line up. Further lines start
            // with a semicolon too, so the whole log stays a comment in the state file.
            out += QStringLiteral(";%1%2(%3):= %4\n")
                       .arg(i < 10 ? QStringLiteral(" ") : QString(), QString::fromLatin1(name), QString::number(i),
                            entries.join(options.sameLine ? QStringLiteral(", ")
                                                          : QStringLiteral("\n;          ")));
        }
        return out + QLatin1Char('\n');
    };
    QString log;
    if (options.integers)
        log += write(0, QMugenSyntaxHierarchy::IntegerVariables,
                     ";---------------------- Integer variable list ----------------------\n\n", "var");
    if (options.floats)
        log += write(1, QMugenSyntaxHierarchy::FloatVariables,
                     ";---------------------- Float variable list ----------------------\n\n", "fvar");
    return log;
}

// Inserts at the cursor of the shown file and replaces a selection if there is one. Returns false
// without a change when the view holds another document or is read-only.
bool QStatesEditor::insertText(const QString &text)
{
    QTextEditor *v = view();
    if (!m_currentFile || !v || v->document() != m_currentFile->document || v->isReadOnly())
        return false;
    QTextCursor cursor = v->textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    v->setTextCursor(cursor);
    v->setFocus(Qt::OtherFocusReason);
    return true;
}

// Finds where whole states can be inserted without splitting one: the start of the next state
// after the position, or the end of the text. The search begins on the following line, so a cursor
// on a header gets the state after it.
int QStatesEditor::stateBoundary(const QTextDocument *document, int position)
{
    static const QRegularExpression header(QStringLiteral("^\\s*\\[\\s*statedef\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!document)
        return 0;
    for (QTextBlock b = document->findBlock(position).next(); b.isValid(); b = b.next()) {
        if (!header.match(b.text()).hasMatch())
            continue;
        // The comment lines right above a state are its title.
        while (b.previous().isValid() && b.previous().text().trimmed().startsWith(QLatin1Char(';')))
            b = b.previous();
        return b.position();
    }
    // The character count includes the final paragraph mark, so one less is the last position a
    // cursor can take; 0 for an empty document.
    return document->characterCount() - 1;
}

// Inserts complete states at the next boundary, set off by blank lines, and puts the cursor at
// their start. Refuses under the same conditions as insertText().
bool QStatesEditor::insertStates(const QString &text)
{
    QTextEditor *v = view();
    if (!m_currentFile || !v || v->document() != m_currentFile->document || v->isReadOnly())
        return false;
    QTextDocument *document = v->document();
    const int at = stateBoundary(document, v->textCursor().position());
    QString states = text;
    if (!states.endsWith(QLatin1Char('\n')))
        states += QLatin1Char('\n');
    const QTextBlock before = document->findBlock(at).previous();
    QString lead;
    // For a text of "abc" the count is 4 and the boundary 3. The first line end closes that line
    // and the second leaves a blank one.
    if (at == document->characterCount() - 1 && !document->lastBlock().text().isEmpty()) {
        // The last line has no line end yet.
        lead = QStringLiteral("\n\n");
    } else if (before.isValid() && !before.text().trimmed().isEmpty()) {
        // The line above has its line end already, so a single one makes the blank line.
        lead = QStringLiteral("\n");
    }
    // A blank line is needed behind the new states only when another state follows.
    if (at < document->characterCount() - 1)
        states += QLatin1Char('\n');
    QTextCursor cursor(document);
    cursor.setPosition(at);
    cursor.beginEditBlock();
    cursor.insertText(lead + states);
    cursor.endEditBlock();
    // Skips the lead, so the cursor stands on the first inserted line and not on the blank one.
    cursor.setPosition(at + int(lead.size()));
    v->setTextCursor(cursor);
    v->setFocus(Qt::OtherFocusReason);
    return true;
}

// Switches the shown outline between states and variables. The choice is remembered, and
// tabChanged() applies it to the files shown later.
void QStatesEditor::varList(bool on)
{
    m_varListMode = on;
    if (QSyntaxHierarchy *outline = outlineOf(m_currentFile))
        outline->setMode(on ? 1 : 0);
}

void QStatesEditor::varLog()
{
    if (!m_project)
        return;
    makeCurrent();
    VarDlg dialog(mainWindow(host()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A copy of the list, so adding the command file below doesn't make it one of the project's
    // states.
    QList<QSyntaxTextEditor *> texts = m_project->states;
    if (m_project->commands)
        texts.append(m_project->commands);
    const QString log = variableLog(texts, dialog.values());
    if (!log.isEmpty())
        insertText(log);
}

// Inserts the controller text made in the dialog at the cursor. The dialog gets a folder beside
// the program and a writable one.
void QStatesEditor::palFXEditor()
{
    if (!m_project)
        return;
    PalFXDlg dialog(mainWindow(host()), m_project->sprites, QMugenModel::programFolder() + QStringLiteral("/palFX"),
                    QMugenModel::writableFolder() + QStringLiteral("/palFX"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    makeCurrent();
    insertText(dialog.values().controllerText());
}

// The dialog is given the project and all open ones; its result is not used here, so no text is
// inserted.
void QStatesEditor::offsetViewer()
{
    if (!m_project)
        return;
    OffsetDlg dialog(mainWindow(host()), m_project, openProjects(host()));
    dialog.exec();
}

namespace {
// A static inside a function exists from the first call on, so the creator can be set at any time
// during start-up. It is shared by all editors.
QStatesEditor::ThrowCreator &throwCreatorHook()
{
    static QStatesEditor::ThrowCreator creator;
    return creator;
}
} // namespace

void QStatesEditor::setThrowCreator(ThrowCreator creator)
{
    throwCreatorHook() = std::move(creator);
}

void QStatesEditor::throwCreator()
{
    if (!m_project)
        return;
    // Without a creator set through setThrowCreator() the command explains itself and changes
    // nothing.
    if (!throwCreatorHook()) {
        QUserPrompt::instance()->information(actionText(217, "Throw creator"),
                                             tr("The throw creator writes its throw with a script, and this program runs no scripts."));
        return;
    }
    const QString text = throwCreatorHook()(mainWindow(host()), m_project);
    if (text.isEmpty())
        return;
    makeCurrent();
    // The creator returns whole states, so they go to a state boundary and not to the cursor,
    // where they could split a state.
    insertStates(text);
}
