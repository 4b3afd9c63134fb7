#include "thumbnails/qthumbmodel.h"

#include "sprites/qsprite.h"
#include "sprites/qsprites.h"
#include "sprites/qspritetypes.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace {

// How long one slice of reading may hold the main thread.
const qint64 sliceMilliseconds = 5;
// Images handed to one worker job.
const int jobImages = 32;
// The rows read before anything else, more than a panel shows at once: the
// reading waits until their pictures are in, so that the workers scale them
// while the window's thread is free.
const int firstScreenRows = 2 * jobImages;
// Pictures of the list before let go by each slice.
const int retiredPerSlice = 512;

// The scaling threads leave one core to the window's own thread.
QThreadPool &scalers()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

} // namespace

// The workers hand their pictures back through it; once the model is gone
// they drop them.
struct QThumbModel::Guard
{
    QMutex mutex;
    QThumbModel *model = nullptr;
};

QThumbModel::QThumbModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_guard(std::make_shared<Guard>())
{
    m_guard->model = this;
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &QThumbModel::readSlice);
}

QThumbModel::~QThumbModel()
{
    QMutexLocker lock(&m_guard->mutex);
    m_guard->model = nullptr;
}

int QThumbModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant QThumbModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return QVariant();
    const Item &item = m_items.at(index.row());
    if (role == Qt::DecorationRole)
        return item.pixmap;
    if (role == Qt::DisplayRole)
        return item.number;
    return QVariant();
}

int QThumbModel::indexNumber(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row).number : -1;
}

QImage QThumbModel::thumbnail(const QImage &image, int size)
{
    if (image.isNull())
        return QImage();
    const int side = qBound(1, size, 1024);
    // The fast step only ever shrinks a large picture, or enlarges one that
    // fits in the thumbnail (whose pixels then stay blocks): a sprite between
    // the two goes straight to the smooth step instead of being blown up to
    // four times the size first. Nested truncations give the same size.
    const bool large = image.width() > 4 * side || image.height() > 4 * side;
    const bool small = image.width() <= side && image.height() <= side;
    if (!large && !small)
        return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.scaled(4 * side, 4 * side, Qt::KeepAspectRatio, Qt::FastTransformation)
        .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void QThumbModel::fill(QSprites *sprites, int group, int size)
{
    // Pictures still on their way belong to the old list.
    ++m_generation;
    m_slices.stop();
    if (!m_items.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(m_items.size()) - 1);
        m_retired += std::exchange(m_items, {});
        endRemoveRows();
    }
    m_sprites = sprites;
    m_size = qBound(1, size, 1024);
    m_next = 0;
    m_done = 0;
    QVector<Item> items;
    if (sprites) {
        const QList<QSprite *> &all = sprites->sprites();
        for (int i = 0; i < all.size(); ++i) {
            const QSprite *s = all.at(i);
            if (int(s->itemGroup()) == group)
                items.append({QPixmap(), int(s->itemIndex()), i, group});
        }
    }
    if (!items.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(items.size()) - 1);
        m_items = items;
        endInsertRows();
        // The first screen comes without waiting for the event loop.
        m_firstScreen = true;
        readSlice();
    } else {
        m_firstScreen = false;
        m_retired.clear();
        emit completed();
    }
}

void QThumbModel::readSlice()
{
    QElapsedTimer clock;
    clock.start();
    QVector<Scaled> images;
    int skipped = 0;
    // Reading needs the archive, which lives on this thread; scaling does not.
    const auto handOver = [this, &images, &skipped]() {
        if (images.isEmpty() && skipped == 0)
            return;
        const quint64 generation = m_generation;
        const int size = m_size;
        std::shared_ptr<Guard> guard = m_guard;
        scalers().start([guard, generation, size, images, skipped]() mutable {
            for (Scaled &s : images)
                s.image = thumbnail(s.image, size);
            QMutexLocker lock(&guard->mutex);
            if (QThumbModel *model = guard->model)
                QMetaObject::invokeMethod(
                    model, [model, generation, images, skipped]() { model->takeScaled(generation, images, skipped); },
                    Qt::QueuedConnection);
        });
        images.clear();
        skipped = 0;
    };
    if (!m_firstScreen && !m_retired.isEmpty())
        m_retired.resize(std::max<qsizetype>(0, m_retired.size() - retiredPerSlice));
    const int end = m_firstScreen ? std::min<int>(firstScreenRows, int(m_items.size())) : int(m_items.size());
    while (m_next < end && (m_firstScreen || clock.elapsed() < sliceMilliseconds)) {
        const int row = m_next++;
        const Item &item = m_items.at(row);
        // The archive may have changed or gone since the list was made.
        const QSprite *s = m_sprites ? m_sprites->at(uint(item.position)) : nullptr;
        QImage image;
        if (s && int(s->itemGroup()) == item.group && int(s->itemIndex()) == item.number)
            image = s->image(Remapped);
        if (image.isNull())
            ++skipped;
        else
            images.append({row, image});
        if (images.size() >= jobImages)
            handOver();
    }
    handOver();
    // After the first screen, the next slice starts once its pictures are in.
    if (!m_firstScreen && (m_next < m_items.size() || !m_retired.isEmpty()))
        m_slices.start();
}

void QThumbModel::takeScaled(quint64 generation, const QVector<Scaled> &scaled, int skipped)
{
    if (generation != m_generation)
        return;
    int first = int(m_items.size());
    int last = -1;
    for (const Scaled &s : scaled) {
        if (s.row < 0 || s.row >= m_items.size())
            continue;
        m_items[s.row].pixmap = QPixmap::fromImage(s.image);
        first = qMin(first, s.row);
        last = qMax(last, s.row);
    }
    const bool wasComplete = isComplete();
    m_done += int(scaled.size()) + skipped;
    if (m_firstScreen && m_done >= std::min<int>(firstScreenRows, int(m_items.size()))) {
        m_firstScreen = false;
        m_slices.start();
    }
    if (last >= first)
        emit dataChanged(index(first), index(last), {Qt::DecorationRole});
    if (!wasComplete && isComplete())
        emit completed();
}
