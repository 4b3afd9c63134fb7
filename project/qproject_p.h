#ifndef QPROJECT_P_H
#define QPROJECT_P_H

// What the source files of QProject share among themselves.

#include <QList>
#include <QString>

#include <utility>

class QDefinitions;
class QTextElement;

namespace QProjectFiles {

// Reports of a load or backup: twelve palette slots, the SFF, AIR, SND and
// CMD, then one per state file.
constexpr uint fixedLoadSteps = 16;

// Whether path names an existing file (false when it is empty).
bool isFile(const QString &path);

// The folder name of a backup: the local date and time, with the hour from 1
// to 12 and "am" or "pm" whatever the user's language.
QString backupStamp();

// Where name lands below folder; empty when it would land outside (an
// absolute name, a drive letter, or ".." climbing out). Names in a DEF are
// the author's: they must not steer a write out of the folder meant for it.
QString pathInside(const QString &folder, const QString &name);

// The DEF's file lines in their order: each line's element with the file
// name as it is written there. Empty when definitions is null.
QList<std::pair<QTextElement *, QString>> definedFiles(const QDefinitions *definitions);

} // namespace QProjectFiles

#endif // QPROJECT_P_H
