#ifndef QCOMMANDSORG_H
#define QCOMMANDSORG_H

#include "core/qorganizableobject.h"

#include <QList>
#include <QSet>

class QCommand;
class QCommands;

// The commands of a command file as a list model for the organizer, one row
// per [Command] group in document order, shown by its "name".
class QCommandsOrg : public QOrganizableObject
{
    Q_OBJECT
public:
    explicit QCommandsOrg(QCommands *owner);
    ~QCommandsOrg() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QCommands *owner() const { return m_owner; }

public slots:
    void beginMacro() override;
    void endMacro() override;
    void remove(uint position) override;
    void move(uint from, uint to) override;
    void autoOrganize() override;

private:
    friend class QCommands;

    // Row bookkeeping for the command file's analysis; each announces itself
    // to the views.
    void takeRow(int row);
    void insertRow(int row, QCommand *command);
    void rowChanged(int row);

    QCommands *m_owner;
    QList<QCommand *> commands;
    // The same commands, for quick membership tests while the analysis
    // places new ones.
    QSet<const QCommand *> listed;
};

#endif // QCOMMANDSORG_H
