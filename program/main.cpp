// The program's entry: the application object, then the program's run.

#include "composition/programstart.h"

#include <QApplication>

#include <exception>
#include <new>

namespace {

// No C++ exception may cross Qt's handling of an event: Qt's frames are not
// made to be unwound (a dialog's exec left that way points at its freed
// event loop once the dialog goes). Memory running out inside Qt's handling
// of an event (a picture larger than what is left) ends the handling of that
// one event, with a warning, never the program.
class ProgramApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc &) {
            qWarning("Not enough memory to handle an event; the event was dropped");
        } catch (const std::exception &e) {
            qWarning("An event's handling failed and was dropped: %s", e.what());
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    ProgramApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandrel"));
    QApplication::addLibraryPath(QApplication::applicationDirPath());
    return runProgram(app);
}
