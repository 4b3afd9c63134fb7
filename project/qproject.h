#ifndef QPROJECT_H
#define QPROJECT_H

#include "qmessagelist.h"

#include <QObject>

class QProject : public QObject
{
    Q_OBJECT
public:
    QMessageList messages;
};

#endif // QPROJECT_H
