// The program's entry: the application object, then the program's run.

#include "composition/programstart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandrel"));
    QApplication::addLibraryPath(QApplication::applicationDirPath());
    return runProgram(app);
}
