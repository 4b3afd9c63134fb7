// The commands that change the archive's list or a sprite's image.

#include "sprites/qspriteseditor.h"

#include "actions/qactionmanager.h"
#include "canvas/qsprrender.h"
#include "common/shellaccess.h"
#include "core/qmugenmodel.h"
#include "core/qtextcodeclist.h"
#include "core/quserprompt.h"
#include "imaging/qimageutils.h"
#include "imaging/qspriteimagerecord.h"
#include "imaging/spritecodecs.h"
#include "palettes/paldlg.h"
#include "items/saveitem.h"
#include "qproject.h"
#include "framework/qeditorhost.h"
#include "shell/qprogress.h"
#include "sprites/addspr.h"
#include "sprites/delgrp.h"
#include "sprites/rengrp.h"
#include "sprites/qspritenumbers.h"
#include "sprites/qsprites.h"
#include "sprites/qspriteseditordata.h"
#include "window/imgedit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMainWindow>

namespace {

// Double semicolons part the entries of a Qt file filter, so the first entry covers all three
// kinds at once and the other three narrow the choice. The caption of that first entry is the only
// part looked up through the host.
QString imageFilter(QEditorHost *host)
{
    return actionCaption(host, 405, "All supported") + QStringLiteral(" (*.pcx *.png *.bmp);;")
           + QStringLiteral("Personal Computer eXchange (*.pcx);;Portable Network Graphic (*.png);;Bitmap (*.bmp)");
}

// Sprites are at most 65535 pixels a side; a larger picture is refused
// before it is decoded, so a huge file costs no memory.
QImage loadSpriteImage(const QString &path, QString &why)
{
    // A PCX skips the header check and is measured by the second size test, after it has been
    // decoded.
    if (QFileInfo(path).suffix().compare(QLatin1String("pcx"), Qt::CaseInsensitive) != 0) {
        QImageReader reader(path);
        // QImageReader takes the size from the header without decoding the pixels. When it can't
        // tell, the size is -1 by -1, which passes this test and leaves the verdict to the load
        // below.
        const QSize size = reader.size();
        if (size.width() > 0xFFFF || size.height() > 0xFFFF) {
            why = QSpritesEditor::tr("larger than 65535 pixels");
            return QImage();
        }
    }
    QImage image = loadImageFile(path);
    // Each return of a null image sets the reason first, so callers can print it without a test of
    // their own.
    if (image.isNull()) {
        why = QFileInfo::exists(path) ? QSpritesEditor::tr("not a readable PCX, PNG or BMP image, or too large")
                                      : QSpritesEditor::tr("the file does not exist");
        return image;
    }
    // Catches what the header check let through: a PCX, or a picture whose size the reader could
    // not tell beforehand.
    if (image.width() > 0xFFFF || image.height() > 0xFFFF) {
        why = QSpritesEditor::tr("larger than 65535 pixels");
        return QImage();
    }
    return image;
}

// Positions 2 to 9 replace one or both coordinates by an edge or the middle of a w by h image, and
// the coordinate they don't name keeps the value passed in. With axis (5, 7) and an image of 40 by
// 61, position 4 gives (5, 30), as the halves round down, and position 9 gives (40, 61). Any other
// position returns the axis unchanged.
QPoint placedAxis(QPoint axis, int position, int w, int h)
{
    switch (position) {
    case 2: axis.setX(w / 2); break;
    case 3: axis.setX(w); break;
    case 4: axis.setY(h / 2); break;
    case 5: axis = QPoint(w / 2, h / 2); break;
    case 6: axis = QPoint(w, h / 2); break;
    case 7: axis.setY(h); break;
    case 8: axis = QPoint(w / 2, h); break;
    case 9: axis = QPoint(w, h); break;
    default: break;
    }
    return axis;
}

} // namespace

// Asks for the files, then either hands them straight to addFiles() or first asks for group,
// index, axis and palette in a dialog. Cancelling the file choice leaves before the editor is made
// current.
void QSpritesEditor::add()
{
    if (!m_sprites)
        return;
    QStringList files = QFileDialog::getOpenFileNames(shellWindow(host()), actionCaption(host(), 74, "Add"), spriteFolder(),
                                                      imageFilter(host()));
    if (files.isEmpty())
        return;
    // addFiles() numbers the sprites in list order, so the sort has to come before it.
    if (setting(QStringLiteral("sort_file_names")).toBool())
        sortFileNames(files);
    makeCurrent();
    const QString folder = QFileInfo(files.first()).absolutePath();
    // The folder is kept before the options dialog opens, so it is remembered even when that
    // dialog is cancelled.
    if (m_project)
        setLastPath(m_project->paths, QStringLiteral("spr_path"), folder);
    if (!setting(QStringLiteral("show_addsprite_dialog")).toBool()) {
        addFiles(files, nullptr);
        return;
    }
    const QSprite *shown = shownSprite();
    // The dialog is offered palette 1,1 unless the archive has a current palette to take the
    // numbers from.
    QSubItem palette(1, 1);
    if (const QSpritePalette *p = m_sprites->paletteAt(m_sprites->currentPalette()))
        palette = p->subItem();
    AddSpr dialog(shellWindow(host()), palette, shown ? shown->offset() : QPoint());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QAddSpriteOptions options = dialog.values();
    addFiles(files, &options);
}

