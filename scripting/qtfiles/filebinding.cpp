#include "qtfiles/qtfilebinding.h"

#include "qtfiles/qscripttemporaryfile.h"
#include "qtobjects/qluaobjects.h"
#include "values/qluaenums.h"
#include "values/qluavalues.h"
#include "sandbox/qscriptpathacts.h"

#include <luabind/class.hpp>
#include <luabind/error.hpp>
#include <luabind/luabind.hpp>

#include <QFile>

#include <lua.hpp>

#include <sys/stat.h>
#include <unistd.h>

using luabind::class_;
using luabind::def;

namespace {

// Qt 4's open modes, up to unbuffered; the bits Qt 6 added (NewOnly,
// ExistingOnly) are not the script's to set by accident.
constexpr int knownOpenModeBits = 0x3f;

QIODevice::OpenMode openModeOf(int mode)
{
    return QIODevice::OpenMode(mode & knownOpenModeBits);
}

QFile::Permissions permissionsOf(double permissions)
{
    return luaFlags<QFile::Permissions>(permissions, QLuaFlagBits::permissions, "permissions");
}

// The most bytes one call turns into a byte table (scriptReadLimit, 32 MB):
// each byte becomes a Lua value of 16 bytes, so this is already half a
// gigabyte of Lua memory. Reads with a size give at most this much (a short
// read, as Qt allows); readAll of more is a Lua error rather than an
// exhausted memory. A file of /proc claims a size of 0 and may never end, so
// what counts is what was read, never what size() says.
qint64 byteTableLimit()
{
    return scriptReadLimit();
}

// What a read of maxSize bytes can give: a script's `f:read(1e12)` must not
// make Qt reserve that much before it finds the file is short.
qint64 readableSize(const QFile &file, double maxSize)
{
    const qint64 wanted = qMin(luaNumberToInt64(maxSize), byteTableLimit());
    if (wanted <= 0)
        return 0;
    if (file.isSequential())
        return wanted;
    return qMin(wanted, qMax<qint64>(0, file.size() - file.pos()));
}

// Gives a file the reason its own remove or rename failed.
struct ErrorAccess : QFile
{
    using QIODevice::setErrorString;
};

// A Lua error at the script line that made the call.
[[noreturn]] void raiseError(lua_State *L, const char *message)
{
    luaL_where(L, 1);
    lua_pushstring(L, message);
    lua_concat(L, 2);
    throw luabind::error(L);
}

// File

void initNamed(const luabind::argument &self, const QString &name)
{
    adoptQObject(self, new QFile(name));
}

void initWithParent(const luabind::argument &self, QObject *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new QFile(parent));
}

void initNamedWithParent(const luabind::argument &self, const QString &name, QObject *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new QFile(name, parent));
}

// Every name a script gives goes through the one guard first.
bool mayUse(const QString &fileName)
{
    return scriptMayUsePath(fileName, ScriptPathUse::File);
}

// A File opens on a descriptor the path guard judged, and Qt forgets the
// name of a file opened that way: the name is kept here meanwhile and given
// back when the file closes.
const char openedNameProperty[] = "_zandrel_openedName";

QString nameOf(const QFile &file)
{
    if (auto *temporary = qobject_cast<const QScriptTemporaryFile *>(&file))
        return temporary->madeName();
    const QString name = file.fileName();
    return name.isEmpty() && file.isOpen() ? file.property(openedNameProperty).toString() : name;
}

void closeKeepingName(QFile &file)
{
    if (qobject_cast<QScriptTemporaryFile *>(&file)) {
        file.close();
        return;
    }
    const QString name = nameOf(file);
    file.close();
    if (file.fileName().isEmpty() && !name.isEmpty())
        file.setFileName(name);
}

bool openFile(QFile &file, QIODevice::OpenMode mode)
{
    if (auto *temporary = qobject_cast<QScriptTemporaryFile *>(&file))
        return temporary->openMade(mode);
    if (file.isOpen())
        return false;
    const QString name = file.fileName();
    if (!scriptOpenFile(file, mode))
        return false;
    file.setProperty(openedNameProperty, name);
    return true;
}

