/*
 * Tests a pool that hands out slots of one size from larger slabs and gives emptied slabs back,
 * except for one. Slots are filled with a number and read back later, so an overlap shows as a
 * spoiled pattern. A slot's address gives its slab, which lets a test keep its own count of the
 * slabs in use and compare it with the pool's. The cases cover reuse, several orders of return,
 * return from another thread, and two threads working at once.
 */
#include "text/qlinerecordpool.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

enum class Order { InOrder, Reverse, Shuffled, ShuffledOnOtherThread };

// Clears the low bits of the address, which works only if SlabSize is a power of two and slabs are
// aligned to it. Were it 65536, a slot at 0x12345 would give 0x10000.
quintptr slabOf(const void *slot)
{
    return quintptr(slot) & ~quintptr(QLineRecordPool::SlabSize - 1);
}

// Fills a slot with a pattern of its number, so that two slots that overlap
// spoil each other's.
void stamp(void *slot, size_t size, quint32 number)
{
    // Writes whole four-byte numbers, ten of them in a 40-byte slot. A remainder shorter than four
    // bytes would stay unwritten, and the check skips it in the same way.
    for (size_t at = 0; at + sizeof number <= size; at += sizeof number)
        std::memcpy(static_cast<char *>(slot) + at, &number, sizeof number);
}

