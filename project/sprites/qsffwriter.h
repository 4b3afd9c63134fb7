#ifndef QSFFWRITER_H
#define QSFFWRITER_H

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>

class QIODevice;
class QSpriteImageRecord;
class QSpritePalette;
class QSprites;

// Writes a sprite model as an SFF archive in the model's version (1.01, 2.00
// or 2.01). Sprites whose stored bytes already have the format the version
// asks for are copied unchanged (in 1.01, PCX files that carry the sprite's
// palette); the others are encoded, and in version 2, unless the file is a
// copy, the store keeps the new bytes, so that the next save in the same
// version copies them.
class QSffWriter
{
    Q_DECLARE_TR_FUNCTIONS(QSffWriter)

public:
    explicit QSffWriter(QSprites *sprites);

    // Writes the whole file to the device. False when the model's version is
    // not one of the three, an image cannot be encoded (the user is told),
    // the archive outgrows the format's 32-bit offsets, the device fails or
    // the progress receiver cancels; what reached the device is then
    // incomplete and must be thrown away.
    bool write(QIODevice *device, bool asCopy);

    QString errorString() const { return m_error; }

    // The packing level of sprites written as PNG (see PngEncoder); the
    // encoder's default unless set. For measuring the levels against each other.
    void setPngLevel(int level) { m_pngLevel = level; }

private:
    bool write101(QIODevice *device);
    QByteArray storedPcx(const QSpriteImageRecord *record, const QSpritePalette *palette, bool samePalette,
                         qint64 *dataEnd) const;
    bool write2(QIODevice *device, bool asCopy);
    // Packs the images of the sprites at these positions as PNG into pngs,
    // by image, a batch at a time; false when the user cancelled between
    // batches (progress stays at step). An image that could not be packed
    // gets an empty entry.
    bool packAsPng(const QList<int> &positions, uint step, QHash<const QSpriteImageRecord *, QByteArray> &pngs);
    bool progress(uint step);
    bool savingError(const QString &text);

    QSprites *m_sprites;
    QString m_error;
    int m_pngLevel;
};

#endif // QSFFWRITER_H
