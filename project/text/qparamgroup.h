#ifndef QPARAMGROUP_H
#define QPARAMGROUP_H

#include "text/qgroupheader.h"
#include "text/qgroupparam.h"

#include <QList>

// A group header that owns the parameters below it: at most one per id, in
// document order (the topmost line of an id while the text is read from the
// top; a later line of that id moves in when the one in the group goes).
class QParamGroup : public QGroupHeader
{
    Q_OBJECT
public:
    uint flags() const override;

    // Hooks of the structural pass: the parameters that left or joined the
    // group (and, with notify set, those that were read again).
    virtual void parametersDetached(QList<QGroupParam *> &params);
    virtual void parametersAttached(QList<QGroupParam *> &params);

    int count() const { return params.size(); }
    QGroupParam *at(int i) const { return i >= 0 && i < params.size() ? params.at(i) : nullptr; }
    // Case-sensitive: parameters carry their registered lower-case names.
    QGroupParam *findByName(const QString &name) const;
    QGroupParam *findById(QGroupParamID id) const;
    // The text of a string, identifier or file parameter of that id;
    // fallback when there is none or it holds another kind of value.
    QString valueText(QGroupParamID id, const QString &fallback = QString()) const;

    bool notify = true;
    QList<QGroupParam *> params;

protected:
    // Clears params and the naming comment; subclasses call it from release().
    void resetParamGroup();
};

// Links every parameter to its group and every naming comment to its group
// after an analysis run; the project text file runs it first in its
// elementsChanged.
void linkParameterGroups(QList<QTextElementChange> &changes);

// Registers the recognisers of name comments and unknown groups. Run after
// every other vocabulary, so that both lose every tie.
void registerCommonElements();

// Deletes the free objects of the element pools of the group-and-parameter
// formats; run whenever a project text file is destroyed.
void trimTextElementPools();
// Deletes every object of those pools; run once at the end, when no
// document is left.
void releaseTextElementPools();

#endif // QPARAMGROUP_H
