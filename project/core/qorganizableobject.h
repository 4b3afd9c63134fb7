#ifndef QORGANIZABLEOBJECT_H
#define QORGANIZABLEOBJECT_H

#include <QAbstractListModel>

// A list model the organizer can reorder: the sprites, the palettes, the
// sounds, the animations and the commands. The organizer brackets a run of
// edits in beginMacro()/endMacro() so that the model records and announces
// them as one change.
class QOrganizableObject : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit QOrganizableObject(QObject *parent = nullptr);
    ~QOrganizableObject() override;

public slots:
    virtual void beginMacro() = 0;
    virtual void endMacro() = 0;
    virtual void remove(uint position) = 0;
    // The item at from ends at position to; the items between shift by one.
    virtual void move(uint from, uint to) = 0;
    // Sorts the items into the order the model prefers.
    virtual void autoOrganize() = 0;
};

#endif // QORGANIZABLEOBJECT_H
