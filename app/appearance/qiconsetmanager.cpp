#include "appearance/qiconsetmanager.h"

#include "core/qxmlparser.h"

#include <QFile>

namespace {
QIconsetManager *programIconsets = nullptr;
}

QIconsetManager::QIconsetManager(const QString &path)
    : QSetFolders(path)
{
    programIconsets = this;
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

QString QIconsetManager::iconFile(const QString &name) const
{
    auto it = m_icons.constFind(name);
    if (it == m_icons.constEnd() || current().isEmpty())
        return QString();
    return currentFolder() + *it;
}

QIcon QIconsetManager::icon(const QString &name) const
{
    const QString file = iconFile(name);
    return file.isEmpty() ? QIcon() : QIcon(file);
}

void QIconsetManager::applyIconset(const QString &name)
{
    if (name == current() || !choose(name))
        return;
    m_icons.clear();
    QFile file(currentFolder() + QStringLiteral("Iconset.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlParser parser(&file);
    if (!parser.readNextElement("iconset"))
        return;
    while (!parser.reader.atEnd()) {
        parser.readNext();
        if (parser.token == QXmlStreamReader::StartElement && parser.reader.name() == QLatin1String("icon")) {
            const QXmlStreamAttributes a = parser.reader.attributes();
            m_icons.insert(a.value(QLatin1String("name")).toString(), a.value(QLatin1String("file")).toString());
        }
    }
    parser.showError();
}
