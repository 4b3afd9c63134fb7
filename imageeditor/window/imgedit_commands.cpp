// The editing commands: layers, palette, selection, view, image, tools and
// the clipboard.

#include "window/imgedit.h"

#include "actions/qactionmanager.h"
#include "canvas/qrenderwidget.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "dialogs/imginfodlg.h"
#include "dialogs/imgresizedlg.h"
#include "dialogs/rotimgdlg.h"
#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"
#include "document/qimagelayers.h"
#include "filters/imagealloc.h"
#include "imaging/qrgbpalette.h"
#include "palette/qpalettewidget.h"
#include "paleditor/paleditor.h"
#include "qproject.h"
#include "sprites/grpidxdlg.h"
#include "sprites/qsprite.h"
#include "sprites/qspritepalette.h"
#include "sprites/qsprites.h"
#include "tools/qimagetool.h"
#include "window/imgaxiscommand.h"
#include "window/imgeditpalette.h"
#include "window/imgpalettecommand.h"
#include "window/qimagerender.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QComboBox>
#include <QFileInfo>
#include <QListView>
#include <QSpinBox>

#include <cmath>
#include <cstring>

namespace {

// Rows 1 to 12 of the blending box are the modes 12 to 23, so "Add" in row 1 is 12 and "Exclusion"
// in row 12 is 23. Row 0 gives mode 0, Normal, and so does a row outside the box, such as -1 for
// no choice.
int blendMode(int position)
{
    return position <= 0 || position > 12 ? 0 : position + 11;
}

// The reverse of blendMode(): 12 gives row 1 and 23 gives row 12. A mode without a row, such as 5,
// is shown as Normal.
int blendPosition(int mode)
{
    return mode >= 12 && mode <= 23 ? mode - 11 : 0;
}

} // namespace

// ---------------------------------------------------------------- layer dock

void ImgEdit::selectRow(int row)
{
    // A row outside the list clears the current layer, which also covers an empty list. For a
    // valid row the selection signal leads to layerChanged(), which sets the renderer's layer and
    // the two controls.
    QImageLayers *layers = canvas()->layers();
    if (row < 0 || row >= layers->count()) {
        m_render->setLayer(nullptr);
        updateLayerMoves();
        return;
    }
    const QModelIndex index = layers->index(row);
    m_layersList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // Selecting the row that is already selected sends no signal; the layer
    // must still become current (after undo it may be another object).
    if (m_render->currentLayer() != layers->layer(row))
        m_render->setLayer(layers->layer(row));
    updateLayerMoves();
}

// The list's changed() signal is connected before buildActions() has made the two actions, hence
// the null test. Without a current layer the row is -1 and both are disabled. A single layer
// disables both too: row 0 is neither above 0 nor below count - 1, which is 0.
void ImgEdit::updateLayerMoves()
{
    if (!m_layerUp || !m_layerDown)
        return;
    QImageLayers *layers = canvas()->layers();
    QImageLayer *current = m_render->currentLayer();
    const int row = current ? layers->rowOf(current) : -1;
    m_layerUp->setEnabled(row > 0);
    m_layerDown->setEnabled(row >= 0 && row < layers->count() - 1);
}

// The list's row signals lead here as well as afterDocumentChange(). m_syncing stops a nested
// call, since selectRow() changes the selection and what follows from that may come back here.
void ImgEdit::syncCurrentLayer()
{
    if (m_syncing)
        return;
    QImageLayers *layers = canvas()->layers();
    if (layers->count() == 0) {
        m_render->setLayer(nullptr);
        return;
    }
    m_syncing = true;
    QImageLayer *current = m_render->currentLayer();
    int row = current ? layers->rowOf(current) : -1;
    if (row < 0) {
        // The current layer left the list (deleted, undone, replaced): the
        // selected row, else the top one, takes over.
        const QModelIndexList selected = m_layersList->selectionModel()->selectedRows();
        row = selected.isEmpty() ? 0 : selected.first().row();
        // The selection may still name a row past the new end of the list. With two layers left, a
        // selected row 2 becomes 1.
        row = qBound(0, row, layers->count() - 1);
    }
    selectRow(row);
    m_syncing = false;
}

