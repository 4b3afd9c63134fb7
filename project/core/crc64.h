#ifndef CRC64_H
#define CRC64_H

#include <QByteArray>
#include <QtGlobal>

// The program's 64-bit checksum, used to compare stored sprite and sound data:
// the bit-reflected CRC-64 of polynomial 0xAD93D23594C935A9 (reflected
// 0x95AC9329AC4BC9B5), started from all ones, without a final XOR. A length of
// 0 or less (or no data) gives the initial value 0xFFFFFFFFFFFFFFFF.
quint64 crc64(const uchar *data, qsizetype length);

inline quint64 crc64(const QByteArray &data)
{
    return crc64(reinterpret_cast<const uchar *>(data.constData()), data.size());
}

#endif // CRC64_H
