// The advanced palette editor's archive side (the sprite and palette shown,
// changes written back) and its palette and image files.
#include "paleditor/paleditor.h"
#include "paleditor/paleditor_p.h"

#include "actions/qactionmanager.h"
#include "core/quserprompt.h"
#include "image/qimagewidget.h"
#include "imaging/qimageutils.h"
#include "imaging/qrgbpalette.h"
#include "imaging/spritecodecs.h"
#include "palette/qpalettewidget.h"
#include "sprites/qsprites.h"

#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QScrollBar>

using PalEditorParts::coloursOf;

namespace {

// The caption of every supported kind comes from the caption table.
QString allSupported(const QActionManager *actions)
{
    // Each file dialog filter starts with this caption, followed by the patterns its caller adds.
    return actions->unit().actionText(405);
}

QString paletteFilter(const QActionManager *actions)
{
    // Qt splits the filter at ";;", and the first entry gathers the patterns of all the single
    // formats after it. An extension added to one must be added to the other.
    return allSupported(actions) + QStringLiteral(" (*.act *.pcx *.png *.bmp *.pal *.aco *.ase *.txt);;")
        + QStringLiteral("Adobe Color Table (*.act);;Personal Computer eXchange (*.pcx);;Portable Network Graphic "
                         "(*.png);;Bitmap (*.bmp);;RIFF / Jasc Palette (*.pal);;Adobe Color Swatch (*.aco);;Adobe "
                         "Swatch Exchange (*.ase);;Corel Painter Swatches (*.txt)");
}

QString imageFilter(const QActionManager *actions)
{
    return allSupported(actions) + QStringLiteral(" (*.pcx *.png *.bmp);;")
        + QStringLiteral("Personal Computer eXchange (*.pcx);;Portable Network Graphic (*.png);;Bitmap (*.bmp)");
}

} // namespace

// ---------------------------------------------------------------- archive

void PalEditor::setImgIndex(int i)
{
    // The box's signals are blocked, so the direct call below is the one that loads the sprite,
    // even when the box already held i and would have emitted nothing.
    if (!m_sprites)
        return;
    const QSignalBlocker block(m_imgSel);
    m_imgSel->setValue(i);
    imgSelChanged(i);
}

void PalEditor::setPalIndex(int i)
{
    if (!m_sprites)
        return;
    const QSignalBlocker block(m_palSel);
    m_palSel->setValue(i);
    palSelChanged(i);
}

// An index outside the archive leaves the view as it is. The grid shows indexed pictures, so any
// other format is quantized first.
void PalEditor::imgSelChanged(int i)
{
    if (!m_sprites || i < 0 || uint(i) >= m_sprites->count())
        return;
    const QSprite *sprite = m_sprites->at(uint(i));
    QImage image = sprite->image(Default);
    if (!image.isNull() && image.format() != QImage::Format_Indexed8)
        image = quantizeImage(image);
    m_leftImage->setImage(image);
    keepImage(m_leftImage);
    // Comes after the quantizing, which writes to the active palette: the left side must end up
    // with the colours of the palette chosen in the box.
    palSelChanged(m_palSel->value());
    m_imgSelLb->setText(QStringLiteral("%1,%2").arg(sprite->itemGroup()).arg(sprite->itemIndex()));
}

// A palette without colour data leaves the grid alone, but its group and index are still shown.
void PalEditor::palSelChanged(int p)
{
    if (!m_sprites || p < 0 || uint(p) >= m_sprites->paletteCount())
        return;
    // Ending a preview writes the backup colours into the active palette, so it has to happen
    // before the new colours go in, not after.
    resetEffect();
    const QSpritePalette *palette = m_sprites->paletteAt(uint(p));
    if (const QRGBPal *colours = palette->colorData()) {
        m_leftPalette->palette()->setColors(*colours);
        // Otherwise undo could step back into the colours of the palette shown before.
        m_leftPalette->clearHistory();
        keepColours(m_leftPalette);
    }
    m_palSelLb->setText(QStringLiteral("%1,%2").arg(palette->itemGroup()).arg(palette->itemIndex()));
}

