/*
 * Hands the optional parent to QObject, which deletes its children with itself.
 */
#include "text/qfilewatchobject.h"

QFileWatchObject::QFileWatchObject(QObject *parent)
    : QObject(parent)
{
}

QFileWatchObject::~QFileWatchObject() = default;
