#ifndef QSCRIPTPATHWALK_H
#define QSCRIPTPATHWALK_H

#include <QByteArray>
#include <QString>

#include <utility>

// Walking the paths a script names: how the system resolves a name (its
// links, "." and ".."), and reaching the folder a name lies in one name at a
// time through descriptors, never letting the system follow a link. Nothing
// here judges what is reached; the judge (qscriptpathjudge.h) does, and the
// acts (qscriptpathacts.h) act only on what it passed.

// Links followed before a name counts as a loop, as the system counts them.
constexpr int scriptPathMaxLinks = 40;

// The reasons a walk gives a script when a name cannot be walked at all.
extern const char scriptPathNotAFileName[]; // empty, or holding a NUL byte
extern const char scriptPathUnresolved[]; // a loop of links, no current folder

// A descriptor closed when it goes.
class ScriptDescriptor
{
public:
    explicit ScriptDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ScriptDescriptor(ScriptDescriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    ScriptDescriptor &operator=(ScriptDescriptor &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    ScriptDescriptor(const ScriptDescriptor &) = delete;
    ScriptDescriptor &operator=(const ScriptDescriptor &) = delete;
    ~ScriptDescriptor() { reset(); }

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    // Closes what is held (keeping errno) and holds fd instead.
    void reset(int fd = -1);

private:
    int m_fd; // -1: none
};

// The path the system reaches for name, with every link resolved; for a name
// that does not exist (yet), the resolved folder that exists followed by the
// rest, cleaned as names a make would create. exists tells which. Empty when
// the name cannot be resolved at all (a loop of links, no current folder).
QByteArray resolveScriptPath(QByteArray name, bool *exists);

// The path the system gives for the open file fd; empty when it cannot say
// (no /proc mounted).
QByteArray descriptorPath(int fd);

// The name Qt acts on for a name of its search paths ("prefix:name"): the
// first of prefix's folders that holds name, or the first folder when none
// does; any other name as it is.
QString searchPathName(const QString &name);

// How far a walk goes.
enum class WalkTo {
    Parent, // the folder holding the last name, which is neither opened nor followed
    Whole, // what the whole name stands for, every link followed
    MadeFolder // the same, making each missing folder on the way
};

// Why a folder, open as fd, may not be acted in; null when it may.
using WalkFolderCheck = const char *(*)(int fd);

// Walks name one name at a time, the system never following a link (each is
// read through the descriptor of the link itself, so the text read is that of
// the link met, and walked in its place). Returns an O_PATH descriptor on the
// folder holding the last name (Parent: *last is that name, the folder passed
// by check) or on what the name stands for (Whole, MadeFolder: not checked
// here, but each folder a missing one is made in is). An invalid descriptor
// otherwise, with errno set and *reason check's reason (or the walk's own)
// when it refused.
ScriptDescriptor walkScriptPath(const QByteArray &name, WalkTo to, QByteArray *last, const char **reason,
                                WalkFolderCheck check);

#endif // QSCRIPTPATHWALK_H
