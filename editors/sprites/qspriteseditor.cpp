/*
 * Connects a project's sprite archive to the menu, the panel controls, the canvas and the dialogs.
 * User input arrives in slots, commands change the archive, and signals carry the resulting values
 * back to the controls. `m_updating` is raised around changes the program itself makes, so that
 * slots can tell them from the user's. Commands that change the archive generally set its current
 * index first and then call `refreshList()`. The links to archive, canvas and workspace exist only
 * between `activate(true)` and `deactivate()`, and `setProject()` moves them to the new archive.
 */
#include "sprites/qspriteseditor.h"

#include "actions/qactionmanager.h"
#include "actions/qtranslationunit.h"
#include "canvas/qsprrender.h"
#include "common/editormenu.h"
#include "common/qeditorcontrols.h"
#include "common/qfieldedits.h"
#include "common/shellaccess.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "enginetext/qanimationframe.h"
#include "framework/qeditorhost.h"
#include "framework/qinterfacecontrol.h"
#include "framework/qinterfaceextraeditor.h"
#include "palettes/qpaletteseditor.h"
#include "qproject.h"
#include "shell/qprogress.h"
#include "sprites/orderdlg.h"
#include "sprites/qsprites.h"
#include "sprites/qspriteseditordata.h"
#include "sprites/sharedlg.h"
#include "window/imgedit.h"
#include "workspace/qanimspriteworkspace.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// Sprite groups and indexes are stored as unsigned 16-bit numbers, so the spin boxes accept
// nothing beyond that.
const int spinRange[2] = {0, 65535};
// Axis values may be negative: this is the signed 16-bit range.
const int axisRange[2] = {-32768, 32767};

} // namespace

QSpritesEditor::QSpritesEditor(QEditorHost *host) : QListEditor(host, {1, "editor_sff", "sprites", 1, 255, 69})
{
    m_fieldEdits = new QFieldEdits(this);
    createMenu();
    createControls();
}

// The action and the image window are held by QPointer, so either may already be gone here. The
// setting is written only while the model instance still exists. The image window has the main
// window as its parent, so it does not go away with the editor and is deleted by hand; deleting a
// null pointer does nothing.
QSpritesEditor::~QSpritesEditor()
{
    if (m_frameAction && QMugenModel::instance())
        setting(QStringLiteral("switch_frame_spr")) = m_frameAction->isChecked();
    delete m_imgEdit.data();
}

void QSpritesEditor::initialize()
{
    if (!m_frameAction)
        return;
    // Raised so that the check does not switch editors.
    ++m_updating;
    // A change of the check runs `frameSpr()`, which writes the same value back to the setting and
    // then returns because `m_updating` is raised.
    m_frameAction->setChecked(setting(QStringLiteral("switch_frame_spr")).toBool());
    --m_updating;
}

void QSpritesEditor::frameSpr(bool on)
{
    // Stored before the test below, so that a toggle made while another editor is active is
    // remembered too.
    setting(QStringLiteral("switch_frame_spr")) = on;
    if (m_updating > 0 || !m_active)
        return;
    if (QEditorHost *shell = host())
        shell->setCurrentEditor(m_info.index);
}

// Without a menu this returns early and `m_frameAction` stays null, which is why its users test
// it. The number given to each action is also the key of its text: `open()` reads 71 again for the
// title of its file dialog.
void QSpritesEditor::createMenu()
{
    m_menu = insertEditorMenu(host());
    if (!m_menu)
        return;
    menuAction("spr_new", 70, SLOT(clear()), false);
    menuAction("spr_open", 71, SLOT(open()), false);
    menuAction("spr_save", 72, SLOT(save()), false);
    menuAction("spr_saveas", 73, SLOT(saveAs()), false);
    m_menu->addSeparator();
    menuAction("spr_add", 74, SLOT(add()), false);
    menuAction("spr_delete", 75, SLOT(del()), true);
    menuAction("spr_openimg", 76, SLOT(openImg()), true);
    menuAction("spr_crop", 79, SLOT(crop()), true);
    menuAction("spr_duplicate", 80, SLOT(duplicate()), true);
    menuAction("spr_delete_grp", 81, SLOT(delGroup()), true);
    menuAction("spr_rename_grp", 82, SLOT(renameGroup()), true);
    menuAction("spr_edit_img", 84, SLOT(imgEditor()), false);
    menuAction("spr_split_channels", 85, SLOT(splitRGB()), true);
    // Must come after the image commands above. It moves its save and align actions in front of
    // "spr_crop" and "spr_edit_img", and when such an anchor is not in the menu yet the action
    // simply stays at the end.
    createExchangeActions();
    m_menu->addSeparator();
    m_frameAction = QEditorControls(host(), this, m_info.index, m_menu)
                        .menuAction("spr_frame_spr", 90, SLOT(frameSpr(bool)), nullptr, true);
    QTranslationUnit unit;
    retranslate(unit);
}

