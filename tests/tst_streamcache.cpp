/*
 * Checks QStreamCache, which keeps blocks of bytes in memory or in a temporary file, and
 * QSpriteImageRecord, which keeps an image as an entry of such a store. The helpers build
 * predictable bytes and sprites; the tests add them to a store and compare raw data, stored bytes,
 * crc and file offsets with values worked out separately. Each test makes its own store, but
 * filters, released entries and the undo stores are reached through static functions and outlive a
 * single test. So order matters: the filters are registered before the first test, and the test
 * that shuts everything down comes last.
 */
#include "testpaths.h"
#include "core/crc64.h"
#include "imaging/spritecodecs.h"
#include "imaging/qspriteimagerecord.h"
#include "imaging/qstreamcache.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>
#include <QtTest>

#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// The i / 7 term keeps bytes 256 places apart different, so data read from a wrong offset does not
// match by chance. With seed 3, index 100 gives 300 + 14 = 314, which the mask cuts to 58.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * seed + i / 7) & 0xFF);
    return bytes;
}

// Same crc the store is expected to keep in an entry. It covers the raw bytes, never the packed or
// encoded ones.
quint64 checksum(const QByteArray &bytes)
{
    return crc64(bytes);
}

// An indexed sprite with a few runs and a few single pixels.
QImage spriteImage(int width = 9, int height = 5)
{
    // The pixels start out uninitialised, and setPixel below writes only real pixels. With the
    // default width of 9 each row takes 12 bytes, so 3 fill bytes per row hold arbitrary values.
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    // All 256 colours are filled in so that every index setPixel is given is valid.
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, i / 2);
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint(x < 4 ? 7 : (x * 3 + y) % 31));
    return image;
}

// The raw form in which the store holds an image: rows with their fill bytes set to zero, without
// the colour table.
QByteArray pixelRows(const QImage &image)
{
    return imagePixelRows(image);
}

QByteArray pcxBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A helper that returns a value cannot use QVERIFY, which returns from a void function, so a
    // broken fixture ends the whole run.
    if (!encodePcx(image, &buffer))
        qFatal("cannot encode a PCX fixture");
    return bytes;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, so moving a slot changes the