// Returns how many sprites were added. A file that fails is noted with its reason and the rest go
// on. Without options each sprite keeps its own palette and gets a running index; with options the
// group, index, axis, palette and cropping follow the dialog's values.
int QSpritesEditor::addFiles(const QStringList &files, const QAddSpriteOptions *options)
{
    if (!m_sprites)
        return 0;
    // New sprites go right behind the current one: with sprite 2 of 5 current, the first lands at
    // 3. An empty archive starts at 0.
    uint position = m_sprites->count() == 0 ? 0 : m_sprites->currentIndex() + 1;
    const uint firstPosition = position;
    QStringList failed;
    // Declared outside the loop so that settle() is handed the same variable for each file and an
    // answer can carry over.
    QUserPrompt::Button remembered = QUserPrompt::NoButton;
    uint group = options ? uint(options->group) : 0;
    uint index = options ? uint(options->index) : 0;
    const uint step = options && !options->oneIncrement ? 10 : 1;
    int added = 0;
    // Built before the first insert and kept up to date by taken.insert() below, so a later file
    // is checked against the sprites this very call has added too.
    QSpriteNumbers taken(m_sprites);
    // Files that are turned down leave the loop body by continue, not by return, so endMacro() is
    // reached on each path. Keep it so when adding a new check.
    m_sprites->beginMacro();
    for (int i = 0; i < files.size(); ++i) {
        const QString &file = files.at(i);
        QString why;
        const QImage image = loadSpriteImage(file, why);
        if (image.isNull()) {
            failed.append(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), why));
            continue;
        }
        if (!options) {
            QSprite *s = m_sprites->insert(position);
            s->setImage(image, Share, false, OwnPalette, QSubItem(1, 1));
            // Counted over the sprites added, so a skipped file leaves no gap.
            s->setItemIndex(uint(added));
            ++position;
            ++added;
            continue;
        }
        // With a start of 65530 and a step of 10 the second file would get 65540 and is refused.
        // Nothing lowers the index afterwards, so the files that follow are refused as well.
        if (index > 65535) {
            failed.append(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file),
                                                       tr("no index below 65536 is left in group %1").arg(group)));
            continue;
        }
        // A false result without a reason drops the file quietly: it is missing from the warning
        // at the end. The index is not stepped on for a file dropped here.
        if (!taken.settle(remembered, group, index, step, &why)) {
            if (!why.isEmpty())
                failed.append(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), why));
            continue;
        }
        QSprite *s = m_sprites->insert(position);
        s->setImage(image, Share, options->reversed, QSpritePaletteMode(options->paletteMode),
                    QSubItem(uint(options->paletteGroup), uint(options->paletteIndex)));
        // Mode 1 crops before the axis is placed, mode 2 after. For an image of 100 by 80 that
        // crops to 40 by 60, axis position 8 is worked out as (20, 60) in mode 1 and as (50, 80)
        // in mode 2.
        if (options->cropMode == 1)
            s->crop();
        // Read after the first crop, because placedAxis() needs the size the image has by now.
        const QImageInfo info = s->imageProperties();
        const QPoint axis =
            placedAxis(QPoint(options->axisX, options->axisY), options->axisPosition, info.width, info.height);
        s->setInfo(QSubItem(group, index), axis, s->palette(), 0);
        taken.insert(group, index);
        if (options->cropMode == 2)
            s->crop();
        index += step;
        ++position;
        ++added;
    }
    m_sprites->endMacro();
    // The position stands one past the last sprite added, so the step back selects that sprite.
    // When nothing was added the selection stays where it was.
    if (added > 0)
        m_sprites->setCurrentIndex(position - 1);
    Q_UNUSED(firstPosition);
    refreshList();
    if (!failed.isEmpty()) {
        QUserPrompt::instance()->warning(actionCaption(host(), 74, "Add"),
                                         tr("These files were not added:\n%1").arg(failed.join(QLatin1Char('\n'))));
    }
    return added;
}

