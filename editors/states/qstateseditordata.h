#ifndef QSTATESEDITORDATA_H
#define QSTATESEDITORDATA_H

#include <QObject>

// What the states editor remembers of each project (as the project's child,
// so it lives and dies with it): which state file was current, so that
// every project reopens on the file the user left it on.
class QStatesEditorData : public QObject
{
    Q_OBJECT
public:
    explicit QStatesEditorData(QObject *project)
        : QObject(project)
    {
    }

    int index = 0;
};

#endif // QSTATESEDITORDATA_H
