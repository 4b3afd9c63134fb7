#ifndef QPROJECTTYPES_H
#define QPROJECTTYPES_H

#include <QtGlobal>

// The kind of a project part. The same numbers index the editors, name their
// switch actions and travel with every message; 6 is the script output list,
// which belongs to no project.
enum QProjectFileType : uint {
    FileDEF = 0,
    FileSFF = 1,
    FileAIR = 2,
    FileCMD = 3,
    FileST = 4,
    FileSND = 5
};

// The kind of a project, as bits so that editors can state the kinds they
// serve as one mask.
enum QProjectType : uint {
    Character = 2,
    Storyboard = 4,
    Stage = 8,
    Font = 16,
    SystemScreen = 32,
    FightFX = 64
};

#endif // QPROJECTTYPES_H