// An empty archive has no index below its count, so the first test covers it too. The question is
// asked only when the confirm_delete setting is on, and its default button is Yes.
void QSpritesEditor::del()
{
    if (!m_sprites || m_sprites->currentIndex() >= m_sprites->count())
        return;
    if (setting(QStringLiteral("confirm_delete")).toBool()
        && QUserPrompt::instance()->question(actionCaption(host(), 75, "Delete"), tr("Do you really want to delete the sprite?"),
                                             QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::Yes)
               != QUserPrompt::Yes)
        return;
    makeCurrent();
    m_sprites->remove(m_sprites->currentIndex());
    refreshList();
}

// The dialog opens on the group of the shown sprite. That sprite is not touched again once the
// dialog is closed, as the removal may take it away.
void QSpritesEditor::delGroup()
{
    const QSprite *s = shownSprite();
    if (!s)
        return;
    DelGrp dialog(shellWindow(host()), int(s->itemGroup()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    makeCurrent();
    const QGroupRange r = dialog.values();
    m_sprites->removeGroup(uint(r.group), r.entireGroup, r.start, r.end);
    refreshList();
}

// Works like delGroup(), with a target group besides the range. The editor is made current only
// after the dialog was accepted, so a cancelled rename changes nothing.
void QSpritesEditor::renameGroup()
{
    const QSprite *s = shownSprite();
    if (!s)
        return;
    RenGrp dialog(shellWindow(host()), int(s->itemGroup()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    makeCurrent();
    const QGroupRename r = dialog.values();
    m_sprites->renameGroup(uint(r.group), uint(r.newGroup), r.entireGroup, r.start, r.end);
    refreshList();
}

void QSpritesEditor::duplicate()
{
    QSprite *s = shownSprite();
    if (!s)
        return;
    makeCurrent();
    s->duplicate();
    // Moves the selection from the original to the next place in the list, counting on the copy to
    // stand there.
    m_sprites->setCurrentIndex(m_sprites->currentIndex() + 1);
    refreshList();
}

void QSpritesEditor::splitRGB()
{
    // The editor is made current first and the shown sprite fetched after it, so the pointer
    // belongs to the state that results.
    makeCurrent();
    QSprite *s = shownSprite();
    if (!s)
        return;
    // Format 3 is the colour-indexed one, which has no separate channels; the user is told so and
    // the list stays as it is.
    if (s->imageProperties().format == 3) {
        QUserPrompt::instance()->information(actionCaption(host(), 85, "Split channels"),
                                             tr("The sprite is colour indexed; only true-colour sprites have "
                                                "channels to split."));
        return;
    }
    s->splitRGB();
    refreshList();
}

// Crops the current sprite alone, or a range of them under a progress window. The shown sprite is
// needed beforehand for the group the dialog opens on.
void QSpritesEditor::crop()
{
    makeCurrent();
    const QSprite *shown = shownSprite();
    if (!m_sprites || !shown)
        return;
    SaveItem dialog(shellWindow(host()), int(shown->itemGroup()));
    if (dialog.exec() == QDialog::Accepted) {
        const QItemRange range = dialog.values();
        if (range.mode == CurrentItem) {
            // Fetched afresh, not taken from the pointer read before the dialog ran.
            if (QSprite *s = shownSprite())
                s->crop();
        } else {
            QEditorHost *shell = host();
            QProgress progress(shellWindow(host()), true, tr("Cropping sprites..."), shell ? shell->taskbar() : nullptr);
            // Connected before cropAll() starts, as the signals are sent while it works. The
            // progress window lives until the end of this block.
            connect(m_sprites, &QSprites::progress, &progress, &QProgress::onProgress);
            m_sprites->cropAll(range.mode == AllItems, uint(range.group), !range.interval, range.start, range.end);
        }
    }
    // Runs after a cancelled dialog as well, to show the current sprite again.
    selPosChanged(int(m_sprites->currentIndex()));
}

// Replaces the image of the current sprite with a file. An unreadable file ends in a warning and
// leaves the sprite as it was.
void QSpritesEditor::openImg()
{
    if (!m_sprites || m_sprites->currentIndex() >= m_sprites->count())
        return;
    const QString path = QUserPrompt::instance()->openFileName(actionCaption(host(), 76, "Change image..."), spriteFolder(),
                                                               imageFilter(host()));
    if (path.isEmpty())
        return;
    makeCurrent();
    if (m_project)
        setLastPath(m_project->paths, QStringLiteral("spr_path"), QFileInfo(path).absolutePath());
    QString why;
    QImage image = loadSpriteImage(path, why);
    if (image.isNull()) {
        QUserPrompt::instance()->warning(actionCaption(host(), 76, "Change image..."),
                                         tr("The image %1 could not be read: %2.")
                                             .arg(QDir::toNativeSeparators(path), why));
        return;
    }
    // The crop works on the loaded image before changeSprite() takes it, so the sprite receives
    // the cropped picture in a single change.
    if (QUserPrompt::instance()->question(actionCaption(host(), 79, "Crop image"), tr("Do you want to crop the image?"),
                                          QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No)
        == QUserPrompt::Yes)
        cropImage(image, nullptr);
    changeSprite(image);
    refreshList();
}

// Gives the current sprite a new image and settles its palette. An indexed image whose 256 colours
// equal the sprite's palette goes in without a question; for any other image the user picks the
// palette in a dialog.
void QSpritesEditor::changeSprite(QImage &image)
{
    if (!m_sprites || m_sprites->currentIndex() >= m_sprites->count())
        return;
    QSprite *s = m_sprites->at(m_sprites->currentIndex());
    // The image's own colours stay with it unless they are the sprite's palette already.
    const QSpritePalette *palette = s->palette();
    const QSubItem preset = palette ? palette->subItem() : QSubItem(0, 0);
    bool samePalette = false;
    // A true-colour image, or a table or palette of fewer than 256 colours, counts as different
    // and leads to the dialog.
    if (palette && image.format() == QImage::Format_Indexed8 && image.colorTable().size() >= 256) {
        const QVector<QRgb> table = image.colorTable();
        const QVector<QRgb> own = palette->colors();
        samePalette = own.size() >= 256;
        for (int i = 0; i < 256 && samePalette; ++i)
            samePalette = (table.at(i) | 0xFF000000) == (own.at(i) | 0xFF000000);
    }
    if (samePalette) {
        s->setImage(image, AskToShare, false, Ignore, QSubItem(0, 0));
    } else {
        // Other colours: the user chooses which palette the image takes.
        PalDlg dialog(shellWindow(host()), preset);
        if (dialog.exec() == QDialog::Accepted) {
            const QPaletteChoice choice = dialog.values();
            s->setImage(image, AskToShare, choice.reversed, QSpritePaletteMode(choice.paletteMode),
                        QSubItem(quint32(choice.group), quint32(choice.index)));
        } else {
            // Cancelling the dialog does not cancel the change: the image still goes in, with its
            // own palette under the numbers the sprite's palette had, or 0,0 if it had none.
            s->setImage(image, AskToShare, false, OwnPalette, preset);
        }
    }
    // The image may have brought a palette of its own.
    refreshPalettesPanel();
}

ImgEdit *QSpritesEditor::imageEditor() const
{
    return m_imgEdit.data();
}

// The window is made on first use and shown again later, so its signals are connected once. The
// project is handed over on each call, since it may have changed in between.
void QSpritesEditor::imgEditor()
{
    makeCurrent();
    if (!m_imgEdit) {
        m_imgEdit = new ImgEdit(shellWindow(host()));
        connect(m_imgEdit.data(), &ImgEdit::setSprite, this, &QSpritesEditor::setSprite);
        connect(m_imgEdit.data(), &ImgEdit::closed, this, &QSpritesEditor::imgEditClosed);
        m_imgEdit->updateIcons();
    }
    m_imgEdit->setProject(m_project);
    m_imgEdit->show();
}

// Receives the picture from the image editor. In an empty archive a sprite is added and selected
// first, because changeSprite() does nothing without a current one.
void QSpritesEditor::setSprite(QImage &image)
{
    if (!m_sprites || image.isNull())
        return;
    if (m_sprites->currentIndex() >= m_sprites->count()) {
        m_sprites->add();
        m_sprites->setCurrentIndex(0);
    }
    changeSprite(image);
    refreshList();
}

void QSpritesEditor::imgEditClosed()
{
    if (!m_sprites)
        return;
    // Raised while the two signals go out and lowered before the direct calls below, which do the
    // real update of onion skin and selection. It is a counter, so a raise further out stays in
    // force.
    ++m_updating;
    refreshList();
    emit setSelPos(int(m_sprites->currentIndex()));
    const QSpritesEditorData *data = editorData();
    // Without stored view data the onion skin falls back to the first position.
    const int onion = data ? int(data->onionPosition) : 0;
    emit setOnionSelPos(onion);
    --m_updating;
    onionSelPosChanged(onion);
    selPosChanged(int(m_sprites->currentIndex()));
}
