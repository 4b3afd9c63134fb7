#ifndef QTFILEBINDING_H
#define QTFILEBINDING_H

#include <luabind/scope.hpp>

// The file side of the Qt binding: folders, file facts, files and temporary
// files. Scripts reach the file system through these and through nothing
// else the program holds.

// "Directory" (QDir) and its path functions.
luabind::scope bindDirectory();
// "FileInfo" (QFileInfo).
luabind::scope bindFileInfo();
// "File" (QFile with QIODevice's reading and writing), after "Object".
luabind::scope bindFile();
// "TemporaryFile" (QTemporaryFile), after "File".
luabind::scope bindTemporaryFile();

// The QDir::Filters for the number a script passes, written against Qt 4:
// there 0x1000 excluded "." and "..", which Qt 6 does with 0x2000 | 0x4000
// while 0x1000 means nothing. -1 is QDir::NoFilter.
int dirFiltersFromScript(int filters);
// The number a script written against Qt 4 expects for Qt 6's filters.
int dirFiltersToScript(int filters);

#endif // QTFILEBINDING_H
