#include "values/qluamemory.h"

#include "values/qluatextresources.h"

#include "values/qluaenums.h"
#include "values/qluastatetoken.h"
#include "values/qluawindowcost.h"


#include <lua.hpp>

#include <QBrush>
#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <stdexcept>
#include <string>

#include <time.h>

// The address sanitizer's allocator replaces glibc's, whose counts then
// stay empty.
#if defined(__SANITIZE_ADDRESS__)
#define ZANDREL_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZANDREL_SANITIZER_HEAP 1
#endif
#endif
#if defined(ZANDREL_SANITIZER_HEAP)
// Declared as in the sanitizer's allocator_interface.h, which GCC does not
// ship.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// A charge this large measures the heap afresh: making what it charges for
// costs far more than a look at the heap.
constexpr qint64 freshHeapLook = qint64(1) << 20;

} // namespace

qint64 luaHeapBytes()
{
#if defined(ZANDREL_SANITIZER_HEAP)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

namespace {

// When the next look after a bound call is due, in milliseconds of the
// coarse clock (GUI thread only, as every script run).
qint64 nextHeapLook = 0;
// Whether the last measure found its run past the budget.
bool lastLookOver = false;

qint64 coarseMilliseconds()
{
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        return 0;
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// luaHeapBytes, timed: glibc walks its free lists, which takes milliseconds
// on a heap with hundreds of thousands of free blocks. The next look is
// due no sooner than 50 times what this one took, so that the looks never
// cost more than about 2 % of the run's time.
qint64 timedHeapBytes()
{
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const qint64 bytes = luaHeapBytes();
    clock_gettime(CLOCK_MONOTONIC, &end);
    const qint64 took = (qint64(end.tv_sec) - start.tv_sec) * 1000000000 + (end.tv_nsec - start.tv_nsec);
    nextHeapLook = coarseMilliseconds() + qMax<qint64>(1, took * 50 / 1000000);
    return bytes;
}

} // namespace

bool luaHeapLookWanted()
{
    return lastLookOver || luaHeapLookDue();
}

bool luaHeapLookDue()
{
    // The coarse clock costs a few nanoseconds; its ticks (one to four
    // milliseconds) are the pace.
    return coarseMilliseconds() >= nextHeapLook;
}

qint64 QLuaMemoryAccount::measureHeapGrowth()
{
    if (m_heapBaseline < 0)
        return 0;
    m_heapGrowth = qMax<qint64>(0, timedHeapBytes() - m_heapBaseline);
    lastLookOver = m_heapGrowth > m_budget || m_refused;
    return m_heapGrowth;
}

void QLuaMemoryAccount::refuseLater(const QByteArray &why)
{
    m_refused = true;
    m_refusalWhy = why;
    lastLookOver = true;
}

bool QLuaMemoryAccount::takeRefusal()
{
    const bool refused = m_refused;
    m_refused = false;
    m_takenWhy = refused ? m_refusalWhy : QByteArray();
    m_refusalWhy.clear();
    return refused;
}

QByteArray QLuaMemoryAccount::takeRefusalMessage()
{
    QByteArray why = m_takenWhy.isEmpty() ? QByteArrayLiteral("not enough memory") : m_takenWhy;
    m_takenWhy.clear();
    return why;
}

QByteArray luaHeapRefusalMessage(lua_State *L)
{
    const std::shared_ptr<QLuaMemoryAccount> account = luaMemoryAccount(L);
    return account ? account->takeRefusalMessage() : QByteArrayLiteral("not enough memory");
}

namespace {

// A full collection from C++ code: protected, since a collection runs
// finalisers, and one that fails (a script's own __gc raising an error, the C
// stack at Lua's limit) raises the failure as a Lua error, which would jump
// over the C++ frames that asked. A failed collection leaves the finalisers
// after the failing one for the next. False when it failed.
bool collectProtected(lua_State *L)
{
    if (!lua_checkstack(L, 2))
        return false;
    lua_pushcfunction(L, [](lua_State *S) {
        lua_gc(S, LUA_GCCOLLECT, 0);
        return 0;
    });
    if (lua_pcall(L, 0, 0, 0) == LUA_OK)
        return true;
    lua_pop(L, 1);
    return false;
}

} // namespace

namespace {

void (*afterCollectionHandler)() = nullptr;
bool (*waitingHandler)() = nullptr;

// collectProtected, then what is handed over freed.
void collectAndFree(lua_State *L, bool inHook)
{
    collectProtected(L);
    if (!inHook && afterCollectionHandler)
        afterCollectionHandler();
}

} // namespace

void luaSetAfterCollection(void (*afterCollection)(), bool (*waiting)())
{
    afterCollectionHandler = afterCollection;
    waitingHandler = waiting;
}

bool luaHeapFits(lua_State *L, qint64 bytes, bool inHook)
{
    const std::shared_ptr<QLuaMemoryAccount> account = luaMemoryAccount(L);
    if (account && account->takeRefusal())
        return false;
    if (!account || !account->judgesHeap())
        return true;
    bytes = qMax<qint64>(0, bytes);
    if (bytes > account->budget())
        return false;
    const qint64 room = account->budget() - bytes;
    if (account->measureHeapGrowth() <= room)
        return true;
    // Garbage holds the heap until it is collected; the second cycle frees
    // what the first finalised.
    for (int cycle = 0; cycle < 2; ++cycle) {
        collectAndFree(L, inHook);
        if (account->measureHeapGrowth() <= room)
            return true;
    }
    // What the finalisers handed over holds heap the hook may not free: the
    // next look outside it (a bound call's return, which looks again while
    // the heap was last found full) frees it first.
    return inHook && waitingHandler && waitingHandler();
}

QLuaMemoryAccount::QLuaMemoryAccount(qint64 budget, const size_t *luaBytes)
    : m_budget(budget)
    , m_lua(luaBytes)
{
}

bool QLuaMemoryAccount::take(qint64 bytes)
{
    if (bytes <= 0)
        return true;
    const qint64 lua = m_lua ? qint64(*m_lua) : 0;
    if (bytes > m_budget || lua + m_outside > m_budget - bytes)
        return false;
    m_outside += bytes;
    return true;
}

qint64 QLuaMemoryAccount::used() const
{
    return (m_lua ? qint64(*m_lua) : 0) + m_outside;
}

void QLuaMemoryAccount::force(qint64 bytes)
{
    if (bytes > 0)
        m_outside += bytes;
}

void QLuaMemoryAccount::give(qint64 bytes)
{
    if (bytes > 0)
        m_outside = qMax<qint64>(0, m_outside - bytes);
}

std::shared_ptr<QLuaMemoryAccount> luaMemoryAccount(lua_State *L)
{
    const std::shared_ptr<QLuaStateToken> token = luaStateToken(L);
    return token ? token->memory : nullptr;
}

bool luaMemoryFits(lua_State *L, qint64 bytes)
{
    const std::shared_ptr<QLuaMemoryAccount> account = luaMemoryAccount(L);
    if (!account || bytes <= 0)
        return true;
    if (account->judgesHeap()) {
        const bool fresh = bytes >= freshHeapLook || account->lastHeapGrowth() > account->budget() - bytes;
        if (fresh && !luaHeapFits(L, bytes))
            return false;
    }
    if (account->take(bytes)) {
        account->give(bytes);
        return true;
    }
    // Values Lua let go still hold their charges until they are finalised;
    // the second cycle finalises what the first found dead.
    for (int cycle = 0; cycle < 2; ++cycle) {
        collectAndFree(L, false);
        if (account->take(bytes)) {
            account->give(bytes);
            return true;
        }
    }
    return false;
}

qint64 luaMemoryLeft(lua_State *L)
{
    const std::shared_ptr<QLuaMemoryAccount> account = luaMemoryAccount(L);
    if (!account)
        return -1;
    const qint64 used = qMax(account->used(), account->measureHeapGrowth());
    return qMax<qint64>(0, account->budget() - used);
}

void luaRaiseError(lua_State *L, const char *message)
{
    // Thrown as a C++ exception, which the bound call's entry turns into the
    // Lua error once the stack is unwound: a luabind::error carries its
    // message on the Lua stack, which the index proxies of a table traversal
    // pop on the way. The message holds the position already.
    throw QLuaPositionedError(luaScriptPosition(L) + message);
}

void luaRequireHeap(lua_State *L)
{
    if (!luaHeapFits(L))
        luaRaiseError(L, luaHeapRefusalMessage(L).constData());
}

qint64 luaTableTextBytes(lua_State *L, int index, qint64 perText, bool stringKeys)
{
    if (lua_type(L, index) != LUA_TTABLE || !lua_checkstack(L, 3))
        return 0;
    index = lua_absindex(L, index);
    qint64 bytes = 0;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        // UTF-8 takes at least as many bytes as UTF-16 has characters.
        if (stringKeys && lua_type(L, -2) == LUA_TSTRING)
            bytes += perText + 2 * qint64(lua_rawlen(L, -2)) + 48 + qint64(sizeof(QVariant)) + 64;
        else if (lua_type(L, -1) == LUA_TSTRING)
            bytes += perText + 2 * qint64(lua_rawlen(L, -1)) + 48;
        lua_pop(L, 1);
    }
    return bytes;
}

void luaRequireMemory(lua_State *L, qint64 bytes)
{
    if (!luaMemoryFits(L, bytes))
        luaRaiseError(L, luaHeapRefusalMessage(L).constData());
}

QLuaMemoryCharge::QLuaMemoryCharge(const QLuaMemoryCharge &other)
    : m_account(other.m_account)
    , m_bytes(other.m_bytes)
{
    if (m_account)
        m_account->force(m_bytes);
}

QLuaMemoryCharge &QLuaMemoryCharge::operator=(const QLuaMemoryCharge &other)
{
    if (this != &other) {
        if (other.m_account)
            other.m_account->force(other.m_bytes);
        clear();
        m_account = other.m_account;
        m_bytes = other.m_bytes;
    }
    return *this;
}

QLuaMemoryCharge::QLuaMemoryCharge(QLuaMemoryCharge &&other) noexcept
    : m_account(std::move(other.m_account))
    , m_bytes(other.m_bytes)
{
    other.m_bytes = 0;
}

QLuaMemoryCharge &QLuaMemoryCharge::operator=(QLuaMemoryCharge &&other) noexcept
{
    if (this != &other) {
        clear();
        m_account = std::move(other.m_account);
        m_bytes = other.m_bytes;
        other.m_bytes = 0;
    }
    return *this;
}

QLuaMemoryCharge::~QLuaMemoryCharge()
{
    clear();
}

void QLuaMemoryCharge::clear()
{
    if (m_account)
        m_account->give(m_bytes);
    m_account.reset();
    m_bytes = 0;
}

void QLuaMemoryCharge::set(lua_State *L, qint64 bytes)
{
    std::shared_ptr<QLuaMemoryAccount> account = luaMemoryAccount(L);
    if (account)
        account->force(bytes);
    clear();
    if (account && bytes > 0) {
        m_account = std::move(account);
        m_bytes = bytes;
    } else if (account) {
        account->give(bytes);
    }
}

void QLuaMemoryCharge::change(qint64 bytes)
{
    if (!m_account)
        return;
    bytes = qMax<qint64>(0, bytes);
    m_account->force(bytes);
    m_account->give(m_bytes);
    m_bytes = bytes;
}

void QLuaMemoryCharge::resize(lua_State *L, qint64 bytes)
{
    if (bytes > m_bytes)
        luaRequireMemory(L, bytes - m_bytes);
    set(L, bytes);
}

namespace {

// The charges of objects by part (GUI thread only, as every script run). A
// map's nodes stay where they are while others are added.
using ObjectParts = std::map<QByteArray, QLuaMemoryCharge>;
QHash<const QObject *, ObjectParts> &objectCharges()
{
    static QHash<const QObject *, ObjectParts> charges;
    return charges;
}

// Made when the part is first charged; the object's entry goes when the
// object does.
QLuaMemoryCharge &chargeOf(QObject *object, const char *part)
{
    QHash<const QObject *, ObjectParts> &charges = objectCharges();
    auto it = charges.find(object);
    if (it == charges.end()) {
        QObject::connect(object, &QObject::destroyed, [object] { objectCharges().remove(object); });
        it = charges.insert(object, ObjectParts());
    }
    return (*it)[QByteArray(part)];
}

} // namespace

qint64 luaObjectCharge(const QObject *object, const char *part)
{
    const auto it = objectCharges().constFind(object);
    if (it == objectCharges().constEnd())
        return 0;
    const auto held = it->find(QByteArray(part));
    return held == it->end() ? 0 : held->second.bytes();
}

void luaChargeObject(lua_State *L, QObject *object, const char *part, qint64 bytes)
{
    if (!object)
        return;
    bytes = qMax<qint64>(0, bytes);
    // Looked up again after the check: a collection there may delete other
    // objects, which drops their entries.
    const qint64 held = luaObjectCharge(object, part);
    if (bytes > held)
        luaRequireMemory(L, bytes - held);
    if (bytes == 0 && held == 0)
        return;
    chargeOf(object, part).set(L, bytes);
}

void luaChargeObject(lua_State *L, QObject *object, qint64 bytes)
{
    luaChargeObject(L, object, "", bytes);
}

void luaChargeText(lua_State *L, QObject *object, const char *part, const QString &text)
{
    // The pictures a shown text names are decoded by Qt and kept in the
    // widget's document as long as it holds the text: charged with it.
    luaChargeObject(L, object, part, text.isEmpty() ? 0 : luaTextBytes(text) + luaTextPictureBytes(text));
}

bool luaChargeNewObject(lua_State *L, QObject *object)
{
    // Measured roughly on Qt 6: a plain object with its private part,
    // connection lists and the account's own entries for it, a widget with
    // its private part and window data, and the views and dialogs that make
    // a dozen helper objects (scroll bars, viewport, models, headers,
    // buttons) of their own.
    qint64 bytes = 512;
    if (object->inherits("QAbstractScrollArea") || object->inherits("QDialog"))
        bytes = 32768;
    else if (object->isWidgetType())
        bytes = 4096;
    else if (object->inherits("QLayout"))
        bytes = 512;
    if (!luaMemoryFits(L, bytes))
        return false;
    chargeOf(object, "object").set(L, bytes);
    luaWatchWindow(L, object);
    return true;
}

qint64 luaTextBytes(const QString &text)
{
    // The block's header and the allocator's own.
    return 2 * qint64(text.size()) + 48;
}

qint64 luaVariantBytes(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return luaTextBytes(value.toString());
    case QMetaType::QByteArray:
        return qint64(value.toByteArray().size()) + 48;
    case QMetaType::QStringList: {
        qint64 bytes = 48;
        for (const QString &text : value.toStringList())
            bytes += luaTextBytes(text) + qint64(sizeof(QString));
        return bytes;
    }
    case QMetaType::QVariantList: {
        qint64 bytes = 48;
        for (const QVariant &item : value.toList())
            bytes += luaVariantBytes(item) + qint64(sizeof(QVariant));
        return bytes;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        qint64 bytes = 48;
        for (auto it = map.begin(); it != map.end(); ++it)
            bytes += luaTextBytes(it.key()) + luaVariantBytes(it.value()) + 64;
        return bytes;
    }
    case QMetaType::QImage: {
        const QImage image = value.value<QImage>();
        return image.isNull() ? 0 : image.sizeInBytes() + luaImageBlockBytes;
    }
    case QMetaType::QPixmap: {
        const QPixmap pixmap = value.value<QPixmap>();
        return pixmap.isNull() ? 0 : qint64(pixmap.width()) * pixmap.height() * qMax(4, pixmap.depth() / 8)
                                         + luaImageBlockBytes;
    }
    case QMetaType::QBrush: {
        const QBrush brush = value.value<QBrush>();
        if (brush.style() != Qt::TexturePattern)
            return 0;
        const QImage image = brush.textureImage();
        if (!image.isNull())
            return image.sizeInBytes() + luaImageBlockBytes;
        const QPixmap pixmap = brush.texture();
        return qint64(pixmap.width()) * pixmap.height() * 4 + luaImageBlockBytes;
    }
    case QMetaType::QIcon: {
        const QIcon icon = value.value<QIcon>();
        qint64 bytes = 0;
        for (const QSize &size : icon.availableSizes())
            bytes += qint64(size.width()) * size.height() * 4 + luaImageBlockBytes;
        return bytes;
    }
    default:
        return 0;
    }
}
