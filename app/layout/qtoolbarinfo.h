#ifndef QTOOLBARINFO_H
#define QTOOLBARINFO_H

#include <QList>

class QAction;
class QToolBar;

// A toolbar definition: what a toolbar shows, in order; a null entry is a
// separator.
class QToolbarInfo
{
public:
    int iconSize = 16;
    QList<QAction *> actions;

    void append(QAction *action) { actions.append(action); }
    void clear() { actions.clear(); }
};

// One toolbar of the controller ("Main", "Extra", the editor toolbar).
class QToolbarHolder
{
public:
    explicit QToolbarHolder(QToolBar *toolbar)
        : m_toolbar(toolbar)
    {
    }
    QToolBar *toolbar() const { return m_toolbar; }

private:
    QToolBar *m_toolbar;
};

#endif // QTOOLBARINFO_H
