#ifndef QSCRIPTPATHJUDGE_H
#define QSCRIPTPATHJUDGE_H

#include <QByteArray>
#include <QString>

// What a script means to do with a path it names.
enum class ScriptPathUse {
    File, // read or write a file, make one, copy, rename, remove or link it
    Folder, // make, rename or remove a folder
    Any // rename or remove whichever of the two it is
};

// Judging what a script may reach. Scripts reach only files on a disk:
// nothing under /proc, /sys or /dev, on a pseudo file system mounted
// elsewhere, nor a FIFO, device or socket (a FIFO blocks the open, a device
// never ends, /proc/self/mem is the program's own memory). A name is judged
// as the system resolves it (qscriptpathwalk.h); what was opened, by its
// descriptor, since a name may lead elsewhere by the time it is opened.

// The one judgement every path a script names goes through before anything
// opens, makes, moves or removes it. The path is resolved the way the system
// would (links, "." and "..", relative to the current folder); a name that
// does not exist yet is resolved through the folders that do. A name of Qt's
// search paths ("prefix:name") is checked in every folder it may stand for.
// True when the script may go on (a name that does not exist yet is allowed:
// opening it fails by itself or makes it); false and, in why when given, a
// message naming the path otherwise.
bool scriptMayUsePath(const QString &path, ScriptPathUse use, QString *why = nullptr);

// Whether the file open as fd is one a script may use (a regular file on a
// disk, not under /proc, /sys or /dev), judged by the descriptor itself:
// for a file Qt opened (a temporary file it made). False and why otherwise.
bool scriptMayUseDescriptor(int fd, QString *why = nullptr);

// The same judgements as reasons, for the acts: null when allowed, else the
// reason a script reads. scriptPathReason judges a name as the system spells
// it (its own bytes, no search paths); scriptFileReason a file open as fd;
// scriptFolderReason a folder open as fd (an O_PATH descriptor will do), to
// act in.
const char *scriptPathReason(const QByteArray &native, ScriptPathUse use);
const char *scriptFileReason(int fd);
const char *scriptFolderReason(int fd);

// The most bytes one read a script starts may take in, counted as they are
// read (a file of /proc claims a size of 0): 32 MB for a File's byte tables
// (each byte a table entry), 1 GiB, the memory budget, for the io library's
// reads and loadfile (strings, as in plain Lua), unless a test set a smaller
// figure for both. 0 restores the defaults.
qint64 scriptReadLimit();
qint64 scriptIoReadLimit();
void setScriptReadLimit(qint64 bytes);

#endif // QSCRIPTPATHJUDGE_H
