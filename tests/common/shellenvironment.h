#ifndef SHELLENVIRONMENT_H
#define SHELLENVIRONMENT_H

#include "appearance/qclassicstyle.h"
#include "appearance/qcolorsetmanager.h"
#include "appearance/qiconsetmanager.h"
#include "appearance/qstylesheetmanager.h"
#include "core/qmugenmodel.h"
#include "layout/qpresetmanager.h"
#include "qmodelstartup.h"
#include "scriptedprompt.h"
#include "shell/qinterface.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

// What the program sets up before its main window, for tests: its own look,
// the presets, iconsets and styles laid beside the test programs by the
// build, default settings, the model's start-up and a scripted prompt. The
// user's own files (config, shortcuts) go to a temporary folder.
class ShellEnvironment
{
public:
    ShellEnvironment()
    {
        QInterface::setSettingsFolder(settingsDir.path());
        QClassicStyle::install();
        const QString folder = QCoreApplication::applicationDirPath();
        presets = std::make_unique<QPresetManager>(folder);
        presets->setDpi(96);
        icons = std::make_unique<QIconsetManager>(folder + QStringLiteral("/iconsets"));
        styles = std::make_unique<QStylesheetManager>(folder + QStringLiteral("/styles"));
        colorsets = std::make_unique<QColorsetManager>(folder + QStringLiteral("/colorsets"),
                                                       settingsDir.filePath(QStringLiteral("colorsets")));
        settings = std::make_unique<QMugenModel>();
        settings->loadDefaults();
        model = std::make_unique<QModelStartup>(folder);
        prompt = std::make_unique<ScriptedPrompt>();
    }
    ~ShellEnvironment()
    {
        prompt.reset();
        model.reset();
        settings.reset();
        colorsets.reset();
        styles.reset();
        icons.reset();
        presets.reset();
        qApp->setStyleSheet(QString());
        QInterface::setSettingsFolder(QString());
    }

    QTemporaryDir settingsDir;
    std::unique_ptr<QPresetManager> presets;
    std::unique_ptr<QIconsetManager> icons;
    std::unique_ptr<QStylesheetManager> styles;
    std::unique_ptr<QColorsetManager> colorsets;
    std::unique_ptr<QMugenModel> settings;
    std::unique_ptr<QModelStartup> model;
    std::unique_ptr<ScriptedPrompt> prompt;
};

#endif // SHELLENVIRONMENT_H
