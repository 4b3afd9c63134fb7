#ifndef TOOLSCRIPTFIXTURE_H
#define TOOLSCRIPTFIXTURE_H

// The set-up of the tests that run a tool script as a user does: the one
// project scripts see, the folders the script index reads with the script in
// the user's, and a hook acting on the script's dialog once it shows.

#include "project/projectbinding.h"
#include "projectvocabulary.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// What "project()" gives scripts: current, or nothing when it is null.
class CurrentScriptProject : public ScriptProjects
{
public:
    int count() const override { return current ? 1 : 0; }
    QProject *project(int) const override { return current; }

    QProject *current = nullptr;
};

// A base and a user folder for QScriptManager, both removed with this.
class ToolScriptFolders
{
public:
    // Writes code as the user's tool script "tool/<name>"; false when the
    // file could not be written.
    bool addTool(const QString &name, const QByteArray &code)
    {
        if (!QDir(user.path()).mkpath(QStringLiteral("scripts/tool")))
            return false;
        QFile file(user.filePath(QStringLiteral("scripts/tool/%1.lua").arg(name)));
        return file.open(QIODevice::WriteOnly) && file.write(code) == code.size();
    }

    QTemporaryDir base;
    QTemporaryDir user;
};

// Acts on the script's dialog once it is shown, polling while the script
// waits in the dialog's loop; the returned timer does the polling.
inline std::unique_ptr<QTimer> whenDialogShows(const std::function<void(QDialog *)> &act)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(20);
    QTimer *raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, raw, [raw, act]() {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !QTest::qWaitForWindowExposed(dialog, 1000))
            return;
        raw->stop();
        act(dialog);
    });
    timer->start();
    return timer;
}

// The model started and m_projects handed to scripts for a test case's run.
class ToolScriptFixture
{
protected:
    void startToolScripts()
    {
        m_vocabulary = std::make_unique<ProjectVocabulary>();
        setScriptProjects(&m_projects);
    }
    void endToolScripts() { setScriptProjects(nullptr); }

    std::unique_ptr<ProjectVocabulary> m_vocabulary;
    CurrentScriptProject m_projects;
};

#endif // TOOLSCRIPTFIXTURE_H