// An action that needs a sprite is tied to the signal `enabled(bool)`, which `activate()` emits;
// the others get no such signal and do not depend on a sprite being there.
QAction *QSpritesEditor::menuAction(const char *name, uint id, const char *slot, bool needsSprite)
{
    return QEditorControls(host(), this, m_info.index, m_menu).menuAction(name, id, slot,
                                                                 needsSprite ? SIGNAL(enabled(bool)) : nullptr);
}

// Each row pairs a slot, which takes the user's change, with a signal, which pushes a value into
// the control: for "spr_xaxis" these are `xChanged(int)` and `setX(int)`. Both are given as SLOT
// and SIGNAL strings, so the compiler does not notice when a renamed method or a changed parameter
// no longer matches its row.
void QSpritesEditor::createControls()
{
    QEditorHost *controller = host();
    if (!controller)
        return;
    QEditorControls controls(host(), this, m_info.index);
    // Passed for the controls that make sense only with a sprite; a null pointer in its place
    // leaves the control out of that switching.
    const char *sprite = SIGNAL(enabled(bool));
    using C = QInterfaceControl;
    controls.widget("spr_sel", C::ScrollBar, C::NoCaption, SLOT(selPosChanged(int)), SIGNAL(setSelPos(int)), nullptr);
    controls.widget("spr_sel_lb", C::Label, C::NoCaption, nullptr, SIGNAL(setPosText(QString)), nullptr);
    controls.widget("spr_grp_lb", C::Label, 91, nullptr, nullptr, nullptr);
    controls.widget("spr_grp", C::SpinBox, C::NoCaption, SLOT(grpChanged(int)), SIGNAL(setGroup(int)), sprite,
                    spinRange);
    controls.widget("spr_num_lb", C::Label, 92, nullptr, nullptr, nullptr);
    controls.widget("spr_num", C::SpinBox, C::NoCaption, SLOT(numChanged(int)), SIGNAL(setNumber(int)), sprite,
                    spinRange);
    controls.widget("spr_xaxis_lb", C::Label, 93, nullptr, nullptr, nullptr);
    controls.widget("spr_xaxis", C::SpinBox, C::NoCaption, SLOT(xChanged(int)), SIGNAL(setX(int)), sprite, axisRange);
    controls.widget("spr_yaxis_lb", C::Label, 94, nullptr, nullptr, nullptr);
    controls.widget("spr_yaxis", C::SpinBox, C::NoCaption, SLOT(yChanged(int)), SIGNAL(setY(int)), sprite, axisRange);
    controls.action("spr_prev_grp", 95, SLOT(prevGrp()), sprite);
    controls.action("spr_next_grp", 96, SLOT(nextGrp()), sprite);
    controls.action("spr_pos_left", 97, SLOT(axisLeft()), sprite);
    controls.action("spr_pos_up", 98, SLOT(axisUp()), sprite);
    controls.action("spr_pos_right", 99, SLOT(axisRight()), sprite);
    controls.action("spr_pos_down", 100, SLOT(axisDown()), sprite);
    controls.widget("spr_dec_load", C::CheckBox, 101, SLOT(decLoadChanged(bool)), SIGNAL(setDecLoad(bool)), sprite);
    controls.widget2("spr_trans_color", C::CheckBox, 102, SLOT(transChanged(bool)), SIGNAL(setTrans(bool)), nullptr);
    controls.widget("spr_switch_pal", C::CheckBox, 103, SLOT(switchPalChanged(bool)), SIGNAL(setSwitchPal(bool)),
                    nullptr);
    controls.widget("spr_info_lb", C::Label, C::NoCaption, nullptr, SIGNAL(setInfoText(QString)), nullptr);
    controls.widget2("spr_onion_skin", C::CheckBox, 104, SLOT(onionSkinChanged(bool)), SIGNAL(setOnionSkin(bool)),
                     sprite);
    controls.widget2("spr_onion_sel", C::ScrollBar, C::NoCaption, SLOT(onionSelPosChanged(int)),
                     SIGNAL(setOnionSelPos(int)), nullptr);
    controls.widget2("spr_onion_lb", C::Label, C::NoCaption, nullptr, SIGNAL(setOnionText(QString)), nullptr);
    controls.action("spr_align_topleft", 105, SLOT(alignTopLeft()), nullptr);
    controls.action("spr_align_topright", 106, SLOT(alignTopRight()), nullptr);
    controls.action("spr_align_bottomleft", 107, SLOT(alignBotLeft()), nullptr);
    controls.action("spr_align_bottomright", 108, SLOT(alignBotRight()), nullptr);
    controls.action("spr_align_topcenter", 109, SLOT(alignTopCenter()), nullptr);
    controls.action("spr_align_bottomcenter", 110, SLOT(alignBotCenter()), nullptr);
    controls.action("spr_align_centercenter", 111, SLOT(alignCenterCenter()), nullptr);
    controls.action("spr_align_centerleft", 112, SLOT(alignCenterLeft()), nullptr);
    controls.action("spr_align_centerright", 113, SLOT(alignCenterRight()), nullptr);
    controls.action("spr_prev", 114, SLOT(prevSpr()), sprite);
    controls.action("spr_next", 115, SLOT(nextSpr()), sprite);
    controls.widenSelectors({"spr_sel", "spr_onion_sel"}, 2);
    controls.widenLabels({"spr_sel_lb", "spr_info_lb", "spr_onion_lb"});
    // Setting "checked" from the stored settings is not a user's click, so the counter is raised
    // around both boxes.
    ++m_updating;
    if (auto *box = controller->controlWidget(QStringLiteral("spr_trans_color")))
        box->setProperty("checked", setting(QStringLiteral("show_trans_color")).toBool());
    if (auto *box = controller->controlWidget(QStringLiteral("spr_switch_pal")))
        box->setProperty("checked", setting(QStringLiteral("switch_to_imgpal")).toBool());
    --m_updating;
}

