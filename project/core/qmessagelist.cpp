/*
 * Joins the message lists of a project's parts into one flat list model. No message is copied
 * here: refresh() only adds up the counts of the parts, and find() walks the parts to locate a row
 * when it is asked for. Each QMessages enters and leaves m_parts by itself and calls refresh()
 * after a change or at the end of a refill, so the totals here stay as they were until that call.
 */
#include "core/qmessagelist.h"

#include "core/qmessages.h"

QMessageList::QMessageList(QObject *parent)
    : QAbstractListModel(parent)
{
}

QMessageList::~QMessageList()
{
    // A part list that outlives its project must not reach back into it.
    for (QMessages *part : std::as_const(m_parts))
        part->m_owner = nullptr;
}

int QMessageList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_total);
}

QVariant QMessageList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    QMessage message;
    uint fileIndex = 0;
    if (!find(index.row(), message, fileIndex))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return rowText(message, fileIndex);
    case Qt::DecorationRole:
        return QMessages::icon(message.kind);
    default:
        return QVariant();
    }
}

void QMessageList::refresh()
{
    // The removal is announced with the old total, and m_total is 0 before endRemoveRows(), so a
    // view asking back at that moment gets a row count that fits.
    if (m_total > 0) {
        beginRemoveRows(QModelIndex(), 0, int(m_total) - 1);
        m_total = 0;
        endRemoveRows();
    }
    m_errorCount = 0;
    m_warningCount = 0;

    // Summed into locals first, because the members may change only between beginInsertRows() and
    // endInsertRows().
    uint total = 0;
    uint errors = 0;
    uint warnings = 0;
    for (const QMessages *part : std::as_const(m_parts)) {
        total += part->count(3);
        errors += part->count(QMessage::Error);
        warnings += part->count(QMessage::Warning);
    }

    if (total > 0) {
        beginInsertRows(QModelIndex(), 0, int(total) - 1);
        m_total = total;
        m_errorCount = errors;
        m_warningCount = warnings;
        endInsertRows();
    }
    emit updated();
}

QMessage QMessageList::at(int row, uint &fileIndex) const
{
    QMessage message;
    find(row, message, fileIndex);
    return message;
}

QMessage QMessageList::at(int row) const
{
    uint fileIndex = 0;
    return at(row, fileIndex);
}

bool QMessageList::find(int row, QMessage &message, uint &fileIndex) const
{
    // Rows beyond the last refresh are not shown, even when a part list has
    // grown since; rows of a part list that went away are simply not found.
    if (row < 0 || uint(row) >= m_total)
        return false;
    // offset is the joined row at which the current part starts. With parts of 3 and 2 messages,
    // row 4 passes the first part (4 is not below 3) and is row 4 - 3 = 1 of the second.
    int offset = 0;
    for (const QMessages *part : m_parts) {
        const int count = part->rowCount();
        if (row < offset + count) {
            message = part->at(row - offset);
            fileIndex = part->fileIndex();
            return true;
        }
        offset += count;
    }
    return false;
}

QString QMessageList::rowText(const QMessage &message, uint fileIndex)
{
    // Stored from 0, shown from 1; widened before the addition so that the largest int cannot
    // overflow.
    const QString line = QString::number(qint64(message.line) + 1);
    switch (message.fileType) {
    case FileDEF:
        return tr("DEF(%1): %2").arg(line, message.text);
    case FileSFF: {
        QString place;
        if (message.position >= 0)
            place = tr("(%1%2)").arg(message.line == 1 ? tr("palette ") : QString(),
                                     QString::number(qint64(message.position) + 1));
        return tr("SFF%1: %2").arg(place, message.text);
    }
    case FileAIR:
        return tr("AIR(%1): %2").arg(line, message.text);
    case FileCMD:
        return tr("CMD(%1): %2").arg(line, message.text);
    case FileST:
        return tr("ST %1(%2): %3").arg(QString::number(qint64(fileIndex) + 1), line, message.text);
    case FileSND: {
        QString place;
        if (message.position >= 0)
            place = tr("(%1)").arg(QString::number(qint64(message.position) + 1));
        return tr("SND%1: %2").arg(place, message.text);
    }
    }
    // A file type without a case above gives an empty text.
    return QString();
}
