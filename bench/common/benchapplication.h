#ifndef BENCHAPPLICATION_H
#define BENCHAPPLICATION_H

#include <QApplication>

#include <string>

// The QApplication a benchmark of widgets runs under: the one running, or
// one made on first use under name, on the offscreen platform unless another
// one is asked for. It lives until the program ends.
inline QApplication *benchApplication(const char *name)
{
    static std::string program = name;
    static int argc = 1;
    static char *argv[] = {program.data(), nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance())
        ? qobject_cast<QApplication *>(QCoreApplication::instance())
        : new QApplication(argc, argv);
    return app;
}

#endif // BENCHAPPLICATION_H
