#ifndef OBJECTPOOL_H
#define OBJECTPOOL_H

#include <QList>
#include <QSet>

#include <utility>

// A pool of recycled objects of one class. Objects that are made and dropped
// in large numbers (text elements, outline nodes, data-store entries) are
// handed back here instead of being deleted, and the next acquire() takes the
// most recently released one again. The pool owns every object it made; the
// owner of a pool trims it with releaseFree() when projects close and empties
// it with destroyAll() at the end of the program.
//
// GUI thread only; no locking.
template <typename T>
class ObjectPool
{
public:
    ObjectPool() = default;
    ~ObjectPool() { destroyAll(); }

    ObjectPool(const ObjectPool &) = delete;
    ObjectPool &operator=(const ObjectPool &) = delete;

    // The program-wide pool of T, for classes that keep a single pool.
    static ObjectPool &instance()
    {
        static ObjectPool pool;
        return pool;
    }

    // An object ready for use: the last one released, unchanged, or a new
    // default-constructed one when none is free.
    T *acquire()
    {
        if (!m_free.isEmpty())
            return m_free.takeLast();
        T *object = new T();
        m_objects.append(object);
        return object;
    }

    // Hands an object back for reuse. The pool does not touch it: the caller
    // resets what must not survive before releasing. Release an object at
    // most once between two acquisitions.
    void release(T *object)
    {
        if (object)
            m_free.append(object);
    }

    // Deletes the objects waiting on the free list; objects in use stay.
    // A pointer the pool did not make is dropped from the free list, never
    // deleted, and one released twice is deleted once.
    void releaseFree()
    {
        if (m_free.isEmpty())
            return;
        const QList<T *> free = std::exchange(m_free, {});
        const QSet<T *> freeSet(free.cbegin(), free.cend());
        QSet<T *> removed;
        qsizetype kept = 0;
        for (qsizetype i = 0; i < m_objects.size(); ++i) {
            T *object = m_objects.at(i);
            if (freeSet.contains(object))
                removed.insert(object);
            else
                m_objects[kept++] = object;
        }
        m_objects.resize(kept);
        // In release order, each of our objects once.
        for (T *object : free) {
            if (removed.remove(object))
                delete object;
        }
    }

    // Deletes every object of the pool, in the order they were made. Meant for
    // the end of the program, when no object is in use any more.
    void destroyAll()
    {
        const QList<T *> objects = std::exchange(m_objects, {});
        m_free.clear();
        for (T *object : objects)
            delete object;
    }

    // Every object the pool made and has not deleted, in use or free.
    qsizetype count() const { return m_objects.size(); }
    // Objects waiting for reuse.
    qsizetype freeCount() const { return m_free.size(); }

private:
    QList<T *> m_objects;
    QList<T *> m_free;
};

#endif // OBJECTPOOL_H
