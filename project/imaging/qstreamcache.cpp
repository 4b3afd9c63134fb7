/*
 * Keeps byte blocks in pooled entries, in memory or packed end to end in a temporary file, and
 * finds blocks of equal content by checksum. add() and set() both go through store(), which works
 * out the checksum, compresses unfiltered data if asked and picks the place; entryData() reads a
 * block back and undoes the compression or the filter. During a batch new blocks gather in a
 * buffer, which is flushed before a stored block is read from the file or removed from it. The
 * entry pool, the filter table and the two undo stores are shared, and shutdown() takes them down
 * in a fixed order.
 */
#include "imaging/qstreamcache.h"

#include "core/crc64.h"
#include "core/objectpool.h"
#include "imaging/qstreamcachefilter.h"

#include <QDebug>
#include <QDir>

namespace {

// One pool serves every store, so purgeReleased() and the entry counts reach across stores.
ObjectPool<QStreamCacheEntry> &entryPool()
{
    return ObjectPool<QStreamCacheEntry>::instance();
}

// Every store alive, so that shutdown can take its entries away before it
// deletes them: a store destroyed later must not touch deleted entries.
QList<QStreamCache *> &liveStores()
{
    static QList<QStreamCache *> stores;
    return stores;
}

// Zero-initialised before any code runs; filled by registerFilters.
QStreamCacheFilter *filterTable[QStreamCache::FilterCount] = {};

// Made on first request and owned here; shutdown() sets them back to null, so a later request
// makes a fresh store.
QStreamCache *spriteUndo = nullptr;
QStreamCache *soundUndo = nullptr;

// How many bytes a batch gathers before it writes them.
constexpr qsizetype PendingLimit = qsizetype(1) << 20;

quint64 checksum(const QByteArray &bytes)
{
    return crc64(bytes);
}

} // namespace

// Type 1 asks for a temporary file. If it cannot be opened, m_fileOpen is false and store() keeps
// the bytes in memory instead.
QStreamCache::QStreamCache(uint type, const QString &name, bool compress, int level)
    : m_type(type)
    , m_file(QDir::tempPath() + QLatin1Char('/') + name)
    , m_compress(compress)
    , m_level(level)
{
    liveStores().append(this);
    if (m_type == 1) {
        // An unusable temporary folder gives an empty path, which would put
        // the file at the root of the file system.
        m_fileOpen = !QDir::tempPath().isEmpty() && m_file.openUnbuffered();
        if (!m_fileOpen)
            qWarning().noquote() << "Cannot create the temporary file of the data store" << name << "in"
                                 << QDir::tempPath() << "(" << m_file.errorString()
                                 << "); its data is kept in memory.";
    }
}

QStreamCache::~QStreamCache()
{
    // A store that shutdown() has already emptied has no entries left here, so the pool is not
    // touched again.
    detachAll();
    liveStores().removeAll(this);
    if (m_fileOpen)
        m_file.close();
}

QString QStreamCache::fileName() const
{
    return m_fileOpen ? m_file.fileName() : QString();
}

qint64 QStreamCache::fileSize() const
{
    if (!m_fileOpen)
        return 0;
    // Counts the bytes still in the batch buffer as if they were written.
    return m_pending.isEmpty() ? m_file.size() : m_pendingOffset + m_pending.size();
}

QStreamCacheEntry *QStreamCache::add(const QByteArray &bytes, int filter, quintptr param, quint64 crc)
{
    QStreamCacheEntry *entry = entryPool().acquire();
    entry->data.clear();
    entry->inFile = false;
    store(entry, bytes, filter, param, crc);
    m_entries.append(entry);
    return entry;
}

void QStreamCache::set(QStreamCacheEntry *entry, const QByteArray &bytes, int filter, quintptr param, quint64 crc)
{
    if (!entry)
        return;
    // The old bytes must leave the file while offset and storedLength still describe them; store()
    // overwrites both.
    if (entry->inFile)
        removeFromFile(entry);
    entry->data.clear();
    store(entry, bytes, filter, param, crc);
}

