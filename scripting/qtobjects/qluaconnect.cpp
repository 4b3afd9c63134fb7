/*
 * Connects signals and slots for Lua scripts, where either end may be one Qt declares or a Lua
 * function of the object. Between the ends sits a QLuaSlot, kept in a property of its object under
 * the normalised signature, so that later connects, signal properties and emit_signal find the
 * same one. A connect checks its ends, finds or makes the slot, and leaves connectCounted to make
 * the Qt connection and count it. Refusals there are thrown as C++ exceptions, while emitSignal, a
 * plain Lua C function, raises Lua errors itself. The remaining functions give scripts byte array,
 * bit and colour helpers.
 */
#include "qtobjects/qluaconnect.h"

#include "qtobjects/qluaobjects.h"
#include "qtobjects/qluaslot.h"
#include "values/qluaenums.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>
#include <lua.hpp>

#include <QColor>
#include <QMetaObject>
#include <QVariant>

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// The lambda runs once, on first use, so the name is registered before a handle is stored.
// findAutoSlot compares with this same type to tell a kept slot from any other property.
QMetaType autoSlotType()
{
    static const QMetaType type = [] {
        qRegisterMetaType<QLuaSlotHandle>("auto_slot");
        return QMetaType::fromType<QLuaSlotHandle>();
    }();
    return type;
}

// Spelling differences vanish here: "textChanged( const QString & )" and "textChanged(QString)"
// give the same property name. A null signature is read as an empty one.
QByteArray propertyName(const char *signature)
{
    return QMetaObject::normalizedSignature(signature ? signature : "");
}

// The normalised signature of the signal of object that signature names.
// Qt 6 renamed the combo box's signals with a text argument; scripts name
// them as Qt 4 did, and both names reach the one signal and its one slot.
QByteArray signalOf(const QObject *object, const char *signature)
{
    struct Renamed
    {
        const char *old;
        const char *now;
    };
    static const Renamed renamed[] = {{"activated(QString)", "textActivated(QString)"},
                                      {"currentIndexChanged(QString)", "currentTextChanged(QString)"},
                                      {"highlighted(QString)", "textHighlighted(QString)"}};
    const QByteArray normalized = propertyName(signature);
    if (!object)
        return normalized;
    const QMetaObject *meta = object->metaObject();
    // Renamed only when the object lacks the old signal and has the new one, so a class that
    // declares activated(QString) itself keeps it.
    for (const Renamed &r : renamed)
        if (normalized == r.old && meta->indexOfSignal(r.old) < 0 && meta->indexOfSignal(r.now) >= 0)
            return QByteArray(r.now);
    return normalized;
}

// Replaces whatever the property held, so callers look with findAutoSlot first. The result of
// setProperty is ignored because Qt returns false for a dynamic property even when it was set.
QLuaSlot *store(QObject *object, const QByteArray &name, QLuaSlot *slot)
{
    autoSlotType();
    object->setProperty(name.constData(), QVariant::fromValue(QLuaSlotHandle(slot)));
    return slot;
}

// "clicked(bool)" gives "clicked"; text without a parenthesis comes back whole.
QString signatureName(const char *signature)
{
    const QString text = QString::fromUtf8(signature ? signature : "");
    const qsizetype open = text.indexOf(QLatin1Char('('));
    return open < 0 ? text : text.left(open);
}

// Run by memberKind under lua_pcall, with the object at 1 and the name at 2. lua_gettable honours
// metamethods, which is how members of the class are found.
int getMember(lua_State *L)
{
    lua_gettable(L, 1);
    return 1;
}

enum class MemberKind
{
    Function,
    Missing,
    Other
};

