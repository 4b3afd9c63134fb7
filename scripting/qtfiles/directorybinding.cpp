#include "qtfiles/qtfilebinding.h"

#include "engine/qboundedregex.h"
#include "engine/qscriptstate.h"

#include "qtobjects/qluaobjects.h"
#include "values/qluaenums.h"
#include "values/qluamembers.h"
#include "values/qluamemory.h"
#include "values/qluastatetoken.h"
#include "values/qluavalues.h"
#include "sandbox/qscriptpathacts.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

using luabind::class_;
using luabind::constructor;
using luabind::def;

namespace {

constexpr int qt4NoDotAndDotDot = 0x1000;
constexpr int knownFilterBits = 0x7fff;

// -1 is Qt's "no filter" and "no sort"; any other number is a flag set.
QDir::Filters filtersOf(double filters)
{
    if (filters == -1)
        return QDir::NoFilter;
    return QDir::Filters(dirFiltersFromScript(int(luaFlagBits(filters, knownFilterBits, "directory filters"))));
}

QDir::SortFlags sortOf(double sort)
{
    if (sort == -1)
        return QDir::NoSort;
    return luaFlags<QDir::SortFlags>(sort, QLuaFlagBits::dirSort, "sort flags");
}

luabind::object infoTable(lua_State *L, const QFileInfoList &list)
{
    luabind::object table = luabind::newtable(L);
    for (qsizetype i = 0; i < list.size(); ++i)
        table[i + 1] = list.at(i);
    return table;
}

// Directory

void initPathFilter(const luabind::argument &self, const QString &path, const QString &nameFilter)
{
    adoptLuaInstance(self, std::make_unique<QDir>(path, nameFilter));
}

void initPathFilterSort(const luabind::argument &self, const QString &path, const QString &nameFilter, double sort)
{
    adoptLuaInstance(self, std::make_unique<QDir>(path, nameFilter, sortOf(sort)));
}

void initPathFilterSortFilters(const luabind::argument &self, const QString &path, const QString &nameFilter,
                               double sort, double filters)
{
    adoptLuaInstance(self, std::make_unique<QDir>(path, nameFilter, sortOf(sort), filtersOf(filters)));
}

// The program's current folder and search paths belong to the whole program:
// what a script's state changed in them is put back when the state closes,
// so a later run (and the program's own relative paths) sees them as before.
class ProgramPathsRestore : public QObject
{
public:
    static constexpr const char *name = "programPathsRestore";

