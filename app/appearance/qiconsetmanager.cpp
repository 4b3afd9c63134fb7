#include "appearance/qiconsetmanager.h"

#include "core/qxmlparser.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QSvgRenderer>

#include <memory>

// Whether vector files of the set parse, one parse per file while the set is
// in force: many names share a picture, and buttons ask while they are sized,
// also on pages no one has opened yet. A file changed since its parse is
// parsed again.
class QSvgChecks
{
public:
    bool isValid(const QString &file)
    {
        const QFileInfo info(file);
        // Nothing to parse: as empty as the toolkit's icon of it.
        if (!info.isFile() || info.size() == 0)
            return false;
        const QDateTime modified = info.lastModified();
        auto it = m_checks.constFind(file);
        if (it != m_checks.constEnd() && it->size == info.size() && it->modified == modified)
            return it->valid;
        const bool valid = QSvgRenderer(file).isValid();
        m_checks.insert(file, {modified, info.size(), valid});
        return valid;
    }

private:
    struct Check
    {
        QDateTime modified;
        qint64 size = 0;
        bool valid = false;
    };
    QHash<QString, Check> m_checks;
};

namespace {
QIconsetManager *programIconsets = nullptr;

// An icon read from its file when first drawn or measured: every action gets
// its icon at start-up, and reading a vector icon parses the whole file,
// while most icons wait in menus no one has opened yet.
class QDeferredIconEngine : public QIconEngine
{
public:
    QDeferredIconEngine(const QString &file, std::shared_ptr<QSvgChecks> checks)
        : m_file(file)
        , m_checks(std::move(checks))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override
    {
        if (m_read || !m_file.endsWith(QLatin1String(".svg")))
            return icon().isNull();
        // The toolkit's vector icon holds the file when it parses whole, and
        // making that icon parses the file twice: one parse answers the same.
        if (m_svgState == SvgUnknown)
            m_svgState = m_checks->isValid(m_file) ? SvgValid : SvgInvalid;
        return m_svgState == SvgInvalid;
    }
    QString key() const override { return QStringLiteral("QDeferredIconEngine"); }
    QIconEngine *clone() const override { return new QDeferredIconEngine(*this); }

private:
    QIcon &icon()
    {
        if (!m_read) {
            m_read = true;
            m_icon = QIcon(m_file);
        }
        return m_icon;
    }

    enum SvgState { SvgUnknown, SvgValid, SvgInvalid };

    QString m_file;
    std::shared_ptr<QSvgChecks> m_checks;
    QIcon m_icon;
    bool m_read = false;
    SvgState m_svgState = SvgUnknown;
};
} // namespace

QIconsetManager::QIconsetManager(const QString &path)
    : QSetFolders(path)
    , m_svgChecks(std::make_shared<QSvgChecks>())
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
    // One icon per name while the set is in force: lists ask again on every
    // paint, and a copy shares the pixmaps the first one drew.
    if (current().isEmpty())
        return QIcon();
    auto cached = m_cache.constFind(name);
    if (cached != m_cache.constEnd())
        return *cached;
    const QString file = iconFile(name);
    const QIcon made = file.isEmpty() ? QIcon() : QIcon(new QDeferredIconEngine(file, m_svgChecks));
    m_cache.insert(name, made);
    return made;
}

void QIconsetManager::applyIconset(const QString &name)
{
    if (name == current())
        return;
    const bool chosen = choose(name);
    m_cache.clear();
    m_svgChecks = std::make_shared<QSvgChecks>();
    if (!chosen)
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
