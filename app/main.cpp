#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandrel"));
    QApplication::addLibraryPath(QApplication::applicationDirPath());

    QTextStream(stdout) << "Zandrel: the editor window is not built yet.\n";
    return 0;
}
