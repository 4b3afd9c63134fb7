#include "appearance/qlanguagemanager.h"

#include "core/qxmlparser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>

namespace {
QLanguageManager *programLanguages = nullptr;
}

QLanguageManager::QLanguageManager(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
{
    if (!programLanguages)
        programLanguages = this;
    rescan();
}

QLanguageManager::~QLanguageManager()
{
    removeTranslators();
    if (programLanguages == this)
        programLanguages = nullptr;
}

QLanguageManager *QLanguageManager::instance()
{
    return programLanguages;
}

void QLanguageManager::removeTranslators()
{
    for (const auto &t : m_translators)
        QCoreApplication::removeTranslator(t.get());
    m_translators.clear();
}

void QLanguageManager::rescan()
{
    const QStringList entries = QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    removeTranslators();
    m_infos.clear();
    for (const QString &entry : entries) {
        if (entry.startsWith(QLatin1Char('.')))
            continue;
        QFile file(m_path + QLatin1Char('/') + entry + QStringLiteral("/info.xml"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlParser parser(&file);
        if (!parser.readNextElement("language"))
            continue;
        QLanguageInfo info;
        info.folder = entry;
        QXmlStreamReader &r = parser.reader;
        while (!r.atEnd()) {
            parser.readNext();
            if (parser.token != QXmlStreamReader::StartElement)
                continue;
            const QString value = r.attributes().value(QLatin1String("value")).toString();
            if (r.name() == QLatin1String("name"))
                info.name = value;
            else if (r.name() == QLatin1String("author"))
                info.author = value;
            else if (r.name() == QLatin1String("contact"))
                info.contact = value;
        }
        parser.showError();
        m_infos.append(info);
    }
    setLanguage(m_current);
}

QString QLanguageManager::folder(int i) const
{
    return i >= 0 && i < m_infos.size() ? m_infos.at(i).folder : QString();
}

int QLanguageManager::indexOf(const QString &folder) const
{
    for (int i = 0; i < m_infos.size(); ++i)
        if (m_infos.at(i).folder == folder)
            return i;
    return -1;
}

void QLanguageManager::setLanguage(const QString &folder)
{
    m_current = indexOf(folder) >= 0 ? folder : QString();
    if (m_current.isEmpty())
        return;
    removeTranslators();
    const QDir dir(m_path + QLatin1Char('/') + m_current);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
    for (const QFileInfo &f : files) {
        if (!f.fileName().endsWith(QLatin1String(".qm"), Qt::CaseInsensitive))
            continue;
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(f.absoluteFilePath()))
            QCoreApplication::installTranslator(translator.get());
        m_translators.push_back(std::move(translator));
    }
    emit langChanged();
}