// What the object at index holds under member, found through its class
// (bound or Lua).
MemberKind memberKind(lua_State *L, int index, const QString &member)
{
    // The message shows index as a parameter number, so callers pass the argument's own stack
    // position.
    if (lua_type(L, index) != LUA_TUSERDATA)
        throw std::runtime_error(QStringLiteral("parameter %1 is not a valid object").arg(index).toStdString());
    const QByteArray name = member.toUtf8();
    // Protected: the look-up may run the class's Lua code or a getter.
    index = lua_absindex(L, index);
    lua_pushcfunction(L, &getMember);
    lua_pushvalue(L, index);
    lua_pushstring(L, name.constData());
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
        const QString error = popLuaError(L);
        throw std::runtime_error(QStringLiteral("member: %1 cannot be read: %2").arg(member, error).toStdString());
    }
    const int type = lua_type(L, -1);
    // A member that reads as false counts as missing, just like nil; a number or a string is
    // Other.
    const bool missing = type == LUA_TNIL || (type == LUA_TBOOLEAN && !lua_toboolean(L, -1));
    lua_pop(L, 1);
    if (missing)
        return MemberKind::Missing;
    return type == LUA_TFUNCTION ? MemberKind::Function : MemberKind::Other;
}

// A member a script's own signal or slot needs on the object at index: a
// function.
void checkLuaMember(lua_State *L, int index, const QString &member)
{
    switch (memberKind(L, index, member)) {
    case MemberKind::Function:
        return;
    case MemberKind::Missing:
        throw std::runtime_error(QStringLiteral("member: %1 not defined").arg(member).toStdString());
    case MemberKind::Other:
        throw std::runtime_error(QStringLiteral("member: %1 is not function").arg(member).toStdString());
    }
}

// Qt's string-based connect tells signals from slots by a leading digit, and '2' is the one
// SIGNAL() adds: "clicked()" becomes "2clicked()".
QByteArray memberText(char code, const char *text)
{
    return QByteArray(1, code) + QString::fromUtf8(text).toLocal8Bit();
}

void requireObject(QObject *object, const char *function, const char *what)
{
    if (!object)
        throw std::runtime_error(std::string(function) + ": the " + what + " is nil");
}

// A signal (its member text, "2clicked()") connected to one slot as often as
// that may be: each emission calls the slot once for each connection.
void requireRoom(const QObject *sender, const QByteArray &signal, const QLuaSlot *slot)
{
    if (slot->admitsConnection(sender, signal))
        return;
    // A slot standing for a Qt slot can be named by its signature; any other is described as a
    // handler. Further down, mid(1) drops the leading digit from the signal's name.
    const QString to = slot->standsForQtSlot() ? slot->signature() : QStringLiteral("its handler");
    throw std::runtime_error(QStringLiteral("connect: %1 is connected to %2 %3 times already, the most one signal may "
                                            "reach one slot")
                                 .arg(QString::fromUtf8(signal.mid(1)), to)
                                 .arg(luaMostRepeatedConnections)
                                 .toStdString());
}

// Connects signal (its member text) of sender to slot, within the bound of
// repeated connections; what QObject::connect gives.
bool connectCounted(QObject *sender, const QByteArray &signal, QLuaSlot *slot)
{
    requireRoom(sender, signal, slot);
    const bool connected = QObject::connect(sender, signal.constData(), slot, slot->slotSignature().constData());
    // Counted only once Qt has accepted the connection, so a failed attempt uses up no room.
    if (connected)
        slot->countConnection(sender, signal);
    return connected;
}

// The property a Qt slot setX(value) sets: "x"; empty for any other slot.
QByteArray setterProperty(const QByteArray &signature)
{
    // For "setValue(int)", open is 8, arguments is "int" and the property becomes "value".
    // "setup(int)" fails on its lower-case fourth letter, "setRange(int,int)" on the comma.
    // Testing open < 4 first also keeps at(3) within the text.
    const qsizetype open = signature.indexOf('(');
    const QByteArray arguments = signature.mid(open + 1, signature.size() - open - 2);
    if (open < 4 || !signature.startsWith("set") || !std::isupper(static_cast<unsigned char>(signature.at(3)))
        || arguments.isEmpty() || arguments.contains(','))
        return QByteArray();
    QByteArray property = signature.mid(3, open - 3);
    property[0] = char(std::tolower(static_cast<unsigned char>(property.at(0))));
    return property;
}

