#include "workspace/qtextworkspace.h"

#include "actions/qtranslationunit.h"
#include "appearance/qcolorsetmanager.h"
#include "core/qmugenmodel.h"
#include "core/qtextcodeclist.h"
#include "core/quserprompt.h"
#include "text/qsyntaxformats.h"
#include "text/qtexteditorblockdata.h"
#include "editor/qtexteditor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "framework/qeditorpanels.h"
#include "framework/qinterfacecontrol.h"
#include "framework/qinterfaceeditor.h"
#include "layout/qpresetmanager.h"
#include "enginetext/qcommands.h"
#include "enginetext/qdefinitions.h"
#include "qproject.h"
#include "sctrls/qsctrlmanager.h"
#include "actions/qactionmanager.h"
#include "framework/qeditorhost.h"
#include "shell/qprogress.h"
#include "snippets/qsnippetmanager.h"
#include "snippets/snipdlg.h"
#include "widgets/stackedpage.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QTextDocumentFragment>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringListModel>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QWidget *centralParent(QEditorHost *controller)
{
    if (controller && controller->window())
        return controller->window()->centralWidget();
    return nullptr;
}

QMenu *menuBarMenu(QEditorHost *controller, int position)
{
    if (!controller || !controller->window())
        return nullptr;
    const QList<QAction *> menus = controller->window()->menuBar()->actions();
    return position < menus.size() ? menus.at(position)->menu() : nullptr;
}

QTextWorkspace::TemplateEditor &templateEditor()
{
    static QTextWorkspace::TemplateEditor editor;
    return editor;
}

