/*
 * Checks crc64() against fixed results and against a slow bitwise form computed on the same bytes.
 * The fixed rows pin both forms to known values, so a mistake shared by the two still shows.
 * Generated bytes then compare them over many start offsets and lengths, and the last test covers
 * input without data.
 */
#include "core/crc64.h"

#include <QtTest>

// Bit by bit, straight from the definition, to check the table-driven form.
static quint64 crc64Bitwise(const QByteArray &data)
{
    // All bits start set and nothing is inverted at the end, so empty data returns
    // 0xFFFFFFFFFFFFFFFF.
    quint64 crc = ~quint64(0);
    for (const char ch : data) {
        // Without the cast, a negative char would be sign-extended and flip the upper bits as
        // well.
        crc ^= quint8(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ Q_UINT64_C(0x95AC9329AC4BC9B5) : crc >> 1;
    }
    return crc;
}

class TestCrc64 : public QObject
{
    Q_OBJECT
private slots:
    void knownValues_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<quint64>("crc");
        QTest::newRow("empty") << QByteArray() << Q_UINT64_C(0xFFFFFFFFFFFFFFFF);
        QTest::newRow("abc") << QByteArray("abc") << Q_UINT64_C(0xF10896EFC03E0514);
        QTest::newRow("check string") << QByteArray("123456789") << Q_UINT64_C(0xCAA717168609F281);
    }

    void knownValues()
    {
        QFETCH(QByteArray, data);
        QFETCH(quint64, crc);
        QCOMPARE(crc64(reinterpret_cast<const uchar *>(data.constData()), data.size()), crc);
        QCOMPARE(crc64(data), crc);
        QCOMPARE(crc64Bitwise(data), crc);
    }

    // Every length and alignment around the eight-byte steps.
    void matchesBitwiseDefinition()
    {
        QByteArray data(300, Qt::Uninitialized);
        quint32 seed = 12345;
        for (char &ch : data) {
            // The fixed seed and wrapping unsigned arithmetic give the same bytes on each run.
            seed = seed * 1103515245u + 12345u;
            ch = char(seed >> 16);
        }
        for (int offset = 0; offset < 8; ++offset) {
            for (int length = 0; length + offset <= 80; ++length) {
                // The bitwise form gets a copy, while p points into data itself to keep the
                // shifted alignment.
                const QByteArray part = data.mid(offset, length);
                const auto *p = reinterpret_cast<const uchar *>(data.constData()) + offset;
                QCOMPARE(crc64(p, length), crc64Bitwise(part));
            }
        }
        QCOMPARE(crc64(data), crc64Bitwise(data));
    }

    void noDataGivesInitialValue()
    {
        const uchar byte = 'x';
        QCOMPARE(crc64(nullptr, 0), Q_UINT64_C(0xFFFFFFFFFFFFFFFF));
        // A null pointer counts as no data even with a positive length, and so does a negative
        // length.
        QCOMPARE(crc64(nullptr, 5), Q_UINT64_C(0xFFFFFFFFFFFFFFFF));
        QCOMPARE(crc64(&byte, -1), Q_UINT64_C(0xFFFFFFFFFFFFFFFF));
    }
};

QTEST_GUILESS_MAIN(TestCrc64)
#include "tst_crc64.moc"
