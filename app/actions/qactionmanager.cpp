/*
 * Binds key sequences to named commands, with one hidden QAction per sequence doing the listening.
 * setShortcut() finds or makes the hidden action and counts its users in m_useCount; a key press
 * then reaches shortcutTriggered(), which runs the managed actions that point at the sender and
 * fit the current scope. m_info holds the record of each managed action and loses it when the
 * action is destroyed, so a stale pointer is recognised by its missing record. Shortcut files and
 * table edits both go through setShortcut() and thus through its conflict test.
 */
#include "actions/qactionmanager.h"

#include "actions/qactionlist.h"
#include "appearance/qiconsetmanager.h"
#include "core/fileutils.h"
#include "core/quserprompt.h"
#include "core/qxmlparser.h"

#include <QAction>
#include <QFile>
#include <QSaveFile>
#include <QWidget>
#include <QXmlStreamWriter>

QActionManager::QActionManager(QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(new QActionList(this))
{
}

QActionManager::~QActionManager()
{
    QWidget *win = window();
    for (QAction *sc : std::as_const(m_shortcutActions)) {
        if (win)
            win->removeAction(sc);
        delete sc;
    }
    // The managed actions belong to the window; stop hearing of their end.
    for (QAction *act : std::as_const(m_actions))
        disconnect(act, nullptr, this, nullptr);
}

QWidget *QActionManager::window() const
{
    // Qualified because the item model's parent(index) hides QObject's parent(). A parent that is
    // no widget gives null, and the callers then skip adding or removing actions on it.
    return qobject_cast<QWidget *>(QObject::parent());
}

QAction *QActionManager::createAction(const QList<int> &scopes, const QString &name, uint id,
                                      bool checkable, QObject *receiver, const char *slot,
                                      const char *enabledSignal)
{
    QActionInfo info;
    info.id = id;
    info.name = name;
    for (int s : scopes) {
        if (s >= 0 && s < QActionInfo::ScopeCount)
            info.scopes[size_t(s)] = true;
    }
    auto *act = new QAction(QObject::parent());
    act->setCheckable(checkable);
    if (receiver) {
        // A checkable action reports its new state, also when code changes it; a plain one reports
        // only being triggered.
        if (slot)
            connect(act, checkable ? SIGNAL(toggled(bool)) : SIGNAL(triggered()), receiver, slot);
        if (enabledSignal)
            connect(receiver, enabledSignal, act, SLOT(setEnabled(bool)));
    }
    // When destroyed is emitted the QAction part is already gone, so act serves as a key and is
    // not dereferenced. The shortcut is released while the record still names it; otherwise the
    // use count would stay too high and the hidden action would live on.
    connect(act, &QObject::destroyed, this, [this, act]() {
        auto it = m_info.find(act);
        if (it != m_info.end()) {
            releaseShortcut(*it);
            m_info.erase(it);
        }
        m_actions.removeAll(act);
        m_list->forget(act);
    });
    // The record must be in place before updateActionText(), which does nothing for an action it
    // cannot find.
    m_info.insert(act, info);
    m_actions.append(act);
    // An editor made after the language was applied still shows its captions.
    updateActionText(act);
    return act;
}

QAction *QActionManager::action(const QString &name) const
{
    for (QAction *act : m_actions) {
        if (m_info.value(act).name == name)
            return act;
    }
    return nullptr;
}

const QActionInfo *QActionManager::info(QAction *action) const
{
    auto it = m_info.constFind(action);
    // Points into m_info, so it is good only until the next insert or erase there; do not keep it
    // across createAction() or the deletion of an action.
    return it == m_info.constEnd() ? nullptr : &*it;
}

QString QActionManager::actionName(QAction *action) const
{
    const QActionInfo *i = info(action);
    return i ? i->name : QString();
}

void QActionManager::setScope(int scope)
{
    m_scope = scope;
}

void QActionManager::updateActionText(QAction *action)
{
    const QActionInfo *i = info(action);
    if (!i)
        return;
    // The keys follow a tab, which menus show as a column of its own: a caption "Open" with Ctrl+O
    // becomes "Open", a tab and " (Ctrl+O)". This is text only; the keys themselves sit on the
    // hidden action, not on the managed one.
    QString text = m_unit.actionMenuText(i->id);
    if (i->shortcutAction)
        text += QStringLiteral("\t (") + i->shortcutAction->shortcut().toString(QKeySequence::PortableText)
                + QLatin1Char(')');
    action->setText(text);
    action->setToolTip(m_unit.actionToolTip(i->id));
    // Reads back the tooltip just set, so these two calls must keep their order.
    action->setStatusTip(action->toolTip());
    action->setWhatsThis(m_unit.actionWhatsThis(i->id));
}

void QActionManager::applyIcons()
{
    const QIconsetManager *icons = QIconsetManager::instance();
    if (!icons || !icons->hasIcons())
        return;
    for (QAction *act : std::as_const(m_actions))
        act->setIcon(icons->icon(actionName(act)));
}

void QActionManager::retranslate()
{
    for (QAction *act : std::as_const(m_actions))
        updateActionText(act);
}

// Gives up one use of the hidden action and deletes it with the last one: a count of 2 falls to 1
// and it stays, a count of 1 falls to 0 and it goes. The caption still shows the old keys
// afterwards, so a caller that keeps the managed action must call updateActionText().
void QActionManager::releaseShortcut(QActionInfo &info)
{
    QAction *sc = info.shortcutAction;
    if (!sc)
        return;
    info.shortcutAction = nullptr;
    const int left = m_useCount.value(sc) - 1;
    if (left > 0) {
        m_useCount.insert(sc, left);
        sc->setData(left);
        return;
    }
    m_useCount.remove(sc);
    if (QWidget *win = window())
        win->removeAction(sc);
    m_shortcutActions.removeAll(sc);
    delete sc;
}

// Looks for a hidden action with these keys, tests its other users for a conflict, then moves this
// action over to it. A null or unmanaged action also gives false, but without a message.
bool QActionManager::setShortcut(QAction *action, const QKeySequence &keys)
{
    auto it = m_info.find(action);
    if (!action || it == m_info.end())
        return false;
    QActionInfo &mine = *it;

    QAction *existing = nullptr;
    if (!keys.isEmpty()) {
        for (QAction *sc : std::as_const(m_shortcutActions)) {
            if (sc->shortcut() == keys) {
                existing = sc;
                break;
            }
        }
    }
    if (existing) {
        for (auto other = m_info.cbegin(); other != m_info.cend(); ++other) {
            if (other.key() == action || other->shortcutAction != existing)
                continue;
            // A holder that is always active blocks the keys outright; otherwise the ordinary
            // scopes are compared. A holder in 0 and 2 against an action in 1 and 2 is refused at
            // s = 2, while against an action in 1 alone the loop finds nothing and the keys are
            // shared.
            bool conflict = other->scopes[QActionInfo::AlwaysActive];
            for (int s = 0; s < QActionInfo::AlwaysActive && !conflict; ++s)
                conflict = other->scopes[size_t(s)] && mine.scopes[size_t(s)];
            if (conflict) {
                QUserPrompt::instance()->warning(
                    tr("Conflict!"),
                    tr("This shortcut conflict with another that resides in the same scope."));
                return false;
            }
        }
        // Setting the same keys again must end here. As the only user, the action would otherwise
        // delete the hidden action in releaseShortcut() and then be bound to the dangling pointer.
        if (existing == mine.shortcutAction)
            return true;
    }

    // Comes after the conflict test, so a refused call leaves the old keys as they were.
    releaseShortcut(mine);
    if (keys.isEmpty()) {
        updateActionText(action);
        return true;
    }
    if (!existing) {
        // Kept out of m_actions, so it appears in neither the table nor the file. It is added to
        // the window because an action's shortcut works only through a widget the action belongs
        // to.
        existing = new QAction(this);
        existing->setShortcut(keys);
        existing->setData(0);
        connect(existing, &QAction::triggered, this, &QActionManager::shortcutTriggered);
        m_shortcutActions.append(existing);
        if (QWidget *win = window())
            win->addAction(existing);
    }
    const int uses = m_useCount.value(existing) + 1;
    m_useCount.insert(existing, uses);
    existing->setData(uses);
    mine.shortcutAction = existing;
    updateActionText(action);
    return true;
}

QKeySequence QActionManager::shortcut(QAction *action) const
{
    const QActionInfo *i = info(action);
    return i && i->shortcutAction ? i->shortcutAction->shortcut() : QKeySequence();
}

void QActionManager::shortcutTriggered()
{
    // Qualified because the new variable already hides sender() within its own initialiser.
    auto *sender = qobject_cast<QAction *>(QObject::sender());
    // Without a valid scope even the always-active actions stay silent; m_scope starts out in that
    // state.
    if (!sender || m_scope < 0 || m_scope >= QActionInfo::ScopeCount)
        return;
    // Copy: a triggered action may create or delete actions.
    const QList<QAction *> all = m_actions;
    for (QAction *act : all) {
        // The look-up comes before act is touched: an action deleted by an earlier one in this
        // loop has no record left and is skipped.
        const QActionInfo *i = info(act);
        // A hidden action reads as disabled, but a trigger would still run it.
        if (i && i->shortcutAction == sender && act->isEnabled()
            && (i->scopes[QActionInfo::AlwaysActive] || i->inScope(m_scope)))
            act->activate(QAction::Trigger);
    }
}

bool QActionManager::loadShortcuts(const QString &path, QString *damage)
{
    QFile file(path);
    if (!QXmlParser::openFile(file, damage))
        return false;
    QXmlParser parser(&file);
    if (!parser.readNextElement("shortcuts")) {
        if (damage)
            *damage = parser.reader.hasError() ? parser.errorText(false) : tr("It is not a shortcuts file.");
        return false;
    }
    QList<QPair<QAction *, QKeySequence>> listed;
    while (!parser.reader.atEnd()) {
        parser.readNext();
        if (parser.token != QXmlStreamReader::StartElement
            || parser.reader.name() != QLatin1String("shortcut"))
            continue;
        const QXmlStreamAttributes attrs = parser.reader.attributes();
        // A name that no managed action carries is passed over without a message.
        if (QAction *act = action(attrs.value(QLatin1String("action")).toString()))
            listed.append({act, QKeySequence(attrs.value(QLatin1String("keys")).toString(),
                                             QKeySequence::PortableText)});
    }
    // The listed actions let go of their old keys first: keys the file moves
    // from one action to another are no conflict with the keys it replaces.
    for (const auto &entry : std::as_const(listed))
        setShortcut(entry.first, QKeySequence());
    // When two entries of the file conflict, the first keeps the keys and the second, already
    // emptied above, ends with none.
    for (const auto &entry : std::as_const(listed))
        setShortcut(entry.first, entry.second);
    if (parser.reader.hasError() && damage) {
        *damage = parser.errorText(false);
        return false;
    }
    parser.showError();
    return true;
}

bool QActionManager::saveShortcuts(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("shortcuts"));
    for (QAction *act : m_actions) {
        const QActionInfo *i = info(act);
        if (!i || !i->shortcutAction)
            continue;
        xml.writeEmptyElement(QStringLiteral("shortcut"));
        xml.writeAttribute(QStringLiteral("action"), i->name);
        // Portable text does not vary with language or platform, and loadShortcuts() parses the
        // same form.
        xml.writeAttribute(QStringLiteral("keys"),
                           i->shortcutAction->shortcut().toString(QKeySequence::PortableText));
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}

int QActionManager::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_actions.size());
}

int QActionManager::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant QActionManager::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_actions.size() || index.column() < 0)
        return QVariant();
    QAction *act = m_actions.at(index.row());
    // Display and editing share one text, so an editor starts from the portable form that
    // setData() parses back.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (index.column() == 0)
            return act->toolTip();
        const QKeySequence keys = shortcut(act);
        return keys.isEmpty() ? QVariant() : QVariant(keys.toString(QKeySequence::PortableText));
    }
    if (role == Qt::DecorationRole && index.column() == 0 && QIconsetManager::instance())
        return QIconsetManager::instance()->icon(actionName(act));
    return QVariant();
}

bool QActionManager::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_actions.size())
        return false;
    setShortcut(m_actions.at(index.row()),
                QKeySequence(value.toString(), QKeySequence::PortableText));
    return true;
}

QVariant QActionManager::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Function");
    if (section == 1)
        return tr("Keys");
    return QVariant();
}

Qt::ItemFlags QActionManager::flags(const QModelIndex &index) const
{
    // Only the keys can be edited; a cell of the other column is enabled but cannot be selected.
    if (index.isValid() && index.column() == 1)
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}
