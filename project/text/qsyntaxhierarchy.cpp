#include "text/qsyntaxhierarchy.h"

QSyntaxHierarchy::QSyntaxHierarchy(QObject *parent)
    : QAbstractItemModel(parent)
{
}

QSyntaxHierarchy::~QSyntaxHierarchy() = default;

void QSyntaxHierarchy::setMode(int mode)
{
    m_mode = mode;
}

void QSyntaxHierarchy::rebuildLater(const QString &text)
{
    rebuild(text);
    emit rebuiltLater();
}

bool QSyntaxHierarchy::rebuildPending() const
{
    return false;
}

bool QSyntaxHierarchy::rebuildReady() const
{
    return false;
}

void QSyntaxHierarchy::finishRebuild()
{
}
