#ifndef QACTIONMANAGER_H
#define QACTIONMANAGER_H

#include "actions/qactioninfo.h"
#include "actions/qtranslationunit.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QKeySequence>
#include <QList>

class QAction;
class QActionList;

// Named commands of one window with shortcut scopes. Keys live on shared
// hidden actions, one per key sequence, added to the window; a key triggers
// the managed actions bound to it in the active scope or in the always-active
// scope 8. As a two-column table ("Function", "Keys") it is the shortcut editor.
class QActionManager : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The parent must be the window whose keys the manager serves.
    explicit QActionManager(QObject *parent);
    ~QActionManager() override;

    // A new action of the parent window. scopes: scope numbers 0..8 (others
    // are ignored). With a receiver: slot gets "toggled(bool)" (checkable) or
    // "triggered()"; enabledSignal drives setEnabled(bool). The text is not
    // set: call retranslate() once the actions exist.
    QAction *createAction(const QList<int> &scopes, const QString &name, uint id, bool checkable,
                          QObject *receiver = nullptr, const char *slot = nullptr,
                          const char *enabledSignal = nullptr);

    // The first action with this name (case-sensitive); null when none.
    QAction *action(const QString &name) const;
    // The managed actions in creation order.
    const QList<QAction *> &actions() const { return m_actions; }
    // The information of a managed action; null for any other action.
    const QActionInfo *info(QAction *action) const;
    // The name of a managed action; empty for any other.
    QString actionName(QAction *action) const;

    // Makes a scope active; 9 or more: none (no key triggers anything).
    void setScope(int scope);
    int scope() const { return m_scope; }

    // Gives every action its icon from the current iconset, or none when the
    // set lacks its name; a set that maps nothing leaves the icons alone.
    void applyIcons();

    void updateActionText(QAction *action);
    void retranslate();

    // Gives an action keys; refused with the "Conflict!" box when another
    // action that could answer in the same scope holds them. Empty keys
    // remove the action's keys. Returns false when refused.
    bool setShortcut(QAction *action, const QKeySequence &keys);
    // The keys of an action; empty when it has none.
    QKeySequence shortcut(QAction *action) const;

    // Gives the actions a shortcut file lists its keys; the others keep
    // theirs, so a file read over the shipped map leaves new actions their
    // shipped keys. False when the file is missing, unreadable or not a
    // shortcuts file. With damage given, a file that exists but cannot be
    // read whole (cut, not XML, another root) is no error box: damage
    // receives why (it stays empty for a missing file), the keys read before
    // the break are kept and the result is false. Without it, a break is shown
    // in the "XML Error" box and what came before counts as read.
    bool loadShortcuts(const QString &path, QString *damage = nullptr);
    // Writes the keys of every action that has some; false on a failed write.
    bool saveShortcuts(const QString &path) const;

    const QTranslationUnit &unit() const { return m_unit; }
    QActionList *actionList() const { return m_list; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void shortcutTriggered();

private:
    void releaseShortcut(QActionInfo &info);
    QWidget *window() const;

    QTranslationUnit m_unit;
    QList<QAction *> m_actions;
    QHash<QAction *, QActionInfo> m_info;
    QList<QAction *> m_shortcutActions;
    QHash<QAction *, int> m_useCount;
    int m_scope = QActionInfo::ScopeCount;
    QActionList *m_list;
};

#endif // QACTIONMANAGER_H
