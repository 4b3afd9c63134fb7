// The colour computations of the advanced palette editor: the live hue,
// saturation and RGB previews with their apply and reset, the gradient, the
// named effects and the palettes made from images.
#include "paleditor/paleditor.h"

#include "actions/qactionmanager.h"
#include "core/qmugenmodel.h"
#include "image/qimagewidget.h"
#include "imaging/qoctreequantizer.h"
#include "imaging/qrgbpalette.h"
#include "imaging/spritecodecs.h"
#include "palette/qpalettewidget.h"

#include <QComboBox>
#include <QProgressDialog>
#include <QSlider>

#include <cstring>

namespace {

// A palette from the quantizer, transparent black past its last colour.
QRGBPal quantizerPalette(const QOctreeQuantizer &quantizer)
{
    QRGBPal colours;
    // A default QRGBPal is opaque black, so the bytes are zeroed to give the unused entries alpha
    // 0.
    std::memset(static_cast<void *>(&colours), 0, sizeof colours);
    quantizer.palette(colours);
    return colours;
}

} // namespace

// Rebuilds the preview from m_backup each time, so slider moves do not add up: hue 10 followed by
// 20 shifts by 20, not 30. The history is locked, or every slider step would become an undo step.
void PalEditor::applyPreview(bool hueSat, bool rgb)
{
    QRGBPalette *palette = m_activePalette->palette();
    const uchar *mask = m_activePalette->selection();
    m_activePalette->lockHistory();
    palette->setColors(m_backup);
    if (hueSat)
        palette->adjustHsl(mask, short(m_hueHue->value()), short(m_hueSat->value()));
    if (rgb)
        palette->adjustRgb(mask, short(m_rgbR->value()), short(m_rgbG->value()), short(m_rgbB->value()));
    m_activePalette->unlockHistory();
}

void PalEditor::hueSatChanged(int)
{
    // The sliders are also set by code, in the apply and reset methods, and that must not start a
    // preview.
    if (!m_previewEnabled)
        return;
    // Passing the other pair's flag keeps its preview in place, as both start again from the
    // backup.
    applyPreview(true, m_rgbActive);
    m_hueSatActive = true;
}

void PalEditor::rgbChanged(int)
{
    if (!m_previewEnabled)
        return;
    applyPreview(m_hueSatActive, true);
    m_rgbActive = true;
}

void PalEditor::hueSatYes()
{
    // The kept colours return unrecorded, then the adjustment is made with the history unlocked,
    // so that undo leads back to the colours before the preview.
    m_activePalette->lockHistory();
    m_activePalette->palette()->setColors(m_backup);
    m_activePalette->unlockHistory();
    if (m_activePalette->hasSelection())
        m_activePalette->palette()->adjustHsl(m_activePalette->selection(), short(m_hueHue->value()),
                                              short(m_hueSat->value()));
    // Setting a slider to 0 would otherwise call hueSatChanged and turn the preview on again.
    m_previewEnabled = false;
    m_hueHue->setValue(0);
    m_hueSat->setValue(0);
    m_previewEnabled = true;
    m_hueSatActive = false;
}

// Works as hueSatYes does, for the three RGB sliders.
void PalEditor::rgbYes()
{
    m_activePalette->lockHistory();
    m_activePalette->palette()->setColors(m_backup);
    m_activePalette->unlockHistory();
    if (m_activePalette->hasSelection())
        m_activePalette->palette()->adjustRgb(m_activePalette->selection(), short(m_rgbR->value()),
                                              short(m_rgbG->value()), short(m_rgbB->value()));
    m_previewEnabled = false;
    m_rgbR->setValue(0);
    m_rgbG->setValue(0);
    m_rgbB->setValue(0);
    m_previewEnabled = true;
    m_rgbActive = false;
}

// Drops one or both previews and leaves a grid without a preview untouched, so edits can call it
// first without asking. With both running, hueSatNo zeroes the hue and saturation sliders and the
// colours are rebuilt from the backup with RGB alone.
void PalEditor::resetEffect(bool hueSat, bool rgb)
{
    // Read before the flags are cleared below; afterwards there would be no telling whether the
    // grid needs restoring.
    const bool previewing = m_hueSatActive || m_rgbActive;
    m_previewEnabled = false;
    if (hueSat && m_hueSatActive) {
        m_hueHue->setValue(0);
        m_hueSat->setValue(0);
        m_hueSatActive = false;
    }
    if (rgb && m_rgbActive) {
        m_rgbR->setValue(0);
        m_rgbG->setValue(0);
        m_rgbB->setValue(0);
        m_rgbActive = false;
    }
    m_previewEnabled = true;
    if (!previewing)
        return;
    // With no preview left, the kept colours go back in, outside the history.
    if (!m_hueSatActive && !m_rgbActive) {
        m_activePalette->lockHistory();
        m_activePalette->palette()->setColors(m_backup);
        m_activePalette->unlockHistory();
    } else {
        applyPreview(m_hueSatActive, m_rgbActive);
    }
}

