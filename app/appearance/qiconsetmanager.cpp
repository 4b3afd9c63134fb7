#include "appearance/qiconsetmanager.h"

#include "core/qxmlparser.h"

#include <QDir>
#include <QFile>

namespace {
QIconsetManager *programIconsets = nullptr;
}

QIconsetManager::QIconsetManager(const QString &path)
    : m_path(path)
{
    programIconsets = this;
    rescan();
}

QIconsetManager::~QIconsetManager()
{
    if (programIconsets == this)
        programIconsets = nullptr;
}

QIconsetManager *QIconsetManager::instance()
{
    return programIconsets;
}

void QIconsetManager::rescan()
{
    m_names = QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString QIconsetManager::iconFile(const QString &name) const
{
    auto it = m_icons.constFind(name);
    if (it == m_icons.constEnd() || m_current.isEmpty())
        return QString();
    return m_path + QLatin1Char('/') + m_current + QLatin1Char('/') + *it;
}

QIcon QIconsetManager::icon(const QString &name) const
{
    const QString file = iconFile(name);
    return file.isEmpty() ? QIcon() : QIcon(file);
}

void QIconsetManager::applyIconset(const QString &name)
{
    {
        if (name == m_current)
            return;
        m_current.clear();
        if (m_names.contains(name))
            m_current = name;
        if (m_current.isEmpty())
            return;
        m_icons.clear();
        QFile file(m_path + QLatin1Char('/') + m_current + QStringLiteral("/Iconset.xml"));
        if (file.open(QIODevice::ReadOnly)) {
            QXmlParser parser(&file);
            if (parser.readNextElement("iconset")) {
                while (!parser.reader.atEnd()) {
                    parser.readNext();
                    if (parser.token == QXmlStreamReader::StartElement
                        && parser.reader.name() == QLatin1String("icon")) {
                        const QXmlStreamAttributes a = parser.reader.attributes();
                        m_icons.insert(a.value(QLatin1String("name")).toString(),
                                       a.value(QLatin1String("file")).toString());
                    }
                }
                parser.showError();
            }
        }
    }
}