void ImgEdit::layerChanged(const QItemSelection &selected, const QItemSelection &)
{
    if (canvas()->layers()->count() == 0) {
        m_render->setLayer(nullptr);
        updateLayerMoves();
        return;
    }
    // A change that only takes rows out of the selection arrives with nothing selected; the
    // current layer then stays.
    if (selected.indexes().isEmpty())
        return;
    QImageLayer *layer = canvas()->layers()->layer(selected.indexes().first().row());
    if (!layer)
        return;
    m_render->setLayer(layer);
    updateLayerMoves();
    // Moving the controls to the layer's values makes them call layerBlending() and
    // layerOpacity(). Without the flag those would write back to the layer, and an opacity of
    // 0.505, shown as 50, would turn into 0.5 just by selecting the layer.
    m_layerSignalsOn = false;
    emit setLayerBlending(blendPosition(layer->blend()));
    emit setLayerOpacity(int(layer->opacity() * 100.0));
    m_layerSignalsOn = true;
}

void ImgEdit::layerBlending(int position)
{
    QImageLayer *layer = m_render->currentLayer();
    if (!m_layerSignalsOn || !layer)
        return;
    layer->setBlend(blendMode(position), true);
    m_render->layerChanged();
}

void ImgEdit::layerOpacity(int percent)
{
    QImageLayer *layer = m_render->currentLayer();
    if (!m_layerSignalsOn || !layer)
        return;
    layer->setOpacity(qBound(0, percent, 100) / 100.0, true);
    m_render->layerChanged();
}

// Format 1 is true colour and 0 is indexed. The blending and opacity controls are shown for true
// colour only.
void ImgEdit::fmtChanged()
{
    const bool rgba = canvas()->format() == 1;
    m_blending->setVisible(rgba);
    m_opacity->setVisible(rgba);
}

void ImgEdit::toolChanged(QAction *action)
{
    if (!action)
        return;
    m_render->setTool(action->data().toInt());
    m_palette->setTool(m_render->currentTool());
}

// Used after edits that may have replaced layers or changed the canvas, undo and redo among them.
// The current layer is put right first, so that the renderer and the tool are not refreshed on a
// layer that has left the list.
void ImgEdit::afterDocumentChange()
{
    syncCurrentLayer();
    m_render->layerChanged();
    m_render->refreshTool();
    updateLayerMoves();
}

// ---------------------------------------------------------------- layer menu

void ImgEdit::layerAdd()
{
    QImageLayer *layer = canvas()->addLayer();
    if (!layer) {
        refused(tr("There is not enough memory for another layer."));
        return;
    }
    // Counted after the layer was added, so the second layer of a picture is named "Layer 2".
    layer->setName(tr("Layer %1").arg(canvas()->layers()->count()), false);
    selectRow(0);
}

void ImgEdit::layerAddSpr()
{
    QSprites *s = sprites();
    if (!s)
        return;
    GrpIdxDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QSubItem item = dialog.values();
    const int found = s->find(0, item.group, item.index);
    // The sign is tested before the cast to uint below, which would turn -1 into a huge position.
    if (found < 0) {
        QUserPrompt::instance()->information(tr("Sprite not found!"), tr("The specified sprite doesn't exists!"));
        return;
    }
    const QSprite *sprite = s->at(uint(found));
    QImage image = sprite->image(0);
    // The sprite's indices mean its own colours when they become true colour.
    if (image.format() == QImage::Format_Indexed8 && canvas()->format() == 1 && sprite->palette())
        image.setColorTable(sprite->palette()->colors());
    pasteLayer(image, tr("Sprite %1,%2").arg(item.group).arg(item.index));
    selectRow(0);
}

void ImgEdit::layerDel()
{
    QImageLayer *layer = m_render->currentLayer();
    // The last layer cannot be deleted, so this command leaves at least one in the picture.
    if (!layer || canvas()->layers()->count() < 2) {
        m_view->update();
        return;
    }
    canvas()->layers()->remove(layer, true);
    selectRow(0);
    m_view->update();
}

