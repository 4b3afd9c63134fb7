#ifndef FUZZDRAW_H
#define FUZZDRAW_H

// The random source of one script's generation: the same seed gives the same
// draws wherever the project's one standard library runs.

#include <QString>

#include <initializer_list>
#include <random>

class FuzzDraw
{
public:
    explicit FuzzDraw(quint64 seed)
        : m_random(seed)
    {
    }

    // A whole number from 0 to n - 1; 0 for n of 1 or less.
    int below(int n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, size_t N>
    QString pickOf(const T (&items)[N])
    {
        return QString::fromUtf8(items[below(int(N))]);
    }
    QString pick(std::initializer_list<const char *> items)
    {
        return QString::fromUtf8(*(items.begin() + below(int(items.size()))));
    }

private:
    std::mt19937_64 m_random;
};

#endif // FUZZDRAW_H
