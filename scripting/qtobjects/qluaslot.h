#ifndef QLUASLOT_H
#define QLUASLOT_H

#include "qtobjects/qluacallback.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTime>

#include <memory>
#include <vector>

class QListWidgetItem;
class QMouseEvent;
class QTableWidgetItem;
class QTreeWidgetItem;
class QWidget;

// Signals whose slots send signals again (a slot that clicks the button whose
// click called it) nest at most this deep: Qt's frames and Lua's calls pile
// up on one stack at each level. A slot past it is not called; its error is
// reported as a handler's. The depth is one chain's: an event loop a slot's
// call starts (a dialog's exec, the watchdog's question) and a single shot
// each begin a count of their own, and Lua's own bound on nested calls holds
// the stack under them all.
constexpr int luaMostSignalDepth = 32;
// The most connections of one signal of one object to one slot: each
// emission calls the slot once for each.
constexpr int luaMostRepeatedConnections = 100;

// The object through which Qt signals reach Lua: one Lua callback and a fixed
// set of slots, general_slot, whose argument lists cover what scripts
// connect to. Its general_signal overloads are what emit_signal raises for a
// script's own signals. A slot never has a Qt parent; its owner ends it.
//
// Every failure of a callback stays inside the slot: the emitting code goes on
// as if the slot had returned. A callback whose state has closed is never
// called.
class QLuaSlot : public QObject
{
    Q_OBJECT

public:
    // A slot calling the value at index of L; name is signature up to its
    // first "(" (all of it without one).
    QLuaSlot(lua_State *L, int index, const QString &signature, bool deleteAfterCall);
    // A slot without callback (an emitter of a script's own signal).
    QLuaSlot(const QString &signature, bool deleteAfterCall);
    // A slot standing for the Qt slot signature of receiver: it calls the
    // bound member of receiver named member, in Lua, as the script's own
    // call receiver:member(arguments...) would, or with setter the
    // assignment receiver.member = argument, so the member's checks, its
    // weighing and the watchdog all apply. caller: the value at index of L,
    // the function that makes that call (pushMemberCaller). where: the
    // position of the script's connect ("script:3: "), which the member's
    // errors name.
    QLuaSlot(lua_State *L, int caller, QObject *receiver, const QString &signature, const QByteArray &member,
             bool setter, const QByteArray &where);
    ~QLuaSlot() override;

    // Pushes the callback onto L; false (nothing pushed) when there is none or
    // its state has closed.
    bool pushCallback(lua_State *L) const;
    // Takes the value at index of L as the callback; connections stay.
    void setCallback(lua_State *L, int index);

    QString signature() const { return m_signature; }
    // Whether the slot stands for a Qt slot of an object (the constructor
    // with a receiver).
    bool standsForQtSlot() const { return m_member; }
    QString name() const { return m_name; }
    // The member texts of the general_slot and general_signal overloads that
    // fit the signature's argument list ("1general_slot(int)").
    QByteArray slotSignature() const;
    QByteArray signalSignature() const;

    void emitSignal() { emit general_signal(); }
    void emitSignal(int value) { emit general_signal(value); }
    void emitSignal(const QString &value) { emit general_signal(value); }

    // Pushes the function a slot of the Qt slot of an object calls it
    // through (the constructor's caller), made once for each state of L.
    // Throws a std::runtime_error when it cannot be made (the run at its
    // memory budget); a bound call's to make.
    static void pushMemberCaller(lua_State *L);

    // Whether signal of sender may connect to this slot once more: fewer
    // than luaMostRepeatedConnections connect it already.
    bool admitsConnection(const QObject *sender, const QByteArray &signal) const;
    // Counts a connection of signal of sender to this slot, made now.
    void countConnection(QObject *sender, const QByteArray &signal);

    // Whether a callback of this slot is running now.
    bool isRunning() const { return m_running > 0; }
    // Deletes the slot, later when a callback of it is running.
    void dispose();

signals:
    void general_signal();
    void general_signal(char value);
    void general_signal(short value);
    void general_signal(int value);
    void general_signal(bool value);
    void general_signal(QString value);

public slots:
    void general_slot();
    void general_slot(char value);
    void general_slot(short value);
    void general_slot(int value);
    void general_slot(double value);
    void general_slot(bool value);
    void general_slot(QString value);
    void general_slot(QListWidgetItem *item);
    void general_slot(QListWidgetItem *item, QListWidgetItem *other);
    void general_slot(QTreeWidgetItem *item);
    void general_slot(QTreeWidgetItem *item, QTreeWidgetItem *other);
    void general_slot(QTreeWidgetItem *item, int column);
    void general_slot(int a, int b);
    void general_slot(int a, int b, int c, int d);
    void general_slot(QTableWidgetItem *item);
    void general_slot(QTableWidgetItem *item, QTableWidgetItem *other);
    void general_slot(qint64 value);
    void general_slot(QDate value);
    void general_slot(QTime value);
    void general_slot(QDateTime value);
    void general_slot(QWidget *widget, QWidget *other);
    void general_slot(QWidget *widget);
    void general_slot(int value, bool flag);
    void general_slot(qint64 a, qint64 b);
    void general_slot(int value, QString text);
    void general_slot(QSize value);
    void general_slot(Qt::Orientation value);
    void general_slot(const QMouseEvent *event);

private:
    template <class PushArgs>
    void dispatch(PushArgs &&pushArgs);
    template <class PushArgs>
    QLuaCallback::Outcome call(PushArgs &pushArgs);

    // The connections made to this slot, one entry for each signal of each
    // sender; entries whose sender went are dropped when counting.
    struct Source
    {
        QPointer<QObject> sender;
        QByteArray signal;
        int count;
    };

    class ChainCount;

    // How deep calls of slots nest in the chain running now, and how many
    // event loops ran, one inside another, when it began.
    static int s_depth;
    static int s_loopLevel;

    QLuaCallback m_callback;
    // The object whose Qt slot this slot stands for; null for a slot of a
    // script's own, or once that object went.
    QPointer<QObject> m_receiver;
    bool m_member = false;
    QByteArray m_memberName;
    bool m_setter = false;
    QByteArray m_where;
    std::vector<Source> m_sources;
    QString m_name;
    QString m_signature;
    QByteArray m_nameBytes;
    bool m_deleteAfterCall;
    bool m_disposed = false;
    int m_running = 0;
};

// What the dynamic property of an auto slot holds (meta-type "auto_slot"):
// a shared handle whose last copy disposes of the slot.
class QLuaSlotHandle
{
public:
    QLuaSlotHandle() = default;
    explicit QLuaSlotHandle(QLuaSlot *slot);
    QLuaSlot *slot() const { return m_slot.get(); }

private:
    std::shared_ptr<QLuaSlot> m_slot;
};
Q_DECLARE_METATYPE(QLuaSlotHandle)

#endif // QLUASLOT_H