void ImgEdit::layerClone()
{
    QImageLayer *layer = m_render->currentLayer();
    if (!layer)
        return;
    const int row = layer->index();
    QImageLayer *copy = layer->clone();
    if (!copy) {
        refused(tr("There is not enough memory to duplicate the layer."));
        return;
    }
    copy->setName(tr("%1 copy").arg(layer->name()), false);
    // The copy takes the row of the original, which slides one down. A clone of row 1 is then row
    // 1 with the original in row 2, and selectRow() makes the copy current.
    canvas()->layers()->insert(copy, row, true);
    copy->release();
    selectRow(row);
}

void ImgEdit::layerMergeVis()
{
    mergeLayers(true);
}

void ImgEdit::layerMergeAll()
{
    mergeLayers(false);
}

void ImgEdit::mergeLayers(bool visibleOnly)
{
    QImageCanvas *c = canvas();
    QString name;
    // Composed before a layer is removed, since the result is made from them. A failure here
    // leaves the picture untouched.
    const QImage merged = c->compose(&name);
    if (merged.isNull()) {
        refused(tr("There is not enough memory to merge the layers."));
        return;
    }
    bool anyVisible = false;
    for (QImageLayer *layer : c->layers()->list())
        anyVisible = anyVisible || layer->isVisible();
    if (!anyVisible)
        name.clear();
    c->undoStack()->beginMacro(visibleOnly ? QStringLiteral("mergeVisible") : QStringLiteral("mergeAll"));
    // Goes from the highest row down, so that a removal does not shift the rows still to be
    // visited. When only visible layers are merged and rows 0 and 2 of three are visible, row 2
    // goes, then row 0, and the hidden layer stays.
    for (int row = c->layers()->count() - 1; row >= 0; --row) {
        if (!visibleOnly || c->layers()->layer(row)->isVisible())
            c->layers()->remove(row, true);
    }
    if (QImageLayer *layer = c->addLayer(&merged))
        layer->setName(name, false);
    c->undoStack()->endMacro();
    selectRow(0);
}

void ImgEdit::layerMoveUp()
{
    moveCurrentLayer(-1);
}

void ImgEdit::layerMoveDown()
{
    moveCurrentLayer(1);
}

void ImgEdit::moveCurrentLayer(int step)
{
    QImageLayers *layers = canvas()->layers();
    QImageLayer *layer = m_render->currentLayer();
    const int row = layer ? layers->rowOf(layer) : -1;
    const int to = row + step;
    // The row needs its own test: without a current layer it is -1, and a step of 1 gives the
    // target 0, which alone would pass as valid.
    if (row < 0 || to < 0 || to >= layers->count())
        return;
    // The renderer re-composes on the list's change.
    layers->move(row, to, true);
    selectRow(to);
}

// ---------------------------------------------------------------- undo

void ImgEdit::editUndo()
{
    canvas()->undoStack()->undo();
    afterDocumentChange();
}

void ImgEdit::editRedo()
{
    canvas()->undoStack()->redo();
    afterDocumentChange();
}

// ---------------------------------------------------------------- clipboard

bool ImgEdit::copyClip(QImage &clip, QImage *rest)
{
    QImageLayer *layer = m_render->currentLayer();
    // The result is false for no current layer, a hidden one or a null clip. `rest` is filled only
    // on success, so a caller must not use it after false.
    if (!layer || !layer->isVisible())
        return false;
    QImageCanvas *c = canvas();
    // The fill has to suit the layer's pixels: a colour value for true colour, the bare palette
    // index for an indexed layer.
    const uint fill = c->format() == 1 ? m_palette->rgb(m_palette->background()) : m_palette->background();
    clip = c->selection()->cleared(layer->image(), true, fill);
    if (clip.isNull())
        return false;
    // Index pixels mean nothing to another program without their colours, so the current palette
    // goes along.
    if (clip.format() == QImage::Format_Indexed8)
        clip.setColorTable(c->paletteColorTable());
    if (rest)
        *rest = c->selection()->cleared(layer->image(), false, fill);
    return true;
}

void ImgEdit::editCopy()
{
    QImage clip;
    if (copyClip(clip, nullptr))
        QApplication::clipboard()->setImage(clip, QClipboard::Clipboard);
}