void QStreamCache::store(QStreamCacheEntry *entry, const QByteArray &bytes, int filter, quintptr param, quint64 crc)
{
    entry->filter = filter;
    entry->param = param;
    // The checksum covers the decoded bytes, so the same pixels under different filters get the
    // same value. A nonzero crc from the caller is taken as it is and spares the decode; 0 stands
    // for not known.
    if (crc != 0)
        entry->crc = crc;
    else if (filter == NoFilter)
        entry->crc = checksum(bytes);
    else
        entry->crc = checksum(decode(bytes, filter, param));

    // storedForDecoding() uses the same condition to tell whether the bytes need qUncompress(), so
    // the two must agree.
    const QByteArray stored = (m_compress && filter == NoFilter) ? qCompress(bytes, m_level) : bytes;
    entry->storedLength = stored.size();
    entry->rawLength = bytes.size();
    entry->offset = 0;
    entry->inFile = false;

    if (isFileBacked() && m_fileOpen && m_batchDepth > 0) {
        // Offsets are given out before the bytes reach the file: with 1000 bytes in it, blocks of
        // 300 and 200 get offsets 1000 and 1300, which come true when the buffer is written at
        // 1000.
        if (m_pending.isEmpty())
            m_pendingOffset = m_file.size();
        entry->offset = m_pendingOffset + m_pending.size();
        entry->inFile = true;
        entry->data.clear();
        m_pending.append(stored);
        m_pendingEntries.append(entry);
        // The entry is already listed, so if this flush fails it gets its bytes back like the
        // others in the buffer.
        if (m_pending.size() >= PendingLimit)
            flushPending();
        return;
    }
    if (isFileBacked() && m_fileOpen) {
        // Outside a batch nothing is pending, since endBatch() flushes at depth 0, so the file
        // size is the true end of the data.
        const qint64 end = m_file.size();
        bool written = m_file.seek(end);
        if (written)
            written = m_file.write(stored) == stored.size();
        if (written) {
            entry->offset = end;
            entry->inFile = true;
            entry->data.clear();
            return;
        }
        // A full disk or a lost file: keep the bytes rather than an offset
        // that would read back something else later.
        qWarning().noquote() << "Cannot write to the data store's temporary file" << m_file.fileName() << "("
                             << m_file.errorString() << "); the data is kept in memory.";
        // Cuts off a partly written block, so that the next one starts at the old end.
        m_file.resize(end);
    }
    entry->data = stored;
}

// Batches nest. The buffer is written when the outermost one ends, or sooner when it reaches
// PendingLimit or a block in the file is needed.
void QStreamCache::beginBatch()
{
    ++m_batchDepth;
}

void QStreamCache::endBatch()
{
    // A surplus endBatch() is ignored and cannot push the depth below 0.
    if (m_batchDepth > 0 && --m_batchDepth == 0)
        flushPending();
}

void QStreamCache::flushPending()
{
    if (m_pending.isEmpty())
        return;
    const QByteArray pending = m_pending;
    const QList<QStreamCacheEntry *> entries = m_pendingEntries;
    m_pending.clear();
    m_pendingEntries.clear();
    if (m_file.seek(m_pendingOffset) && m_file.write(pending) == pending.size())
        return;
    // A full disk or a lost file: the entries keep their bytes instead.
    qWarning().noquote() << "Cannot write to the data store's temporary file" << m_file.fileName() << "("
                         << m_file.errorString() << "); the data is kept in memory.";
    m_file.resize(m_pendingOffset);
    for (QStreamCacheEntry *entry : entries) {
        // With the buffer meant for offset 1000, an entry of 200 bytes at 1300 takes
        // pending.mid(300, 200).
        entry->data = pending.mid(qsizetype(entry->offset - m_pendingOffset), qsizetype(entry->storedLength));
        entry->inFile = false;
        entry->offset = 0;
    }
}

QByteArray QStreamCache::storedData(QStreamCacheEntry *entry)
{
    if (!entry)
        return QByteArray();
    if (!entry->inFile)
        return entry->data;
    // The bytes may still sit in the batch buffer. A failed flush moves them to entry->data, hence
    // the second look at inFile.
    flushPending();
    if (!entry->inFile)
        return entry->data;
    QByteArray bytes;
    if (m_file.seek(entry->offset))
        bytes = m_file.read(entry->storedLength);
    // A short read gives empty bytes rather than part of a block, which a decoder could not tell
    // from a whole one.
    if (bytes.size() != entry->storedLength) {
        qWarning().noquote() << "Cannot read" << entry->storedLength << "bytes at offset" << entry->offset
                             << "of the data store's temporary file" << m_file.fileName() << "("
                             << m_file.errorString() << ").";
        return QByteArray();
    }
    return bytes;
}

// Expects the bytes as they were given to add(), before any compression, so unfiltered data passes
// straight through. Bytes read back from the store go through decodeStored() instead.
QByteArray QStreamCache::decode(const QByteArray &stored, int filter, quintptr param) const
{
    if (filter == NoFilter)
        return stored;
    QStreamCacheFilter *decoder = QStreamCache::filter(filter);
    if (!decoder) {
        qWarning() << "No decoder registered for data store filter" << filter;
        return QByteArray();
    }
    return decoder->decode(stored, param);
}

QByteArray QStreamCache::entryData(QStreamCacheEntry *entry)
{
    if (!entry)
        return QByteArray();
    return decodeStored(storedForDecoding(entry));
}

