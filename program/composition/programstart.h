#ifndef PROGRAMSTART_H
#define PROGRAMSTART_H

#include <functional>

class MainWindow;
class QApplication;
class QPresetManager;
class QStylesheetManager;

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
};

// Sets the style sheet that the settings' preset (or the shipped one standing
// in for a preset that cannot be used) will apply, before the main window is
// made; nothing when neither can be used.
void applyStartStylesheet(QPresetManager &presets, QStylesheetManager &styles);

// The program's run from its command line to its window's closing, in its
// order: the single-instance hand-over, the program-wide objects, the
// settings, the model's start-up, the splash and the main window. The exit
// status.
int runProgram(QApplication &app, const ProgramStart &start = ProgramStart());

#endif // PROGRAMSTART_H