void ImgEdit::editCut()
{
    QImage clip, rest;
    if (!copyClip(clip, &rest))
        return;
    QImageLayer *layer = m_render->currentLayer();
    // The edit is recorded while the layer still holds its old pixels; after setImage() they would
    // no longer be there to record.
    canvas()->pushLayerEdit(layer);
    layer->setImage(rest);
    m_render->layerChanged();
    m_render->refreshTool();
    QApplication::clipboard()->setImage(clip, QClipboard::Clipboard);
}

void ImgEdit::pasteLayer(const QImage &image, const QString &name)
{
    if (image.isNull())
        return;
    // expandedTo() takes the larger of each side, so a 400 x 100 picture pasted on a 320 x 240
    // canvas is judged as 400 x 240, and in the canvas's format rather than its own.
    if (!sizeAllowed(canvas()->size().expandedTo(image.size()),
                     canvas()->format() == 1 ? QImage::Format_ARGB32 : QImage::Format_Indexed8)) {
        refused(tr("The pasted picture of %1 x %2 pixels is too large for the image editor.")
                    .arg(image.width())
                    .arg(image.height()));
        return;
    }
    if (!canvas()->paste(image, name))
        refused(tr("There is not enough memory to paste the picture."));
}

void ImgEdit::editPaste()
{
    const QString name = tr("Layer %1").arg(canvas()->layers()->count());
    pasteLayer(QApplication::clipboard()->image(QClipboard::Clipboard), name);
    // Switches to tool 1, the imgedit_selmove action. setChecked() does not emit the group's
    // triggered(), so the renderer and the palette are told by hand, as in the constructor.
    m_toolActions[1]->setChecked(true);
    m_render->setTool(1);
    m_palette->setTool(m_render->currentTool());
    selectRow(0);
}

// ---------------------------------------------------------------- select

void ImgEdit::selAll()
{
    const QSize size = canvas()->size();
    canvas()->selection()->selectRect(QRect(0, 0, size.width(), size.height()));
    m_render->layerChanged();
    m_render->refreshTool();
}

void ImgEdit::selNone()
{
    canvas()->selection()->selectRect(QRect());
    m_render->layerChanged();
    m_render->refreshTool();
}

void ImgEdit::selInv()
{
    // `mask` is a QImage of its own and scanLine() detaches it from shared data, so the selection
    // changes only with setMask(). A byte of 0 becomes 1, and any other value becomes 0.
    QImage mask = canvas()->selection()->mask();
    for (int y = 0; y < mask.height(); ++y) {
        uchar *line = mask.scanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            line[x] = line[x] == 0 ? 1 : 0;
    }
    canvas()->selection()->setMask(mask);
    m_render->layerChanged();
    m_render->refreshTool();
}

// ---------------------------------------------------------------- view

void ImgEdit::viewOrig(bool on)
{
    m_render->setSplitView(on);
}

void ImgEdit::viewCenter()
{
    m_render->centerCanvas();
}

void ImgEdit::viewZoomActual()
{
    canvas()->setZoom(1.0);
}

void ImgEdit::viewZoomOut()
{
    // Zoom steps are factors of two: from 1.0, two steps out ask for 0.25.
    canvas()->setZoom(canvas()->zoom() * 0.5);
}

void ImgEdit::viewZoomIn()
{
    canvas()->setZoom(canvas()->zoom() * 2.0);
}

// ---------------------------------------------------------------- image

bool ImgEdit::applyProperties(QImage::Format format, QSize size)
{
    const bool indexed = format == QImage::Format_Indexed8;
    if (!sizeAllowed(size, indexed ? QImage::Format_Indexed8 : QImage::Format_ARGB32)) {
        refused(tr("A canvas of %1 x %2 pixels is too large for the image editor.")
                    .arg(size.width())
                    .arg(size.height()));
        return false;
    }
    QImageCanvas *c = canvas();
    const QSize old = c->size();
    // Half of the growth goes to each side, so the old picture stays centred. From 100 x 50 to 160
    // x 40 the shift is (30, -5), and the axis moves by the same amount. An odd difference rounds
    // down: 5 gives 2 and -5 gives -3.
    const QPoint shift((size.width() - old.width()) >> 1, (size.height() - old.height()) >> 1);
    const bool ok = imageStep(QStringLiteral("properties"), [&](QPoint &axis) {
        // If the format changes but the new size then fails, the false result makes imageStep()
        // take the format change back, so the two succeed or fail together.
        if (!c->setFormat(indexed ? 0 : 1, true) || !c->setSize(size, shift, true))
            return false;
        axis += shift;
        return true;
    });
    afterDocumentChange();
    if (!ok) {
        refused(tr("There is not enough memory for a canvas of %1 x %2 pixels.")
                    .arg(size.width())
                    .arg(size.height()));
        return false;
    }
    return true;
}

