#ifndef QSFFREADER_H
#define QSFFREADER_H

#include "imaging/qrgba.h"

#include <QCoreApplication>
#include <QList>
#include <QRgb>
#include <QString>
#include <QVector>

class QIODevice;
class QSprite;
class QSprites;
class QSpriteImageRecord;

// Reads an SFF archive (versions 1.01, 2.00 and 2.01) into a sprite model.
//
// The file is read in two passes. The first one reads and checks the whole
// file without touching the model: the signature, the version, every count,
// offset and length against the file's size, and it decodes each sprite once
// for its CRC-64 and merges equal images. Only a file that passed it, and a
// read the progress receiver did not cancel, replaces the model's sprites
// (and, for version 2, its palettes) in the second pass. The sprites keep
// their encoded bytes in the model's data store.
class QSffReader
{
    Q_DECLARE_TR_FUNCTIONS(QSffReader)

public:
    // projectKind decides the 1.01 character palette rule: a Character
    // project (or no project) gives sprites 0,0 and 9000,0 palette 1,1.
    QSffReader(QSprites *sprites, uint projectKind);
    ~QSffReader();

    QSffReader(const QSffReader &) = delete;
    QSffReader &operator=(const QSffReader &) = delete;

    // Reads from a device open for reading; path names the file in messages
    // and becomes the model's file name unless keepFileName is set. Refusals
    // are shown as "Sprite loading error" boxes; a cancel is not.
    bool read(QIODevice *device, const QString &path, bool keepFileName);

    // Why the last read failed (empty after a cancel or a success).
    QString errorString() const { return m_error; }

private:
    struct Image
    {
        QSpriteImageRecord *record = nullptr; // handed to the decoders; the model takes it
        QByteArray bytes;                     // as they go into the store
        int filter = 0;
        quint64 crc = 0;
        int shared = -1;          // the image whose record this one uses after merging
        bool attached = false;    // the record went to a sprite
        QVector<QRgb> colorTable; // version 1.01: the PCX's colours
        int maxIndex = -1;        // version 1.01: highest pixel value of an indexed image
    };

    struct Sprite
    {
        quint32 group = 0;
        quint32 number = 0;
        int x = 0;
        int y = 0;
        quint16 flags = 0;
        int image = -1;     // own data
        int link = -1;      // sprite whose image this one shows
        bool badLink = false;
        quint32 linkIndex = 0;
        bool samePalette = false; // version 1.01
        int palette = -1;         // version 2
        bool badPalette = false;
        quint32 paletteIndex = 0;
    };

    struct Palette
    {
        quint16 group = 0;
        quint16 number = 0;
        quint16 colorCount = 0;
        int link = -1;
        bool hasColors = false;
        QRGBPal colors;
    };

    bool scan101(QIODevice *device);
    bool scan2(QIODevice *device);
    void commit101();
    void commit2();
    int addImage(Image &image);
    void mergeEqualImages();
    bool sameContent(const Image &a, const Image &b) const;
    QByteArray rawBytes(const Image &image) const;
    void attachImage(int image, QSprite *sprite);
    bool progress(uint step, uint total);
    bool refuse(uint item);
    void loadingError(const QString &text);
    void discardImages();

    QSprites *m_sprites;
    uint m_projectKind;
    QString m_name; // the file's name without folder, for messages
    QString m_error;
    qint64 m_size = 0;
    quint32 m_version = 0;
    QList<Image> m_images;
    QList<Sprite> m_spriteNodes;
    QList<Palette> m_paletteNodes;
};

#endif // QSFFREADER_H
