#include "qmugenmodel.h"
#include "qtextcodeclist.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandrel"));
    QApplication::addLibraryPath(QApplication::applicationDirPath());

    const QString configFile = QMugenModel::writableFolder() + QStringLiteral("/config.xml");
    auto *settings = new QMugenModel;
    settings->load(configFile);
    QTextCodecList::init();

    QTextStream(stdout) << "Zandrel: the editor window is not built yet.\n";

    // The main window will save the settings when it closes; until it exists
    // the program does so here.
    settings->save(configFile);
    delete settings;
    return 0;
}
