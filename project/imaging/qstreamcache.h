#ifndef QSTREAMCACHE_H
#define QSTREAMCACHE_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryFile>

class QStreamCacheFilter;

// The temporary file of a file-backed store, opened without the device's write
// buffer: a write that fails must fail at once, not leave bytes in a buffer
// that a later flush would put at some other place of the file.
class QStreamCacheFile : public QTemporaryFile
{
public:
    using QTemporaryFile::QTemporaryFile;
    bool openUnbuffered() { return open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

// One piece of data held by a store. Entries come from one program-wide pool
// and are recycled: a released entry keeps its crc, filter, param and lengths
// until the next add in any store takes it again.
struct QStreamCacheEntry
{
    QByteArray data;        // the stored bytes while they are held in memory
    quint64 crc = 0;        // CRC-64 of the raw bytes; 0 until computed
    int filter = 0;         // decoder id, 0 for raw data
    quintptr param = 0;     // handed to the decoder; a QSpriteImageRecord* for sprite images
    qint64 offset = 0;      // position of the stored bytes in the store's temporary file
    qint64 storedLength = 0;
    qint64 rawLength = 0;
    // True while the stored bytes lie in the temporary file. A file-backed
    // store keeps an entry in memory instead when its file cannot take the
    // bytes (no file, disk full), so nothing depends on the write succeeding.
    bool inFile = false;
};

// The store of encoded sprite images and sound samples: keeps bytes in memory
// (type 0) or in a temporary file (any other type), optionally zlib-packed,
// recognises equal data by the CRC-64 of the decoded bytes and decodes on
// demand through the registered filters.
class QStreamCache
{
public:
    enum FilterId { NoFilter = 0, PcxFilter = 1, Rle8Filter = 2, Rle5Filter = 3, Lz5Filter = 4, PngFilter = 5 };
    static const int FilterCount = 6;

    QStreamCache(uint type, const QString &name, bool compress, int level = -1);
    ~QStreamCache();

    QStreamCache(const QStreamCache &) = delete;
    QStreamCache &operator=(const QStreamCache &) = delete;

    uint type() const { return m_type; }
    bool isCompressed() const { return m_compress; }
    int level() const { return m_level; }
    bool isFileBacked() const { return m_type != 0; }
    const QList<QStreamCacheEntry *> &entries() const { return m_entries; }
    // Path of the temporary file; empty for a memory store or when it could not be opened.
    QString fileName() const;
    // Current size of the temporary file (0 for a memory store).
    qint64 fileSize() const;

    // While a batch is open, a file-backed store gathers the bytes of new
    // entries and writes them to its file in large pieces (at the latest when
    // the batch ends, or before anything reads or moves the file), instead of
    // one write per entry. Entries whose piece cannot be written keep their
    // bytes in memory. Batches nest; the outermost end writes.
    void beginBatch();
    void endBatch();

    QStreamCacheEntry *add(const QByteArray &bytes, int filter, quintptr param, quint64 crc = 0);
    void set(QStreamCacheEntry *entry, const QByteArray &bytes, int filter, quintptr param, quint64 crc = 0);
    // The decoded ("raw") bytes; empty when the stored bytes cannot be read or decoded.
    QByteArray entryData(QStreamCacheEntry *entry);
    // An entry's stored bytes with what decoding them takes, read here so
    // that the decoding can run on other threads (decodeStored).
    struct StoredBytes
    {
        QByteArray bytes;
        int filter = NoFilter;
        quintptr param = 0;
        bool packed = false; // zlib-packed raw bytes (filter 0 of a packing store)
    };
    StoredBytes storedForDecoding(QStreamCacheEntry *entry);
    // The raw bytes of what storedForDecoding gave, as entryData gives them.
    // Touches no store: safe on any thread once the filters are registered.
    static QByteArray decodeStored(const StoredBytes &stored);
    // The bytes as stored (packed or encoded); empty for a null entry.
    QByteArray storedData(QStreamCacheEntry *entry);
    // The entry's filter id, -1 for a null entry.
    int filterId(const QStreamCacheEntry *entry) const;
    bool compare(QStreamCacheEntry *a, QStreamCacheEntry *b);
    QStreamCacheEntry *findEqual(const QByteArray &raw, const QStreamCacheEntry *skip = nullptr);
    void release(QStreamCacheEntry *entry);
    void clear();

    // Deletes the entries that wait in the pool for reuse.
    static void purgeReleased();
    // At program end: detaches every entry from the stores still alive, deletes
    // the undo stores, every entry and the filters.
    static void shutdown();

    // The filter table owns its filters; setting a slot deletes the filter it held.
    static void setFilter(int id, QStreamCacheFilter *filter);
    static QStreamCacheFilter *filter(int id);
    static void registerFilters();

    // The program-wide stores of the sprite and sound undo commands, built on first use.
    static QStreamCache *spriteUndoStore();
    static QStreamCache *soundUndoStore();

    // Counts of the entry pool, for diagnostics and tests.
    static int pooledEntryCount();
    static int releasedEntryCount();

private:
    void store(QStreamCacheEntry *entry, const QByteArray &bytes, int filter, quintptr param, quint64 crc);
    QByteArray decode(const QByteArray &stored, int filter, quintptr param) const;
    void removeFromFile(QStreamCacheEntry *entry);
    // Writes the bytes gathered by a batch to the file.
    void flushPending();
    void detachAll();

    uint m_type;
    QList<QStreamCacheEntry *> m_entries;
    QStreamCacheFile m_file;
    bool m_compress;
    int m_level;
    bool m_fileOpen = false;
    int m_batchDepth = 0;
    QByteArray m_pending;                       // bytes of a batch not yet in the file
    qint64 m_pendingOffset = 0;                 // where they go in the file
    QList<QStreamCacheEntry *> m_pendingEntries; // the entries whose bytes they are
};

#endif // QSTREAMCACHE_H
