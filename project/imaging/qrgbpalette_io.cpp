// Loading and saving of palette files by QRGBPalette.
#include "imaging/qrgbpalette.h"

#include "core/fileutils.h"
#include "imaging/spritecodecs.h"
#include "imaging/qabstractpalette.h"
#include "imaging/qacopalette.h"
#include "imaging/qactpalette.h"
#include "imaging/qasepalette.h"
#include "imaging/qjascpalette.h"
#include "imaging/qpainterpalette.h"
#include "imaging/qriffpalette.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<QAbstractPalette> readerFor(const QString &suffix, const QByteArray &signature)
{
    // A .pal file is RIFF or JASC and a .txt file a swatch text only by their
    // first bytes; ACO files have no signature, so their suffix decides.
    if (suffix == QLatin1String("aco"))
        return std::make_unique<QACOPalette>();
    if (signature == "RIFF")
        return std::make_unique<QRIFFPalette>();
    if (signature == "JASC")
        return std::make_unique<QJascPalette>();
    if (signature == "ASEF")
        return std::make_unique<QASEPalette>();
    if (signature == "ROWS")
        return std::make_unique<QPainterPalette>();
    return std::make_unique<QACTPalette>();
}

} // namespace

bool QRGBPalette::load(const QString &path)
{
    emit changing();
    const QString suffix = QFileInfo(path).suffix().toLower();
    QRGBPal &colours = *m_colors;

    if (suffix == QLatin1String("png") || suffix == QLatin1String("pcx") || suffix == QLatin1String("bmp")) {
        const QImage image = loadImageFile(path);
        if (image.format() != QImage::Format_Indexed8)
            return false;
        // Entries past a short colour table keep their colours.
        fromColorTable(image.colorTable(), colours);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QRGBPal read;
        std::memset(static_cast<void *>(&read), 0, sizeof read);
        if (!readerFor(suffix, file.peek(4))->read(&file, &read))
            return false;
        colours = read;
    }
    // Entry 0 is the transparent colour of indexed sprites.
    colours[0].alpha = 0;
    emit changed();
    return true;
}

bool QRGBPalette::saveAct(const QString &path)
{
    QRGBPal reversed = *m_colors;
    reversePal(reversed);
    QByteArray data(768, '\0');
    for (int i = 0; i < 256; ++i) {
        data[3 * i] = char(reversed[i].red);
        data[3 * i + 1] = char(reversed[i].green);
        data[3 * i + 2] = char(reversed[i].blue);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!writeWhole(file, data)) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}