// static state the later ones find.
class TestStreamCache : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before all tests. Without the filters, entries added as PCX, RLE,
    // LZ5 or PNG could not be decoded.
    void initTestCase()
    {
        QStreamCache::registerFilters();
    }

    // Qt Test pairs this table with storesKeepBytes by its name and runs that test once for each
    // row. Type 0 keeps data in memory, type 1 in a file.
    void storesKeepBytes_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<bool>("compress");
        QTest::newRow("memory") << 0u << false;
        QTest::newRow("memory, compressed") << 0u << true;
        QTest::newRow("file") << 1u << false;
        QTest::newRow("file, compressed") << 1u << true;
    }

    // Raw data comes back exactly as added, stored packed when the store compresses.
    void storesKeepBytes()
    {
        QFETCH(uint, type);
        QFETCH(bool, compress);
        QStreamCache store(type, "tst_cache", compress, -1);
        QCOMPARE(store.fileName().isEmpty(), type == 0);

        // The inputs cover a long pattern, bytes that pack well, nothing at all, and a block so
        // short that packing makes it longer.
        const QList<QByteArray> inputs = {pattern(5000, 3), QByteArray(2000, 'x'), QByteArray(), pattern(17, 11)};
        QList<QStreamCacheEntry *> entries;
        for (const QByteArray &bytes : inputs)
            entries << store.add(bytes, QStreamCache::NoFilter, 0);
        QCOMPARE(store.entries(), entries);

        qint64 storedTotal = 0;
        for (int i = 0; i < inputs.size(); ++i) {
            QStreamCacheEntry *entry = entries.at(i);
            // The store was built with the same -1 that is given to qCompress here, so the packed
            // bytes can be compared exactly. Packing an empty array still yields a few bytes,
            // which is why the stored length of the empty input is not always 0.
            const QByteArray stored = compress ? qCompress(inputs.at(i), -1) : inputs.at(i);
            QCOMPARE(store.entryData(entry), inputs.at(i));
            QCOMPARE(store.storedData(entry), stored);
            QCOMPARE(entry->crc, checksum(inputs.at(i)));
            QCOMPARE(entry->rawLength, qint64(inputs.at(i).size()));
            QCOMPARE(entry->storedLength, qint64(stored.size()));
            // In memory the entry itself holds the stored bytes; with a file it holds none. Only
            // an unpacked empty input leaves a memory entry without data.
            QCOMPARE(entry->data.isEmpty(), type == 1 || stored.isEmpty());
            // Entries lie back to back in the order they were added. Uncompressed, the offsets are
            // 0, 5000, 7000 and 7000, the empty entry taking no room, and the file ends at 7017.
            QCOMPARE(entry->offset, type == 1 ? storedTotal : 0);
            storedTotal += stored.size();
        }
        QCOMPARE(store.fileSize(), type == 1 ? storedTotal : 0);
        QCOMPARE(store.storedData(nullptr), QByteArray());
        QCOMPARE(store.filterId(nullptr), -1);

        store.clear();
        QVERIFY(store.entries().isEmpty());
        QCOMPARE(store.fileSize(), 0);
    }

    void encodedDataIsNeverPacked()
    {
        // The store compresses, yet data added with a filter must be stored as given, since it is
        // already in an encoded form.
        QStreamCache store(1, "tst_cache", true, -1);
        const QImage image = spriteImage();
        const QByteArray pcx = pcxBytes(image);
        // A parameter of 0 is enough for PCX, whose header carries the image size.
        QStreamCacheEntry *entry = store.add(pcx, QStreamCache::PcxFilter, 0);
        QCOMPARE(store.storedData(entry), pcx);
        QCOMPARE(store.filterId(entry), int(QStreamCache::PcxFilter));
        QCOMPARE(store.entryData(entry), pixelRows(decodePcx(pcx)));
        // The crc belongs to the decoded rows, not to the PCX bytes. This lets entries with
        // different encodings be matched.
        QCOMPARE(entry->crc, checksum(pixelRows(decodePcx(pcx))));
    }

    void givenCrcIsKept()
    {
        QStreamCache store(0, "tst_cache", false, -1);
        // The fourth argument replaces the computed crc and is not checked against the data. A
        // later set without it computes the crc afresh.
        QStreamCacheEntry *entry = store.add("abc", QStreamCache::NoFilter, 0, 42);
        QCOMPARE(entry->crc, quint64(42));
        store.set(entry, "abcd", QStreamCache::NoFilter, 0);
        QCOMPARE(entry->crc, checksum("abcd"));
    }

    // The file never holds gaps: a released entry's bytes are cut out and the
    // entries behind move down.
    void releaseCompactsFile()
    {
        QStreamCache store(1, "tst_cache", false, -1);
        const QByteArray a = pattern(100, 3), b = pattern(250, 5), c = pattern(40, 7);
        QStreamCacheEntry *ea = store.add(a, 0, 0);
        QStreamCacheEntry *eb = store.add(b, 0, 0);
        QStreamCacheEntry *ec = store.add(c, 0, 0);
        // 100 + 250 + 40 bytes, with b at offset 100 and c at 350. Releasing a moves both down by
        // 100.
        QCOMPARE(store.fileSize(), 390);

        store.release(ea);
        QCOMPARE(store.fileSize(), 290);
        QCOMPARE(eb->offset, 0);
        QCOMPARE(ec->offset, 250);
        QCOMPARE(store.entryData(eb), b);
        QCOMPARE(store.entryData(ec), c);
        // Reading the file by its name shows that the moved bytes have really reached it and that
        // nothing is left over at the end.
        QCOMPARE(readAll(store.fileName()), b + c);

        // The last entry has nothing behind it to move, so the file only gets shorter.
        store.release(ec);
        QCOMPARE(store.fileSize(), 250);
        QCOMPARE(eb->offset, 0);
        QCOMPARE(store.entries(), QList<QStreamCacheEntry *>{eb});

        // Releasing twice, or an entry of another store, changes nothing.
        const int released = QStreamCache::releasedEntryCount();
        store.release(ec);
        QCOMPARE(QStreamCache::releasedEntryCount(), released);
    }

    void setReplacesInPlace()
    {
        QStreamCache store(1, "tst_cache", true, -1);
        const QByteArray a = pattern(300, 3), b = pattern(200, 5), c = pattern(100, 9), d = pattern(700, 13);
        QStreamCacheEntry *ea = store.add(a, 0, 0);
        QStreamCacheEntry *eb = store.add(b, 0, 0);
        QStreamCacheEntry *ec = store.add(c, 0, 0);
        // The new data is longer than the old, so it cannot go into the same gap. The old bytes
        // are cut out and the new ones appended: the file then holds a, c, d, while the list of
        // entries keeps its order.
        store.set(eb, d, 0, 0);
        QCOMPARE(store.entries(), (QList<QStreamCacheEntry *>{ea, eb, ec}));
        QCOMPARE(store.entryData(ea), a);
        QCOMPARE(store.entryData(eb), d);
        QCOMPARE(store.entryData(ec), c);
        QCOMPARE(store.fileSize(), ea->storedLength + eb->storedLength + ec->storedLength);
        QVERIFY(eb->offset > ec->offset);
    }

    void releasedEntriesAreRecycled()
    {
        QStreamCache first(0, "tst_cache", false, -1);
        QStreamCache second(1, "tst_cache", true, -1);
        QStreamCacheEntry *entry = first.add("first", 0, 0);
        first.release(entry);
        QCOMPARE(entry->crc, checksum("first")); // kept until reused
        QStreamCacheEntry *reused = second.add("second", 0, 0);
        // Released entries are shared between stores: the second store hands out the very object
        // the first one gave up, although their types differ. A pointer kept after release may
        // therefore come to describe other data.
        QCOMPARE(reused, entry);
        QCOMPARE(second.entryData(reused), QByteArray("second"));

        second.release(reused);
        // Counted while at least one released entry exists, so that the purge must make the number
        // smaller.
        const int pooled = QStreamCache::pooledEntryCount();
        QVERIFY(QStreamCache::releasedEntryCount() >= 1);
        QStreamCache::purgeReleased();
        QCOMPARE(QStreamCache::releasedEntryCount(), 0);
        QVERIFY(QStreamCache::pooledEntryCount() < pooled);
    }

    void compareAndFindEqual()
    {
        QStreamCache store(1, "tst_cache", true, -1);
        const QByteArray x = pattern(500, 3), y = pattern(500, 5);
        QStreamCacheEntry *e1 = store.add(x, 0, 0);
        QStreamCacheEntry *e2 = store.add(y, 0, 0);
        QStreamCacheEntry *e3 = store.add(x, 0, 0);
        QVERIFY(store.compare(e1, e3));
        QVERIFY(!store.compare(e1, e2));
        QCOMPARE(store.findEqual(x), e1);
        // The second argument names an entry to leave out, which makes it possible to look for a
        // duplicate of an entry already in the store.
        QCOMPARE(store.findEqual(x, e1), e3);
        QCOMPARE(store.findEqual(y), e2);
        QCOMPARE(store.findEqual(pattern(500, 7)), nullptr);

        // Two empty entries with equal crc and filter compare equal, but an
        // empty raw array is never found.
        QStreamCacheEntry *empty1 = store.add(QByteArray(), 0, 0, 7);
        QStreamCacheEntry *empty2 = store.add(QByteArray(), 0, 0, 7);
        QVERIFY(store.compare(empty1, empty2));
        QCOMPARE(store.findEqual(QByteArray()), nullptr);

        // A crc not yet known is computed on the way.
        e2->crc = 0;
        QCOMPARE(store.findEqual(y), e2);
        QCOMPARE(e2->crc, checksum(y));
    }

    // Equal pixels are equal raw data whatever the encoding.
    void decodeThroughFilters()
    {
        QStreamCache store(1, "tst_cache", true, -1);
        const QImage image = spriteImage();
        const QByteArray rows = pixelRows(image);

        // Declared after the store, so they are destroyed before it.
        QSpriteImageRecord pcxRecord(&store), rleRecord(&store), lz5Record(&store), pngRecord(&store);
        for (QSpriteImageRecord *record : {&pcxRecord, &rleRecord, &lz5Record, &pngRecord})
            record->info = {quint16(image.width()), quint16(image.height()), quint32(QImage::Format_Indexed8)};

        QStreamCacheEntry *pcx = store.add(pcxBytes(image), QStreamCache::PcxFilter, pcxRecord.param());
        QStreamCacheEntry *rle = store.add(encodeRle8(image), QStreamCache::Rle8Filter, rleRecord.param());
        QStreamCacheEntry *lz5 = store.add(encodeLz5(image, true), QStreamCache::Lz5Filter, lz5Record.param());
        QStreamCacheEntry *png = store.add(encodePng(image), QStreamCache::PngFilter, pngRecord.param());
        for (QStreamCacheEntry *entry : {pcx, rle, lz5, png}) {
            QCOMPARE(store.entryData(entry), rows);
            QCOMPARE(entry->crc, checksum(rows));
        }
        QVERIFY(store.compare(pcx, rle));
        // With the PCX entry left out, the first match in order of adding is the RLE one.
        QCOMPARE(store.findEqual(rows, pcx), rle);

        // Raw data of the same pixels matches too.
        QStreamCacheEntry *raw = store.add(rows, QStreamCache::NoFilter, 0);
        QVERIFY(store.compare(raw, png));

        // Without its record a decoder that needs the size gives nothing.
        QStreamCacheEntry *orphan = store.add(encodeRle8(image), QStreamCache::Rle8Filter, 0);
        QCOMPARE(store.entryData(orphan), QByteArray());
    }

    // A batch writes its entries to the file in one piece, and anything that
    // reads or moves the file in between sees them all the same.
    void batchedAdds()
    {
        QStreamCache store(1, "tst_cache", false, -1);
        const QByteArray a = pattern(300, 3), b = pattern(700, 5), c = pattern(50, 7);
        store.beginBatch();
        QStreamCacheEntry *ea = store.add(a, 0, 0);
        QStreamCacheEntry *eb = store.add(b, 0, 0);
        // The size counts batched bytes at once, 300 + 700 here, whether or not they have been
        // written.
        QCOMPARE(store.fileSize(), a.size() + b.size());
        QCOMPARE(store.entryData(eb), b); // written before it is read
        QStreamCacheEntry *ec = store.add(c, 0, 0);
        store.beginBatch(); // nested: only the outermost end writes
        store.endBatch();
        // Here c is still waiting to be written at offset 1000. Cutting out the 300 bytes of a
        // must move its place to 700 as well, or it would end up behind a gap.
        store.release(ea); // moves the others down, c included
        store.endBatch();
        QVERIFY(eb->inFile && ec->inFile);
        QCOMPARE(store.fileSize(), b.size() + c.size());
        QCOMPARE(eb->offset, 0);
        QCOMPARE(ec->offset, b.size());
        QCOMPARE(store.entryData(ec), c);
        QCOMPARE(store.entryData(eb), b);
    }

    // The fill bytes at the end of each row of an 8-bit image are not pixels:
    // images that differ only there are equal data, whatever else they held.
    void rowFillIsNotPixels()
    {
        QStreamCache store(0, "tst_cache", true, -1);
        const QImage image = spriteImage(9, 5); // rows of 9 pixels in 12 bytes
        // Built by hand from 9 pixels and 3 zero bytes per row, 60 bytes in all, so the check does
        // not rest on imagePixelRows.
        QByteArray expected;
        for (int y = 0; y < image.height(); ++y)
            expected += QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)), 9) + QByteArray(3, '\0');

        QImage dirty[2] = {image.copy(), image.copy()};
        const char fill[2] = {char(0x11), char(0xEE)};
        for (int k = 0; k < 2; ++k) {
            for (int y = 0; y < image.height(); ++y)
                std::memset(dirty[k].bits() + y * dirty[k].bytesPerLine() + 9, fill[k], 3);
        }
        QSpriteImageRecord a(&store), b(&store), pcxRecord(&store), rleRecord(&store);
        QVERIFY(a.setImage(dirty[0]));
        QVERIFY(b.setImage(dirty[1]));
        QCOMPARE(store.entryData(a.entry), expected);
        QCOMPARE(a.entry->crc, b.entry->crc);
        QVERIFY(store.compare(a.entry, b.entry));
        // The match was added before the entry left out, so the search has to cover the whole
        // list, not only what follows that entry.
        QCOMPARE(store.findEqual(store.entryData(b.entry), b.entry), a.entry);

        for (QSpriteImageRecord *record : {&pcxRecord, &rleRecord})
            record->info = {9, 5, quint32(QImage::Format_Indexed8)};
        QStreamCacheEntry *pcx = store.add(pcxBytes(dirty[1]), QStreamCache::PcxFilter, pcxRecord.param());
        QStreamCacheEntry *rle = store.add(encodeRle8(dirty[0]), QStreamCache::Rle8Filter, rleRecord.param());
        // The crc is read straight after add, without a call to entryData, so add itself must have
        // set it.
        QCOMPARE(pcx->crc, a.entry->crc);
        QCOMPARE(rle->crc, a.entry->crc);
        QVERIFY(store.compare(pcx, rle));
        QVERIFY(store.compare(rle, a.entry));
        // The image rebuilt from the store has clean fill bytes too.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(b.toImage().constBits()), expected.size()), expected);
    }

    void imageRecord()
    {
        QStreamCache store(1, "tst_cache", true, -1);
        // Not deleted here: the record starts with one reference, and the test does not touch it
        // after the last release.
        auto *record = new QSpriteImageRecord(&store);
        QCOMPARE(record->refCount, 1);
        QVERIFY(record->toImage().isNull());

        QImage image(5, 3, QImage::Format_ARGB32);
        image.fill(qRgba(10, 20, 30, 40));
        QVERIFY(record->setImage(image));
        QCOMPARE(record->info.width, quint16(5));
        QCOMPARE(record->info.height, quint16(3));
        QCOMPARE(record->info.format, quint32(QImage::Format_ARGB32));
        QCOMPARE(record->toImage(), image);
        QCOMPARE(record->bytes(false), pixelRows(image));
        QCOMPARE(record->bytes(true), qCompress(pixelRows(image), -1));

        QStreamCacheEntry *entry = record->entry;
        const QImage other = spriteImage();
        QVERIFY(record->setImage(other));
        // A second setImage replaces the data of the same entry, so pointers to it stay good.
        QCOMPARE(record->entry, entry);
        // Only the rows are compared, because the stored data has no colour table and QImage's own
        // comparison would look at it.
        QCOMPARE(pixelRows(record->toImage()), pixelRows(other));
        // Width is a quint16, which ends at 65535, so 70000 must be refused instead of being cut
        // short.
        QVERIFY(!record->setImage(QImage(70000, 1, QImage::Format_Indexed8)));

        record->addRef();
        record->release();
        QCOMPARE(store.entries().size(), 1);
        record->release(); // the last reference releases the entry
        QVERIFY(store.entries().isEmpty());
        QCOMPARE(store.fileSize(), 0);
    }

    void undoStoresBuiltOnFirstUse()
    {
        QStreamCache *sprites = QStreamCache::spriteUndoStore();
        QCOMPARE(QStreamCache::spriteUndoStore(), sprites);
        QCOMPARE(sprites->type(), 1u);
        QVERIFY(sprites->isCompressed());
        QVERIFY(QFileInfo(sprites->fileName()).fileName().startsWith("sprUndo"));
        QVERIFY(QFileInfo(QStreamCache::soundUndoStore()->fileName()).fileName().startsWith("sndUndo"));
        QVERIFY(QStreamCache::soundUndoStore() != sprites);
    }

    // Without a usable temporary folder a file-backed store keeps its data in memory.
    void noTemporaryFile()
    {
        QTemporaryFile notAFolder;
        QVERIFY(notAFolder.open());
        const QByteArray saved = qgetenv("TMPDIR");
        // An ordinary file takes the place of the folder, so no file can be created inside it.
        qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot create the temporary file"));
        QStreamCache store(1, "tst_cache", false, -1);
        // Restored right after the constructor and before any check, since a failing QVERIFY
        // returns at once and would leave later tests with the bad folder. An empty saved value is
        // treated as unset.
        if (saved.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", saved);
        QVERIFY(store.fileName().isEmpty());
        const QByteArray bytes = pattern(3000, 3);
        QStreamCacheEntry *entry = store.add(bytes, 0, 0);
        QCOMPARE(store.entryData(entry), bytes);
        store.release(entry);
    }

#ifdef Q_OS_UNIX
    // A full disk: the bytes that do not fit stay in memory and read back right,
    // also while other entries are cut out of the file around them.
    void failedWriteKeepsData()
    {
        QStreamCache store(1, "tst_cache", false, -1);
        const QByteArray a = pattern(3000, 3), b = pattern(6000, 5), c = pattern(2000, 7), d = pattern(500, 9);
        QStreamCacheEntry *ea = store.add(a, 0, 0);

        struct rlimit old;
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        // By default the signal for exceeding the file size limit ends the process. Ignored, it
        // lets the write fail with an error the store can handle.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = old;
        // Only the soft limit is lowered, so the old value can be set again without special
        // rights. With a in the file, 1096 bytes remain: b (6000) and c (2000) do not fit, d (500)
        // does.
        limit.rlim_cur = 4096;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
        const QRegularExpression full("Cannot write to the data store's temporary file");
        QTest::ignoreMessage(QtWarningMsg, full); // the second entry
        QTest::ignoreMessage(QtWarningMsg, full); // the third
        QStreamCacheEntry *eb = store.add(b, 0, 0);
        QStreamCacheEntry *ec = store.add(c, 0, 0);
        QStreamCacheEntry *ed = store.add(d, 0, 0);
        // Lifted before the checks, so that an early return cannot leave the limit on the process.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(ea->inFile);
        QVERIFY(!eb->inFile);
        QVERIFY(!ec->inFile);
        QVERIFY(ed->inFile);
        // Failed entries take no room: d follows a directly, giving 3500 bytes, whatever part of b
        // or c was written before the error.
        QCOMPARE(store.fileSize(), a.size() + d.size());
        QCOMPARE(store.entryData(ea), a);
        QCOMPARE(store.entryData(eb), b);
        QCOMPARE(store.entryData(ec), c);
        QCOMPARE(store.entryData(ed), d);

        store.release(ea);
        QCOMPARE(store.fileSize(), d.size());
        QCOMPARE(store.entryData(eb), b);
        QCOMPARE(store.entryData(ed), d);
        // This entry has no bytes in the file, so releasing it must cut nothing out; otherwise d
        // would be damaged.
        store.release(eb);
        QCOMPARE(store.entryData(ec), c);
        QCOMPARE(store.entryData(ed), d);
    }
#endif

    // A file that lost bytes under the store gives empty data, not wrong data.
    void failedReadGivesNothing()
    {
        QStreamCache store(1, "tst_cache", false, -1);
        QStreamCacheEntry *a = store.add(pattern(100, 3), 0, 0);
        QStreamCacheEntry *b = store.add(pattern(100, 5), 0, 0);
        // The first entry fills bytes 0 to 99 and the second 100 to 199, so half of the second is
        // left. Those 50 bytes must not be returned as if they were the entry.
        QVERIFY(QFile::resize(store.fileName(), 150));
        QCOMPARE(store.entryData(a), pattern(100, 3));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot read 100 bytes at offset 100"));
        QCOMPARE(store.entryData(b), QByteArray());
    }

    // Stores still alive at shutdown lose their entries first, so that their
    // destruction afterwards touches nothing that was deleted.
    void shutdownDetachesLiveStores()
    {
        // Held by pointer so that the store can be destroyed on purpose after the shutdown.
        auto store = std::make_unique<QStreamCache>(1, "tst_cache", true, -1);
        store->add(pattern(100, 3), 0, 0);
        // Gives a shared undo store an entry too, so the shutdown has to deal with both kinds of
        // store.
        QStreamCache::spriteUndoStore()->add(pattern(10, 3), 0, 0);
        QStreamCache::shutdown();
        QVERIFY(store->entries().isEmpty());
        QCOMPARE(QStreamCache::pooledEntryCount(), 0);
        // The filters are gone from here on, so a test placed after this one could not decode
        // encoded entries.
        QCOMPARE(QStreamCache::filter(QStreamCache::PcxFilter), nullptr);
        store.reset();
    }
};

// QImage needs no GUI application, so the tests run without a display. The moc file is included
// below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestStreamCache)
#include "tst_streamcache.moc"