bool stamped(const void *slot, size_t size, quint32 number)
{
    for (size_t at = 0; at + sizeof number <= size; at += sizeof number) {
        quint32 value;
        std::memcpy(&value, static_cast<const char *>(slot) + at, sizeof value);
        if (value != number)
            return false;
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Order)

class TestLineRecordPool : public QObject
{
    Q_OBJECT
private slots:
    void reusesAGivenBackSlot()
    {
        QLineRecordPool pool(40);
        void *a = pool.allocate();
        void *b = pool.allocate();
        void *c = pool.allocate();
        pool.deallocate(b);
        QCOMPARE(pool.slabCount(), size_t(1));
        // The slot given back last comes out again at the same address, with no second slab.
        QCOMPARE(pool.allocate(), b);
        // A null pointer is accepted and changes nothing.
        pool.deallocate(nullptr);
        for (void *slot : {a, b, c})
            pool.deallocate(slot);
        // The empty slab is kept for the next slot, and only the one.
        QCOMPARE(pool.slabCount(), size_t(1));
        void *again = pool.allocate();
        QCOMPARE(slabOf(again), slabOf(a));
        pool.deallocate(again);
        QCOMPARE(pool.slabCount(), size_t(1));
    }

    // Slots never overlap, and each slab is kept exactly while one of its
    // slots is handed out (besides one empty slab kept once a slab empties),
    // whatever the order, or the thread, they come back in.
    void slabsFollowTheirSlots_data()
    {
        QTest::addColumn<int>("slotSize");
        QTest::addColumn<int>("fullSlabs");
        QTest::addColumn<int>("extra");
        QTest::addColumn<Order>("order");
        QTest::newRow("one slot") << 40 << 0 << 1 << Order::InOrder;
        QTest::newRow("one full slab") << 40 << 1 << 0 << Order::InOrder;
        QTest::newRow("a slab and one slot") << 40 << 1 << 1 << Order::Reverse;
        QTest::newRow("several slabs in order") << 40 << 3 << 7 << Order::InOrder;
        QTest::newRow("several slabs in reverse") << 40 << 3 << 7 << Order::Reverse;
        QTest::newRow("several slabs shuffled") << 40 << 4 << 100 << Order::Shuffled;
        QTest::newRow("32-byte slots shuffled") << 32 << 3 << 1 << Order::Shuffled;
        QTest::newRow("large slots shuffled") << 4096 << 5 << 3 << Order::Shuffled;
        QTest::newRow("freed on another thread") << 40 << 3 << 11 << Order::ShuffledOnOtherThread;
    }
    void slabsFollowTheirSlots()
    {
        QFETCH(int, slotSize);
        QFETCH(int, fullSlabs);
        QFETCH(int, extra);
        QFETCH(Order, order);
        QLineRecordPool pool{size_t(slotSize)};
        // Sized by the pool's own slots per slab, so the rows fit any slab size. Three full slabs
        // and 7 extra slots need four slabs.
        const size_t count = size_t(fullSlabs) * pool.slotsPerSlab() + size_t(extra);
        std::vector<void *> handedOut;
        std::set<quintptr> slabs;
        for (size_t i = 0; i < count; ++i) {
            void *slot = pool.allocate();
            QVERIFY(slot);
            QCOMPARE(quintptr(slot) % sizeof(void *), quintptr(0));
            stamp(slot, size_t(slotSize), quint32(i));
            handedOut.push_back(slot);
            slabs.insert(slabOf(slot));
        }
        QCOMPARE(pool.slabCount(), size_t(fullSlabs + (extra > 0 ? 1 : 0)));
        QCOMPARE(slabs.size(), pool.slabCount());
        // Checked only after all slots are filled, because a later slot may be the one that
        // overwrites an earlier one.
        for (size_t i = 0; i < count; ++i)
            QVERIFY2(stamped(handedOut[i], size_t(slotSize), quint32(i)), qPrintable(QString::number(i)));

        if (order == Order::Reverse)
            std::reverse(handedOut.begin(), handedOut.end());
        if (order == Order::Shuffled || order == Order::ShuffledOnOtherThread)
            std::shuffle(handedOut.begin(), handedOut.end(), std::mt19937(12345));

        if (order == Order::ShuffledOnOtherThread) {
            std::thread other([&] {
                for (void *slot : handedOut)
                    pool.deallocate(slot);
            });
            other.join();
            // While the other thread runs the count is not looked at. After the join everything is
            // back, so only the spare slab may remain.
            QCOMPARE(pool.slabCount(), size_t(1));
            return;
        }
        // The slots in use on each slab.
        std::map<quintptr, int> live;
        for (void *slot : handedOut)
            ++live[slabOf(slot)];
        // Turns true when the first slab empties and stays so. With four slabs, the first to empty
        // leaves 3 in use + 1 spare = 4 held, the second 2 + 1 = 3, and the last 0 + 1 = 1.
        bool spare = false;
        for (void *slot : handedOut) {
            pool.deallocate(slot);
            // Only the address is used here; the slot's memory is no longer ours to read.
            const auto it = live.find(slabOf(slot));
            if (--it->second == 0) {
                live.erase(it);
                spare = true;
            }
            const size_t held = live.size() + (spare ? 1 : 0);
            if (pool.slabCount() != held)
                QFAIL(qPrintable(QStringLiteral("%1 slabs held, %2 expected").arg(pool.slabCount()).arg(held)));
        }
        QCOMPARE(pool.slabCount(), size_t(1));
    }

    // Two documents on two threads make and delete their lines at once.
    void twoThreadsAtOnce()
    {
        QLineRecordPool pool(40);
        // Either thread may set this, so it is atomic. A test macro inside the worker would only
        // return from the lambda, so the verdict waits until both are joined.
        std::atomic<bool> spoiled{false};
        const auto work = [&](quint32 tag) {
            std::vector<void *> mine;
            std::mt19937 random(tag);
            for (int round = 0; round < 200; ++round) {
                for (int i = 0; i < 300; ++i) {
                    void *slot = pool.allocate();
                    // A thread marks all its slots with the same tag, so this finds slots shared
                    // between the threads, not overlaps within one.
                    stamp(slot, 40, tag);
                    mine.push_back(slot);
                }
                std::shuffle(mine.begin(), mine.end(), random);
                // The size shrinks as slots are popped, so a round returns about a third and not
                // half: of 300 slots, 100 go and 200 stay. The number kept settles near 600.
                for (size_t i = 0; i < mine.size() / 2; ++i) {
                    if (!stamped(mine.back(), 40, tag))
                        spoiled = true;
                    pool.deallocate(mine.back());
                    mine.pop_back();
                }
            }
            for (void *slot : mine) {
                if (!stamped(slot, 40, tag))
                    spoiled = true;
                pool.deallocate(slot);
            }
        };
        std::thread first(work, 1u);
        std::thread second(work, 2u);
        first.join();
        second.join();
        QVERIFY(!spoiled);
        // Both threads have returned everything, so one spare slab is left, however their calls
        // were interleaved.
        QCOMPARE(pool.slabCount(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestLineRecordPool)
#include "tst_linerecordpool.moc"