    // The restore of L's state, made on first use; null when the state has
    // no Qt scope (nothing then outlives the change to restore it).
    static ProgramPathsRestore *of(lua_State *L)
    {
        QLuaStateScope *scope = QLuaStateScope::of(L);
        if (!scope)
            return nullptr;
        if (auto *found = scope->findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            return static_cast<ProgramPathsRestore *>(found);
        auto *restore = new ProgramPathsRestore(scope);
        restore->setObjectName(QLatin1String(name));
        return restore;
    }

    // Before the current folder changes.
    void noteCurrent()
    {
        if (m_current.isNull())
            m_current = QDir::currentPath();
    }
    // Before the search paths of prefix change.
    void noteSearchPaths(const QString &prefix)
    {
        if (!m_searchPaths.contains(prefix))
            m_searchPaths.insert(prefix, QDir::searchPaths(prefix));
    }

    ~ProgramPathsRestore() override
    {
        if (!m_current.isNull())
            QDir::setCurrent(m_current);
        for (auto it = m_searchPaths.cbegin(); it != m_searchPaths.cend(); ++it)
            QDir::setSearchPaths(it.key(), it.value());
    }

private:
    using QObject::QObject;

    QString m_current; // null until the state changed it
    QHash<QString, QStringList> m_searchPaths;
};

void addSearchPath(const QString &prefix, const QString &path, lua_State *L)
{
    if (ProgramPathsRestore *restore = ProgramPathsRestore::of(L))
        restore->noteSearchPaths(prefix);
    QDir::addSearchPath(prefix, path);
}
// The longest path Directory.cleanPath takes, in bytes: far beyond any path
// a system takes, and cleaned in a fraction of a second.
constexpr size_t cleanPathLimit = size_t(16) << 20;

// Qt holds the path as text (two bytes a character) and builds the cleaned
// copy beside it, which comes back as a Lua string: the memory is asked for
// before the text is made, and the length is bounded, as Qt's one pass
// cannot be interrupted.
QString cleanPath(const luabind::object &path, lua_State *L)
{
    path.push(L);
    size_t length = 0;
    const bool text = lua_type(L, -1) == LUA_TSTRING;
    if (text)
        lua_tolstring(L, -1, &length);
    if (!text) {
        lua_pop(L, 1);
        luaRaiseError(L, "Directory.cleanPath: the path must be a string");
    }
    try {
        luaRequireMemory(L, qint64(length) * 7);
        if (length > cleanPathLimit)
            luaRaiseError(L, "Directory.cleanPath: the path is longer than 16 MB");
    } catch (...) {
        lua_pop(L, 1);
        throw;
    }
    const QString native = luaToQString(L, -1);
    lua_pop(L, 1);
    return QDir::cleanPath(native);
}
QDir current() { return QDir::current(); }
QString currentPath() { return QDir::currentPath(); }
luabind::object drives(lua_State *L) { return infoTable(L, QDir::drives()); }
QString fromNativeSeparators(const QString &path) { return QDir::fromNativeSeparators(path); }
QDir home() { return QDir::home(); }
QString homePath() { return QDir::homePath(); }
bool isAbsolutePath(const QString &path) { return QDir::isAbsolutePath(path); }
bool isRelativePath(const QString &path) { return QDir::isRelativePath(path); }
bool matchAny(const QStringList &filters, const QString &fileName, lua_State *L)
{
    checkNameFilters(L, filters, {fileName}, Qt::CaseInsensitive);
    return QDir::match(filters, fileName);
}
bool matchOne(const QString &filter, const QString &fileName, lua_State *L)
{
    return matchAny(QDir::nameFiltersFromString(filter), fileName, L);
}
QDir root() { return QDir::root(); }
QString rootPath() { return QDir::rootPath(); }
QStringList searchPaths(const QString &prefix) { return QDir::searchPaths(prefix); }
bool setCurrent(const QString &path, lua_State *L)
{
    if (ProgramPathsRestore *restore = ProgramPathsRestore::of(L))
        restore->noteCurrent();
    return QDir::setCurrent(path);
}
void setSearchPaths(const QString &prefix, const QStringList &paths, lua_State *L)
{
    if (ProgramPathsRestore *restore = ProgramPathsRestore::of(L))
        restore->noteSearchPaths(prefix);
    QDir::setSearchPaths(prefix, paths);
}
QDir temp() { return QDir::temp(); }
QString tempPath() { return QDir::tempPath(); }
QString toNativeSeparators(const QString &path) { return QDir::toNativeSeparators(path); }
QString separator() { return QString(QDir::separator()); }

QString absoluteFilePath(const QDir &dir, const QString &fileName) { return dir.absoluteFilePath(fileName); }
QString absolutePath(const QDir &dir) { return dir.absolutePath(); }
QString canonicalPath(const QDir &dir) { return dir.canonicalPath(); }
bool cd(QDir &dir, const QString &dirName) { return dir.cd(dirName); }
bool cdUp(QDir &dir) { return dir.cdUp(); }
QString filePath(const QDir &dir, const QString &fileName) { return dir.filePath(fileName); }
int filter(const QDir &dir) { return dirFiltersToScript(int(dir.filter())); }
bool makeAbsolute(QDir &dir) { return dir.makeAbsolute(); }
// What a directory's members make, move or remove goes through the guard's
// own operations (listing and reading names only does not). An empty name
// is refused, as Qt refuses it.
bool makeDir(const QDir &dir, const QString &dirName)
{
    return !dirName.isEmpty() && scriptMakeFolder(dir.filePath(dirName), false);
}
bool mkpath(const QDir &dir, const QString &dirPath)
{
    return !dirPath.isEmpty() && scriptMakeFolder(dir.filePath(dirPath), true);
}
void refreshDir(const QDir &dir) { dir.refresh(); }
QString relativeFilePath(const QDir &dir, const QString &fileName) { return dir.relativeFilePath(fileName); }
bool removeFile(QDir &dir, const QString &fileName)
{
    return !fileName.isEmpty() && scriptRemoveFile(dir.filePath(fileName));
}
bool renameFile(QDir &dir, const QString &oldName, const QString &newName)
{
    return !oldName.isEmpty() && !newName.isEmpty()
           && scriptRename(dir.filePath(oldName), dir.filePath(newName), ScriptPathUse::Any);
}
bool removeDir(const QDir &dir, const QString &dirName)
{
    return !dirName.isEmpty() && scriptRemoveFolder(dir.filePath(dirName), false);
}
bool rmpath(const QDir &dir, const QString &dirPath)
{
    return !dirPath.isEmpty() && scriptRemoveFolder(dir.filePath(dirPath), true);
}

// How often a listing made in this file looks at the run's clock and
// charges what it gathered.
constexpr int entriesBetweenLooks = 256;

// What a listing holds while it is gathered and handed to Lua, charged to
// the run as it grows: a folder of hundreds of thousands of names takes
// gigabytes in one call otherwise unseen. Each entry is weighed at what Qt
// keeps of it (a file information's private part with its cached names and
// times, the path twice, as text and as the system's bytes), with what the
// sort keeps beside it (the names compared, a collator's keys).
struct ListingCharge
{
    lua_State *L;
    QLuaMemoryCharge charge;
    qint64 bytes = 0;