bool QSpritesEditor::isModified() const
{
    return m_sprites && m_sprites->isModified();
}

// The state is a child of the archive, so it lives exactly as long as the archive does, and going
// back to an earlier project finds its onion state again. Although const, the method creates the
// object on the first call for an archive. Only direct children are searched, so an object deeper
// in the tree is not taken by mistake.
QSpritesEditorData *QSpritesEditor::editorData() const
{
    if (!m_sprites)
        return nullptr;
    auto *data = m_sprites->findChild<QSpritesEditorData *>(QString(), Qt::FindDirectChildrenOnly);
    return data ? data : new QSpritesEditorData(m_sprites);
}

// The old archive is disconnected before `m_sprites` changes and the new one connected after it,
// so no signal of the old archive reaches an editor that already points to the new one. A null
// project leaves the editor without an archive.
void QSpritesEditor::setProject(QProject *project)
{
    if (m_active)
        connectArchive(false);
    m_project = project;
    m_sprites = project ? project->sprites : nullptr;
    if (m_imgEdit)
        m_imgEdit->setProject(project);
    // Called for its side effect: the new archive gets its onion state now if it has none.
    editorData();
    if (m_active)
        connectArchive(true);
}

// Old connections are dropped first in either case, so a repeated call with true does not make a
// slot run twice per signal. Anything connected here must be added to `m_connections`, or it would
// survive `deactivate()`.
void QSpritesEditor::connectArchive(bool on)
{
    dropConnections();
    if (!on)
        return;
    QEditorHost *controller = host();
    if (m_sprites) {
        if (controller)
            m_connections << connect(m_sprites, &QSprites::changed, this, [controller] { controller->updateEditorName(); });
        // A version chosen in the status bar shows there at once.
        m_connections << connect(m_sprites, &QSprites::changed, this, [this] { showStatusTexts(nullptr); });
        m_connections << connect(m_sprites, &QSprites::orderMustBeChanged, this, &QSpritesEditor::orderMustBeChanged,
                                 Qt::DirectConnection);
        // The slot answers through its reference parameter, so it has to finish before the
        // archive's emit returns; a direct connection guarantees that.
        m_connections << connect(m_sprites, &QSprites::dataSharing, this, &QSpritesEditor::dataSharing,
                                 Qt::DirectConnection);
    }
    QEditorControls::connectOrganizer(host(), this, m_connections);
    if (m_workspace)
        m_connections << connect(m_workspace, &QAnimSpriteWorkspace::spriteStepped, this,
                                 [this](uint position) { definePos(int(position)); });
    if (m_renderer) {
        m_connections << connect(m_renderer, &QSprRender::axisChanged, this, &QSpritesEditor::axisChanged);
        m_connections << connect(m_renderer, &QSprRender::cursorChanged, this, &QSpritesEditor::cursorChanged);
    }
}