// The slot that stands for the Qt slot signature (normalised) of receiver,
// the value at index 3 of L: made on first use, kept as receiver's auto slot
// of that signature. What runs is the bound member of the slot's name, or
// for setX(value) the settable property x, so a slot without either is
// refused, and so is one whose arguments no signal hands to scripts.
QLuaSlot *qtSlotOf(lua_State *L, QObject *receiver, const QByteArray &signature)
{
    const QString text = QString::fromUtf8(signature);
    const QString name = signatureName(signature.constData());
    QByteArray member = name.toUtf8();
    bool setter = false;
    // A function member of the slot's name wins. Only without one is a setter tried: setValue(int)
    // then needs a writable property named value. This check comes before the look-up of a kept
    // slot, so it runs on every connect.
    if (memberKind(L, 3, name) != MemberKind::Function) {
        member = setterProperty(signature);
        setter = true;
        if (member.isEmpty() || luaBoundProperty(L, 3, member.constData()) != QLuaBoundProperty::Writable)
            throw std::runtime_error(
                QStringLiteral("connect: the slot %1 has no member of its name that scripts may call")
                    .arg(text)
                    .toStdString());
    }
    if (QLuaSlot *slot = findAutoSlot(receiver, signature.constData()))
        return slot;
    // Qt matches the two ends by argument types, so QLuaSlot must declare a general_slot with the
    // same list: setValue(int) needs general_slot(int).
    const QByteArray arguments = signature.mid(signature.indexOf('('));
    if (QLuaSlot::staticMetaObject.indexOfSlot(QByteArray("general_slot" + arguments).constData()) < 0)
        throw std::runtime_error(
            QStringLiteral("connect: the slot %1 takes values no signal hands to scripts").arg(text).toStdString());
    // The constructor reads the function from the top of the stack, so it is popped only
    // afterwards.
    QLuaSlot::pushMemberCaller(L);
    auto *slot = new QLuaSlot(L, -1, receiver, text, member, setter, QByteArray::fromStdString(luaScriptPosition(L)));
    lua_pop(L, 1);
    return store(receiver, signature, slot);
}

// Serves connect(sender, signal, receiver, slot), so the sender is at stack index 1 and the
// receiver at 3, the positions the member checks rely on.
bool connectFromLua(lua_State *L, QObject *sender, const char *signal, QObject *receiver, const char *slot)
{
    requireObject(sender, "connect", "sender");
    requireObject(receiver, "connect", "receiver");
    const QByteArray signalName = signalOf(sender, signal);
    const QByteArray slotName = propertyName(slot);
    const bool qtSignal = sender->metaObject()->indexOfSignal(signalName.constData()) >= 0;
    const bool qtSlot = receiver->metaObject()->indexOfSlot(slotName.constData()) >= 0;
    // A signal Qt does not declare must exist as a function member of the sender, or the connect
    // is refused.
    if (!qtSignal)
        checkLuaMember(L, 1, signatureName(signal));
    // A Qt slot is never connected to itself: it would run past every rule
    // of the binding and past the watchdog.
    QLuaSlot *target = nullptr;
    if (qtSlot) {
        target = qtSlotOf(L, receiver, slotName);
    } else {
        checkLuaMember(L, 3, signatureName(slot));
        target = autoSlotForObject(receiver, L, 3, slot);
    }
    if (qtSignal)
        return connectCounted(sender, memberText('2', signalName.constData()), target);
    // Qt has no such signal to connect, so the sender's auto slot acts as the emitter. emit_signal
    // later finds this same slot by its signature and has it emit.
    QLuaSlot *e = autoSlot(sender, signal);
    return connectCounted(e, e->signalSignature(), target);
}

// Serves connect(sender, signal, callback). A callback that is neither a function nor a table
// gives false, where the other refusals throw.
bool connectLuaCallback(lua_State *L, QObject *sender, const char *signal, const luabind::object &callback)
{
    requireObject(sender, "connect", "sender");
    const int type = luabind::type(callback);
    if (type != LUA_TFUNCTION && type != LUA_TTABLE)
        return false;
    const QByteArray signalName = signalOf(sender, signal);
    // The callback's stack position: the third argument of the call.
    if (sender->metaObject()->indexOfSignal(signalName.constData()) >= 0) {
        const QByteArray text = memberText('2', signalName.constData());
        // Room is checked before autoSlotWithCallback, which replaces the handler of a slot
        // already kept. A refused connect thus leaves the earlier handler in place.
        if (const QLuaSlot *held = findAutoSlot(sender, signal))
            requireRoom(sender, text, held);
        QLuaSlot *s = autoSlotWithCallback(sender, L, 3, signal);
        return connectCounted(sender, text, s);
    }
    checkLuaMember(L, 1, signatureName(signal));
    // Here e is both ends of the connection: its own signal calls its own handler. As above, room
    // is checked before setCallback so that a refusal changes nothing.
    QLuaSlot *e = autoSlot(sender, signal);
    requireRoom(e, e->signalSignature(), e);
    e->setCallback(L, 3);
    return connectCounted(e, e->signalSignature(), e);
}

