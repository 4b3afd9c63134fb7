#ifndef SFFFLOOR_H
#define SFFFLOOR_H

#include <QByteArray>
#include <QString>

#include <time.h>

// The clock of the ratios to the floor: processor time of the calling thread,
// which a busy machine disturbs far less than the wall clock.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Wall-clock time, for work that other threads share, and the processor time
// of the whole process, which counts their work too.
inline double wallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The floor of opening an SFF: one bare decode of the file by the plain C
// reader built into the benchmark (sffref_main), timed with threadSeconds().
// Benchmarks built without it get -1 and leave their ratios out.
#ifdef ZANDREL_SFF_FLOOR
extern "C" int sffref_main(int argc, char **argv);
#endif

inline double sffFloorSeconds(const QString &path)
{
#ifdef ZANDREL_SFF_FLOOR
    QByteArray file = path.toLocal8Bit();
    char program[] = "sffref";
    char timing[] = "-t";
    char once[] = "1";
    char *argv[] = {program, timing, once, file.data(), nullptr};
    const double start = threadSeconds();
    const int result = sffref_main(4, argv);
    const double elapsed = threadSeconds() - start;
    return result == 0 ? elapsed : -1.0;
#else
    Q_UNUSED(path);
    return -1.0;
#endif
}

#endif // SFFFLOOR_H
