#ifndef QLUASLOT_H
#define QLUASLOT_H

#include "qtobjects/qluacallback.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTime>

#include <memory>

class QListWidgetItem;
class QMouseEvent;
class QTableWidgetItem;
class QTreeWidgetItem;
class QWidget;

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
    ~QLuaSlot() override;

    // Pushes the callback onto L; false (nothing pushed) when there is none or
    // its state has closed.
    bool pushCallback(lua_State *L) const;
    // Takes the value at index of L as the callback; connections stay.
    void setCallback(lua_State *L, int index);

    QString signature() const { return m_signature; }
    QString name() const { return m_name; }
    // The member texts of the general_slot and general_signal overloads that
    // fit the signature's argument list ("1general_slot(int)").
    QByteArray slotSignature() const;
    QByteArray signalSignature() const;

    void emitSignal() { emit general_signal(); }
    void emitSignal(int value) { emit general_signal(value); }
    void emitSignal(const QString &value) { emit general_signal(value); }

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

    QLuaCallback m_callback;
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
