#ifndef QCOMMANDPARAM_H
#define QCOMMANDPARAM_H

#include "text/qgroupparam.h"

#include <QList>

// One step of a command notation: the keys pressed together and how they
// are to be pressed.
struct QCommandStep
{
    // Directions and buttons.
    enum Key : quint32 {
        Up = 1,
        Down = 2,
        Back = 4,
        Forward = 8,
        A = 16,
        B = 32,
        C = 64,
        X = 128,
        Y = 256,
        Z = 512,
        Start = 1024
    };
    enum Modifier : quint16 {
        Hold = 1,       // "/": held down
        Release = 2,    // "~": released, after chargeTime ticks of holding when given
        AnyDirection = 4, // "$": the direction or any diagonal that contains it
        NoOtherKey = 8  // ">": nothing else may be pressed between this step and the previous
    };

    quint32 keys = 0;
    quint16 modifiers = 0;
    quint16 chargeTime = 0;

    bool operator==(const QCommandStep &other) const
    {
        return keys == other.keys && modifiers == other.modifiers && chargeTime == other.chargeTime;
    }
    bool operator!=(const QCommandStep &other) const { return !(*this == other); }
};

// The 'command = ...' line of a [Command] group: the notation read into steps.
class QCommandParam : public QGroupParam
{
    Q_OBJECT
public:
    QCommandParam();

    void release() override;
    // Reads the steps from the tokens of the whole line; never fails: what is
    // no notation is passed over.
    void readTokens(QList<QElementToken> &tokens) override;
    // The notation written from the steps.
    QVariant value() const override;

    QString toString() const;
    // The weighted length: 3 for a step that forbids other keys before it
    // (">"), 1 for any other step.
    int length() const;

    // The key bits of one key notation ("U", "DF", "a" ...), case-sensitive;
    // 0 for anything else.
    static quint32 keyOf(QStringView notation);

    static ObjectPool<QCommandParam> &pool();

    QList<QCommandStep> steps;
};

#endif // QCOMMANDPARAM_H