// QFile::copy opens the source by its name: this reads what the guard
// opened, into a new file (never one that is there already, as QFile::copy).
bool copyGuarded(const QString &fileName, const QString &newName)
{
    QFile source(fileName);
    if (!mayUse(newName) || !scriptOpenFile(source, QIODevice::ReadOnly))
        return false;
    QFile target(newName);
    if (!scriptOpenFile(target, QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool copied = true;
    char block[65536];
    for (;;) {
        const qint64 read = source.read(block, sizeof block);
        if (read < 0) {
            copied = false;
            break;
        }
        if (read == 0)
            break;
        if (target.write(block, read) != read) {
            copied = false;
            break;
        }
    }
    // The copy keeps the source's permissions, set on what was made rather
    // than by its name.
    struct stat info;
    copied = copied && target.flush() && ::fstat(source.handle(), &info) == 0
             && ::fchmod(target.handle(), info.st_mode & 0777) == 0;
    target.close();
    if (!copied)
        scriptRemoveFile(newName);
    return copied;
}

bool copyFile(const QString &fileName, const QString &newName)
{
    return copyGuarded(fileName, newName);
}
bool fileExists(const QString &fileName) { return QFile::exists(fileName); }
bool linkFile(const QString &fileName, const QString &linkName)
{
    return scriptLink(fileName, linkName);
}
int permissionsOfFile(const QString &fileName) { return int(QFile::permissions(fileName)); }
bool removeFile(const QString &fileName)
{
    return scriptRemoveFile(fileName);
}
bool renameFile(const QString &oldName, const QString &newName)
{
    return scriptRename(oldName, newName, ScriptPathUse::File);
}
// Cut through a descriptor the guard judged, not by the name (which
// follows whatever link is there by then).
bool resizeFile(const QString &fileName, double size)
{
    QFile file(fileName);
    return scriptOpenFile(file, QIODevice::ReadWrite | QIODevice::ExistingOnly)
        && file.resize(luaNumberToInt64(size));
}
bool setPermissionsOfFile(const QString &fileName, double permissions)
{
    return scriptSetPermissions(fileName, permissionsOf(permissions));
}
QString symLinkTargetOf(const QString &fileName) { return QFile::symLinkTarget(fileName); }

bool copy(QFile &file, const QString &newName)
{
    if (file.isOpen() && file.isWritable() && !file.flush())
        return false;
    return copyGuarded(nameOf(file), newName);
}
bool flush(QFile &file) { return file.flush(); }
bool linkTo(QFile &file, const QString &linkName)
{
    return scriptLink(nameOf(file), linkName);
}
bool openWith(QFile &file, int mode)
{
    return openFile(file, openModeOf(mode));
}
bool openReadWrite(QFile &file)
{
    return openFile(file, QIODevice::ReadWrite);
}
// Whether what was written reached the file: a full disk shows only when the
// buffer goes out.
bool closeFile(QFile &file)
{
    if (!file.isOpen())
        return false;
    const bool flushed = !file.isWritable() || file.flush();
    const QFileDevice::FileError error = file.error();
    closeKeepingName(file);
    return flushed && error == QFileDevice::NoError && file.error() == QFileDevice::NoError;
}

QByteArray peek(QFile &file, double maxSize)
{
    const qint64 size = readableSize(file, maxSize);
    return size > 0 ? file.peek(size) : QByteArray();
}

double pos(const QFile &file) { return double(file.pos()); }

QByteArray readUpTo(QFile &file, double maxSize)
{
    const qint64 size = readableSize(file, maxSize);
    return size > 0 ? file.read(size) : QByteArray();
}

// Read in steps, so that a stream without end stops at the limit having
// taken no more than it.
QByteArray readAll(QFile &file, lua_State *L)
{
    const qint64 limit = byteTableLimit();
    QByteArray bytes;
    for (;;) {
        const qint64 step = qMin<qint64>(limit + 1 - bytes.size(), qint64(1) << 20);
        const QByteArray read = file.read(step);
        if (read.isEmpty())
            break;
        bytes += read;
        if (bytes.size() > limit) {
            const QString amount = limit % (1 << 20) == 0 ? QStringLiteral("%1 MB").arg(limit >> 20)
                                                          : QStringLiteral("%1 bytes").arg(limit);
            const QByteArray message =
                QStringLiteral("File:readAll: more than %1 left to read; read the file in parts").arg(amount).toUtf8();
            raiseError(L, message.constData());
        }
    }
    return bytes;
}

// A line without end (/dev/zero) stops at the limit.
QByteArray readLine(QFile &file)
{
    return file.readLine(byteTableLimit() + 1);
}

// Qt counts the terminating byte of C's readLine in maxSize, and 0 means no
// limit; a limit beyond the file's end is cut to it, as for read.
QByteArray readLineUpTo(QFile &file, double maxSize)
{
    const qint64 wanted = luaNumberToInt64(maxSize);
    if (wanted < 0)
        return QByteArray();
    if (wanted == 0)
        return readLine(file);
    return file.readLine(qMin(wanted, readableSize(file, maxSize) + 1));
}

bool reset(QFile &file) { return file.reset(); }
bool seek(QFile &file, double pos) { return file.seek(luaNumberToInt64(pos)); }
double writeBytes(QFile &file, const QByteArray &bytes) { return double(file.write(bytes)); }
// The error a file's own remove or rename leaves, as Qt's would: none
// after it worked, its reason after it failed.
bool noteOutcome(QFile &file, bool done, const QString &why)
{
    if (done)
        file.unsetError();
    else if (!why.isEmpty())
        (file.*(&ErrorAccess::setErrorString))(why);
    return done;
}

// A temporary file is removed and renamed only in the folder it was made in
// (and renamed within its file system only, as Qt's are).
bool removeOwn(QFile &file)
{
    QString why;
    if (auto *temporary = qobject_cast<QScriptTemporaryFile *>(&file))
        return noteOutcome(file, temporary->removeMade(&why), why);
    closeKeepingName(file);
    return noteOutcome(file, scriptRemoveFile(file.fileName(), &why), why);
}
bool renameOwn(QFile &file, const QString &newName)
{
    QString why;
    if (auto *temporary = qobject_cast<QScriptTemporaryFile *>(&file))
        return noteOutcome(file, temporary->renameMade(newName, &why), why);
    closeKeepingName(file);
    if (!noteOutcome(file, scriptRename(file.fileName(), newName, ScriptPathUse::File, &why), why))
        return false;
    // As Qt's rename, the file goes by its new name from now on.
    file.setFileName(newName);
    return true;
}
// An open file is cut through its own descriptor.
bool resize(QFile &file, double size)
{
    if (!file.isOpen())
        return resizeFile(nameOf(file), size);
    const qint64 length = luaNumberToInt64(size);
    if (length < 0 || !file.flush() || ::ftruncate(file.handle(), off_t(length)) != 0)
        return false;
    return file.pos() <= length || file.seek(length);
}
QString symLinkTarget(const QFile &file) { return QFile::symLinkTarget(nameOf(file)); }

int error(const QFile &file) { return int(file.error()); }
bool exists(const QFile &file) { return QFile::exists(nameOf(file)); }
QString errorString(const QFile &file) { return file.errorString(); }
QString fileName(const QFile &file) { return nameOf(file); }
void setFileName(QFile &file, const QString &name) { file.setFileName(name); }
bool isOpen(const QFile &file) { return file.isOpen(); }
bool isReadable(const QFile &file) { return file.isReadable(); }
bool isWritable(const QFile &file) { return file.isWritable(); }
bool isSequential(const QFile &file) { return file.isSequential(); }
int openMode(const QFile &file) { return int(file.openMode()); }
bool canReadLine(const QFile &file) { return file.canReadLine(); }
bool atEnd(const QFile &file) { return file.atEnd(); }
double size(const QFile &file) { return double(file.size()); }
int permissions(const QFile &file) { return int(QFile::permissions(nameOf(file))); }
void setPermissions(QFile &file, double permissions)
{
    scriptSetPermissions(nameOf(file), permissionsOf(permissions));
}

// TemporaryFile

// The bound class is QScriptTemporaryFile as a QFile's: Lua values of it
// are made only here.
void initTemporary(const luabind::argument &self)
{
    adoptQObject(self, new QScriptTemporaryFile);
}

void initTemplate(const luabind::argument &self, const QString &templateName)
{
    adoptQObject(self, new QScriptTemporaryFile(templateName));
}

void initTemporaryWithParent(const luabind::argument &self, QObject *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new QScriptTemporaryFile(parent));
}

void initTemplateWithParent(const luabind::argument &self, const QString &templateName, QObject *parent)
{
    const QLuaChildInTheMaking making = luaAdmitNewChild(parent, false);
    adoptQObject(self, new QScriptTemporaryFile(templateName, parent));
}

// QTemporaryFile::createNativeFile: a file of the disk is one already (nil);
// one Qt reads from elsewhere (the program's resources, ":/name") is copied
// into a new temporary file made as every TemporaryFile is, which stays on
// disk after the script. The object itself belongs to the state and goes
// when it closes, so nothing outlives the run in memory.
luabind::object createLocal(const QString &fileName, lua_State *L)
{
    QScriptTemporaryFile *copy = nullptr;
    QLuaStateScope *scope = QLuaStateScope::of(L);
    QFile source(fileName);
    if (scope && fileName.startsWith(QLatin1Char(':')) && source.open(QIODevice::ReadOnly)) {
        copy = new QScriptTemporaryFile(scope);
        copy->setAutoRemove(false);
        bool copied = copy->openMade(QIODevice::ReadWrite);
        char block[65536];
        for (qint64 read = 0; copied && (read = source.read(block, sizeof block)) != 0;)
            copied = read > 0 && copy->write(block, read) == read;
        if (!copied || !copy->seek(0)) {
            copy->removeMade();
            delete copy;
            copy = nullptr;
        }
    }
    pushQObject(L, static_cast<QFile *>(copy));
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}

luabind::object createLocalFromFile(QFile &file, lua_State *L)
{
    return createLocal(nameOf(file), L);
}

luabind::object createLocalFromName(const QString &fileName, lua_State *L)
{
    return createLocal(fileName, L);
}

bool openTemporary(QScriptTemporaryFile &file)
{
    return file.openMade(QIODevice::ReadWrite);
}
bool autoRemove(const QScriptTemporaryFile &file) { return file.autoRemove(); }
void setAutoRemove(QScriptTemporaryFile &file, bool on) { file.setAutoRemove(on); }
QString fileTemplate(const QScriptTemporaryFile &file) { return file.fileTemplate(); }
void setFileTemplate(QScriptTemporaryFile &file, const QString &name) { file.setFileTemplate(name); }
QString temporaryName(const QScriptTemporaryFile &file) { return file.madeName(); }

} // namespace