// Shows a picture that need not come from the archive. A null `colours` leaves the left palette to
// whatever quantizing made of it, and a null image is passed on as null.
void PalEditor::setImage(const QRGBPal *colours, const QImage &image)
{
    QImage shown = image;
    if (!shown.isNull() && shown.format() != QImage::Format_Indexed8)
        shown = quantizeImage(shown);
    m_leftImage->setImage(shown);
    keepImage(m_leftImage);
    // Set after quantizeImage, which may have replaced the same palette with its own colours.
    if (colours) {
        m_leftPalette->palette()->setColors(*colours);
        m_leftPalette->clearHistory();
        keepColours(m_leftPalette);
    }
}

void PalEditor::saveGrpIdx()
{
    QRGBPal colours = activeColours();
    // The pointer leads to a local, so a receiver has to copy the colours before the emit returns.
    emit setPalette(&colours);
    keepColours(m_activePalette);
    // A receiver may have added a palette, so the box's range is read anew: with 5 palettes the
    // last index is 4.
    if (m_sprites)
        m_palSel->setMaximum(int(m_sprites->paletteCount()) - 1);
}

// Writes the left palette, the side palSelChanged loads, to the palette chosen in the box. Without
// an archive there is nothing to write to, and the dialog is simply accepted.
void PalEditor::commChanges()
{
    if (!m_sprites) {
        accept();
        return;
    }
    const int p = m_palSel->value();
    if (p < 0 || uint(p) >= m_sprites->paletteCount())
        return;
    QSpritePalette *palette = m_sprites->paletteAt(uint(p));
    const QRGBPal colours = coloursOf(m_leftPalette);
    // Entry 32 is the first past a 32-colour palette: a distinct colour there
    // needs the full 256.
    const ushort count = lastDistinctIndex(colours) >= 32 ? 256 : 32;
    // The colours and their count go in as one group. The early returns are all above, so each
    // beginMacro meets its endMacro.
    m_sprites->beginMacro();
    palette->setColors(colours, AskToShare);
    palette->setColorCount(count);
    m_sprites->endMacro();
    keepColours(m_leftPalette);
}

// Sends the active image out for the sprite chosen in the box. An image that is not indexed goes
// without a new colour table.
void PalEditor::commSprChanges()
{
    if (!m_sprites)
        return;
    const int i = m_imgSel->value();
    if (i < 0 || uint(i) >= m_sprites->count())
        return;
    const uint previous = m_sprites->currentIndex();
    // The signal carries only the image, so the target is made current for the length of the emit
    // and the former sprite is restored below. A queued receiver would already see the restored
    // index.
    m_sprites->setCurrentIndex(uint(i));
    QImage image = m_activeImage->image().copy();
    if (image.format() == QImage::Format_Indexed8) {
        // The image goes with the colours being edited, not those it was opened with.
        QVector<QRgb> table;
        const QRGBPal colours = activeColours();
        QRGBPalette::toColorTable(&colours, table);
        image.setColorTable(table);
    }
    emit setSprite(image);
    keepImage(m_activeImage);
    m_sprites->setCurrentIndex(previous);
    m_palSel->setMaximum(int(m_sprites->paletteCount()) - 1);
}

// ---------------------------------------------------------------- files

void PalEditor::open()
{
    const QString file = askOpenFile(tr("Open palette"), folder("pal_path"), paletteFilter(m_actionManager));
    if (file.isEmpty())
        return;
    rememberFolder("pal_path", file);
    // Before the copy is taken, so that it holds the real colours and not those of a preview.
    resetEffect();
    // Read into a copy first: a file that is no palette changes nothing.
    QRGBPal read = activeColours();
    // The reader works on `read` through the pointer, so after a successful load the colours are
    // found there.
    QRGBPalette reader(&read);
    if (!reader.load(file)) {
        warn(tr("Open palette"), tr("%1 could not be read as a palette: %2")
                                     .arg(QDir::toNativeSeparators(file), reader.errorString()));
        return;
    }
    m_activePalette->palette()->setColors(read);
    keepColours(m_activePalette);
}

void PalEditor::save()
{
    const QString file = askSaveFile(tr("Save palette"), folder("pal_path"), QStringLiteral("Adobe Color Table (*.act)"));
    if (file.isEmpty())
        return;
    rememberFolder("pal_path", file);
    // Only a successful write makes these the kept colours.
    if (!m_activePalette->palette()->saveAct(file))
        warn(tr("Save palette"), tr("%1 could not be written.").arg(QDir::toNativeSeparators(file)));
    else
        keepColours(m_activePalette);
}