// Gathers what decodeStored() needs, so that file access is over before decoding starts. param is
// copied as a number; whatever a decoder reaches through it must still exist by then.
QStreamCache::StoredBytes QStreamCache::storedForDecoding(QStreamCacheEntry *entry)
{
    StoredBytes stored;
    if (!entry)
        return stored;
    stored.bytes = storedData(entry);
    stored.filter = entry->filter;
    stored.param = entry->param;
    stored.packed = entry->filter == NoFilter && m_compress;
    return stored;
}

QByteArray QStreamCache::decodeStored(const StoredBytes &stored)
{
    if (stored.filter != NoFilter) {
        QStreamCacheFilter *decoder = QStreamCache::filter(stored.filter);
        if (!decoder) {
            qWarning() << "No decoder registered for data store filter" << stored.filter;
            return QByteArray();
        }
        return decoder->decode(stored.bytes, stored.param);
    }
    // qUncompress() expects a four-byte length in front, which empty bytes, as after a failed
    // read, do not have.
    if (stored.packed)
        return stored.bytes.isEmpty() ? QByteArray() : qUncompress(stored.bytes);
    return stored.bytes;
}

int QStreamCache::filterId(const QStreamCacheEntry *entry) const
{
    return entry ? entry->filter : -1;
}

// Both entries must belong to this store, since their offsets are read from its file. Different
// checksums settle the matter without a read; equal ones prove nothing, so the bytes are compared
// too.
bool QStreamCache::compare(QStreamCacheEntry *a, QStreamCacheEntry *b)
{
    if (!a || !b)
        return false;
    QByteArray rawA, rawB;
    bool haveA = false, haveB = false;
    // A missing checksum is worked out now and kept in the entry; the have flags spare a second
    // decode further down.
    if (a->crc == 0) {
        rawA = entryData(a);
        haveA = true;
        a->crc = checksum(rawA);
    }
    if (b->crc == 0) {
        rawB = entryData(b);
        haveB = true;
        b->crc = checksum(rawB);
    }
    if (a->crc != b->crc)
        return false;
    // Same encoding and same crc: equal stored bytes mean equal pixels, and
    // comparing them spares two decodes.
    if (!haveA && !haveB && a->filter == b->filter)
        return storedData(a) == storedData(b);
    if (!haveA)
        rawA = entryData(a);
    if (!haveB)
        rawB = entryData(b);
    return !rawA.isEmpty() && rawA == rawB;
}

// raw must be decoded and uncompressed, as entryData() returns it. skip leaves one entry out of
// the search, such as the one raw came from.
QStreamCacheEntry *QStreamCache::findEqual(const QByteArray &raw, const QStreamCacheEntry *skip)
{
    if (raw.isEmpty())
        return nullptr;
    const quint64 crc = checksum(raw);
    for (QStreamCacheEntry *entry : std::as_const(m_entries)) {
        if (entry == skip)
            continue;
        QByteArray other;
        bool haveOther = false;
        // Filled in by the first search that meets the entry, so later searches can pass over it
        // without a read.
        if (entry->crc == 0) {
            other = entryData(entry);
            haveOther = true;
            entry->crc = checksum(other);
        }
        if (entry->crc != crc)
            continue;
        if (!haveOther)
            other = entryData(entry);
        if (other == raw)
            return entry;
    }
    return nullptr;
}

// Closes the gap a block leaves by moving the bytes behind it forward. For 50 bytes at offset 100
// of a 400-byte file, the 250 bytes from 150 on are written at 100, the file shrinks to 350 and an
// entry at 200 moves to 150. The whole tail is held in memory meanwhile, so removing an early
// block costs more than a late one.
void QStreamCache::removeFromFile(QStreamCacheEntry *entry)
{
    // A buffered entry has no bytes in the file yet. If the flush fails, its bytes are in memory
    // and there is nothing to cut out.
    flushPending();
    if (!entry->inFile)
        return;
    entry->inFile = false;
    const qint64 start = entry->offset;
    const qint64 end = start + entry->storedLength;
    const qint64 size = m_file.size();
    QByteArray tail;
    if (end < size) {
        if (m_file.seek(end))
            tail = m_file.read(size - end);
        if (tail.size() != size - end) {
            // The bytes behind cannot be moved; a gap in the file does no harm.
            qWarning().noquote() << "Cannot read the data store's temporary file" << m_file.fileName() << "("
                                 << m_file.errorString() << "); its space is not reclaimed.";
            return;
        }
    }
    bool moved = tail.isEmpty() || (m_file.seek(start) && m_file.write(tail) == tail.size());
    if (!moved) {
        // The tail may now be half overwritten in the file: the entries behind
        // keep their bytes in memory from the copy just read.
        qWarning().noquote() << "Cannot write to the data store's temporary file" << m_file.fileName() << "("
                             << m_file.errorString() << "); the data behind is kept in memory.";
        // tail begins at the old offset end, so with end at 150 an entry at 200 finds its bytes at
        // position 50.
        for (QStreamCacheEntry *other : std::as_const(m_entries)) {
            if (other != entry && other->inFile && other->offset >= end) {
                other->data = tail.mid(other->offset - end, other->storedLength);
                other->inFile = false;
                other->offset = 0;
            }
        }
        // The entries behind have their own bytes now, so nothing from start on is needed any
        // more.
        m_file.resize(start);
        return;
    }
    m_file.resize(start + tail.size());
    // Offsets must follow the moved bytes before the next read; entries in front of the gap keep
    // theirs.
    for (QStreamCacheEntry *other : std::as_const(m_entries)) {
        if (other != entry && other->inFile && other->offset > start)
            other->offset -= entry->storedLength;
    }
}