void ImgEdit::imgProps()
{
    QImageCanvas *c = canvas();
    ImgInfoDlg dialog(this, c->format() == 1 ? 1 : 0, c->size());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ImgInfoDlg::Values v = dialog.values();
    applyProperties(v.format, QSize(v.width, v.height));
}

bool ImgEdit::applyResize(QSize size, int filter)
{
    QImageCanvas *c = canvas();
    const QSize old = c->size();
    // An empty old size is refused because the scale factors below would divide by zero.
    if (filter < 0 || filter > 5 || old.isEmpty()
        || !sizeAllowed(size, c->format() == 1 ? QImage::Format_ARGB32 : QImage::Format_Indexed8)) {
        refused(tr("A canvas of %1 x %2 pixels is too large for the image editor.")
                    .arg(size.width())
                    .arg(size.height()));
        return false;
    }
    const bool ok = imageStep(QStringLiteral("resize"), [&](QPoint &axis) {
        if (!c->resize(size, filter))
            return false;
        const float sx = float(size.width()) / float(old.width());
        const float sy = float(size.height()) / float(old.height());
        // The axis is scaled with the picture and the fraction is cut off: from 100 x 100 to 50 x
        // 200, an axis of (31, 10) becomes (15, 20). `old` had to be read before the resize
        // changed the canvas's size.
        axis = QPoint(int(sx * float(axis.x())), int(sy * float(axis.y())));
        return true;
    });
    if (!ok) {
        refused(tr("There is not enough memory to resize the picture to %1 x %2 pixels.")
                    .arg(size.width())
                    .arg(size.height()));
        return false;
    }
    afterDocumentChange();
    return true;
}

void ImgEdit::imgSize()
{
    ImgResizeDlg dialog(this, canvas()->size());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ImgResizeDlg::Values v = dialog.values();
    applyResize(v.size, v.filter);
}

bool ImgEdit::applyRotate(double degrees, int filter)
{
    // An infinite angle has to be refused before fmod(), which would turn it into NaN.
    if (!std::isfinite(degrees) || filter < 0 || filter > 5) {
        refused(tr("The rotation needs a finite angle in degrees."));
        return false;
    }
    // Whole turns change nothing; reducing first keeps the radians small.
    degrees = std::fmod(degrees, 360.0);
    // fmod() keeps the sign, so -450 has become -90 degrees, which is about -1.571 radians.
    if (!canvas()->rotate(float(degrees * M_PI / 180.0), filter)) {
        refused(tr("There is not enough memory to rotate the picture."));
        return false;
    }
    afterDocumentChange();
    return true;
}

void ImgEdit::imgRotate()
{
    RotImgDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const RotImgDlg::Values v = dialog.values();
    applyRotate(v.angle, v.filter);
}

void ImgEdit::imgFlipH()
{
    const bool ok = imageStep(QStringLiteral("flipHorizontal"), [this](QPoint &axis) {
        if (!canvas()->flip(true, false))
            return false;
        // On a canvas 320 wide, column 0 becomes 319 and column 100 becomes 219. The 1 is taken
        // off because columns count from 0; a second flip gives back the old value.
        axis.setX(canvas()->size().width() - axis.x() - 1);
        return true;
    });
    if (!ok) {
        refused(tr("There is not enough memory to flip the picture."));
        return;
    }
    afterDocumentChange();
}

void ImgEdit::imgFlipV()
{
    const bool ok = imageStep(QStringLiteral("flipVertical"), [this](QPoint &axis) {
        if (!canvas()->flip(false, true))
            return false;
        // On a canvas 240 high, row 10 becomes 229.
        axis.setY(canvas()->size().height() - axis.y() - 1);
        return true;
    });
    if (!ok) {
        refused(tr("There is not enough memory to flip the picture."));
        return;
    }
    afterDocumentChange();
}

