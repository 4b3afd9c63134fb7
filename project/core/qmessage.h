#ifndef QMESSAGE_H
#define QMESSAGE_H

#include "core/qprojecttypes.h"

#include <QString>

// One problem found in project data, or one line of script output.
struct QMessage
{
    enum Type { Error = 0, Warning = 1, Info = 2 };

    Type kind = Info;
    // The file type of the list the message was added to.
    QProjectFileType fileType = FileDEF;
    // Text parts: the column where the problem starts. Archives: the list
    // position of the item concerned, negative when no single item is meant.
    int position = -1;
    // Text parts: the line from 0. Sprite archive: 1 when position names a
    // palette, 0 for a sprite. Otherwise 0.
    int line = 0;
    // Already translated and formatted by whoever added it.
    QString text;
};

using QMessageType = QMessage::Type;

#endif // QMESSAGE_H
