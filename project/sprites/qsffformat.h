#ifndef QSFFFORMAT_H
#define QSFFFORMAT_H

#include "imaging/qstreamcache.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

#include <cstring>

// Layout of the engine's sprite archive (SFF), versions 1.01, 2.00 and 2.01.
// Every number in the file is little-endian.
namespace Sff {

// "ElecbyteSpr" and its terminating 0 byte.
constexpr char Signature[12] = {'E', 'l', 'e', 'c', 'b', 'y', 't', 'e', 'S', 'p', 'r', 0};
constexpr int SignatureSize = 12;

// The version word as the file stores it: bytes 00 01 00 01 for 1.01.
constexpr quint32 Version101 = 0x01000100;
constexpr quint32 Version200 = 0x02000000;
constexpr quint32 Version201 = 0x02000100;

constexpr int HeaderSize = 512;
constexpr int SubheaderSize = 32;   // version 1.01, before each sprite's PCX data
constexpr int PaletteNodeSize = 16; // version 2
constexpr int SpriteNodeSize = 28;  // version 2
constexpr int PaletteBytes = 1024;  // 256 colours of 4 bytes
constexpr int PcxPaletteBytes = 768;

// Where the credit text goes in the comment area of each header.
constexpr int CreditOffset101 = 36;
constexpr int CreditOffset2 = 76;
constexpr int CreditSize = 76;
constexpr char Credit[] = "Zandrel sprite archive";
static_assert(sizeof(Credit) <= CreditSize, "the credit text must fit its place in the header");

// Data formats of a version 2 sprite node.
enum Format : quint8 {
    FormatRaw = 0,
    FormatNone = 1, // linked or empty sprite
    FormatRle8 = 2,
    FormatRle5 = 3,
    FormatLz5 = 4,
    FormatPng8 = 10,
    FormatPng24 = 11,
    FormatPng32 = 12
};

// Version 2 sprite flag: the data lies in tdata, not in ldata.
constexpr quint16 DecompressOnLoad = 1;

inline bool isKnownVersion(quint32 version)
{
    return version == Version101 || version == Version200 || version == Version201;
}

// The data-store filter that decodes a sprite of this format.
inline int filterForFormat(int format)
{
    switch (format) {
    case FormatRle8:
        return QStreamCache::Rle8Filter;
    case FormatRle5:
        return QStreamCache::Rle5Filter;
    case FormatLz5:
        return QStreamCache::Lz5Filter;
    case FormatPng8:
    case FormatPng24:
    case FormatPng32:
        return QStreamCache::PngFilter;
    default:
        return QStreamCache::NoFilter;
    }
}

inline quint16 readU16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

inline quint32 readU32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

inline void writeU16(char *p, quint16 v)
{
    qToLittleEndian<quint16>(v, p);
}

inline void writeU32(char *p, quint32 v)
{
    qToLittleEndian<quint32>(v, p);
}

} // namespace Sff

#endif // QSFFFORMAT_H
