#include "appearance/qsetfolders.h"

#include <QDir>

QSetFolders::QSetFolders(const QString &path)
    : m_path(path)
{
    rescan();
}

void QSetFolders::rescan()
{
    m_names = QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

bool QSetFolders::choose(const QString &name)
{
    m_current = m_names.contains(name) ? name : QString();
    return !m_current.isEmpty();
}

QString QSetFolders::currentFolder() const
{
    return m_path + QLatin1Char('/') + m_current + QLatin1Char('/');
}
