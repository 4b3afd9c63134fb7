/*
 * Computes a 64-bit checksum from lookup tables built at compile time. The main loop folds in
 * eight bytes per step and a byte-wise loop takes the zero to seven left over, with the same
 * result as going byte by byte throughout.
 */
#include "core/crc64.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

constexpr quint64 ReflectedPolynomial = Q_UINT64_C(0x95AC9329AC4BC9B5);

// Eight tables for slicing by eight bytes: table 0 is the byte-wise table,
// table k advances an entry of table k-1 by one more zero byte.
using Crc64Tables = std::array<std::array<quint64, 256>, 8>;

constexpr Crc64Tables makeTables()
{
    Crc64Tables tables{};
    for (int i = 0; i < 256; ++i) {
        quint64 value = quint64(i);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ ReflectedPolynomial : value >> 1;
        tables[0][i] = value;
    }
    for (int k = 1; k < 8; ++k) {
        for (int i = 0; i < 256; ++i) {
            const quint64 previous = tables[k - 1][i];
            // One byte-wise step with a zero byte as input; row k-1 must be complete first.
            tables[k][i] = tables[0][previous & 0xFF] ^ (previous >> 8);
        }
    }
    return tables;
}

constexpr Crc64Tables tables = makeTables();

} // namespace

quint64 crc64(const uchar *data, qsizetype length)
{
    quint64 crc = ~Q_UINT64_C(0);
    if (!data || length <= 0)
        return crc;

    const uchar *p = data;
    const uchar *const end = data + length;
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        // Puts the first byte in the low bits whatever the host's byte order.
        crc ^= qFromLittleEndian(word);
        // The first byte has seven more after it in the word, hence table 7; the last has none,
        // hence table 0.
        crc = tables[7][crc & 0xFF] ^ tables[6][(crc >> 8) & 0xFF] ^ tables[5][(crc >> 16) & 0xFF]
            ^ tables[4][(crc >> 24) & 0xFF] ^ tables[3][(crc >> 32) & 0xFF] ^ tables[2][(crc >> 40) & 0xFF]
            ^ tables[1][(crc >> 48) & 0xFF] ^ tables[0][crc >> 56];
        p += 8;
    }
    while (p < end)
        crc = tables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}
