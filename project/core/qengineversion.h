#ifndef QENGINEVERSION_H
#define QENGINEVERSION_H

#include <QtGlobal>

// An engine version packed into one word: major in bits 24 to 31, minor in
// bits 16 to 23 (1.0 is 0x01000000, 1.1 is 0x01010000); 0 means no version.
// The syntax processors take it as their flags word.

constexpr quint32 engineVersion(quint32 major, quint32 minor)
{
    return (major & 0xffu) << 24 | (minor & 0xffu) << 16;
}

constexpr quint32 engineVersionMajor(quint32 version)
{
    return version >> 24;
}

constexpr quint32 engineVersionMinor(quint32 version)
{
    return (version >> 16) & 0xffu;
}

#endif // QENGINEVERSION_H
