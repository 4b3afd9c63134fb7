#include "common/qfieldedits.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

QFieldEdits::QFieldEdits(QObject *parent)
    : QObject(parent)
{
}

quint64 QFieldEdits::editOf(QObject *field, const void *item)
{
    auto *spin = qobject_cast<QAbstractSpinBox *>(field);
    auto *line = qobject_cast<QLineEdit *>(field);
    if (!spin && !line)
        return 0;
    if (m_field != field || m_item != item) {
        // Numbered across editors: two editors share one sprite archive.
        static quint64 edits = 0;
        m_field = field;
        m_item = item;
        m_edit = ++edits;
        if (spin)
            connect(spin, &QAbstractSpinBox::editingFinished, this, &QFieldEdits::finish, Qt::UniqueConnection);
        else
            connect(line, &QLineEdit::editingFinished, this, &QFieldEdits::finish, Qt::UniqueConnection);
    }
    return m_edit;
}

void QFieldEdits::finish()
{
    m_field = nullptr;
}