// The editing window of one state-controller template; false when cancelled.
bool editTemplate(QWidget *parent, QString &text)
{
    if (templateEditor())
        return templateEditor()(parent, &text);
    QDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::translate("QTextWorkspace", "State controller"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *editor = new QTextEditor(&dialog);
    QTextWorkspace::applyTextEditorConfig(editor);
    editor->setPlainText(text);
    layout->addWidget(editor);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(480, 320);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = editor->toPlainText();
    return true;
}

// Says that a template was not saved, and why: the text the user wrote is
// not kept anywhere else.
void templateNotSaved(const QString &path, const QString &reason)
{
    QUserPrompt::instance()->warning(
        QCoreApplication::translate("QTextWorkspace", "State controller"),
        QCoreApplication::translate("QTextWorkspace", "The state controller template could not be saved to \"%1\": %2")
            .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

QTextWorkspace::QTextWorkspace(QEditorHost *host, const QString &folder)
    : QInterfaceWorkspace(host)
{
    const QString base = folder.isEmpty() ? QMugenModel::programFolder() : folder;
    // The user's own templates and snippets live with the user's settings,
    // never in the program folder.
    const QString user = QMugenModel::writableFolder();
    m_sctrls = new QSCtrlManager(base + QStringLiteral("/sctrls"), user + QStringLiteral("/sctrls"));
    m_sctrls->setParent(this);
    m_snippets = new QSnippetManager(centralParent(host), base + QStringLiteral("/snippets"),
                                     user + QStringLiteral("/snippets"));
    m_snippets->setParent(this);

    m_viewSctrlList = makeAction({8}, "view_sctrl_list", 25, tr("State controller list"), true,
                                 SLOT(showSctrlListTextBar(bool)));
    m_viewTextBar = makeAction({8}, "view_text_bar", 26, tr("Text toolbar"), true, SLOT(showSctrlListTextBar(bool)));

    m_widget = new QWidget(centralParent(host));
    m_textToolbar = new QToolBar(m_widget);
    m_snippetCombo = new QComboBox(m_widget);
    m_snippetCombo->setToolTip(tr("Code snippets"));
    m_snippetCombo->setMinimumWidth(200);
    m_snippetCombo->setModel(m_snippets);
    connect(m_snippetCombo, SIGNAL(activated(int)), this, SLOT(snipActivated(int)));
    m_textToolbar->addWidget(m_snippetCombo);
    m_textToolbar->addAction(makeAction({8}, "code_snippet_insert", 402, tr("Insert code snippet"), false,
                                        SLOT(snipInsert())));
    m_textToolbar->addAction(
        makeAction({8}, "code_snippet_new", 403, tr("New code snippet"), false, SLOT(snipNew())));
    m_textToolbar->addAction(
        makeAction({8}, "code_snippet_edit", 404, tr("Edit code snippet"), false, SLOT(snipEdit())));
    m_messageCombo = new QComboBox(m_widget);
    m_noMessages = new QStringListModel(this);
    m_messageCombo->setModel(m_noMessages);
    m_messageCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_messageCombo, SIGNAL(activated(int)), this, SLOT(errorActivated(int)));
    m_textToolbar->addWidget(m_messageCombo);

    m_tabBar = new QTabBar(m_widget);
    m_tabBar->setExpanding(false);
    m_tabBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_tabBar->setMovable(true);
    m_tabBar->setTabsClosable(true);
    m_tabBar->hide();

    m_stack = new QStackedWidget(m_widget);
    m_blank = makeView();
    // Nothing draws them: read at the first key in a view, or once the
    // window is up (loadWordLists()).
    m_wordListsPath = base + QStringLiteral("/completer.xml");
    m_editor = m_blank;
    attach(m_editor, true);

    m_templateToolbar = new QToolBar(m_widget);
    m_templateToolbar->setFloatable(false);
    m_templateToolbar->hide();
    m_templateToolbar->addAction(
        makeAction({4}, "st_sctrl_new", 218, tr("New State controller"), false, SLOT(sCtrlNew())));
    m_templateToolbar->addAction(makeAction({4}, "st_sctrl_edit", 219, tr("Edit selected"), false, SLOT(sCtrlEdit())));
    m_templateToolbar->addAction(
        makeAction({4}, "st_sctrl_delete", 220, tr("Delete selected"), false, SLOT(sCtrlDel())));

    m_templateList = new QListView(m_widget);
    m_templateList->setMinimumWidth(125);
    m_templateList->setMaximumWidth(125);
    m_templateList->setModel(m_sctrls);
    connect(m_templateList, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(insertSCtrl(QModelIndex)));
    connect(m_templateList, SIGNAL(clicked(QModelIndex)), this, SLOT(selectSCtrl(QModelIndex)));

    auto *textBox = new QVBoxLayout;
    textBox->setContentsMargins(0, 0, 0, 0);
    textBox->setSpacing(0);
    textBox->addWidget(m_tabBar);
    textBox->addWidget(m_textToolbar);
    textBox->addWidget(m_stack);
    auto *templateBox = new QVBoxLayout;
    templateBox->setContentsMargins(0, 0, 0, 0);
    templateBox->setSpacing(0);
    templateBox->addWidget(m_templateToolbar);
    templateBox->addWidget(m_templateList);
    auto *outer = new QHBoxLayout(m_widget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(textBox);
    outer->addLayout(templateBox);

    m_codeMenu = new QMenu(m_widget);
    QTranslationUnit().translateMenu(m_codeMenu, 57);
    const QList<int> textScopes{0, 3, 4};
    QAction *go = makeAction(textScopes, "txt_goto", 58, tr("Go to line..."), false, SLOT(goToLine()));
    QAction *prevErr = makeAction(textScopes, "txt_prev_error", 59, tr("Previous syntax error"), false, SLOT(prevError()));
    QAction *nextErr = makeAction(textScopes, "txt_next_error", 60, tr("Next syntax error"), false, SLOT(nextError()));
    QAction *prevDep = makeAction(textScopes, "txt_prev_deprecation", 61, tr("Previous deprecation"), false, SLOT(prevDepr()));
    QAction *nextDep = makeAction(textScopes, "txt_next_deprecation", 62, tr("Next deprecation"), false, SLOT(nextDepr()));
    QAction *com = makeAction(textScopes, "txt_comment", 63, tr("Comment/Uncomment selection"), false, SLOT(comment()));
    m_codeMenu->addActions({go, prevErr, nextErr, prevDep, nextDep});
    m_codeMenu->addSeparator();
    m_codeMenu->addAction(com);
    if (QMenu *edit = menuBarMenu(host, 1)) {
        edit->addSeparator();
        edit->addMenu(m_codeMenu);
    }
    if (QMenu *view = menuBarMenu(host, 2)) {
        view->addSeparator();
        view->addAction(m_viewSctrlList);
        view->addAction(m_viewTextBar);
    }
    if (QEditorHost *controller = host) {
        for (QAction *a : {m_viewSctrlList, m_viewTextBar, go, nextErr, prevErr, nextDep, prevDep, com})
            controller->registerControl(a->objectName(), new QInterfaceControlAction(a));
    }
    m_viewSctrlList->setChecked(setting(QStringLiteral("show_sctrl_list")).toBool());
    m_viewTextBar->setChecked(setting(QStringLiteral("show_text_bar")).toBool());
}

QTextWorkspace::~QTextWorkspace()
{
    setting(QStringLiteral("show_sctrl_list")) = m_viewSctrlList->isChecked();
    setting(QStringLiteral("show_text_bar")) = m_viewTextBar->isChecked();
    // The views hold their documents, which may outlive a widget the window keeps.
    attach(m_editor, false);
    m_editor = m_blank;
    qDeleteAll(m_views);
    m_views.clear();
    if (m_widget && !m_widget->parent())
        delete m_widget;
}

QAction *QTextWorkspace::makeAction(const QList<int> &scopes, const char *name, uint id, const QString &text,
                                    bool checkable, const char *slot)
{
    QAction *action = nullptr;
    if (QEditorHost *controller = host())
        action = controller->actions()->createAction(scopes, QString::fromLatin1(name), id, checkable, this, slot);
    if (!action) {
        action = new QAction(this);
        action->setCheckable(checkable);
        action->setObjectName(QString::fromLatin1(name));
        if (checkable)
            connect(action, SIGNAL(toggled(bool)), this, slot);
        else
            connect(action, SIGNAL(triggered()), this, slot);
    }
    if (action->objectName().isEmpty())
        action->setObjectName(QString::fromLatin1(name));
    if (action->text().isEmpty())
        action->setText(text);
    return action;
}

QWidget *QTextWorkspace::widget() const
{
    return m_widget;
}

QWidget *QTextWorkspace::keyboardWidget() const
{
    return m_editor;
}

void QTextWorkspace::updateVisibility(bool withPanels)
{
    m_tabBar->setVisible(m_tabBar->count() > 0);
    m_textToolbar->setVisible(m_viewTextBar->isChecked());
    bool list = m_viewSctrlList->isChecked();
    if (withPanels) {
        QEditorHost *controller = host();
        QInterfaceEditor *current = controller ? controller->editor(controller->currentEditorIndex()) : nullptr;
        list = list && current && (current->panels() & StateControllerList);
    }
    m_templateList->setVisible(list);
    m_templateToolbar->setVisible(list);
}

void QTextWorkspace::activate()
{
    QInterfaceWorkspace::activate();
    updateVisibility(true);
}

void QTextWorkspace::deactivate()
{
    QInterfaceWorkspace::deactivate();
    updateVisibility(false);
}

void QTextWorkspace::loadWordLists()
{
    if (m_wordListsPath.isEmpty() || !m_blank)
        return;
    const QString path = m_wordListsPath;
    m_wordListsPath.clear();
    m_blank->loadCompleter(path);
    m_blank->removeEventFilter(this);
    for (QTextEditor *view : std::as_const(m_views)) {
        view->shareCompletion(*m_blank);
        view->removeEventFilter(this);
    }
}

bool QTextWorkspace::eventFilter(QObject *watched, QEvent *event)
{
    // A key completes from the lists, so the first key of any view reads
    // them before the view sees it.
    if (event->type() == QEvent::KeyPress && !m_wordListsPath.isEmpty() && qobject_cast<QTextEditor *>(watched))
        loadWordLists();
    return QInterfaceWorkspace::eventFilter(watched, event);
}

QTextEditor *QTextWorkspace::makeView()
{
    auto *view = new QTextEditor(m_stack);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(showContextMenu(QPoint)));
    view->setSharedStepKeys([this, view](bool redo) { sharedStepKey(view, redo); });
    // Until the lists are read (the blank view is made before they are
    // named), its first key reads them.
    if (!m_wordListsPath.isEmpty() || !m_blank)
        view->installEventFilter(this);
    if (m_blank) {
        view->shareCompletion(*m_blank);
        // Looks like the view shown. Set while the view still holds its own
        // empty document: a font set later lays the whole text out again.
        const QTextEditor &from = *m_editor;
        view->setFont(from.font());
        view->setPalette(from.palette());
        view->viewport()->setPalette(from.viewport()->palette());
        view->lineNumbersVisible = from.lineNumbersVisible;
        view->codeFoldingVisible = from.codeFoldingVisible;
        view->highlightCurrentLine = from.highlightCurrentLine;
        view->highlightBlocks = from.highlightBlocks;
        view->parenthesesMatchingEnabled = from.parenthesesMatchingEnabled;
        view->currentLineColor = from.currentLineColor;
        view->blockRangeColor = from.blockRangeColor;
        view->matchFormat = from.matchFormat;
        view->rangeFormat = from.rangeFormat;
        view->mismatchFormat = from.mismatchFormat;
        view->refreshHighlights();
    }
    m_stack->addWidget(view);
    return view;
}

void QTextWorkspace::sharedStepKey(QTextEditor *view, bool redo)
{
    QEditorHost *controller = host();
    QAction *action =
        controller ? controller->actions()->action(QLatin1String(redo ? "edit_redo" : "edit_undo")) : nullptr;
    if (action && action->isEnabled()) {
        action->trigger();
    } else if (redo) {
        view->redo();
    } else {
        view->undo();
    }
}

void QTextWorkspace::attach(QTextEditor *view, bool on)
{
    if (!on) {
        disconnect(view, &QTextEditor::cursorChanged, this, &QTextWorkspace::cursorChanged);
        disconnect(view, &QTextEditor::currentLineChanged, this, &QTextWorkspace::currentLineChanged);
        disconnect(view, &QPlainTextEdit::textChanged, this, &QTextWorkspace::textChanged);
        disconnect(view, &QPlainTextEdit::modificationChanged, this, &QTextWorkspace::shownModificationChanged);
        return;
    }
    connect(view, &QTextEditor::cursorChanged, this, &QTextWorkspace::cursorChanged);
    connect(view, &QTextEditor::currentLineChanged, this, &QTextWorkspace::currentLineChanged);
    connect(view, &QPlainTextEdit::textChanged, this, &QTextWorkspace::textChanged);
    connect(view, &QPlainTextEdit::modificationChanged, this, &QTextWorkspace::shownModificationChanged);
}

void QTextWorkspace::showView(QTextEditor *view)
{
    if (view == m_editor)
        return;
    // Modes the user switches with a key hold across files.
    view->setOverwriteMode(m_editor->overwriteMode());
    // A view resized while hidden would otherwise take its size only after
    // being painted at the old one.
    if (view->geometry() != m_editor->geometry())
        view->setGeometry(m_editor->geometry());
    attach(m_editor, false);
    m_editor = view;
    attach(m_editor, true);
    showStackedPage(static_cast<QStackedLayout *>(m_stack->layout()), view);
}

void QTextWorkspace::dropView(const QTextDocument *document)
{
    QTextEditor *view = m_views.take(document);
    if (!view)
        return;
    if (view == m_editor) {
        m_shown = nullptr;
        m_messageCombo->setModel(m_noMessages);
        showView(m_blank);
    }
    delete view;
}

void QTextWorkspace::shownModificationChanged(bool changed)
{
    if (m_active)
        modificationChanged(changed);
}

void QTextWorkspace::applyTextEditorConfig(QTextEditor *editor)
{
    if (!editor)
        return;
    editor->setFont(QSyntaxFormats::instance()->font());
    editor->lineNumbersVisible = setting(QStringLiteral("code_line_numbers")).toBool();
    editor->highlightCurrentLine = setting(QStringLiteral("code_highlight_line")).toBool();
    editor->highlightBlocks = setting(QStringLiteral("code_highlight_blocks")).toBool();
    editor->codeFoldingVisible = setting(QStringLiteral("code_folding_markers")).toBool();
    editor->parenthesesMatchingEnabled = setting(QStringLiteral("code_paren_matching")).toBool();
    if (QColorsetManager *colors = QColorsetManager::instance())
        editor->applyColors(colors->colors());   // refreshes the highlights
    else
        editor->refreshHighlights();
}

void QTextWorkspace::applyConfig()
{
    if (QPresetManager *presets = QPresetManager::instance())
        m_textToolbar->setIconSize(QSize(presets->scaled(16), presets->scaled(16)));

    // The editor font of every text, and the formats painted in it.
    QFont font(setting(QStringLiteral("font_name")).toString(), setting(QStringLiteral("font_size")).toInt());
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setFixedPitch(true);
    QSyntaxFormats *formats = QSyntaxFormats::instance();
    formats->setFont(QTextEditor::layoutFont(font), false);
    if (QColorsetManager *colors = QColorsetManager::instance())
        formats->setColors(colors->colors());
    applyTextEditorConfig(m_blank);
    for (QTextEditor *view : std::as_const(m_views))
        applyTextEditorConfig(view);

    // Every open text takes the font and is highlighted again in place:
    // cursor, scroll position, undo history and modified state stay.
    QEditorHost *controller = host();
    const int projects = controller ? controller->projectCount() : 0;
    std::unique_ptr<QProgress> progress;
    if (projects > 0) {
        progress = std::make_unique<QProgress>(controller->window(), false, tr("Applying new options..."),
                                               controller->taskbar());
        progress->setRange(0, projects);
        progress->setProgress(0);
    }
    for (int i = 0; i < projects; ++i) {
        QProject *project = controller->project(i);
        if (!project)
            continue;
        for (QSyntaxTextEditor *text : {static_cast<QSyntaxTextEditor *>(project->definitions),
                                        static_cast<QSyntaxTextEditor *>(project->commands), project->airText})
            if (text)
                text->refreshFormats();
        for (QSyntaxTextEditor *text : std::as_const(project->states))
            text->refreshFormats();
        progress->setProgress(i + 1);
    }
}

void QTextWorkspace::retranslate(QTranslationUnit &unit)
{
    unit.translateMenu(m_codeMenu, 57);
}

void QTextWorkspace::showDocument(QSyntaxTextEditor *text)
{
    storeViewState();
    m_shown = text;
    m_messageCombo->setModel(text ? static_cast<QAbstractItemModel *>(&text->messages) : m_noMessages);
    QTextEditor *view = m_blank;
    bool made = false;
    const bool switched = text ? m_editor->document() != text->document : m_editor != m_blank;
    if (text && text->document) {
        QTextDocument *document = text->document;
        view = m_views.value(document);
        if (!view) {
            // Shown at its size before it takes the text, which it then lays
            // out once.
            view = makeView();
            showView(view);
            view->setDocument(document);
            m_views.insert(document, view);
            made = true;
            connect(document, &QObject::destroyed, this, [this, document]() { dropView(document); });
        }
    } else if (!m_blank->document()->isEmpty()) {
        // Nothing typed while no text was shown belongs to the next one.
        m_blank->clear();
    }
    showView(view);
    bool told = false;
    if (text) {
        QTextEditor::ViewPosition position;
        position.block = text->viewState.line;
        position.column = text->viewState.column;
        position.scroll = text->viewState.scroll;
        // A kept view is where its text was left, unless the place was set
        // from outside since.
        const QTextEditor::ViewPosition now = view->viewPosition();
        if (made || now.block != position.block || now.column != position.column || now.scroll != position.scroll) {
            view->setViewPosition(position);
            told = true;
        }
    }
    if (switched) {
        const QTextCursor cursor = m_editor->textCursor();
        if (!told)
            emit cursorChanged(QPoint(cursor.blockNumber(), cursor.positionInBlock()));
        emit currentLineChanged(cursor.blockNumber());
    }
    // The panel's "*" follows the text now shown.
    if (QEditorHost *controller = host())
        controller->updateEditorName();
}

void QTextWorkspace::storeViewState()
{
    if (!m_shown || m_editor->document() != m_shown->document)
        return;
    const QTextEditor::ViewPosition position = m_editor->viewPosition();
    m_shown->viewState.line = position.block;
    m_shown->viewState.column = position.column;
    m_shown->viewState.scroll = position.scroll;
}

bool QTextWorkspace::editable() const
{
    return m_editor->document() && !m_editor->isReadOnly() && m_shown;
}

void QTextWorkspace::modificationChanged(bool changed)
{
    emit modified();
    // The tab of the state file shown, and the editor panel's title, carry a
    // "*" while the text has unsaved changes.
    auto *data = QSyntaxTextEditorData::of(m_editor->document());
    const int tab = m_tabBar->currentIndex();
    if (data && data->owner() && tab >= 0)
        m_tabBar->setTabText(tab, data->owner()->title() + (changed ? QStringLiteral("*") : QString()));
    if (QEditorHost *controller = host())
        controller->updateEditorName();
}

void QTextWorkspace::showContextMenu(const QPoint &pos)
{
    std::unique_ptr<QMenu> menu(m_editor->createStandardContextMenu());
    menu->addSeparator();
    menu->addMenu(m_codeMenu);
    menu->exec(m_editor->mapToGlobal(pos));
}

void QTextWorkspace::showSctrlListTextBar(bool)
{
    QEditorHost *controller = host();
    if (controller && controller->currentEditorIndex() != NoEditor)
        controller->setCurrentEditor(controller->currentEditorIndex());
    else if (m_active)
        updateVisibility(true);
    else
        updateVisibility(false);
}

namespace {

QTextWorkspace::LineAsker &lineAsker()
{
    static QTextWorkspace::LineAsker asker;
    return asker;
}

} // namespace

void QTextWorkspace::setTemplateEditor(TemplateEditor editor)
{
    templateEditor() = std::move(editor);
}

void QTextWorkspace::setLineAsker(LineAsker asker)
{
    lineAsker() = std::move(asker);
}

void QTextWorkspace::goToLine()
{
    if (!editable())
        return;
    const int preset = m_editor->textCursor().blockNumber() + 1;
    bool ok = false;
    int line = 0;
    if (lineAsker())
        ok = lineAsker()(m_widget->window(), preset, &line);
    else
        line = QInputDialog::getInt(m_widget->parentWidget(), tr("Go to line..."), tr("Line:"), preset, 1, 99999999, 1,
                                    &ok);
    if (ok)
        goToLine(line);
}

void QTextWorkspace::goToLine(int line)
{
    if (!editable())
        return;
    const int count = m_editor->document()->blockCount();
    int target = line - 1;
    if (line > count) {
        if (QUserPrompt::instance()->question(tr("Go to line..."),
                                              tr("Invalid line! Do you want go to the last line?"),
                                              QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::Yes)
            != QUserPrompt::Yes)
            return;
        target = count - 1;
    }
    m_editor->showLine(qMax(0, target), 1);
}

void QTextWorkspace::moveToDiagnostic(int kind, bool forward)
{
    if (!editable())
        return;
    QTextCursor cursor = m_editor->textCursor();
    const int column = cursor.positionInBlock();
    QTextBlock block = cursor.block();
    auto diagnostics = [](const QTextBlock &b) {
        auto *data = dynamic_cast<QTextEditorBlockData *>(b.userData());
        return data ? data->diagnostics().toList() : QList<QSyntaxDiagnostic>();
    };
    bool first = true;
    while (block.isValid()) {
        const QList<QSyntaxDiagnostic> list = diagnostics(block);
        int hit = -1;
        if (forward) {
            for (const QSyntaxDiagnostic &d : list)
                if (d.kind == kind && (!first || d.start >= column + 1)) {
                    hit = d.start;
                    break;
                }
        } else {
            const int limit = first ? column : block.length();
            for (int i = list.size() - 1; i >= 0; --i)
                if (list.at(i).kind == kind && list.at(i).end < limit) {
                    hit = list.at(i).start;
                    break;
                }
        }
        if (hit >= 0) {
            cursor.setPosition(block.position() + hit);
            m_editor->setTextCursor(cursor);
            return;
        }
        first = false;
        block = forward ? block.next() : block.previous();
    }
}

void QTextWorkspace::nextError() { moveToDiagnostic(0, true); }
void QTextWorkspace::prevError() { moveToDiagnostic(0, false); }
void QTextWorkspace::nextDepr() { moveToDiagnostic(1, true); }
void QTextWorkspace::prevDepr() { moveToDiagnostic(1, false); }

void QTextWorkspace::comment()
{
    if (!editable())
        return;
    QTextCursor cursor = m_editor->textCursor();
    int end = cursor.selectionEnd();
    QTextBlock block = m_editor->document()->findBlock(cursor.selectionStart());
    const bool uncomment = block.text().startsWith(QLatin1Char(';'));
    QTextCursor edit(m_editor->document());
    edit.beginEditBlock();
    while (block.isValid() && block.position() < end) {
        edit.setPosition(block.position());
        if (!uncomment) {
            edit.insertText(QStringLiteral(";"));
            ++end;
        } else if (block.text().startsWith(QLatin1Char(';'))) {
            edit.deleteChar();
            --end;
        }
        block = block.next();
    }
    edit.endEditBlock();
    m_editor->setTextCursor(edit);
}

void QTextWorkspace::insertSnippetText(const QString &snippet)
{
    if (!editable() || snippet.isEmpty())
        return;
    QString text = snippet;
    const QString marker = QStringLiteral("CURSOR");
    const int at = text.indexOf(marker);
    if (at >= 0)
        text.remove(marker);
    QTextCursor cursor = m_editor->textCursor();
    cursor.insertText(text);
    if (at >= 0)
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor, int(text.size()) - at);
    m_editor->setTextCursor(cursor);
    m_editor->setFocus();
}

void QTextWorkspace::snipInsert()
{
    snipActivated(m_snippetCombo->currentIndex());
}

void QTextWorkspace::snipNew()
{
    SnipDlg dialog(m_widget->parentWidget(), m_snippets, m_editor->textCursor().selection().toPlainText(),
                   QString());
    dialog.exec();
}

void QTextWorkspace::snipEdit()
{
    const QString path = m_snippets->filePath(m_snippetCombo->currentIndex());
    if (path.isEmpty())
        return;
    SnipDlg dialog(m_widget->parentWidget(), m_snippets, QString(), path);
    dialog.exec();
}

void QTextWorkspace::snipActivated(int row)
{
    if (!editable())
        return;
    insertSnippetText(m_snippets->snippet(row));
}

void QTextWorkspace::errorActivated(int row)
{
    if (!m_shown || !m_editor->document() || row < 0 || row >= m_shown->messages.rowCount())
        return;
    const QMessage message = m_shown->messages.at(row);
    QTextBlock block = m_editor->document()->findBlockByNumber(message.line);
    const int start = block.isValid() ? block.position() : 0;
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(qMin(start + qMax(0, message.position), m_editor->document()->characterCount() - 1));
    m_editor->setTextCursor(cursor);
    m_editor->setFocus();
}

void QTextWorkspace::insertSCtrl(const QModelIndex &index)
{
    if (!index.isValid() || !editable())
        return;
    m_editor->setFocus();
    const QString text = m_sctrls->text(index, setting(QStringLiteral("default_codepage")).toUInt());
    m_editor->textCursor().insertText(text);
}

void QTextWorkspace::selectSCtrl(const QModelIndex &index)
{
    m_selectedTemplate = index.isValid() ? index.data().toString() : QString();
}

void QTextWorkspace::sCtrlNew()
{
    QString text = QStringLiteral("[State ]\ntype = ");
    if (!editTemplate(m_widget->window(), text))
        return;
    const QString path = QUserPrompt::instance()->saveFileName(
        QCoreApplication::translate("QInterface", "Save"), m_sctrls->writableFolder(),
        QStringLiteral("State controller (*.sctrl)"));
    QString reason;
    if (!path.isEmpty() && !QSCtrlManager::writeTemplate(path, text, &reason))
        templateNotSaved(path, reason);
    m_sctrls->rescan();
}

void QTextWorkspace::sCtrlEdit()
{
    const int row = m_sctrls->rowOf(m_selectedTemplate);
    if (row < 0)
        return;
    const QModelIndex index = m_sctrls->index(row);
    QString text = m_sctrls->text(index, setting(QStringLiteral("default_codepage")).toUInt());
    if (!editTemplate(m_widget->window(), text))
        return;
    // A shipped template edited becomes the user's own of the same name.
    QString reason;
    if (!m_sctrls->save(m_selectedTemplate, text, &reason))
        templateNotSaved(m_sctrls->writableFolder() + QLatin1Char('/') + m_selectedTemplate + QStringLiteral(".sctrl"),
                         reason);
}

void QTextWorkspace::sCtrlDel()
{
    const int row = m_sctrls->rowOf(m_selectedTemplate);
    if (row < 0)
        return;
    if (setting(QStringLiteral("confirm_delete")).toBool()
        && QUserPrompt::instance()->question(tr("Delete"), tr("Do you really want to delete the state controller?"),
                                             QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::Yes)
               != QUserPrompt::Yes)
        return;
    const QString path = m_sctrls->filePath(m_sctrls->index(row));
    QFile file(path);
    if (!file.remove())
        QUserPrompt::instance()->warning(
            tr("Delete"), tr("The state controller template \"%1\" could not be deleted: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    m_selectedTemplate.clear();
    m_sctrls->rescan();
}

namespace {

QTextWorkspace::CodePageAsker &codePageAsker()
{
    static QTextWorkspace::CodePageAsker asker;
    return asker;
}

} // namespace

void QTextWorkspace::setCodePageAsker(CodePageAsker asker)
{
    codePageAsker() = std::move(asker);
}

void QTextWorkspace::statusClicked()
{
    auto *data = QSyntaxTextEditorData::of(m_editor->document());
    if (!data || !data->owner())
        return;
    if (codePageAsker()) {
        reloadInEncoding(codePageAsker()(m_widget->window(), data->codePage()));
        return;
    }
    QStringList names;
    for (int i = 0; i < 256; ++i) {
        const QString n = QTextCodecList::name(i);
        if (n.isEmpty() && i > 0)
            break;
        names.append(n.isEmpty() ? tr("System") : n);
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(m_widget->window(), tr("Encoding"), tr("Encoding:"), names,
                                                 qBound(0, data->codePage(), int(names.size()) - 1), false, &ok);
    if (!ok)
        return;
    reloadInEncoding(int(names.indexOf(chosen)));
}

void QTextWorkspace::reloadInEncoding(int codePage)
{
    auto *data = QSyntaxTextEditorData::of(m_editor->document());
    // A dialog without a choice answers -1: the text keeps its code page.
    if (!data || !data->owner() || codePage < 0 || codePage >= qMax(1, QTextCodecList::count()))
        return;
    QSyntaxTextEditor *text = data->owner();
    if (QFileInfo::exists(text->fileName())) {
        // A modified text loses its edits on reload: say so, and default to keeping them.
        const bool changed = text->isModified();
        const QString question = changed
            ? tr("The text has unsaved changes, which will be lost. Do you want to reload the file using the "
                 "specified encoding?")
            : tr("Do you want to reload the file using the specified encoding?");
        const QUserPrompt::Button answer = QUserPrompt::instance()->question(
            tr("Reload"), question, QUserPrompt::Yes | QUserPrompt::No, changed ? QUserPrompt::No : QUserPrompt::Yes);
        if (answer == QUserPrompt::Yes) {
            text->load(text->fileName(), uint(codePage), true);
            return;
        }
    }
    data->setCodePage(codePage);
}
