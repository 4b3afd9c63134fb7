/*
 * Checks the life cycle of pooled objects: acquire hands out a new or recycled object, release
 * puts it back among the free ones, and releaseFree, destroyAll and the pool's destructor delete.
 * Item adjusts one static counter as it is constructed and destroyed, so a test can compare what
 * the pool reports in count() and freeCount() with what really exists. The counter is reset before
 * each test.
 */
#include "core/objectpool.h"

#include <QtTest>

namespace {

// Counts live instances so that the tests see exactly what the pool deletes.
struct Item
{
    static int alive;
    int value = 0;
    Item() { ++alive; }
    ~Item() { --alive; }
};
int Item::alive = 0;

} // namespace

class TestObjectPool : public QObject
{
    Q_OBJECT
private slots:
    void init() { Item::alive = 0; }

    // count() covers objects in use as well as free ones, so it stays at 1 across the first
    // release and the second acquire, while freeCount() goes from 1 back to 0.
    void reusesLastReleased()
    {
        ObjectPool<Item> pool;
        Item *a = pool.acquire();
        QVERIFY(a);
        QCOMPARE(pool.count(), 1);
        a->value = 7;
        pool.release(a);
        QCOMPARE(pool.freeCount(), 1);
        // Handed back unchanged: the owner resets what must not survive.
        Item *again = pool.acquire();
        QCOMPARE(again, a);
        QCOMPARE(again->value, 7);
        QCOMPARE(pool.count(), 1);
        QCOMPARE(pool.freeCount(), 0);

        Item *b = pool.acquire();
        Item *c = pool.acquire();
        QVERIFY(b != a && c != a && b != c);
        pool.release(b);
        pool.release(c);
        // Last in, first out: b and then c were released, so c comes back first.
        QCOMPARE(pool.acquire(), c);
        QCOMPARE(pool.acquire(), b);
        QCOMPARE(Item::alive, 3);
    }

    void releaseFreeDeletesOnlyFreeObjects()
    {
        ObjectPool<Item> pool;
        QList<Item *> items;
        for (int i = 0; i < 5; ++i)
            items << pool.acquire();
        for (int i = 0; i < 5; ++i)
            items[i]->value = i;
        // Released out of order, which leaves 1 and 2 in use. Once releaseFree has run, pointers
        // 0, 3 and 4 dangle and must not be read.
        pool.release(items[3]);
        pool.release(items[0]);
        pool.release(items[4]);

        pool.releaseFree();
        QCOMPARE(Item::alive, 2);
        QCOMPARE(pool.count(), 2);
        QCOMPARE(pool.freeCount(), 0);
        // The objects in use are untouched.
        QCOMPARE(items[1]->value, 1);
        QCOMPARE(items[2]->value, 2);

        // With no free object left, acquire has to construct one, which raises the counter from 2
        // to 3.
        Item *fresh = pool.acquire();
        QCOMPARE(Item::alive, 3);
        QCOMPARE(fresh->value, 0);
        QCOMPARE(pool.count(), 3);

        // Freed later, the survivors go as well.
        pool.release(items[1]);
        pool.release(items[2]);
        pool.release(fresh);
        pool.releaseFree();
        QCOMPARE(Item::alive, 0);
        QCOMPARE(pool.count(), 0);
    }

    void releaseFreeWithNothingFree()
    {
        ObjectPool<Item> pool;
        pool.releaseFree();
        Item *a = pool.acquire();
        Item *b = pool.acquire();
        pool.releaseFree();
        QCOMPARE(Item::alive, 2);
        QCOMPARE(pool.count(), 2);
        pool.release(a);
        pool.release(b);
    }

    void misuseNeverDeletesTwice()
    {
        ObjectPool<Item> pool;
        Item *a = pool.acquire();
        pool.release(a);
        // A second entry for a among the free objects would make releaseFree delete it twice.
        pool.release(a);
        Item stranger;
        pool.release(&stranger);
        pool.release(nullptr);
        pool.releaseFree();
        QCOMPARE(pool.count(), 0);
        QCOMPARE(pool.freeCount(), 0);
        QCOMPARE(Item::alive, 1); // only the stranger, which the pool never owned
    }

    void destroyAll()
    {
        ObjectPool<Item> pool;
        Item *a = pool.acquire();
        pool.acquire();
        pool.acquire();
        pool.release(a);
        // One object is free and two are in use at this point; destroyAll deletes both kinds.
        pool.destroyAll();
        QCOMPARE(Item::alive, 0);
        QCOMPARE(pool.count(), 0);
        QCOMPARE(pool.freeCount(), 0);
        // A second call, and the pool's own destruction, find nothing left.
        pool.destroyAll();
        QCOMPARE(Item::alive, 0);
    }

    void destructorDeletesEverything()
    {
        {
            ObjectPool<Item> pool;
            Item *a = pool.acquire();
            pool.acquire();
            pool.release(a);
            QCOMPARE(Item::alive, 2);
        }
        QCOMPARE(Item::alive, 0);
    }

    void instanceIsOnePoolPerClass()
    {
        ObjectPool<Item> &pool = ObjectPool<Item>::instance();
        QCOMPARE(&pool, &ObjectPool<Item>::instance());
        Item *a = pool.acquire();
        pool.release(a);
        QCOMPARE(ObjectPool<Item>::instance().acquire(), a);
        // The shared pool outlives this test, so it is emptied here; a is still in use and is
        // deleted with it.
        pool.destroyAll();
        QCOMPARE(Item::alive, 0);
    }
};

QTEST_GUILESS_MAIN(TestObjectPool)
#include "tst_objectpool.moc"
