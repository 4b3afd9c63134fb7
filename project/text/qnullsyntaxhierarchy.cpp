/*
 * Implements the outline model with constant answers, so no call depends on the text or on an
 * earlier rebuild().
 */
#include "text/qnullsyntaxhierarchy.h"

QNullSyntaxHierarchy::QNullSyntaxHierarchy(QObject *parent)
    : QSyntaxHierarchy(parent)
{
}

QNullSyntaxHierarchy::~QNullSyntaxHierarchy() = default;

QModelIndex QNullSyntaxHierarchy::index(int, int, const QModelIndex &) const
{
    return QModelIndex();
}

QModelIndex QNullSyntaxHierarchy::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int QNullSyntaxHierarchy::rowCount(const QModelIndex &) const
{
    return 0;
}

// No columns either, unlike the Lua outline, which reports one.
int QNullSyntaxHierarchy::columnCount(const QModelIndex &) const
{
    return 0;
}

QVariant QNullSyntaxHierarchy::data(const QModelIndex &, int) const
{
    return QVariant();
}

// Nothing is stored, so there is no model reset and no signal; code waiting for a notice of the
// rebuild gets none from here.
void QNullSyntaxHierarchy::rebuild(const QString &)
{
}

int QNullSyntaxHierarchy::lineNumber(const QModelIndex &) const
{
    return 0;
}

QModelIndex QNullSyntaxHierarchy::indexForLine(int) const
{
    return QModelIndex();
}

bool QNullSyntaxHierarchy::sectionExists(const QString &) const
{
    return false;
}

QString QNullSyntaxHierarchy::findValue(const QString &, const QString &) const
{
    return QString();
}
