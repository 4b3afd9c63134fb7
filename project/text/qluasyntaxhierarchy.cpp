/*
 * Answers every outline query with an empty result, so a Lua text gets a working but rowless
 * model; rebuild() keeps just one fact about the text.
 */
#include "text/qluasyntaxhierarchy.h"

QLuaSyntaxHierarchy::QLuaSyntaxHierarchy(QObject *parent)
    : QSyntaxHierarchy(parent)
{
}

QModelIndex QLuaSyntaxHierarchy::index(int, int, const QModelIndex &) const
{
    return QModelIndex();
}

QModelIndex QLuaSyntaxHierarchy::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int QLuaSyntaxHierarchy::rowCount(const QModelIndex &) const
{
    return 0;
}

int QLuaSyntaxHierarchy::columnCount(const QModelIndex &) const
{
    // One column is reported although rowCount() is 0 everywhere, so the model still shows no
    // cell.
    return 1;
}

QVariant QLuaSyntaxHierarchy::data(const QModelIndex &, int) const
{
    return QVariant();
}

void QLuaSyntaxHierarchy::rebuild(const QString &text)
{
    // The Lua outline tells nobody that it was rebuilt.
    beginResetModel();
    // Only the length counts: "" gives false, while a single blank or newline already gives true.
    m_hasRoot = !text.isEmpty();
    endResetModel();
}

int QLuaSyntaxHierarchy::lineNumber(const QModelIndex &) const
{
    return 0;
}

QModelIndex QLuaSyntaxHierarchy::indexForLine(int) const
{
    return QModelIndex();
}

bool QLuaSyntaxHierarchy::sectionExists(const QString &) const
{
    return false;
}

QString QLuaSyntaxHierarchy::findValue(const QString &, const QString &) const
{
    return QString();
}

void QLuaSyntaxHierarchy::setMode(int)
{
}
