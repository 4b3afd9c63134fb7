#ifndef QPROJECT_H
#define QPROJECT_H

#include "qmessagelist.h"
#include "qprojecttypes.h"

#include <QObject>

class QProject : public QObject
{
    Q_OBJECT
public:
    QMessageList messages;

    // The kind of project; the parts' checks depend on it.
    QProjectType type() const { return m_type; }
    void setType(QProjectType kind) { m_type = kind; }

private:
    QProjectType m_type = Character;
};

#endif // QPROJECT_H
