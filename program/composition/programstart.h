#ifndef PROGRAMSTART_H
#define PROGRAMSTART_H

#include <functional>

class MainWindow;
class QString;
class QApplication;

// How a run of the program starts. The program itself takes the defaults; the
// start-up benchmark shortens the splash's wait and watches the window
// come up.
struct ProgramStart
{
    // The least time the splash stays up, in milliseconds; 0 shows the
    // window as soon as it is made.
    int splashMs = 1000;
    // Called once the window is made, before it is shown; empty calls
    // nothing.
    std::function<void(MainWindow &)> made;
    // Opens a file that was handed over to this program while it was
    // closing, in a program of its own; false when that could not be
    // started. Empty: the program starts itself with the file.
    std::function<bool(const QString &)> reopen;
};

// The program's run from its command line to its window's closing, in its
// order: the single-instance hand-over, the program-wide objects, the
// settings, the model's start-up, the splash and the main window. The exit
// status.
int runProgram(QApplication &app, const ProgramStart &start = ProgramStart());

#endif // PROGRAMSTART_H
