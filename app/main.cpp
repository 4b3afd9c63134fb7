/*
 * Loads the settings, then the project named by a single argument, prints its counts and saves the
 * settings again. The settings come first because the project takes its cache options and code
 * page from them. The exit status is 1 only when that project cannot be loaded.
 */
#include "core/qmugenmodel.h"
#include "enginetext/qanimations.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "qmodelstartup.h"
#include "qproject.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandrel"));
    QApplication::addLibraryPath(QApplication::applicationDirPath());

    const QString configFile = QMugenModel::writableFolder() + QStringLiteral("/config.xml");
    QMugenModel settings;
    settings.load(configFile);
    int status = 0;
    {
        // The inner block destroys the model before the settings are saved, and the stream writes
        // out its remaining text as it goes.
        QModelStartup model(QMugenModel::programFolder());
        QTextStream out(stdout);
        const QStringList args = QApplication::arguments();
        // Two arguments are the program and one file; with any other number nothing is loaded and
        // the status stays 0.
        if (args.size() == 2 && QFileInfo(args.at(1)).isFile()) {
            QProject project(settings[QStringLiteral("cache_type")].toUInt(),
                             settings[QStringLiteral("cache_compression")].toBool());
            const uint codePage = settings[QStringLiteral("default_codepage")].toUInt();
            if (project.fromFile(QFileInfo(args.at(1)).absoluteFilePath(), codePage, false, false)) {
                out << "Loaded " << args.at(1) << ": " << project.sprites->rowCount() << " sprites, "
                    << project.animations->rowCount() << " animations, " << project.sounds->rowCount()
                    << " sounds, " << project.stateCount() << " state files.\n";
            } else {
                out << "Could not load " << args.at(1) << ".\n";
                status = 1;
            }
        }
        out << "Zandrel: the editor window is not built yet.\n";
    }
    // The main window will save the settings when it closes; until it exists
    // the program does so here.
    settings.save(configFile);
    return status;
}