void PalEditor::openImg()
{
    const QString file = askOpenFile(tr("Open image"), folder("spr_path"), imageFilter(m_actionManager));
    if (file.isEmpty())
        return;
    rememberFolder("spr_path", file);
    QImage image = loadImageFile(file);
    if (image.isNull()) {
        warn(tr("Open image"), tr("%1 could not be read as an image.").arg(QDir::toNativeSeparators(file)));
        return;
    }
    // An indexed image brings its own table, which replaces the active palette only on a Yes. With
    // No the pixels keep their indices and the palette stays as it was.
    if (image.format() == QImage::Format_Indexed8) {
        const QUserPrompt::Button answer = QUserPrompt::instance()->question(
            tr("Open palette"), tr("This image is color indexed. Do you want to load the palette?"),
            QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No);
        if (answer == QUserPrompt::Yes) {
            resetEffect();
            QRGBPal colours; // opaque black where the table ends
            QRGBPalette::fromColorTable(image.colorTable(), colours);
            m_activePalette->palette()->setColors(colours);
            keepColours(m_activePalette);
        }
    } else {
        // The colours come from the file as much as the image does.
        image = quantizeImage(image);
        keepColours(m_activePalette);
    }
    m_activeImage->setImage(image);
    keepImage(m_activeImage);
}

void PalEditor::saveImg()
{
    const QString file = askSaveFile(tr("Save image"), folder("spr_path"),
                                     QStringLiteral("Portable Network Graphic (*.png);;Personal Computer eXchange "
                                                    "(*.pcx);;Bitmap (*.bmp)"));
    if (file.isEmpty())
        return;
    rememberFolder("spr_path", file);
    QImage image = m_activeImage->image();
    if (image.format() == QImage::Format_Indexed8) {
        QVector<QRgb> table;
        const QRGBPal colours = activeColours();
        QRGBPalette::toColorTable(&colours, table);
        // `image` shares its data with the one on screen until this call detaches it, so the shown
        // image keeps its own table.
        image.setColorTable(table);
    }
    // A null image ends in the same warning as a failed write.
    if (image.isNull() || !saveImageFile(file, image)) {
        warn(tr("Save image"), tr("%1 could not be written.").arg(QDir::toNativeSeparators(file)));
        return;
    }
    keepImage(m_activeImage);
    // Only an indexed image was written with the palette's colours, so only then do they count as
    // kept.
    if (image.format() == QImage::Format_Indexed8)
        keepColours(m_activePalette);
}

// The reverse of quantizeImage: the palette stays and the image is fitted to it.
void PalEditor::adaptImg()
{
    resetEffect();
    if (m_activeImage->image().isNull())
        return;
    const QRGBPal colours = activeColours();
    m_activeImage->setImage(convertToIndexed(m_activeImage->image(), colours));
    showColors(colours, true);
}

// Rewrites the chosen files in place, all with the colours the active palette has at the start.
// Files done before an Abort stay changed.
void PalEditor::insPal()
{
    const QStringList files = askOpenFiles(tr("Open image"), folder("spr_path"), imageFilter(m_actionManager));
    if (files.isEmpty())
        return;
    rememberFolder("spr_path", files.first());
    const QRGBPal colours = activeColours();
    QProgressDialog progress(tr("Inserting palette in the images... please wait!"), tr("Abort"), 0, int(files.size()),
                             this);
    progress.setWindowModality(Qt::WindowModal);
    QStringList failed;
    for (int k = 0; k < files.size(); ++k) {
        progress.setValue(k);
        // A file that does not load is left exactly as it is.
        const QImage image = loadImageFile(files.at(k));
        if (image.isNull() || !saveImageFile(files.at(k), convertToIndexed(image, colours)))
            failed.append(QDir::toNativeSeparators(files.at(k)));
        if (!keepGoing(progress, k + 1))
            break;
    }
    // Reaching the maximum closes the dialog, also after a loop left early.
    progress.setValue(int(files.size()));
    if (!failed.isEmpty())
        warn(tr("Insert the palette"),
             tr("These images could not be read or written and were left as they were:\n%1").arg(failed.join(QLatin1Char('\n'))));
}