// With `connect` false only the enabled state and the onion controls are brought up to date;
// canvas, panels, list and connections are left alone. With true the order matters: connect,
// choose the sprite, set up the canvas while its content is hidden, fill the list and controls,
// then show the content.
void QSpritesEditor::activate(bool connect)
{
    QInterfaceEditor::activate(connect);
    // In an empty archive the count is 0, no index is below it, and the sprite controls are
    // disabled.
    emit enabled(m_sprites && m_sprites->currentIndex() < m_sprites->count());
    QSpritesEditorData *data = editorData();
    if (!connect) {
        ++m_updating;
        updateOnionRange();
        emit setOnionSkin(data && data->onionSkin);
        --m_updating;
        return;
    }
    connectArchive(true);
    if (QPalettesEditor *panel = palettesPanel()) {
        // The palettes panel keeps this function and may call it after the editor is gone, hence
        // the QPointer. It returns false, leaving the image untaken, when the image belongs to an
        // archive other than the one edited now.
        const QPointer<QSpritesEditor> self(this);
        panel->setImageTaker([self](QSprites *sprites, QImage &image) {
            if (!self || self->sprites() != sprites)
                return false;
            self->setSprite(image);
            return true;
        });
    }
    if (QEditorHost *shell = host())
        shell->setCurrentExtraEditor(setting(QStringLiteral("show_organizer")).toBool() ? 0 : 1);
    // Done before `refreshList()`, which then works with the sprite found here as the current one.
    if (m_frameAction && m_frameAction->isChecked())
        followFrameSprite();
    if (m_renderer) {
        m_renderer->setLocked(false);
        // Hidden until the mode, onion skin, list and controls agree, so that no half-prepared
        // state is painted.
        m_renderer->setContentHidden(true);
        if (m_renderer->mode() != 0)
            m_renderer->setMode(0);
        m_renderer->setOnionSkin(data && data->onionSkin, setting(QStringLiteral("onion_effect")).toInt(),
                                 setting(QStringLiteral("onion_opacity")).toInt());
    }
    refreshList();
    ++m_updating;
    emit setOnionSkin(data && data->onionSkin);
    emit setSwitchPal(setting(QStringLiteral("switch_to_imgpal")).toBool());
    emit setTrans(setting(QStringLiteral("show_trans_color")).toBool());
    --m_updating;
    if (m_renderer) {
        m_renderer->setContentHidden(false);
        m_renderer->update();
    }
    showStatusTexts(nullptr);
}

void QSpritesEditor::followFrameSprite()
{
    if (!m_sprites)
        return;
    // The workspace has put the canvas into sprite mode before this
    // activation; it tells which frame it showed until then.
    QPoint sprite;
    if (const QAnimationFrame *frame = m_renderer ? m_renderer->frame() : nullptr)
        sprite = frame->sprite();
    else if (!m_workspace || !m_workspace->frameSpriteLeft(sprite))
        return;
    // Tested before the conversion to unsigned: a frame with sprite -1,0 would otherwise be
    // searched for as group 4294967295.
    if (sprite.x() < 0 || sprite.y() < 0)
        return;
    // The search starts at index 0, so among several sprites with the same numbers the first is
    // taken. When none is found the current sprite stays as it was.
    const int found = m_sprites->find(0, uint(sprite.x()), uint(sprite.y()));
    if (found >= 0 && uint(found) < m_sprites->count())
        m_sprites->setCurrentIndex(uint(found));
}

void QSpritesEditor::deactivate()
{
    QInterfaceEditor::deactivate();
    connectArchive(false);
}

void QSpritesEditor::retranslate(QTranslationUnit &unit)
{
    QListEditor::retranslate(unit);
    if (m_imgEdit)
        m_imgEdit->retranslate();
}

