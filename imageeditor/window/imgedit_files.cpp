// The image editor's files: pictures opened, saved, and written back to the
// sprites.

#include "window/imgedit.h"
#include "window/imgedit_p.h"

#include "actions/qactionmanager.h"
#include "appearance/qiconsetmanager.h"
#include "canvas/qrenderwidget.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "dialogs/imginfodlg.h"
#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"
#include "document/qimagelayers.h"
#include "filters/imagealloc.h"
#include "imaging/qoctreequantizer.h"
#include "imaging/qrgbpalette.h"
#include "imaging/spritecodecs.h"
#include "palette/qpalettewidget.h"
#include "qproject.h"
#include "sprites/addsom.h"
#include "sprites/qsprite.h"
#include "sprites/qspritepalette.h"
#include "sprites/qsprites.h"
#include "tools/qimagetool.h"
#include "window/imgeditcolor.h"
#include "window/imgeditpalette.h"
#include "window/qimagerender.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QListView>
#include <QRegularExpression>
#include <QMenuBar>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStatusBar>
#include <QToolBar>

#include <cstring>

using ImgEditParts::spriteName;

namespace {

// Builds the filter string for the open dialog. Entries are separated by ";;", and the first one
// covers all three kinds at once under the label of action 405; the single formats follow.
QString openImageFilter(QActionManager *actions)
{
    return actions->unit().actionText(405) + QStringLiteral(" (*.pcx *.png *.bmp);;")
           + QStringLiteral("Personal Computer eXchange (*.pcx);;Portable Network Graphic (*.png);;Bitmap (*.bmp)");
}

} // namespace

// ---------------------------------------------------------------- files

void ImgEdit::fileNew()
{
    // The dialog starts at 320 x 240. Cancelling it, or newImage refusing the chosen size, returns
    // before the link and file name are touched, so Save keeps its old target.
    ImgInfoDlg dialog(this, 0, QSize(320, 240));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ImgInfoDlg::Values v = dialog.values();
    if (!newImage(v.width, v.height, v.format))
        return;
    // A new picture belongs to no sprite and no file: Save must ask where.
    m_spriteLink = false;
    m_fileName.clear();
}