    // Adds one entry's bytes; charges what was gathered (raising "not
    // enough memory" past the budget) and looks at the clock every so
    // many entries.
    void add(qint64 entryBytes, qsizetype done)
    {
        bytes += entryBytes;
        if (done % entriesBetweenLooks != 0)
            return;
        charge.resize(L, bytes);
        if (!QScriptState::checkpoint(L))
            luaRaiseError(L, luaStoppedMessage);
    }
};

constexpr qint64 listedInfoBytes = 1024;
constexpr qint64 listedTextBytes = 64;
qint64 listedNameBytes(const QString &name)
{
    return listedTextBytes + 2 * qint64(name.size());
}

// Qt answers "no match" silently where PCRE2 gives up: the names a listing
// would match are matched first with Qt's own limits (asking the watchdog's
// question between matches), and Qt's filters decide only when that went
// through, so its results stay its own.
void checkListing(lua_State *L, const QDir &dir, const QStringList &nameFilters, QDir::Filters filters)
{
    if (nameFilters.isEmpty())
        return;
    QDir::Filters effective = filters == QDir::NoFilter ? dir.filter() : filters;
    if (effective == QDir::NoFilter)
        effective = QDir::AllEntries;
    // The name filters decide only among the entries the filter bits let
    // through: those are the names to match.
    QStringList candidates;
    ListingCharge charge{L};
    QDirIterator it(dir.path(), effective);
    while (it.hasNext()) {
        it.next();
        candidates.append(it.fileName());
        charge.add(listedNameBytes(candidates.last()) + qint64(sizeof(QString)), candidates.size());
    }
    checkNameFilters(L, nameFilters, candidates,
                     effective.testFlag(QDir::CaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// A listing as QDir makes it, read here a part at a time: Qt reads a folder
// whole in one call (hundreds of thousands of files keep the run for many
// seconds before any look at the clock), and sorts by time or size asking
// each file's metadata again at every comparison. The entries are those
// Qt's own iterator gives, in Qt's order (QDir's comparison: folders first
// or last, then newest, largest or by suffix first, ties by name, all
// turned over by Reversed; no order at all when unsorted), each entry's
// metadata read once, looking at the run's clock as it goes.
// What the listing holds is charged to charge as it grows, and stays
// charged while the caller hands it on.
QFileInfoList ownListing(lua_State *L, const QDir &dir, const QStringList &nameFilters, QDir::Filters filters,
                         QDir::SortFlags sort, ListingCharge &charge)
{
    if (filters == QDir::NoFilter)
        filters = dir.filter();
    if (sort == QDir::NoSort)
        sort = dir.sorting();
    const int by = int(sort & (QDir::SortByMask | QDir::Type));
    const bool unsorted = (sort & QDir::SortByMask) == QDir::Unsorted;

    struct Entry
    {
        QFileInfo info;
        qint64 key; // larger first
        bool folder;
        QString suffix; // as compared, for Type only
        QString name; // as compared on a tie
        std::optional<QCollatorSortKey> localeKey; // for LocaleAware only
        std::optional<QCollatorSortKey> localeSuffix; // for LocaleAware and Type only
    };
    const bool ignoreCase = sort.testFlag(QDir::IgnoreCase);
    const bool localeAware = sort.testFlag(QDir::LocaleAware);
    const bool dirsFirst = sort.testFlag(QDir::DirsFirst);
    const bool dirsLast = sort.testFlag(QDir::DirsLast);
    QCollator collator;
    const auto compared = [ignoreCase](const QString &text) { return ignoreCase ? text.toLower() : text; };
    std::vector<Entry> entries;
    QDirIterator it(dir.path(), nameFilters, filters);
    while (it.hasNext()) {
        it.next();
        QFileInfo info = it.fileInfo();
        Entry entry{info, 0, false, QString(), QString(), std::nullopt, std::nullopt};
        if (!unsorted) {
            if (by == QDir::Time) {
                // Qt compares the local times as if they were UTC.
                QDateTime modified = info.lastModified();
                modified.setTimeSpec(Qt::UTC);
                entry.key = modified.isValid() ? modified.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
            } else if (by == QDir::Size) {
                entry.key = info.size();
            } else if (by == QDir::Type) {
                entry.suffix = compared(info.suffix());
                if (localeAware)
                    entry.localeSuffix = collator.sortKey(entry.suffix);
            }
            if (dirsFirst || dirsLast)
                entry.folder = info.isDir();
            entry.name = compared(info.fileName());
            if (localeAware)
                entry.localeKey = collator.sortKey(entry.name);
        }
        const QString path = info.filePath();
        qint64 entryBytes = listedInfoBytes + 3 * listedNameBytes(path) + qint64(sizeof(Entry) + 3 * sizeof(void *));
        if (!unsorted) {
            entryBytes += listedNameBytes(entry.name) + listedNameBytes(entry.suffix);
            if (localeAware)
                entryBytes += 4 * (listedNameBytes(entry.name) + listedNameBytes(entry.suffix));
        }
        entries.push_back(std::move(entry));
        charge.add(entryBytes, qsizetype(entries.size()));
    }
    charge.charge.resize(L, charge.bytes);

    const bool reversed = sort.testFlag(QDir::Reversed);
    std::vector<const Entry *> order;
    order.reserve(entries.size());
    for (const Entry &entry : entries)
        order.push_back(&entry);
    if (!unsorted && order.size() > 1) {
        std::stable_sort(order.begin(), order.end(), [&](const Entry *a, const Entry *b) {
            if ((dirsFirst || dirsLast) && a->folder != b->folder)
                return dirsFirst ? a->folder : b->folder;
            int r = a->key > b->key ? -1 : a->key < b->key ? 1 : 0;
            if (r == 0 && by == QDir::Type)
                r = localeAware ? a->localeSuffix->compare(*b->localeSuffix) : a->suffix.compare(b->suffix);
            if (r == 0 && by != QDir::Unsorted)
                r = localeAware ? a->localeKey->compare(*b->localeKey) : a->name.compare(b->name);
            return reversed ? r > 0 : r < 0;
        });
    }
    QFileInfoList listed;
    listed.reserve(qsizetype(order.size()));
    for (const Entry *entry : order)
        listed.append(entry->info);
    return listed;
}

// The listings: left-out name filters, filters and sort flags are the
// directory's own (filters -1 and sort -1 too); an empty table of name
// filters lists every name.
luabind::object infos(const QDir &dir, lua_State *L, const QStringList &names, double filters, double sort)
{
    checkListing(L, dir, names, filtersOf(filters));
    ListingCharge charge{L};
    return infoTable(L, ownListing(L, dir, names, filtersOf(filters), sortOf(sort), charge));
}
luabind::object infosAll(const QDir &dir, lua_State *L) { return infos(dir, L, dir.nameFilters(), -1, -1); }
luabind::object infosNamed(const QDir &dir, lua_State *L, const QStringList &names)
{
    return infos(dir, L, names, -1, -1);
}
luabind::object infosNamedFiltered(const QDir &dir, lua_State *L, const QStringList &names, double filters)
{
    return infos(dir, L, names, filters, -1);
}
luabind::object infosFiltered(const QDir &dir, lua_State *L, double filters)
{
    return infos(dir, L, dir.nameFilters(), filters, -1);
}
luabind::object infosFilteredSorted(const QDir &dir, lua_State *L, double filters, double sort)
{
    return infos(dir, L, dir.nameFilters(), filters, sort);
}

QStringList names(const QDir &dir, const QStringList &nameFilters, double filters, double sort, lua_State *L)
{
    checkListing(L, dir, nameFilters, filtersOf(filters));
    ListingCharge charge{L};
    const QFileInfoList listed = ownListing(L, dir, nameFilters, filtersOf(filters), sortOf(sort), charge);
    QStringList list;
    list.reserve(listed.size());
    for (const QFileInfo &info : listed)
        list.append(info.fileName());
    return list;
}
QStringList namesAll(const QDir &dir, lua_State *L) { return names(dir, dir.nameFilters(), -1, -1, L); }
QStringList namesNamed(const QDir &dir, const QStringList &nameFilters, lua_State *L)
{
    return names(dir, nameFilters, -1, -1, L);
}
QStringList namesNamedFiltered(const QDir &dir, const QStringList &nameFilters, double filters, lua_State *L)
{
    return names(dir, nameFilters, filters, -1, L);
}
QStringList namesFiltered(const QDir &dir, double filters, lua_State *L)
{
    return names(dir, dir.nameFilters(), filters, -1, L);
}
QStringList namesFilteredSorted(const QDir &dir, double filters, double sort, lua_State *L)
{
    return names(dir, dir.nameFilters(), filters, sort, L);
}

double count(const QDir &dir, lua_State *L)
{
    checkListing(L, dir, dir.nameFilters(), QDir::NoFilter);
    ListingCharge charge{L};
    return double(ownListing(L, dir, dir.nameFilters(), QDir::NoFilter, QDir::Unsorted, charge).size());
}
QString dirName(const QDir &dir) { return dir.dirName(); }
bool dirExists(const QDir &dir) { return dir.exists(); }
bool dirIsAbsolute(const QDir &dir) { return dir.isAbsolute(); }
bool dirIsReadable(const QDir &dir) { return dir.isReadable(); }
bool dirIsRelative(const QDir &dir) { return dir.isRelative(); }
bool dirIsRoot(const QDir &dir) { return dir.isRoot(); }
QStringList nameFilters(const QDir &dir) { return dir.nameFilters(); }
void setNameFilters(QDir &dir, const QStringList &filters) { dir.setNameFilters(filters); }
QString dirPath(const QDir &dir) { return dir.path(); }
void setDirPath(QDir &dir, const QString &path) { dir.setPath(path); }
int sorting(const QDir &dir) { return int(dir.sorting()); }
void setSorting(QDir &dir, double sort) { dir.setSorting(sortOf(sort)); }

// FileInfo

void initInfoInDir(const luabind::argument &self, const QDir &dir, const QString &fileName)
{
    adoptLuaInstance(self, std::make_unique<QFileInfo>(dir, fileName));
}

void initInfoOfFile(const luabind::argument &self, const QFile &file)
{
    adoptLuaInstance(self, std::make_unique<QFileInfo>(file));
}

template <auto Member>
auto infoGetter(const QFileInfo &info)
{
    return (info.*Member)();
}

bool infoExists(const QFileInfo &info) { return info.exists(); }
QDir absoluteDir(const QFileInfo &info) { return info.absoluteDir(); }
QDir dirOf(const QFileInfo &info) { return info.dir(); }
void setCaching(QFileInfo &info, bool on) { info.setCaching(on); }
// Where the file system keeps no birth time, the last status change stands in,
// as Qt 4's created() had it on Unix.
QDateTime created(const QFileInfo &info)
{
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.metadataChangeTime();
}
QDateTime lastModified(const QFileInfo &info) { return info.lastModified(); }
QDateTime lastRead(const QFileInfo &info) { return info.lastRead(); }
double groupId(const QFileInfo &info) { return double(info.groupId()); }
double ownerId(const QFileInfo &info) { return double(info.ownerId()); }
bool makeInfoAbsolute(QFileInfo &info) { return info.makeAbsolute(); }
int permissions(const QFileInfo &info) { return int(info.permissions()); }
double infoSize(const QFileInfo &info) { return double(info.size()); }
bool permission(const QFileInfo &info, double permissions)
{
    return info.permission(luaFlags<QFile::Permissions>(permissions, QLuaFlagBits::permissions, "permissions"));
}
void refreshInfo(QFileInfo &info) { info.refresh(); }
void setFileInDir(QFileInfo &info, const QDir &dir, const QString &fileName) { info.setFile(dir, fileName); }
void setFileOfFile(QFileInfo &info, const QFile &file) { info.setFile(file); }
void setFilePath(QFileInfo &info, const QString &path) { info.setFile(path); }

} // namespace

int dirFiltersFromScript(int filters)
{
    if (filters == -1)
        return int(QDir::NoFilter);
    filters &= knownFilterBits;
    if (filters & qt4NoDotAndDotDot)
        filters = (filters & ~qt4NoDotAndDotDot) | int(QDir::NoDotAndDotDot);
    return filters;
}

int dirFiltersToScript(int filters)
{
    if (filters == int(QDir::NoFilter))
        return -1;
    if ((filters & int(QDir::NoDotAndDotDot)) == int(QDir::NoDotAndDotDot))
        filters = (filters & ~int(QDir::NoDotAndDotDot)) | qt4NoDotAndDotDot;
    return filters;
}

luabind::scope bindDirectory()
{
    return class_<QDir>("Directory")
        .scope[def("addSearchPath", &addSearchPath),
               def("cleanPath", &cleanPath),
               def("current", &current),
               def("currentPath", &currentPath),
               def("drives", &drives),
               def("fromNativeSeparators", &fromNativeSeparators),
               def("home", &home),
               def("homePath", &homePath),
               def("isAbsolutePath", &isAbsolutePath),
               def("isRelativePath", &isRelativePath),
               def("match", &matchAny),
               def("match", &matchOne),
               def("root", &root),
               def("rootPath", &rootPath),
               def("searchPaths", &searchPaths),
               def("setCurrent", &setCurrent),
               def("setSearchPaths", &setSearchPaths),
               def("temp", &temp),
               def("tempPath", &tempPath),
               def("toNativeSeparators", &toNativeSeparators),
               def("separator", &separator)]
        .def(constructor<>())
        .def(constructor<const QString &>())
        .def("__init", &initPathFilter)
        .def("__init", &initPathFilterSort)
        .def("__init", &initPathFilterSortFilters)
        .def(constructor<const QDir &>())
        .def("absoluteFilePath", &absoluteFilePath)
        .def("absolutePath", &absolutePath)
        .def("canonicalPath", &canonicalPath)
        .def("cd", &cd)
        .def("cdUp", &cdUp)
        .def("entryInfoList", &infosAll)
        .def("entryInfoList", &infosNamed)
        .def("entryInfoList", &infosNamedFiltered)
        .def("entryInfoList", &infos)
        .def("entryInfoList", &infosFiltered)
        .def("entryInfoList", &infosFilteredSorted)
        .def("entryList", &namesAll)
        .def("entryList", &namesNamed)
        .def("entryList", &namesNamedFiltered)
        .def("entryList", &names)
        .def("entryList", &namesFiltered)
        .def("entryList", &namesFilteredSorted)
        .def("filePath", &filePath)
        .def("filter", &filter)
        .def("makeAbsolute", &makeAbsolute)
        .def("mkdir", &makeDir)
        .def("mkpath", &mkpath)
        .def("refresh", &refreshDir)
        .def("relativeFilePath", &relativeFilePath)
        .def("remove", &removeFile)
        .def("rename", &renameFile)
        .def("rmdir", &removeDir)
        .def("rmpath", &rmpath)
        .property("count", &count)
        .property("dirName", &dirName)
        .property("exists", &dirExists)
        .property("isAbsolute", &dirIsAbsolute)
        .property("isReadable", &dirIsReadable)
        .property("isRelative", &dirIsRelative)
        .property("isRoot", &dirIsRoot)
        .property("nameFilters", &nameFilters, &setNameFilters)
        .property("path", &dirPath, &setDirPath)
        .property("sorting", &sorting, &setSorting);
}

luabind::scope bindFileInfo()
{
    return class_<QFileInfo>("FileInfo")
        .def(constructor<>())
        .def(constructor<const QString &>())
        .def("__init", &initInfoInDir)
        .def("__init", &initInfoOfFile)
        .def(constructor<const QFileInfo &>())
        .property("absoluteDir", &absoluteDir)
        .property("absoluteFilePath", &infoGetter<&QFileInfo::absoluteFilePath>)
        .property("absolutePath", &infoGetter<&QFileInfo::absolutePath>)
        .property("baseName", &infoGetter<&QFileInfo::baseName>)
        .property("bundleName", &infoGetter<&QFileInfo::bundleName>)
        .property("caching", &infoGetter<&QFileInfo::caching>, &setCaching)
        .property("canonicalFilePath", &infoGetter<&QFileInfo::canonicalFilePath>)
        .property("canonicalPath", &infoGetter<&QFileInfo::canonicalPath>)
        .property("completeBaseName", &infoGetter<&QFileInfo::completeBaseName>)
        .property("completeSuffix", &infoGetter<&QFileInfo::completeSuffix>)
        .property("created", &created)
        .property("dir", &dirOf)
        .property("exists", &infoExists)
        .property("fileName", &infoGetter<&QFileInfo::fileName>)
        .property("filePath", &infoGetter<&QFileInfo::filePath>)
        .property("group", &infoGetter<&QFileInfo::group>)
        .property("groupId", &groupId)
        .property("isAbsolute", &infoGetter<&QFileInfo::isAbsolute>)
        .property("isBundle", &infoGetter<&QFileInfo::isBundle>)
        .property("isDir", &infoGetter<&QFileInfo::isDir>)
        .property("isExecutable", &infoGetter<&QFileInfo::isExecutable>)
        .property("isFile", &infoGetter<&QFileInfo::isFile>)
        .property("isHidden", &infoGetter<&QFileInfo::isHidden>)
        .property("isReadable", &infoGetter<&QFileInfo::isReadable>)
        .property("isRelative", &infoGetter<&QFileInfo::isRelative>)
        .property("isRoot", &infoGetter<&QFileInfo::isRoot>)
        .property("isSymLink", &infoGetter<&QFileInfo::isSymLink>)
        .property("isWritable", &infoGetter<&QFileInfo::isWritable>)
        .property("lastModified", &lastModified)
        .property("lastRead", &lastRead)
        .property("makeAbsolute", &makeInfoAbsolute)
        .property("owner", &infoGetter<&QFileInfo::owner>)
        .property("ownerId", &ownerId)
        .property("path", &infoGetter<&QFileInfo::path>)
        .def("permission", &permission)
        .property("permissions", &permissions)
        .property("size", &infoSize)
        .property("suffix", &infoGetter<&QFileInfo::suffix>)
        .property("symLinkTarget", &infoGetter<&QFileInfo::symLinkTarget>)
        .def("refresh", &refreshInfo)
        .def("setFile", &setFileInDir)
        .def("setFile", &setFileOfFile)
        .def("setFile", &setFilePath);
}