// emit_signal(object, signal [, value]): one body for every count of values.
int emitSignal(lua_State *L)
{
    QObject *object = nullptr;
    // Only a pointer to a literal leaves the try block. luaL_error is called after it, since its
    // jump could otherwise skip the destructor of value.
    const char *problem = nullptr;
    {
        try {
            luabind::object value(luabind::from_stack(L, 1));
            object = luabind::object_cast<QObject *>(value);
            if (!object)
                problem = "emit_signal: the object is nil";
        } catch (const std::exception &) {
            problem = "emit_signal: parameter 1 is not a valid object";
        }
    }
    if (problem)
        return luaL_error(L, "%s", problem);
    const int signalType = lua_type(L, 2);
    // The type is tested strictly: a number is refused, although lua_tostring would convert it.
    if (signalType != LUA_TSTRING && signalType != LUA_TNIL && signalType != LUA_TNONE)
        return luaL_error(L, "emit_signal: the signal is not a string");
    const int count = lua_gettop(L);
    if (count > 5)
        return luaL_error(L, "emit_signal: too many values");
    const QByteArray name = propertyName(signalType == LUA_TSTRING ? lua_tostring(L, 2) : "");
    QLuaSlot *slot = findAutoSlot(object, name.constData());
    // Nothing was ever connected or set under this signature, so emitting is silently a no-op.
    if (!slot)
        return 0;
    if (count <= 2) {
        slot->emitSignal();
    } else if (count == 3) {
        const int type = lua_type(L, 3);
        if (type == LUA_TSTRING) {
            const QString text = luaToQString(L, 3);
            slot->emitSignal(text);
        } else if (type == LUA_TNUMBER) {
            // The number passes through 64 bits and keeps its low 32, so an unsigned colour
            // survives as a bit pattern: 4294967295 arrives as -1.
            slot->emitSignal(static_cast<int>(static_cast<quint32>(luaNumberToInt64(lua_tonumber(L, 3)))));
        }
    }
    return 0;
}

std::string toStringBytes(const QByteArray &bytes)
{
    return std::string(bytes.constData());
}

QByteArray toBase64(const QByteArray &bytes)
{
    return bytes.toBase64();
}

// With Qt's default options, characters outside the Base64 alphabet are skipped, so malformed text
// yields some bytes rather than an error.
QByteArray fromBase64(const QByteArray &bytes)
{
    return QByteArray::fromBase64(bytes);
}

// A nil argument arrives as a null pointer and gives an empty array.
QByteArray fromStringBytes(const char *text)
{
    return QByteArray(text ? text : "");
}

int bitAnd(int a, int b)
{
    return a & b;
}

// Operands and result are signed 32-bit values, so a result with the top bit set is negative in
// Lua: bit_or(1, -2147483648) gives -2147483647.
int bitOr(int a, int b)
{
    return a | b;
}

int bitXor(int a, int b)
{
    return a ^ b;
}

// Components wrap to their low byte instead of being clamped: 256 becomes 0 and -1 becomes 255.
// Alpha is always 255, so rgb(255, 0, 0) is 0xffff0000, or 4294901760 in Lua.
unsigned rgbValue(int r, int g, int b)
{
    return qRgb(r & 0xff, g & 0xff, b & 0xff);
}

// Alpha takes the top byte and the colours are not premultiplied: rgba(255, 0, 0, 128) is
// 0x80ff0000.
unsigned rgbaValue(int r, int g, int b, int a)
{
    return qRgba(r & 0xff, g & 0xff, b & 0xff, a & 0xff);
}