// The entry returns to the shared pool, where another store may pick it up, so the caller must
// forget its pointer.
void QStreamCache::release(QStreamCacheEntry *entry)
{
    // An entry that is not ours (or was released already) must not reach the
    // pool's free list a second time, or it would be deleted twice.
    if (!entry || !m_entries.contains(entry))
        return;
    if (entry->inFile)
        removeFromFile(entry);
    entry->data.clear();
    entry->inFile = false;
    m_entries.removeAll(entry);
    entryPool().release(entry);
}

// Gives the entries back without touching the file, whose old bytes stay until clear() cuts it to
// 0. The buffer is emptied along with them, or a later flush could write to released entries.
void QStreamCache::detachAll()
{
    m_pending.clear();
    m_pendingEntries.clear();
    while (!m_entries.isEmpty()) {
        QStreamCacheEntry *entry = m_entries.takeFirst();
        entry->data.clear();
        entry->inFile = false;
        entryPool().release(entry);
    }
}

void QStreamCache::clear()
{
    detachAll();
    if (isFileBacked() && m_fileOpen)
        m_file.resize(0);
}

void QStreamCache::purgeReleased()
{
    entryPool().releaseFree();
}

// The undo stores go first, because their destructors hand entries to the pool and strike them off
// the live list. The other stores then let go of their entries but stay alive themselves, and
// after that the pool can be destroyed.
void QStreamCache::shutdown()
{
    delete spriteUndo;
    spriteUndo = nullptr;
    delete soundUndo;
    soundUndo = nullptr;
    for (QStreamCache *cache : std::as_const(liveStores()))
        cache->detachAll();
    entryPool().releaseFree();
    entryPool().destroyAll();
    for (int id = 0; id < FilterCount; ++id) {
        delete filterTable[id];
        filterTable[id] = nullptr;
    }
}

// Takes ownership of filter even when the id is out of range, where it is deleted at once. A
// different object replaces and deletes the old one, so pointers from filter() go stale; setting
// the same object again keeps it.
void QStreamCache::setFilter(int id, QStreamCacheFilter *filter)
{
    if (id <= NoFilter || id >= FilterCount) {
        delete filter;
        return;
    }
    if (filterTable[id] != filter)
        delete filterTable[id];
    filterTable[id] = filter;
}

QStreamCacheFilter *QStreamCache::filter(int id)
{
    return id > NoFilter && id < FilterCount ? filterTable[id] : nullptr;
}

// Has to run before filtered data is added or read: without a decoder decode() returns empty
// bytes, and store() would take the checksum of those.
void QStreamCache::registerFilters()
{
    setFilter(PcxFilter, new QPCXCacheFilter);
    setFilter(Rle8Filter, new QRLE8CacheFilter);
    setFilter(Rle5Filter, new QRLE5CacheFilter);
    setFilter(Lz5Filter, new QLZ5CacheFilter);
    setFilter(PngFilter, new QPNGCacheFilter);
}

QStreamCache *QStreamCache::spriteUndoStore()
{
    // Level -1 is zlib's default compression.
    if (!spriteUndo)
        spriteUndo = new QStreamCache(1, QStringLiteral("sprUndo"), true, -1);
    return spriteUndo;
}

QStreamCache *QStreamCache::soundUndoStore()
{
    if (!soundUndo)
        soundUndo = new QStreamCache(1, QStringLiteral("sndUndo"), true, -1);
    return soundUndo;
}

int QStreamCache::pooledEntryCount()
{
    return int(entryPool().count());
}

// Entries handed back by any store that wait in the pool for reuse or for purgeReleased().
int QStreamCache::releasedEntryCount()
{
    return int(entryPool().freeCount());
}