void ImgEdit::imgCrop()
{
    imageStep(QStringLiteral("crop"), [this](QPoint &axis) {
        // crop() returns the shift for the axis. The step reports success in either case, and a
        // crop that recorded nothing leaves an empty macro, which imageStep() removes.
        axis += canvas()->crop();
        return true;
    });
    afterDocumentChange();
}

bool ImgEdit::imageStep(const QString &name, const std::function<bool(QPoint &axis)> &op)
{
    // `op` works on a copy of the axis. m_axis itself changes when the axis command is pushed,
    // because push() runs its redo() at once. Commands pushed between beginMacro() and endMacro()
    // become parts of one step, and undo takes them back in reverse order, the axis before the
    // pixels.
    QUndoStack *undo = canvas()->undoStack();
    const QPoint before = m_axis;
    QPoint after = before;
    undo->beginMacro(name);
    const bool ok = op(after);
    // An axis that did not move adds no command, so a step that changed nothing stays empty and
    // can be dropped.
    if (ok && after != before)
        undo->push(new ImgAxisCommand(before, after, [this](QPoint axis) { m_axis = axis; }));
    undo->endMacro();
    // An edit that changed nothing leaves no step.
    if (!dropEmptyStep(undo) && !ok) {
        // A part that went through is taken back, so the picture stays whole.
        undo->undo();
    }
    if (!ok)
        m_axis = before;
    return ok;
}

// ---------------------------------------------------------------- palette

QRGBPal ImgEdit::defaultPalette()
{
    // The 256 entries fall into four parts: 0 is transparent, 1 to 15 are full hues with alpha
    // 0.4, 16 to 239 are 14 rows of 16 opaque hues from dark to light, and 240 to 255 are greys.
    QRGBPal p;
    p[0] = QRGBA(0, 0, 0, 0);
    for (int i = 1; i <= 15; ++i) {
        QColor c;
        c.setHslF(i / 15.0, 1.0, 0.5, 0.4);
        p[i] = QRGBA(c);
    }
    for (int j = 1; j <= 14; ++j) {
        for (int k = 1; k <= 16; ++k) {
            QColor c;
            c.setHslF(qMin(1.0, k * 0.0625), 1.0, j / 15.0, 1.0);
            // j = 1 and k = 1 give entry 16, j = 14 and k = 16 give 239. Hue advances with k in
            // sixteenths and lightness with j in fifteenths, from 1/15 to 14/15, so pure black and
            // white do not occur in these rows.
            p[16 + 16 * (j - 1) + (k - 1)] = QRGBA(c);
        }
    }
    // Filled from the end: 255 is black, and 240 is the lightest grey, with 225 in each channel.
    for (int n = 0; n <= 15; ++n)
        p[255 - n] = QRGBA(uchar(15 * n), uchar(15 * n), uchar(15 * n), 255);
    return p;
}

bool ImgEdit::askAdaptImage()
{
    // True colour pixels do not index the palette, so there is nothing to adapt and no question to
    // ask.
    if (canvas()->format() == 1)
        return false;
    return QUserPrompt::instance()->question(tr("Adapt image"), tr("Do you want to adapt the image to the new palette?"),
                                             QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::Yes)
           == QUserPrompt::Yes;
}

void ImgEdit::applyPalette(const QRGBPal &colours, bool adapt)
{
    QRGBPal before;
    m_paletteGrid->palette()->colors(before);
    auto *command = new ImgPaletteCommand(m_paletteGrid, before, colours, [this] {
        m_palette->refreshSwatches();
        m_render->layerChanged();
        m_render->refreshTool();
    });
    if (adapt && canvas()->format() != 1) {
        const QList<QImageLayer *> layers = canvas()->layers()->list();
        // The old images are collected before adaptToPalette() changes the layers. The command
        // then gets each layer's image before and after, paired by position in the `layers` list
        // taken above.
        QVector<QImage> old;
        for (QImageLayer *layer : layers)
            old.append(layer->image());
        m_render->adaptToPalette(before.entries, colours.entries);
        for (int i = 0; i < layers.size(); ++i)
            command->addLayer(layers.at(i), old.at(i), layers.at(i)->image());
    }
    // Pushing runs the command once, which writes the colours into the grid.
    canvas()->undoStack()->push(command);
}

