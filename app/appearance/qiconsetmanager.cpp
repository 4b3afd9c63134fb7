#include "appearance/qiconsetmanager.h"

#include "core/qxmlparser.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <atomic>
#include <memory>

// The vector files of the set, each parsed once while the set is in force:
// many names share a picture, buttons ask whether their icon is empty while
// they are sized (also on pages no one has opened yet), and every size and
// mode of an icon is drawn from that one parse. A file changed since its
// parse is parsed again.
class QSvgParses
{
public:
    struct Parse
    {
        QDateTime modified;
        qint64 size = 0;
        bool valid = false;
        // Null when the file does not parse, and for an animated picture,
        // whose kept parse would run its clock (and a timer) between drawings.
        std::shared_ptr<QSvgRenderer> renderer;
        // Names this parse's drawings in the pixmap cache, which outlives a
        // set and its parses.
        quint64 serial = 0;
    };

    // The parse of the file as it is on disk now; never null.
    std::shared_ptr<const Parse> parse(const QString &file)
    {
        const QFileInfo info(file);
        // Nothing to parse: as empty as the toolkit's icon of it.
        if (!info.isFile() || info.size() == 0)
            return std::make_shared<const Parse>();
        const QDateTime modified = info.lastModified();
        auto it = m_parses.constFind(file);
        if (it != m_parses.constEnd() && (*it)->size == info.size() && (*it)->modified == modified)
            return *it;
        static std::atomic<quint64> lastSerial{0};
        auto made = std::make_shared<Parse>();
        made->modified = modified;
        made->size = info.size();
        made->serial = ++lastSerial;
        auto renderer = std::make_shared<QSvgRenderer>(file);
        made->valid = renderer->isValid();
        if (made->valid && !renderer->animated())
            made->renderer = std::move(renderer);
        m_parses.insert(file, made);
        return made;
    }

private:
    QHash<QString, std::shared_ptr<const Parse>> m_parses;
};

namespace {
QIconsetManager *programIconsets = nullptr;

// An icon read from its file when first drawn or measured: every action gets
// its icon at start-up, while most icons wait in menus no one has opened yet.
class QDeferredIconEngine : public QIconEngine
{
public:
    explicit QDeferredIconEngine(const QString &file)
        : m_file(file)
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
    bool isNull() override { return icon().isNull(); }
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

    QString m_file;
    QIcon m_icon;
    bool m_read = false;
};

// A vector icon drawn from the set's parse of its file, the way the toolkit's
// own vector icon draws it (which parses the file again for every size and
// mode it is asked for): the picture fitted into the size asked for, keeping
// its proportions, on a transparent ground; other modes than Normal as the
// style makes them from it.
class QVectorIconEngine : public QIconEngine
{
public:
    QVectorIconEngine(const QString &file, std::shared_ptr<QSvgParses> parses)
        : m_file(file)
        , m_parses(std::move(parses))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        QSize pixmapSize = rect.size();
        if (painter->device())
            pixmapSize *= painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(pixmapSize, mode, state));
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap pm = pixmap(size, mode, state);
        return pm.isNull() ? QSize() : pm.size();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override
    {
        first();
        return !m_valid;
    }
    QString key() const override { return QStringLiteral("QVectorIconEngine"); }
    QIconEngine *clone() const override { return new QVectorIconEngine(*this); }

private:
    // Like the toolkit's icon of the file, an icon is empty or not by the
    // file as it was when first asked.
    void first()
    {
        if (!m_parse) {
            m_parse = m_parses->parse(m_file);
            m_valid = m_parse->valid;
        }
    }
    static QString cacheKey(quint64 serial, const QSize &size, QIcon::Mode mode, QIcon::State state)
    {
        return QStringLiteral("zandrel_svgicon_%1_%2x%3_%4_%5")
            .arg(serial)
            .arg(size.width())
            .arg(size.height())
            .arg(int(mode))
            .arg(int(state));
    }

    QString m_file;
    std::shared_ptr<QSvgParses> m_parses;
    // The latest parse drawn from; null until first asked.
    std::shared_ptr<const QSvgParses::Parse> m_parse;
    bool m_valid = false;
};

QPixmap QVectorIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    first();
    if (!m_valid)
        return QPixmap();
    QPixmap pm;
    if (QPixmapCache::find(cacheKey(m_parse->serial, size, mode, state), &pm))
        return pm;
    // A drawing not made yet is made from the file as it is now, as the
    // toolkit's icon would read it again.
    m_parse = m_parses->parse(m_file);
    if (!m_parse->valid)
        return QPixmap();
    const QString key = cacheKey(m_parse->serial, size, mode, state);
    if (QPixmapCache::find(key, &pm))
        return pm;
    std::shared_ptr<QSvgRenderer> renderer = m_parse->renderer;
    if (!renderer) {
        renderer = std::make_shared<QSvgRenderer>(m_file);
        if (!renderer->isValid())
            return QPixmap();
    }
    QSize actual = renderer->defaultSize();
    if (!actual.isNull())
        actual.scale(size, Qt::KeepAspectRatio);
    if (actual.isEmpty())
        return QPixmap();
    QImage image(actual, QImage::Format_ARGB32_Premultiplied);
    image.fill(0x00000000);
    QPainter painter(&image);
    renderer->render(&painter);
    painter.end();
    pm = QPixmap::fromImage(image);
    if (mode != QIcon::Normal && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QStyleOption option(0);
        option.palette = QGuiApplication::palette();
        const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        if (!generated.isNull())
            pm = generated;
    }
    QPixmapCache::insert(key, pm);
    return pm;
}
} // namespace

QIconsetManager::QIconsetManager(const QString &path)
    : QSetFolders(path)
    , m_svgParses(std::make_shared<QSvgParses>())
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
    QIcon made;
    if (file.endsWith(QLatin1String(".svg")))
        made = QIcon(new QVectorIconEngine(file, m_svgParses));
    else if (!file.isEmpty())
        made = QIcon(new QDeferredIconEngine(file));
    m_cache.insert(name, made);
    return made;
}

void QIconsetManager::applyIconset(const QString &name)
{
    if (name == current())
        return;
    const bool chosen = choose(name);
    m_cache.clear();
    m_svgParses = std::make_shared<QSvgParses>();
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
