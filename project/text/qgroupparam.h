#ifndef QGROUPPARAM_H
#define QGROUPPARAM_H

#include "core/objectpool.h"
#include "text/qtextelement.h"
#include "text/qtextelementreg.h"

#include <QVariant>

class QParamGroup;

// One 'name = value' line.
class QGroupParam : public QTextElement
{
    Q_OBJECT
public:
    QTextElementType type() const override;
    QTextElementSubType subType() const override;
    virtual QVariant value() const = 0;

    // The registered lower-case name, whatever case the text uses.
    QString name() const { return m_name; }
    // Writes the line name + " = " + text without analysing it again: the
    // caller has already stored the value in the element.
    void setValueText(const QString &text);

    QTextElementSubType valueKind = QTextElementSubType::None;
    QGroupParamID id = ParamNone;
    // The group whose params hold this parameter; kept by the structural pass.
    QParamGroup *group = nullptr;

protected:
    // Clears group; subclasses call it from release().
    void resetParam();

    QString m_name;

    template <class T>
    friend class ParamReg;
};

// Recognises 'name = value' lines of one name and value kind.
class ParamRegBase : public QTextElementReg
{
public:
    ParamRegBase(const QString &name, QGroupParamID id, QTextElementSubType valueKind);

    QTextElementType type() const override;
    QTextElementSubType subType() const override;
    quint32 firstCharTest() const override;
    bool match(int stage, const QElementToken &token) override;
    // Also the same parameter: a line that turns from "sprite = ..." into
    // "anim = ..." gets a new element with the name and id it now has.
    bool sameKind(const QTextElement *element) const override;

    QString name;
    quint32 descriptor = 0;
    QGroupParamID id = ParamNone;
    QTextElementSubType valueKind = QTextElementSubType::None;
};

// T is an element class with a default constructor and a static pool().
template <class T>
class ParamReg : public ParamRegBase
{
public:
    ParamReg(const QString &name, QGroupParamID id, QTextElementSubType valueKind,
             ObjectPool<T> *pool = &T::pool())
        : ParamRegBase(name, id, valueKind)
        , pool(pool)
    {
    }

    QTextElement *create() override
    {
        T *el = pool->acquire();
        el->m_name = name;
        el->id = id;
        // The element reports the kind it was recognised as, so that the
        // analysis keeps it while its line stays of that kind.
        el->valueKind = valueKind;
        return el;
    }

    ObjectPool<T> *pool;
};

#endif // QGROUPPARAM_H
