#include "shell/mainwindow.h"

#include "core/fileutils.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "framework/qinterfaceeditor.h"
#include "framework/qinterfaceextraeditor.h"
#include "framework/qinterfaceworkspace.h"
#include "qproject.h"
#include "shell/qinterface.h"
#include "shell/qwin7taskbar.h"
#include "text/qfilewatchermanager.h"
#include "widgets/qaltletterfilter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QListView>
#include <QMenuBar>

MainWindow::MainWindow(const QEditorFactories &factories, bool firstInstance,
                       const QStringList &pendingFiles, QWidget *parent)
    : QMainWindow(parent)
{
    buildForm();
    retranslate();
    // Alt with a letter opens a menu or presses a button; one that nothing
    // takes must not be typed into the user's text either.
    QCoreApplication::instance()->installEventFilter(new QAltLetterFilter(this));
    m_fileWatcher = std::make_unique<QFileWatcherManager>();
    m_controller = new QInterface(this, m_actionDock, m_actionList);
    for (const auto &make : factories.workspaces)
        m_controller->addWorkspace(make(m_controller));
    for (const auto &make : factories.editors)
        m_controller->addEditor(make(m_controller));
    for (const auto &make : factories.extraEditors)
        m_controller->addExtraEditor(make(m_controller));
    for (const auto &install : factories.tools)
        install(m_controller);
    m_controller->initialize(firstInstance, pendingFiles);
}

MainWindow::~MainWindow()
{
    delete m_controller;
    m_controller = nullptr;
    QMugenModel::instance()->save(configPath());
    m_fileWatcher.reset();
}

QString MainWindow::configPath()
{
    return QInterface::settingsFolder() + QStringLiteral("/config.xml");
}

bool MainWindow::loadConfig()
{
    const QString path = configPath();
    QString damage;
    if (QMugenModel::instance()->load(path, &damage))
        return true;
    if (!damage.isEmpty())
        setAsideDamagedFile(path, damage);
    return false;
}

void MainWindow::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    resize(553, 391);
    setWindowTitle(QStringLiteral("Harnwick Zandrel"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    static const char *const names[] = {"menuFile", "menuEdit", "menuView", "menuTools", "menuHelp"};
    for (int i = 0; i < 5; ++i) {
        m_menus[i] = new QMenu(bar);
        m_menus[i]->setObjectName(QLatin1String(names[i]));
        bar->addMenu(m_menus[i]);
    }

    m_actionDock = new QDockWidget(this);
    m_actionDock->setObjectName(QStringLiteral("actions"));
    m_actionDock->setFeatures(QDockWidget::DockWidgetMovable);
    m_actionDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_actionDock->setMinimumSize(160, 352);
    m_actionDock->setMaximumWidth(160);
    m_actionDock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *contents = new QWidget(m_actionDock);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto *layout = new QHBoxLayout(contents);
    layout->setObjectName(QStringLiteral("horizontalLayout_2"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_actionList = new QListView(contents);
    m_actionList->setObjectName(QStringLiteral("actList"));
    m_actionList->setMinimumSize(100, 330);
    m_actionList->setMaximumSize(480, 65535);
    m_actionList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_actionList);
    m_actionDock->setWidget(contents);
    addDockWidget(Qt::RightDockWidgetArea, m_actionDock);
}

void MainWindow::retranslate()
{
    m_menus[0]->setTitle(tr("&Project"));
    m_menus[1]->setTitle(tr("&Edit"));
    m_menus[2]->setTitle(tr("&View"));
    m_menus[3]->setTitle(tr("&Tools"));
    m_menus[4]->setTitle(tr("&Help"));
    m_actionDock->setWindowTitle(tr("Action list"));
    if (m_controller)
        m_controller->retranslate();
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (m_controller && m_controller->taskbar()->nativeEvent(eventType, message))
        return true;
    return QMainWindow::nativeEvent(eventType, message, result);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (setting(QStringLiteral("confirm_close")).toBool()
        && QUserPrompt::instance()->question(tr("Close"), tr("Do you really want to close Zandrel?"),
                                             QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No)
               != QUserPrompt::Yes) {
        event->ignore();
        return;
    }
    m_controller->fileCloseAll();
    if (m_controller->projectCount() < 2 && m_controller->project(0)
        && m_controller->project(0)->isEmpty()) {
        // A test run may keep the program a while after its window: files
        // handed over meanwhile go to a program that opens them.
        m_controller->beginClosing();
        m_controller->keepFloatingPanels();
        QMainWindow::closeEvent(event);
        // The program ends with its window. A dialog still open would keep
        // it running behind the closed window: the Options dialog can be,
        // since the toolkit re-creates the window when OpenGL is switched on
        // and the dialog then no longer blocks it. Leaving the event loops
        // ends every dialog's own loop too (nothing happens outside one).
        QCoreApplication::quit();
    } else {
        event->ignore();
    }
}
