/*
 * Constructs and destroys the list model base; the reordering is left to subclasses.
 */
#include "core/qorganizableobject.h"

QOrganizableObject::QOrganizableObject(QObject *parent)
    : QAbstractListModel(parent)
{
}

QOrganizableObject::~QOrganizableObject() = default;