void ImgEdit::fileOpen()
{
    const QString path = QUserPrompt::instance()->openFileName(QString(), QString(), openImageFilter(m_actions));
    if (path.isEmpty()) {
        m_fileName.clear();
        return;
    }
    QString why;
    QImage image;
    // The reader can report the size before the pixels are decoded, so an oversized picture is
    // refused without allocating it. The check assumes ARGB32, four bytes a pixel. An unreadable
    // size is not an error yet: loadImageFile decides that below. PCX files skip this step.
    if (QFileInfo(path).suffix().compare(QLatin1String("pcx"), Qt::CaseInsensitive) != 0) {
        QImageReader reader(path);
        const QSize size = reader.size();
        if (size.isValid() && !sizeAllowed(size, QImage::Format_ARGB32)) {
            refused(tr("The picture %1 of %2 x %3 pixels is too large for the image editor.")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(size.width())
                        .arg(size.height()));
            return;
        }
    }
    image = loadImageFile(path);
    if (image.isNull()) {
        refused(tr("The file %1 is not a readable PCX, PNG or BMP picture.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // File name, axis and link change only once the picture is in the canvas. A failed load leaves
    // all three as they were.
    if (!loadImage(image, QFileInfo(path).baseName()))
        return;
    m_fileName = path;
    m_axis = QPoint(0, 0);
    m_spriteLink = false;
}

void ImgEdit::fileOpenPrev()
{
    QSprites *s = sprites();
    if (!s)
        return;
    if (s->currentIndex() == 0 || s->count() == 0) {
        QUserPrompt::instance()->information(
            tr("First of sprites"), tr("Can't open the previous sprite because you are in the first one now."));
        return;
    }
    // Both values are above zero here, so the unsigned subtraction cannot wrap. The qMin handles a
    // current index past the end: index 12 with 10 sprites gives position 9, the last one.
    const uint position = qMin(s->currentIndex(), s->count()) - 1;
    // fileSave writes to whatever sprite is current, so the current index has to move together
    // with the picture.
    s->setCurrentIndex(position);
    // The picture now comes from this sprite, so Save writes back to it.
    if (loadSprite(s->at(position)))
        m_spriteLink = true;
}

void ImgEdit::fileOpenNext()
{
    QSprites *s = sprites();
    if (!s)
        return;
    // The count is tested by itself, and the comparison adds to the index instead of subtracting
    // from the count, so an empty archive cannot wrap around.
    if (s->count() == 0 || s->currentIndex() + 1 >= s->count()) {
        QUserPrompt::instance()->information(tr("End of sprites"),
                                             tr("Can't open the next sprite because the end has been reached."));
        return;
    }
    const uint position = s->currentIndex() + 1;
    s->setCurrentIndex(position);
    if (loadSprite(s->at(position)))
        m_spriteLink = true;
}

// Opens every sprite of the current sprite's group as one layer each, on a canvas large enough to
// line them all up on a common axis. The current sprite decides the pixel format and, if it has
// one, the palette.
void ImgEdit::fileOpenGrp()
{
    QSprites *s = sprites();
    if (!s || s->currentIndex() >= s->count())
        return;
    QSprite *current = s->at(s->currentIndex());
    const uint group = current->itemGroup();
    const QImage::Format format =
        current->image(0).format() == QImage::Format_Indexed8 ? QImage::Format_Indexed8 : QImage::Format_ARGB32;
    QPoint maxAxis, maxExtent;
    // The item range 0 to 65535 takes in the whole group. The canvas size is the largest axis plus
    // the largest extent, so the shared axis point sits at maxAxis.
    s->groupBounds(false, group, 0, 65535, maxAxis, maxExtent);
    const QSize size(maxAxis.x() + maxExtent.x(), maxAxis.y() + maxExtent.y());
    if (!sizeAllowed(size, format)) {
        refused(tr("The sprites of group %1 need a canvas of %2 x %3 pixels, too large for the image editor.")
                    .arg(group)
                    .arg(size.width())
                    .arg(size.height()));
        return;
    }
    m_spriteLink = true;
    m_axis = maxAxis;
    QImageCanvas *c = canvas();
    // Composing stays off while layers are replaced. From here on the loop leaves only by break,
    // never by return, so that resumeCompose is always reached.
    m_render->suspendCompose();
    c->layers()->clear();
    c->setSize(size, QPoint(-65536, 0), true);
    c->setFormat(format == QImage::Format_Indexed8 ? 0 : 1, true);
    const QVector<QRgb> own = current->palette() ? current->palette()->colors() : QVector<QRgb>();
    if (!own.isEmpty()) {
        QRGBPal colours;
        // A sprite's colour table may hold fewer colours than the palette has entries; clearing
        // first keeps the rest from being undefined.
        std::memset(colours.entries, 0, sizeof(colours.entries));
        QRGBPalette::fromColorTable(own, colours);
        m_paletteGrid->palette()->setColors(colours);
    }
    m_palette->refreshSwatches();
    bool failed = false;
    for (uint i = 0; i < s->count(); ++i) {
        QSprite *sprite = s->at(i);
        if (!sprite || sprite->itemGroup() != group)
            continue;
        QImage image = sprite->image(0);
        if (image.isNull())
            continue;
        // Without a palette on the current sprite, the colours are worked out from the pixels, at
        // most 256 of them.
        if (own.isEmpty()) {
            QOctreeQuantizer quantizer(256, 8);
            quantizer.addImage(image);
            QRGBPal colours;
            quantizer.palette(colours);
            m_paletteGrid->palette()->setColors(colours);
        }
        if (image.format() != format) {
            // The sprite's own colours must be in the table before the conversion, because going
            // from indexed to ARGB32 looks each pixel up there. Images already in the right format
            // keep their indices unchanged.
            if (sprite->palette())
                image.setColorTable(sprite->palette()->colors());
            image = image.convertToFormat(format);
        }
        QImage placed = allocateImage(size, format);
        if (placed.isNull() || image.isNull()) {
            failed = true;
            break;
        }
        // A new image's memory is not initialised. Zero means index 0 in an indexed layer and full
        // transparency in an ARGB32 one, which is what surrounds the sprite.
        std::memset(placed.bits(), 0, size_t(placed.sizeInBytes()));
        // Moves the sprite so that its axis lands on maxAxis. With maxAxis (50, 80) and an offset
        // of (30, 70), its top left corner goes to (20, 10).
        const QPoint at = maxAxis - sprite->offset();
        const int bpp = format == QImage::Format_Indexed8 ? 1 : 4;
        // Rows and columns outside the canvas are cut (an axis outside the
        // picture can place a sprite partly off it).
        for (int y = 0; y < image.height(); ++y) {
            const int dy = at.y() + y;
            if (dy < 0 || dy >= size.height())
                continue;
            // x0 and x1 bound the visible columns in sprite coordinates. A sprite 40 wide placed
            // at -5 on a canvas 30 wide gives x0 = 5 and x1 = 35, so 30 pixels go to canvas column
            // 0 onwards.
            const int x0 = qMax(0, -at.x());
            const int x1 = qMin(image.width(), size.width() - at.x());
            if (x1 <= x0)
                continue;
            std::memcpy(placed.scanLine(dy) + (at.x() + x0) * bpp, image.constScanLine(y) + x0 * bpp,
                        size_t(x1 - x0) * size_t(bpp));
        }
        QImageLayer *layer = c->addLayer(&placed);
        if (!layer) {
            failed = true;
            break;
        }
        layer->setName(spriteName(sprite), true);
        // Only the first layer added starts visible; the others would otherwise be drawn over each
        // other.
        layer->setVisible(c->layers()->count() == 1);
    }
    // Filling the canvas is not an edit, so neither the palette nor the canvas may offer to undo
    // it.
    m_paletteGrid->clearHistory();
    c->undoStack()->clear();
    m_render->resumeCompose();
    // A canvas without layers is not left behind: if nothing could be added, an empty indexed
    // picture takes its place.
    if (c->layers()->count() == 0)
        newImage(320, 240, QImage::Format_Indexed8);
    else
        selectRow(0);
    m_render->refreshTool();
    if (failed)
        refused(tr("There is not enough memory for every sprite of group %1; the rest was left out.").arg(group));
}

// Flattens the layers and writes the result. The undo stack is marked clean only after the file
// was written; on failure the user is told here, so callers just stop.
bool ImgEdit::writeImage(const QString &path)
{
    const QImage picture = canvas()->compose();
    if (picture.isNull() || !saveImageFile(path, picture)) {
        QUserPrompt::instance()->warning(tr("Save"), tr("The picture could not be written to %1.")
                                                          .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    canvas()->undoStack()->setClean();
    return true;
}

// The sprite link comes first, then a file that still exists on disk. With neither, for instance
// after the file was deleted, the user is asked for a path.
void ImgEdit::fileSave()
{
    if (m_spriteLink) {
        QSprites *s = sprites();
        if (!s) {
            refused(tr("The picture's sprite archive is no longer open."));
            return;
        }
        QImage picture = canvas()->compose();
        if (picture.isNull()) {
            refused(tr("The picture could not be flattened for the sprite."));
            return;
        }
        // The picture and its axis are one edit of the archive, so one undo
        // takes back the whole save.
        s->beginMacro();
        // The receiver has to run during the emit, since its changes count as part of this save
        // only until endMacro.
        emit setSprite(picture);
        QSprite *sprite = s->at(s->currentIndex());
        // An unchanged axis adds no command, so a save that changes nothing leaves the macro empty
        // for dropEmptyStep to remove.
        if (sprite && sprite->offset() != m_axis)
            sprite->setOffset(m_axis);
        s->endMacro();
        dropEmptyStep(s->undoStack());
        canvas()->undoStack()->setClean();
        return;
    }
    if (!m_fileName.isEmpty() && QFileInfo::exists(m_fileName)) {
        writeImage(m_fileName);
        return;
    }
    fileSaveAs();
}

void ImgEdit::fileSaveAs()
{
    const QString path = QUserPrompt::instance()->saveFileName(
        QString(), QString(), QStringLiteral("Portable Network Graphic (*.png);;Personal Computer eXchange (*.pcx);;Bitmap (*.bmp)"));
    if (path.isEmpty())
        return;
    // The link is cut and the new name taken only after a successful write; a failed one leaves
    // Save pointing where it did.
    if (!writeImage(path))
        return;
    m_spriteLink = false;
    m_fileName = path;
}

void ImgEdit::fileSaveSprNew()
{
    QSprites *s = sprites();
    if (!s)
        return;
    AddSom dialog(this, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QAddItemOptions v = dialog.values();
    // Flattening comes before beginMacro, so a failure can return without leaving a macro open or
    // an empty sprite in the archive.
    const QImage picture = canvas()->compose();
    if (picture.isNull()) {
        refused(tr("The picture could not be flattened for the sprite."));
        return;
    }
    s->beginMacro();
    QSprite *sprite = s->add();
    sprite->setInfo(QSubItem(uint(v.group), uint(v.index)), m_axis, nullptr, 0);
    sprite->setImage(picture, Share, false, OwnPalette, QSubItem(0, 0));
    s->endMacro();
    canvas()->undoStack()->setClean();
    // Only now does the position exist; Save then writes into the new sprite.
    const int position = s->indexOf(sprite);
    if (position >= 0)
        s->setCurrentIndex(uint(position));
}

// Removes the last step if it has no children and tells whether it did. Call it only right after
// endMacro: a plain command has no children either and would be dropped as well.
bool ImgEdit::dropEmptyStep(QUndoStack *undo)
{
    // The stack keeps a macro even when nothing went into it; marked obsolete,
    // its undo removes it.
    const QUndoCommand *macro = undo->index() > 0 ? undo->command(undo->index() - 1) : nullptr;
    if (!macro || macro->childCount() != 0)
        return false;
    // The stack hands out its commands as const, hence the cast. Undoing an obsolete command
    // deletes it, so macro must not be used afterwards.
    const_cast<QUndoCommand *>(macro)->setObsolete(true);
    undo->undo();
    return true;
}

// Reads the group and index from the end of a layer name: "Walk 20, 3" gives 20 and 3, and "1, 2,
// 3" gives 2 and 3. On failure both outputs stay untouched.
bool ImgEdit::layerNameItem(const QString &name, uint &group, uint &index)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\s*,\\s*(\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return false;
    bool okGroup = false, okIndex = false;
    const qulonglong g = m.captured(1).toULongLong(&okGroup);
    const qulonglong i = m.captured(2).toULongLong(&okIndex);
    // The ok flags catch digit runs too long for 64 bits; the limit then keeps both numbers within
    // 16 bits.
    if (!okGroup || !okIndex || g > 65535 || i > 65535)
        return false;
    group = uint(g);
    index = uint(i);
    return true;
}

// Writes each layer whose name ends in a group and index back to that sprite, adding the sprite if
// it is not there. The whole group is one undo step.
void ImgEdit::fileSaveSprGrp()
{
    QSprites *s = sprites();
    if (!s)
        return;
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = m_palette->rgb(uchar(i));
    const QList<QImageLayer *> layers = canvas()->layers()->list();
    // A layer without a sprite's name stays only here.
    bool everyLayer = true;
    s->beginMacro();
    for (QImageLayer *layer : layers) {
        uint group = 0, index = 0;
        if (!layerNameItem(layer->name(), group, index)) {
            everyLayer = false;
            continue;
        }
        // The colour table is set on a copy, so the layer in the canvas keeps its own.
        QImage image = layer->image().copy();
        if (image.format() == QImage::Format_Indexed8)
            image.setColorTable(table);
        QSprite *sprite = nullptr;
        const int found = s->find(0, group, index);
        if (found >= 0) {
            sprite = s->at(uint(found));
            // One axis fits every layer, because fileOpenGrp placed each sprite with its axis on
            // the same canvas point.
            sprite->setOffset(m_axis);
        } else {
            sprite = s->add();
            sprite->setInfo(QSubItem(group, index), m_axis, nullptr, 0);
        }
        sprite->setImage(image, Share, false, OwnPalette, QSubItem(0, 0));
    }
    s->endMacro();
    // If a layer was skipped, the canvas stays marked as changed, since that layer has not been
    // stored by this save.
    if (everyLayer)
        canvas()->undoStack()->setClean();
}