int redOf(unsigned rgb)
{
    return qRed(rgb);
}

int greenOf(unsigned rgb)
{
    return qGreen(rgb);
}

int blueOf(unsigned rgb)
{
    return qBlue(rgb);
}

// Reads the top byte, so a value made by rgb gives 255.
int alphaOf(unsigned rgb)
{
    return qAlpha(rgb);
}

} // namespace

// Gives null for a null object, for a property that is absent and for one of another type. The
// type is compared first, so a foreign property of the same name is not taken for a slot.
QLuaSlot *findAutoSlot(QObject *object, const char *signature)
{
    if (!object)
        return nullptr;
    const QVariant value = object->property(signalOf(object, signature).constData());
    if (value.metaType() != autoSlotType())
        return nullptr;
    return value.value<QLuaSlotHandle>().slot();
}

// Makes a slot without a callback. The object must not be null, as store dereferences it. The
// property name is the resolved signature, while the slot keeps the text as the script wrote it.
QLuaSlot *autoSlot(QObject *object, const char *signature)
{
    if (QLuaSlot *slot = findAutoSlot(object, signature))
        return slot;
    return store(object, signalOf(object, signature), new QLuaSlot(QString::fromUtf8(signature), false));
}

// A slot already kept is returned unchanged and the value at index is ignored, unlike in
// autoSlotWithCallback.
QLuaSlot *autoSlotForObject(QObject *object, lua_State *L, int index, const char *signature)
{
    if (QLuaSlot *slot = findAutoSlot(object, signature))
        return slot;
    return store(object, signalOf(object, signature), new QLuaSlot(L, index, QString::fromUtf8(signature), false));
}

// Each signature has one slot per object, so a new callback takes the place of the old one.
QLuaSlot *autoSlotWithCallback(QObject *object, lua_State *L, int index, const char *signature)
{
    if (QLuaSlot *slot = findAutoSlot(object, signature)) {
        slot->setCallback(L, index);
        return slot;
    }
    return store(object, signalOf(object, signature), new QLuaSlot(L, index, QString::fromUtf8(signature), false));
}

// Leaves one value on the stack in either case, which counts on pushCallback pushing nothing when
// it returns false.
void pushSignalProperty(lua_State *L, QObject *object, const char *signature)
{
    QLuaSlot *slot = findAutoSlot(object, signature);
    if (!slot || !slot->pushCallback(L))
        lua_pushnil(L);
}

void setSignalProperty(lua_State *L, QObject *object, const char *signature, int index)
{
    index = lua_absindex(L, index);
    // An existing slot only changes its callback. No connection is added, so assigning repeatedly
    // does not make the handler run more often.
    if (QLuaSlot *slot = findAutoSlot(object, signature)) {
        slot->setCallback(L, index);
        return;
    }
    const int type = lua_type(L, index);
    // With no slot yet, assigning nil or another value that cannot serve as a handler creates
    // nothing.
    if (type != LUA_TFUNCTION && type != LUA_TTABLE)
        return;
    QLuaSlot *s = autoSlotWithCallback(object, L, index, signature);
    connectCounted(object, memberText('2', signalOf(object, signature).constData()), s);
}

luabind::scope bindGlobals()
{
    using luabind::def;
    // luabind chooses between the two by the script's arguments: four for an object and slot,
    // three for a callback. The lua_State parameter is supplied by luabind and not counted.
    return def("connect", &connectFromLua),
           def("connect", &connectLuaCallback),
           def("toString", &toStringBytes),
           def("toBase64", &toBase64),
           def("fromBase64", &fromBase64),
           def("fromString", &fromStringBytes),
           def("bit_and", &bitAnd),
           def("bit_or", &bitOr),
           def("bit_xor", &bitXor),
           def("rgb", &rgbValue),
           def("rgba", &rgbaValue),
           def("red", &redOf),
           def("green", &greenOf),
           def("blue", &blueOf),
           def("alpha", &alphaOf);
}

void openEmitSignal(lua_State *L)
{
    // Registered as a raw C function, outside luabind, so that one body can read a varying number
    // of arguments from the stack.
    lua_pushcfunction(L, &emitSignal);
    lua_setglobal(L, "emit_signal");
}