// Kind 1 means that `position` counts palettes; with every other kind it is a sprite position. The
// first argument is not used, since the editor has a single archive.
void QSpritesEditor::navigateTo(int, int position, int kind)
{
    if (!m_sprites)
        return;
    if (kind != 1) {
        definePos(position);
        return;
    }
    // A palette message: the panel shows that palette (the last one when the
    // message outlived the palettes after it).
    QPalettesEditor *panel = palettesPanel();
    const int count = int(m_sprites->paletteCount());
    if (!panel || count == 0)
        return;
    if (QEditorHost *shell = host())
        shell->setCurrentExtraEditor(panel->index());
    // With 5 palettes a position of 7 becomes 4. The empty case has to be left above, because the
    // upper bound would be -1 and so below the lower one.
    panel->selectPalette(qBound(0, position, count - 1));
}

// ---- File commands ----

void QSpritesEditor::clear()
{
    // Asked before anything is touched, so a refusal leaves archive and canvas as they are.
    if (!m_sprites || !m_sprites->confirmDiscard())
        return;
    makeCurrent();
    // The canvas is emptied first, while the sprite it shows still exists.
    if (m_renderer)
        m_renderer->clear();
    m_sprites->clear();
    refreshList();
}

void QSpritesEditor::open()
{
    if (!m_sprites || !m_sprites->confirmDiscard())
        return;
    QEditorHost *controller = host();
    const QString title = controller ? controller->actions()->unit().actionText(71) : tr("Open");
    const QString path = QUserPrompt::instance()->openFileName(
        title, m_project ? m_project->pathSetting(QStringLiteral("proj_path")) : QString(),
        QStringLiteral("Sprites (*.sff)"));
    if (path.isEmpty())
        return;
    // Only now, so that cancelling the file dialog does not switch editors.
    makeCurrent();
    {
        QProgress progress(shellWindow(host()), false, tr("Loading sprites..."),
                           controller ? controller->taskbar() : nullptr);
        // Loading keeps this thread busy, so the progress window has to be called directly; queued
        // calls would arrive only after the load. The block ends the window, and with it the
        // connection, before the list is refreshed.
        connect(m_sprites, &QSprites::progress, &progress, &QProgress::onProgress, Qt::DirectConnection);
        // The archive reports a file it cannot read and then holds what it held.
        if (m_sprites->fromFile(path, m_project && int(m_project->type()) == 2))
            m_sprites->setCurrentIndex(0);
    }
    refreshList();
}

// `save()` passes version 0 after asking `canSave()` about the archive's present version, while
// `saveAs()` passes the version chosen for the new file. Callers must have checked `m_sprites` and
// `canSave()`, as neither is tested here.
bool QSpritesEditor::writeArchive(const QString &path, uint version)
{
    makeCurrent();
    bool written = false;
    {
        QEditorHost *controller = host();
        QProgress progress(shellWindow(host()), false, tr("Saving sprites..."), controller ? controller->taskbar() : nullptr);
        connect(m_sprites, &QSprites::progress, &progress, &QProgress::onProgress, Qt::DirectConnection);
        // The archive reports a failed write itself, naming the file.
        written = m_sprites->toFile(path, version, false);
    }
    // Runs after a failed write as well, so the panel shows the current position again in both
    // cases.
    selPosChanged(int(m_sprites->currentIndex()));
    return written;
}

void QSpritesEditor::save()
{
    if (!m_sprites)
        return;
    // Not into a file the DEF's line no longer names without asking.
    QString path = m_sprites->fileName();
    bool reloaded = false;
    // May change `path` to the name the DEF gives, or reload the archive. After a reload, or when
    // the question was not settled, nothing is written by this command.
    const bool settled = !m_project || m_project->settlePartLine(m_sprites, &path, &reloaded);
    if (reloaded) {
        m_sprites->setCurrentIndex(0);
        refreshList();
    }
    if (!settled || reloaded)
        return;
    // Unlike the case below, this one does not ask for changes: the file is missing under that
    // name, so even an unmodified archive has to be written.
    if (path != m_sprites->fileName()) {
        // The name the DEF gives, no file there yet.
        if (m_sprites->canSave(m_sprites->version()))
            writeArchive(path, 0);
        return;
    }
    if (!m_sprites->fileName().isEmpty() && QFileInfo::exists(m_sprites->fileName())) {
        // An archive without changes is not written, so its file keeps its time.
        if (m_sprites->isModified() && m_sprites->canSave(m_sprites->version()))
            writeArchive(m_sprites->fileName(), 0);
        return;
    }
    // Reached when the archive has no file name yet, or when its file no longer exists on the
    // disk.
    saveAs();
}