void ImgEdit::colourMoved(ushort from, ushort to)
{
    if (from > 255 || to > 255 || from == to)
        return;
    QRGBPal after;
    m_paletteGrid->palette()->colors(after);
    // The grid has already moved the colour; the colours before are the same
    // move backwards.
    QRGBPal before = after;
    // The moved colour is saved first, since the shift writes over its place. For a move from 2 to
    // 5, entries 2 to 4 go up to 3 to 5 and the saved colour returns to 2. From 5 to 2, entries 3
    // to 5 go down to 2 to 4 and it returns to 5. memmove() is needed because source and target
    // can overlap.
    const QRGBA moved = before[to];
    if (to > from)
        std::memmove(static_cast<void *>(&before[from + 1]), &before[from], sizeof(QRGBA) * size_t(to - from));
    else
        std::memmove(static_cast<void *>(&before[to]), &before[to + 1], sizeof(QRGBA) * size_t(from - to));
    before[from] = moved;
    // The indices stay; the picture shows them in their new colours.
    canvas()->undoStack()->push(new ImgPaletteCommand(m_paletteGrid, before, after, [this] {
        m_palette->refreshSwatches();
        m_render->layerChanged();
        m_render->refreshTool();
    }));
}

void ImgEdit::palNew()
{
    // Asks for the adaptation without a question, unlike palOpen() and palEdit(); applyPalette()
    // skips it for a true colour canvas.
    applyPalette(defaultPalette(), true);
}

void ImgEdit::palOpen()
{
    const QString filter =
        m_actions->unit().actionText(405) + QStringLiteral(" (*.act *.pcx *.png *.bmp *.pal *.aco *.ase *.txt);;")
        + QStringLiteral("Adobe Color Table (*.act);;Personal Computer eXchange (*.pcx);;Portable Network Graphic "
                         "(*.png);;Bitmap (*.bmp);;RIFF / Jasc Palette (*.pal);;Adobe Color Swatch (*.aco);;Adobe "
                         "Swatch Exchange (*.ase);;Corel Painter Swatches (*.txt)");
    const QString path =
        QUserPrompt::instance()->openFileName(QString(), setting(QStringLiteral("pal_path")).toString(), filter);
    if (path.isEmpty())
        return;
    // Remembered before the file is read, so the next dialog opens in this folder even if the file
    // turns out to hold no palette.
    setting(QStringLiteral("pal_path")) = QFileInfo(path).absolutePath();
    QRGBPal colours;
    QRGBPalette loader(&colours);
    // A file that is no palette must not turn the picture black.
    if (!loader.load(path)) {
        refused(tr("The file %1 holds no palette that can be read: %2")
                    .arg(QDir::toNativeSeparators(path), loader.errorString()));
        return;
    }
    applyPalette(colours, askAdaptImage());
}

void ImgEdit::palSave()
{
    const QString path = QUserPrompt::instance()->saveFileName(
        QString(), setting(QStringLiteral("pal_path")).toString(), QStringLiteral("Adobe Color Table (*.act)"));
    if (path.isEmpty())
        return;
    if (!m_paletteGrid->palette()->saveAct(path))
        QUserPrompt::instance()->warning(tr("Save"), tr("The palette could not be written to %1.")
                                                         .arg(QDir::toNativeSeparators(path)));
}

void ImgEdit::palEdit()
{
    PalEditor editor(this, folders(), nullptr);
    // The editor is given a copy of the colours, so cancelling leaves the grid as it was. An
    // accepted result goes through applyPalette() and becomes an undo step.
    QRGBPal colours;
    m_paletteGrid->palette()->colors(colours);
    editor.setImage(&colours, canvas()->compose());
    if (editor.exec() != QDialog::Accepted)
        return;
    QRGBPal edited;
    editor.colors(edited);
    applyPalette(edited, askAdaptImage());
}
