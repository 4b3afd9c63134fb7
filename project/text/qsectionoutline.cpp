/*
 * Turns INI-like text into a flat list of sections with their key and value pairs, shown as a
 * one-column model. rebuild() parses the whole text anew and replaces everything; the other
 * methods read only what it stored. Lines count from 0, and names and keys are compared without
 * regard to case.
 */
#include "text/qsectionoutline.h"

#include <QStringView>

QSectionOutline::QSectionOutline(QObject *parent)
    : QSyntaxHierarchy(parent)
{
}

QModelIndex QSectionOutline::index(int row, int column, const QModelIndex &parent) const
{
    // Sections have no children, so any valid parent gives an invalid index.
    if (parent.isValid() || column != 0 || row < 0 || row >= m_sections.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex QSectionOutline::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int QSectionOutline::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sections.size());
}

int QSectionOutline::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant QSectionOutline::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_sections.size() || role != Qt::DisplayRole)
        return QVariant();
    return m_sections.at(index.row()).name;
}

void QSectionOutline::rebuild(const QString &text)
{
    beginResetModel();
    m_sections.clear();
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    for (int number = 0; number < lines.size(); ++number) {
        QStringView line = lines.at(number).trimmed();
        const qsizetype comment = line.indexOf(QLatin1Char(';'));
        // The cut comes before the tests below, so a '[' or '=' behind the ';' has no effect.
        if (comment >= 0)
            line = line.left(comment).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            QStringView name = line.mid(1);
            const qsizetype close = name.indexOf(QLatin1Char(']'));
            // A missing ']' is tolerated: both "[ Info ]" and "[Info" give "Info".
            if (close >= 0)
                name = name.left(close);
            Section section;
            section.name = name.trimmed().toString();
            section.line = number;
            m_sections.append(section);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Entries ahead of the first section have no owner and are dropped.
        if (equals < 0 || m_sections.isEmpty())
            continue;
        // Splits at the first '=', so "a = b = c" gives key "a" and value "b = c". The copies are
        // needed because the views point into text.
        m_sections.last().entries.append({line.left(equals).trimmed().toString(),
                                          line.mid(equals + 1).trimmed().toString()});
    }
    endResetModel();
    // Sent after the reset has ended, so listeners find the new rows.
    emit updated();
}

int QSectionOutline::lineNumber(const QModelIndex &index) const
{
    // An invalid index gives 0, which is also the number of the first line.
    if (!index.isValid() || index.row() >= m_sections.size())
        return 0;
    return m_sections.at(index.row()).line;
}

QModelIndex QSectionOutline::indexForLine(int line) const
{
    int row = -1;
    for (int i = 0; i < m_sections.size() && m_sections.at(i).line <= line; ++i)
        row = i;
    return row < 0 ? QModelIndex() : createIndex(row, 0);
}

bool QSectionOutline::sectionExists(const QString &section) const
{
    for (const Section &s : std::as_const(m_sections)) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString QSectionOutline::findValue(const QString &section, const QString &key) const
{
    // Goes on through later sections of the same name when the first lacks the key; the first
    // match in text order wins. An empty result may mean a missing key or an empty value.
    for (const Section &s : std::as_const(m_sections)) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto &entry : s.entries) {
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return entry.second;
        }
    }
    return QString();
}

void QSectionOutline::setMode(int mode)
{
    // The rows are the same in every mode.
    beginResetModel();
    QSyntaxHierarchy::setMode(mode);
    endResetModel();
}
