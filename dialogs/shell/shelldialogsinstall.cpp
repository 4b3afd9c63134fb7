#include "shell/shelldialogsinstall.h"

#include "core/qmessages.h"
#include "qproject.h"
#include "shell/aboutdlg.h"
#include "shell/calculator.h"
#include "shell/errordlg.h"
#include "shell/qinterface.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>

namespace {

// Points an action of the controller at a tool of ours instead of the
// controller's own slot.
template<typename Slot>
void reroute(QInterface *controller, const char *name, QObject *receiver, Slot slot)
{
    QAction *action = controller->actions()->action(QLatin1String(name));
    if (!action)
        return;
    QObject::disconnect(action, nullptr, controller, nullptr);
    QObject::connect(action, &QAction::triggered, receiver, slot);
}

void showWindow(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void installShellDialogs(QInterface *controller)
{
    if (!controller || !controller->window())
        return;
    QMainWindow *window = controller->window();

    auto *issues = new ErrorDlg(window);
    issues->setModal(false);
    auto follow = [issues](QProject *project) { issues->setModel(project ? &project->messages : nullptr); };
    follow(controller->project());
    QObject::connect(controller, &QInterface::currentProjectChanged, issues, follow);
    QObject::connect(issues, &ErrorDlg::navigateTo, controller, &QInterface::navigateTo);
    QObject::connect(controller, &QInterface::retranslated, issues, &ErrorDlg::retranslate);
    controller->setIssuesWindow(issues);
    // What a script prints, and the errors of its handlers, are seen without
    // asking: the window opens once the script gives the event loop back (at
    // the end of the run, or while its own dialog waits).
    QObject::connect(&scriptMessages(), &QAbstractItemModel::rowsInserted, issues, [issues] {
        if (!issues->isVisible()) {
            issues->show();
            issues->raise();
            // The script's dialog or its error box stays in front.
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->raise();
        }
    }, Qt::QueuedConnection);

    auto *calculator = new Calculator(window);
    calculator->setModal(false);
    controller->setFloatingPanel(QStringLiteral("calculator"), calculator);
    QObject::connect(controller, &QInterface::retranslated, calculator, &Calculator::retranslate);
    reroute(controller, "view_calculator", calculator, [calculator] { showWindow(calculator); });

    reroute(controller, "help_about", window, [window] {
        AboutDlg about(window);
        about.exec();
    });
}
