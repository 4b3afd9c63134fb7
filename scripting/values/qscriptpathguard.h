#ifndef QSCRIPTPATHGUARD_H
#define QSCRIPTPATHGUARD_H

#include <QString>

// What a script means to do with a path it names.
enum class ScriptPathUse {
    File, // read or write a file, make one, copy, rename, remove or link it
    Folder, // make, rename or remove a folder
    Any // rename or remove whichever of the two it is
};

// The one guard every path a script names goes through before anything opens,
// makes, moves or removes it. The path is resolved the way the system would
// (links, "." and "..", relative to the current folder); a name that does not
// exist yet is resolved through the folders that do. Scripts reach only files
// on a disk: nothing under /proc, /sys or /dev, on a pseudo file system
// mounted elsewhere, nor a FIFO, device or socket (a FIFO blocks the open, a
// device never ends, /proc/self/mem is the program's own memory). A name of
// Qt's search paths ("prefix:name") is checked in every folder it may stand
// for. True when the script may go on (a name that does not exist yet is
// allowed: opening it fails by itself or makes it); false and, in why when
// given, a message naming the path otherwise.
bool scriptMayUsePath(const QString &path, ScriptPathUse use, QString *why = nullptr);

// The most bytes one read a script starts may take in, counted as they are
// read (a file of /proc claims a size of 0): 32 MB unless a test set a
// smaller figure. 0 restores the default.
qint64 scriptReadLimit();
void setScriptReadLimit(qint64 bytes);

#endif // QSCRIPTPATHGUARD_H