luabind::scope bindFile()
{
    return class_<QFile, QObject>("File")
        .scope[def("copy", &copyFile),
               def("exists", &fileExists),
               def("link", &linkFile),
               def("permissions", &permissionsOfFile),
               def("remove", &removeFile),
               def("rename", &renameFile),
               def("resize", &resizeFile),
               def("setPermissions", &setPermissionsOfFile),
               def("symLinkTarget", &symLinkTargetOf)]
        .def("__init", &initNamed)
        .def("__init", &initWithParent)
        .def("__init", &initNamedWithParent)
        .def("copy", &copy)
        .def("flush", &flush)
        .def("link", &linkTo)
        .def("open", &openWith)
        .def("open", &openReadWrite)
        .def("close", &closeFile)
        .def("peek", &peek)
        .def("pos", &pos)
        .def("read", &readUpTo)
        .def("readAll", &readAll)
        .def("readLine", &readLineUpTo)
        .def("readLine", &readLine)
        .def("reset", &reset)
        .def("seek", &seek)
        .def("write", &writeBytes)
        .def("remove", &removeOwn)
        .def("rename", &renameOwn)
        .def("resize", &resize)
        .def("symLinkTarget", &symLinkTarget)
        .property("error", &error)
        .property("exists", &exists)
        .property("errorString", &errorString)
        .property("fileName", &fileName, &setFileName)
        .property("isOpen", &isOpen)
        .property("isReadable", &isReadable)
        .property("isWritable", &isWritable)
        .property("isSequential", &isSequential)
        .property("openMode", &openMode)
        .property("canReadLine", &canReadLine)
        .property("atEnd", &atEnd)
        .property("size", &size)
        .property("permissions", &permissions, &setPermissions);
}

luabind::scope bindTemporaryFile()
{
    return class_<QScriptTemporaryFile, QFile>("TemporaryFile")
        .scope[def("createLocalFile", &createLocalFromFile),
               def("createLocalFile", &createLocalFromName)]
        .def("__init", &initTemporary)
        .def("__init", &initTemplate)
        .def("__init", &initTemporaryWithParent)
        .def("__init", &initTemplateWithParent)
        .def("open", &openTemporary)
        .def("open", &openWith)
        .property("autoRemove", &autoRemove, &setAutoRemove)
        .property("fileTemplate", &fileTemplate, &setFileTemplate)
        .property("fileName", &temporaryName);
}