void QSpritesEditor::saveAs()
{
    QEditorHost *controller = host();
    if (!m_sprites || !controller)
        return;
    // The version is settled before the file name is asked for; 0 means there is none to save
    // with, and the command ends without a file dialog.
    const quint32 version = controller->spritesVersionToSave(m_sprites->version());
    if (version == 0 || !m_sprites->canSave(version))
        return;
    makeCurrent();
    // The dialog opens on the archive's own name.
    const QString path = controller->saveFileName(FileSFF, m_project ? m_project->proposedSavePath(FileSFF) : QString());
    if (path.isEmpty())
        return;
    writeArchive(path, version);
}

// ---- Edit commands ----

void QSpritesEditor::undo()
{
    if (!m_sprites)
        return;
    // The step may have added, removed or moved sprites, so the list is rebuilt afterwards.
    m_sprites->undo();
    refreshList();
}

void QSpritesEditor::redo()
{
    if (!m_sprites)
        return;
    m_sprites->redo();
    refreshList();
}

void QSpritesEditor::copy()
{
    if (m_sprites)
        m_sprites->copy();
}

void QSpritesEditor::cut()
{
    // Also covers the empty archive, where no index is below the count.
    if (!m_sprites || m_sprites->currentIndex() >= m_sprites->count())
        return;
    // Copied first, because after the removal the current index no longer stands for this sprite.
    m_sprites->copy();
    m_sprites->remove(m_sprites->currentIndex());
    refreshList();
}

void QSpritesEditor::paste()
{
    if (!m_sprites)
        return;
    m_sprites->paste();
    refreshList();
}

// ---- Model questions ----

void QSpritesEditor::orderMustBeChanged(QList<uint> positions)
{
    // A script's save asks nothing and goes on: its dialog's event loop
    // could run where Qt deletes an object or paints.
    if (!m_sprites || QUserPrompt::quiet())
        return;
    // `positions` is a copy, so nothing goes back to the archive through it; the dialog can act
    // only on `m_sprites` itself, and its result is not looked at.
    OrderDlg dialog(shellWindow(host()), m_sprites, positions);
    dialog.exec();
}

// `positions` is both question and answer: it comes in with the archive's candidates and leaves
// with those the user picked. Cancelling a question about 3 and 7 returns an empty list, not the
// two candidates.
void QSpritesEditor::dataSharing(QList<uint> &positions)
{
    if (!m_sprites)
        return;
    ShareDlg dialog(shellWindow(host()), m_sprites, positions);
    positions = dialog.exec() == QDialog::Accepted ? dialog.selectedItems() : QList<uint>();
}

QOrganizableObject *QSpritesEditor::orgObject(bool palettes)
{
    if (!m_sprites)
        return nullptr;
    if (palettes)
        return m_sprites->paletteModel();
    return m_sprites;
}

// Called after the organizer has rearranged sprites or palettes. Positions may have moved, so the
// shown item is looked up anew instead of reusing its old index.
void QSpritesEditor::orgChanged(bool palettes)
{
    if (!m_sprites)
        return;
    if (palettes) {
        // The palette shown keeps being shown (and acted on) at its new place.
        QPalettesEditor *panel = palettesPanel();
        if (panel && panel->sprites() == m_sprites) {
            const QSpritePalette *shown = panel->currentPalette();
            // Looked up as an object first, then by its group and index when that object is not in
            // the archive. If both fail, the panel is refreshed.
            int found = m_sprites->paletteIndexOf(shown);
            if (found < 0 && shown)
                found = m_sprites->findPalette(0, shown->itemGroup(), shown->itemIndex());
            if (found >= 0)
                panel->selectPalette(found);
            else
                panel->refresh();
        }
        if (m_renderer) {
            // The canvas takes the archive's current palette, whichever one the panel has
            // selected.
            m_renderer->setPalette(int(m_sprites->currentPalette()));
            m_renderer->update();
        }
        return;
    }
    if (QSprite *s = shownSprite()) {
        // The shown sprite itself, not the first with its numbers: several may share them.
        const int found = m_sprites->indexOf(s);
        // A sprite moved from position 9 to 4 is shown at 4. If it is no longer in the archive,
        // the archive's current position is used.
        definePos(found < 0 ? int(m_sprites->currentIndex()) : found);
    } else {
        refreshList();
    }
}
