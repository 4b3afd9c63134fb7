// Loading and saving of palette files by QRGBPalette.
#include "imaging/qrgbpalette.h"

#include "core/fileutils.h"
#include "core/qsavedfile.h"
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

#include <cstring>
#include <memory>

namespace {

// Adobe's ACT holds 256 colours; Photoshop appends the colour count and the
// transparent index, 4 bytes.
constexpr qint64 ActSize = 768;
constexpr qint64 ActSizeWithCount = 772;

struct PaletteReader
{
    std::unique_ptr<QAbstractPalette> reader;
    const char *kind; // the format's name, for the user
};

PaletteReader readerFor(const QString &suffix, const QByteArray &signature)
{
    // A .pal file is RIFF or JASC and a .txt file a swatch text only by their
    // first bytes; ACO files have no signature, so their suffix decides.
    if (suffix == QLatin1String("aco"))
        return {std::make_unique<QACOPalette>(), "Adobe Color Swatch"};
    if (signature == "RIFF")
        return {std::make_unique<QRIFFPalette>(), "RIFF"};
    if (signature == "JASC")
        return {std::make_unique<QJascPalette>(), "Jasc"};
    if (signature == "ASEF")
        return {std::make_unique<QASEPalette>(), "Adobe Swatch Exchange"};
    if (signature == "ROWS")
        return {std::make_unique<QPainterPalette>(), "Corel Painter swatches"};
    return {std::make_unique<QACTPalette>(), nullptr};
}

} // namespace

bool QRGBPalette::load(const QString &path)
{
    emit changing();
    m_error.clear();
    const QString suffix = QFileInfo(path).suffix().toLower();
    QRGBPal &colours = *m_colors;

    if (!QFileInfo(path).isFile()) {
        m_error = tr("The file does not exist.");
        return false;
    }
    if (suffix == QLatin1String("png") || suffix == QLatin1String("pcx") || suffix == QLatin1String("bmp")) {
        const QImage image = loadImageFile(path);
        if (image.isNull()) {
            m_error = tr("The file is not a readable %1 picture.").arg(suffix.toUpper());
            return false;
        }
        if (image.format() != QImage::Format_Indexed8 || image.colorTable().isEmpty()) {
            m_error = tr("The picture holds no palette: only an 8-bit picture with colours has one.");
            return false;
        }
        // Entries past a short colour table keep their colours.
        fromColorTable(image.colorTable(), colours);
    } else {
        QFile file;
        if (!openRegularFile(file, path, &m_error))
            return false;
        QRGBPal read;
        std::memset(static_cast<void *>(&read), 0, sizeof read);
        const PaletteReader reader = readerFor(suffix, file.peek(4));
        if (!reader.kind && file.size() != ActSize && file.size() != ActSizeWithCount) {
            // Anything that is no other palette is taken for ACT; its size is
            // the one sign that it is one.
            m_error = tr("The file is no palette: an ACT palette holds 768 bytes, and this file holds %1.")
                          .arg(file.size());
            return false;
        }
        if (!reader.reader->read(&file, &read)) {
            m_error = tr("The file is not a valid %1 palette.").arg(QLatin1String(reader.kind ? reader.kind : "ACT"));
            return false;
        }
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
    QSavedFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!writeWhole(file, data)) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}
