#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "shell/qeditorfactories.h"

#include <QMainWindow>

#include <memory>

class QDockWidget;
class QFileWatcherManager;
class QInterface;
class QListView;
class QMenu;

// The program's single top-level window: the five menus, the "Action list"
// dock and the controller with everything it hosts. Closing asks (with
// "confirm_close") and closes every project; the window goes only when no
// project refused.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // factories: the workspaces, editors and side editors, made and
    // registered in that order; pendingFiles: paths given to this (first)
    // instance, opened at the end of the start-up.
    MainWindow(const QEditorFactories &factories, bool firstInstance,
               const QStringList &pendingFiles = QStringList(), QWidget *parent = nullptr);
    ~MainWindow() override;

    QInterface *controller() const { return m_controller; }
    QDockWidget *actionDock() const { return m_actionDock; }

    // Where the settings model is saved when the window goes.
    static QString configPath();
    // Reads configPath() into the program-wide settings. A file that exists
    // but cannot be read is set aside (see setAsideDamagedFile) with one box,
    // so that the save at exit does not write over it; the settings it could
    // not give are the defaults. False when the file was missing or damaged.
    static bool loadConfig();

public slots:
    void retranslate();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void buildForm();

    QMenu *m_menus[5] = {};
    QDockWidget *m_actionDock = nullptr;
    QListView *m_actionList = nullptr;
    std::unique_ptr<QFileWatcherManager> m_fileWatcher;
    QInterface *m_controller = nullptr;
};

#endif // MAINWINDOW_H