void PalEditor::resetEffect(bool hueSat)
{
    resetEffect(hueSat, true);
}

void PalEditor::resetEffect()
{
    resetEffect(true, true);
}

void PalEditor::hueSatNo()
{
    resetEffect(true, false);
}

void PalEditor::rgbNo()
{
    resetEffect(false, true);
}

void PalEditor::effectApply()
{
    resetEffect();
    // The effect numbers start at 1 and the box's rows at 0, so the order of the rows must match
    // the numbers transform knows.
    if (m_activePalette->hasSelection())
        m_activePalette->palette()->transform(m_effects->currentIndex() + 1, m_activePalette->selection());
}

void PalEditor::grad()
{
    resetEffect();
    const QColor start = askColor(m_gradientStart, tr("Start color"));
    if (!start.isValid())
        return;
    // Stored at once, so the start colour is remembered even if the second dialog is cancelled.
    m_gradientStart = start;
    const QColor end = askColor(m_gradientEnd, tr("End color"));
    if (!end.isValid())
        return;
    m_gradientEnd = end;
    if (m_activePalette->hasSelection())
        m_activePalette->palette()->gradientSelection(m_activePalette->selection(), QRGB(start), QRGB(end));
}

// Returns an indexed version of the image and, as a side effect, replaces the active palette with
// the colours found. Keeping those colours is left to the caller. A null image gives a null image
// and leaves the palette alone, apart from the preview being ended.
QImage PalEditor::quantizeImage(const QImage &image)
{
    resetEffect();
    if (image.isNull())
        return QImage();
    QOctreeQuantizer quantizer(256, 8);
    quantizer.addImage(image);
    const QRGBPal colours = quantizerPalette(quantizer);
    m_activePalette->palette()->setColors(colours);
    QVector<QRgb> table;
    // The table is made from the same colours as the palette, so a pixel's index means the same
    // entry in both.
    QRGBPalette::toColorTable(&colours, table);
    return image.convertToFormat(QImage::Format_Indexed8, table);
}

// Takes only the palette from the image; the pixels are not remapped, unlike in quantizeImage.
void PalEditor::optPal()
{
    resetEffect();
    const QImage &image = m_activeImage->image();
    if (image.isNull())
        return;
    QOctreeQuantizer quantizer(256, 8);
    quantizer.addImage(image);
    m_activePalette->palette()->setColors(quantizerPalette(quantizer));
}

void PalEditor::grayScale()
{
    resetEffect();
    if (m_activeImage->image().isNull())
        return;
    // Gives 32 bits to a pixel, which lets the loop read each scan line as an array of QRgb.
    QImage image = m_activeImage->image().convertToFormat(QImage::Format_RGB32);
    // The transparent colour (entry 0) keeps its colour so it stays apart.
    const QRGBA reference = m_backup[0];
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Compares by colour and not by index, so every pixel of that colour is spared,
            // wherever it lies.
            if (qRed(p) == reference.red && qGreen(p) == reference.green && qBlue(p) == reference.blue)
                continue;
            // A plain average of the channels: (200, 100, 30) gives 330 / 3 = 110.
            const int grey = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            line[x] = qRgb(grey, grey, grey);
        }
    }
    QOctreeQuantizer quantizer(256, 3);
    quantizer.addImage(image);
    const QRGBPal colours = quantizerPalette(quantizer);
    QVector<QRgb> table;
    QRGBPalette::toColorTable(&colours, table);
    // Image and palette are both set from the same colours, so the new indices fit the entries.
    m_activeImage->setImage(image.convertToFormat(QImage::Format_Indexed8, table));
    m_activePalette->palette()->setColors(colours);
}

void PalEditor::genPal()
{
    resetEffect();
    const QStringList files = askOpenFiles(tr("Open image"), folder("spr_path"),
                                           m_actionManager->unit().actionText(405)
                                               + QStringLiteral(" (*.pcx *.png *.bmp);;Personal Computer eXchange "
                                                                "(*.pcx);;Portable Network Graphic (*.png);;Bitmap "
                                                                "(*.bmp)"));
    if (files.isEmpty())
        return;
    rememberFolder("spr_path", files.first());
    // One quantizer collects the colours of all the files, so the palette is shared between them.
    QOctreeQuantizer quantizer(256, 8);
    QProgressDialog progress(tr("Generating palette... please wait!"), tr("Abort"), 0, int(files.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    for (int k = 0; k < files.size(); ++k) {
        progress.setValue(k);
        const QImage image = loadImageFile(files.at(k));
        // A file that does not load is passed over without a message.
        if (!image.isNull())
            quantizer.addImage(image);
        if (!keepGoing(progress, k + 1))
            break;
    }
    progress.setValue(int(files.size()));
    // Also reached after an Abort: the palette is then made from the images read so far.
    m_activePalette->palette()->setColors(quantizerPalette(quantizer));
}
