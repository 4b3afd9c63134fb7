/*
 * Holds the messages of one part together with a running count per kind, and passes every change
 * on to the combined list it is registered in. add() and clear() first inform this list's own
 * views and then refresh the owner, unless a refill is under way. A refill is beginRefill(), any
 * number of add() calls, then endRefill(), which refreshes the owner once.
 */
#include "core/qmessages.h"

#include "core/qmessagelist.h"

// The images are linked in as an object library; registering them again is
// harmless and keeps them available to any program that links the model.
static void initMessageImages()
{
    // The initializer of a local static runs once, at the first icon request.
    static const bool done = [] {
        Q_INIT_RESOURCE(zandrel_project_images);
        return true;
    }();
    Q_UNUSED(done);
}

QMessages::QMessages(QProjectFileType fileType, QMessageList *owner)
    : m_owner(owner), m_fileType(fileType)
{
    if (m_owner)
        m_owner->m_parts.append(this);
}

QMessages::~QMessages()
{
    if (m_owner)
        m_owner->m_parts.removeOne(this);
}

int QMessages::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant QMessages::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const QMessage &message = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return message.text;
    case Qt::DecorationRole:
        return icon(message.kind);
    default:
        return QVariant();
    }
}

uint QMessages::count(uint kind) const
{
    if (kind < 3)
        return m_counts[kind];
    if (kind == 3)
        return uint(m_items.size());
    return 0;
}

QMessage QMessages::at(int row) const
{
    if (row < 0 || row >= m_items.size())
        return QMessage();
    return m_items.at(row);
}

void QMessages::add(QMessageType kind, const QString &text, int position, int line)
{
    // As an unsigned number a negative kind becomes a very large one, so this single test keeps
    // both ends out of m_counts.
    const uint k = uint(kind);
    if (k > 2)
        return;
    QMessage message;
    message.kind = kind;
    message.fileType = m_fileType;
    message.position = position;
    message.line = line;
    message.text = text;

    const int row = int(m_items.size());
    beginInsertRows(QModelIndex(), row, row);
    m_items.append(message);
    ++m_counts[k];
    endInsertRows();

    if (!m_refilling)
        refreshOwner();
}

void QMessages::clear()
{
    // The counts must match m_items again before endRemoveRows() lets views and slots read them.
    m_counts[0] = m_counts[1] = m_counts[2] = 0;
    if (!m_items.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(m_items.size()) - 1);
        m_items.clear();
        endRemoveRows();
    }
    if (!m_refilling)
        refreshOwner();
}

void QMessages::beginRefill()
{
    // Set before clear(), which would otherwise refresh the owner with the emptied list.
    m_refilling = true;
    clear();
}

void QMessages::endRefill()
{
    // The flag falls only after the refresh: slots called directly from the owner's updated()
    // still find isRefilling() true.
    refreshOwner();
    m_refilling = false;
}

QIcon QMessages::icon(int kind)
{
    initMessageImages();
    switch (kind) {
    case QMessage::Warning:
        return QIcon(QStringLiteral(":/imgs/Imgs/warn.png"));
    case QMessage::Info:
        return QIcon(QStringLiteral(":/imgs/Imgs/info.png"));
    default:
        return QIcon(QStringLiteral(":/imgs/Imgs/error.png"));
    }
}

void QMessages::refreshOwner()
{
    if (m_owner)
        m_owner->refresh();
}

QMessages &scriptMessages()
{
    // Made at the first call and without owner, so its changes refresh no combined list.
    static QMessages list(QProjectFileType(6));
    return list;
}
