/*
 * Ties a project's animation model to the menu, the named panel controls, the canvas and the text
 * view. The constructor builds menu and controls, setProject swaps the model, and activate
 * connects it and calls refreshList, which clamps the shown position and passes it to
 * selPosChanged. That position lives in the model and the frame position in the animation, so
 * shownAnimation and shownFrame look both up afresh. Model changes come back through updated. Two
 * marks keep this loop in check: m_updating while the editor itself sets selectors or axis fields,
 * m_syncText while the text cursor must stay put.
 */
#include "animations/qanimationseditor.h"

#include "actions/qactionmanager.h"
#include "actions/qtranslationunit.h"
#include "animations/animedittxt.h"
#include "animations/gtotodlg.h"
#include "canvas/exaxisdlg.h"
#include "canvas/qsprrender.h"
#include "common/editormenu.h"
#include "common/qeditorcontrols.h"
#include "common/qfieldedits.h"
#include "core/qmugenmodel.h"
#include "core/qorganizableobject.h"
#include "core/quserprompt.h"
#include "editor/qtexteditor.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qdefinitions.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "framework/qeditorhost.h"
#include "framework/qinterfacecontrol.h"
#include "framework/qinterfaceextraeditor.h"
#include "qproject.h"
#include "saveanimationgif.h"
#include "sprites/qsprites.h"
#include "sprites/qspriteseditordata.h"
#include "text/qsyntaxprocessor.h"
#include "workspace/qanimspriteworkspace.h"
#include "workspace/qtextworkspace.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>

namespace {

// Handed to QEditorControls for the menu and for the panel alike, and the same number that index()
// returns.
const int animationScope = 2;

// These tables reach the controls as const void *, so the compiler cannot check them against the
// kind of control. createControls pairs two ints with a SpinBox, three doubles with a
// DoubleSpinBox and a uint list with a ComboBox; a new control has to keep to that.
const int spriteRange[2] = {-1, 65535};
const int fullRange[2] = {INT_MIN, INT_MAX};
const int alphaRange[2] = {0, 256};
const double scaleRange[3] = {0.0, 100.0, 0.1};
const double angleRange[3] = {-99999.0, 99999.0, 1.0};
// The pointer carries no length, so EndOfList has to stay the last entry of both lists.
const uint flipItems[] = {QInterfaceControl::NoCaption, 194, 195, 196, QInterfaceControl::EndOfList};
const uint transItems[] = {QInterfaceControl::NoCaption, 197, 198, QInterfaceControl::EndOfList};

// Looks the text up in the same context as the class's own tr(), so both draw on one set of
// translations. Without a translation the source text comes back.
QString tr2(const char *text)
{
    return QCoreApplication::translate("QAnimationsEditor", text);
}

} // namespace

QAnimationsEditor::QAnimationsEditor(QEditorHost *host)
    : QTextDocumentEditor(host)
{
    // Without a host, or with another kind of workspace at 1, both pointers stay null; that is why
    // later code tests them before use. Workspace 1 is the one workspaceIndex names for visual
    // mode.
    if (QEditorHost *controller = host) {
        m_workspace = qobject_cast<QAnimSpriteWorkspace *>(controller->workspace(1));
        m_renderer = m_workspace ? m_workspace->renderer() : nullptr;
    }
    // Each wake-up is timed to the next tick (see onPlayTimer).
    m_playTimer.setTimerType(Qt::PreciseTimer);
    // One start gives one timeout, so the clock runs on only if it is started again after each
    // wake-up.
    m_playTimer.setSingleShot(true);
    // Found by name from outside: the interactive benchmark fires it as the
    // event loop would.
    m_playTimer.setParent(this);
    // The timer is a member and a child at once, yet is destroyed only once: members go before the
    // QObject base deletes its children, and the timer takes itself off the child list as it goes.
    m_playTimer.setObjectName(QStringLiteral("playback"));
    connect(&m_playTimer, &QTimer::timeout, this, &QAnimationsEditor::onPlayTimer);
    m_fieldEdits = new QFieldEdits(this);
    createMenu();
    createControls();
}

QAnimationsEditor::~QAnimationsEditor()
{
    // The clock must not tick into a canvas that goes with the window.
    m_playTimer.stop();
    m_playing = false;
    // Either pointer may still be null here, the dialog because it was never opened and the menu
    // because the host gave none; delete accepts that.
    delete m_textDialog;
    delete m_menu;
}

// ---- structure

QAction *QAnimationsEditor::addMenuAction(const char *name, uint id, const char *slot, bool checkable,
                                          const char *enabler, QMenu *into)
{
    // The menuAction called here belongs to QEditorControls, not to this class, and takes enabler
    // and checkable in the opposite order to addMenuAction's own parameters.
    QAction *a = QEditorControls(host(), this, animationScope, into ? into : m_menu)
                     .menuAction(name, id, slot, enabler, checkable);
    m_actions << a;
    return a;
}

// Also finds the panel's buttons, since createControls adds its actions to the same list. An
// unknown name gives null, and of two equal names the first one added wins.
QAction *QAnimationsEditor::menuAction(const QString &name) const
{
    for (QAction *a : m_actions) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

void QAnimationsEditor::createMenu()
{
    // When there is no menu, the actions kept as members stay null as well. Code that reads
    // m_textModeAction must therefore test it first.
    m_menu = insertEditorMenu(host());
    if (!m_menu)
        return;
    // Enablers are signal names in text form, so a misspelt one shows up at run time and not when
    // building. Commands that need an animation follow enabled, those that need a frame follow
    // frameEnabled, and a null enabler ties the command to no signal.
    const char *anim = SIGNAL(enabled(bool));
    const char *frame = SIGNAL(frameEnabled(bool));
    addMenuAction("air_new", 141, SLOT(clear()), false, nullptr);
    addMenuAction("air_open", 142, SLOT(open()), false, nullptr);
    addMenuAction("air_save", 143, SLOT(save()), false, nullptr);
    addMenuAction("air_saveas", 144, SLOT(saveAs()), false, nullptr);
    m_menu->addSeparator();
    // The check mark of this action is the editor's only record of the mode: workspaceIndex reads
    // it each time instead of keeping a copy.
    m_textModeAction = addMenuAction("air_text_mode", 145, SLOT(txtModeChanged(bool)), true, nullptr);
    m_menu->addSeparator();
    // Adding follows enabled2 and not enabled, because enabled goes out false when the list is
    // empty.
    addMenuAction("air_add", 146, SLOT(add()), false, SIGNAL(enabled2(bool)));
    addMenuAction("air_delete", 147, SLOT(del()), false, anim);
    addMenuAction("air_duplicate", 148, SLOT(duplicate()), false, anim);
    addMenuAction("air_edit_text", 149, SLOT(editText()), false, anim);
    addMenuAction("air_save_gif", 150, SLOT(saveGIF()), false, anim);
    m_playAction = addMenuAction("air_play", 151, SLOT(playChanged(bool)), true, anim);
    m_stopAction = addMenuAction("air_stop", 152, SLOT(stopChanged(bool)), true, anim);
    m_menu->addSeparator();
    addMenuAction("air_frame_add", 153, SLOT(frameAdd()), false, anim);
    addMenuAction("air_frame_delete", 154, SLOT(frameDel()), false, frame);
    addMenuAction("air_frameall_time", 155, SLOT(frameAllTime()), false, frame);
    addMenuAction("air_frameall_flip", 156, SLOT(frameAllFlip()), false, frame);
    addMenuAction("air_frameall_trans", 157, SLOT(frameAllTrans()), false, frame);
    addMenuAction("air_frame_align", 158, SLOT(frameAlign()), false, frame);
    m_menu->addSeparator();
    // Made without a title; retranslate, called at the end of this method, supplies it and
    // replaces it on each change of language.
    m_clsnMenu = m_menu->addMenu(QString());
    QMenu *clsn = m_clsnMenu;
    m_clsnAdd1Action = addMenuAction("air_clsn_add1", 159, SLOT(clsnAdd1Changed(bool)), true, frame, clsn);
    m_clsnAdd2Action = addMenuAction("air_clsn_add2", 160, SLOT(clsnAdd2Changed(bool)), true, frame, clsn);
    addMenuAction("air_clsn_del", 161, SLOT(clsnDel()), false, frame, clsn);
    addMenuAction("air_clsn_delall", 162, SLOT(clsnDelAll()), false, frame, clsn);
    addMenuAction("air_clsn_delall_anim", 163, SLOT(clsnDelAllAnim()), false, frame, clsn);
    addMenuAction("air_clsn_type", 164, SLOT(clsnSwType()), false, frame, clsn);
    addMenuAction("air_clsn_default", 165, SLOT(clsnSwDef()), false, frame, clsn);
    addMenuAction("air_clsn_prev", 166, SLOT(clsnPrev()), false, frame, clsn);
    addMenuAction("air_clsn_allinst", 167, SLOT(clsnAllInst()), false, frame, clsn);
    m_menu->addSeparator();
    addMenuAction("air_import_proj", 168, SLOT(projImport()), false, nullptr);
    QTranslationUnit unit;
    retranslate(unit);
}

void QAnimationsEditor::createControls()
{
    if (!host())
        return;
    QEditorControls controls(host(), this, animationScope);
    // The slot carries the user's input from the control to the editor, the signal carries a value
    // from the editor to the control. A value sent out can come back through the slot as a change,
    // which is what m_updating is raised against and what definePos makes use of.
    const auto widget = [&](const char *name, int kind, uint caption, const char *slot, const char *signal,
                            const char *enabler, const void *params = nullptr) {
        controls.widget(name, kind, caption, slot, signal, enabler, params);
    };
    // Panel buttons join the menu's actions in m_actions so that menuAction can find them by name.
    const auto action = [&](const char *name, uint id, const char *slot, const char *enabler) {
        m_actions << controls.action(name, id, slot, enabler);
    };
    using C = QInterfaceControl;
    const char *anim = SIGNAL(enabled(bool));
    const char *frame = SIGNAL(frameEnabled(bool));
    const char *trans = SIGNAL(transEnabled(bool));
    // Fields under this enabler work only with a frame shown and definitions of the version
    // engineIsNew tests for; see refreshFrameRange.
    const char *fresh = SIGNAL(enableNew(bool));
    // The selector gets no range here: refreshList sets it from the number of animations whenever
    // the list is shown again.
    widget("air_sel", C::ScrollBar, C::NoCaption, SLOT(selPosChanged(int)), SIGNAL(setSelPos(int)), nullptr);
    widget("air_sel_lb", C::Label, C::NoCaption, nullptr, SIGNAL(setPosText(QString)), nullptr);
    widget("air_number_lb", C::Label, 169, nullptr, nullptr, nullptr);
    widget("air_number", C::SpinBox, C::NoCaption, SLOT(numChanged(int)), SIGNAL(setNumber(int)), anim, fullRange);
    // A number is taken when the field is left or Enter pressed, not on every
    // key: typing 20 must not pass through action 2.
    if (auto *number = qobject_cast<QSpinBox *>(host()->controlWidget(QStringLiteral("air_number"))))
        number->setKeyboardTracking(false);
    widget("air_name_lb", C::Label, 170, nullptr, nullptr, nullptr);
    widget("air_name", C::LineEdit, C::NoCaption, SLOT(nameChanged(QString)), SIGNAL(setName(QString)), anim);
    widget("air_frame_lb", C::Label, 171, nullptr, nullptr, nullptr);
    widget("air_frame_sel", C::ScrollBar, C::NoCaption, SLOT(frameSelPosChanged(int)), SIGNAL(setFrameSelPos(int)),
           nullptr);
    widget("air_frame_sel_lb", C::Label, C::NoCaption, nullptr, SIGNAL(setFramePosText(QString)), nullptr);
    widget("air_frame_grp_lb", C::Label, 172, nullptr, nullptr, nullptr);
    widget("air_frame_grp", C::SpinBox, C::NoCaption, SLOT(frameGrpChanged(int)), SIGNAL(setFrameGrp(int)), frame,
           spriteRange);
    widget("air_frame_num_lb", C::Label, 173, nullptr, nullptr, nullptr);
    widget("air_frame_num", C::SpinBox, C::NoCaption, SLOT(frameNumChanged(int)), SIGNAL(setFrameNum(int)), frame,
           spriteRange);
    widget("air_frame_xaxis_lb", C::Label, 174, nullptr, nullptr, nullptr);
    widget("air_frame_xaxis", C::SpinBox, C::NoCaption, SLOT(frameXChanged(int)), SIGNAL(setFrameX(int)), frame,
           fullRange);
    widget("air_frame_yaxis_lb", C::Label, 175, nullptr, nullptr, nullptr);
    widget("air_frame_yaxis", C::SpinBox, C::NoCaption, SLOT(frameYChanged(int)), SIGNAL(setFrameY(int)), frame,
           fullRange);
    action("air_pos_left", 176, SLOT(axisLeft()), frame);
    action("air_pos_up", 177, SLOT(axisUp()), frame);
    action("air_pos_right", 178, SLOT(axisRight()), frame);
    action("air_pos_down", 179, SLOT(axisDown()), frame);
    widget("air_frame_time_lb", C::Label, 180, nullptr, nullptr, nullptr);
    widget("air_frame_time", C::SpinBox, C::NoCaption, SLOT(frameTimeChanged(int)), SIGNAL(setFrameTime(int)),
           frame, fullRange);
    widget("air_frame_flip_lb", C::Label, 181, nullptr, nullptr, nullptr);
    widget("air_frame_flip", C::ComboBox, C::NoCaption, SLOT(frameFlipChanged(int)), SIGNAL(setFrameFlip(int)),
           frame, flipItems);
    widget("air_frame_trans_lb", C::Label, 182, nullptr, nullptr, nullptr);
    widget("air_frame_trans", C::ComboBox, C::NoCaption, SLOT(frameTransChanged(int)), SIGNAL(setFrameTrans(int)),
           frame, transItems);
    // Source and Dest follow transEnabled instead of frameEnabled, since a shown frame alone is
    // not enough for them: blendFieldsEnabled decides.
    widget("air_frame_transsrc_lb", C::Label, 183, nullptr, nullptr, nullptr);
    widget("air_frame_transsrc", C::SpinBox, C::NoCaption, SLOT(frameSrcChanged(int)), SIGNAL(setFrameSrc(int)),
           trans, alphaRange);
    widget("air_frame_transdst_lb", C::Label, 184, nullptr, nullptr, nullptr);
    widget("air_frame_transdst", C::SpinBox, C::NoCaption, SLOT(frameDstChanged(int)), SIGNAL(setFrameDst(int)),
           trans, alphaRange);
    widget("air_frame_loop", C::CheckBox, 185, SLOT(frameLoopChanged(bool)), SIGNAL(setFrameLoop(bool)), frame);
    widget("air_frame_xscale_lb", C::Label, 186, nullptr, nullptr, fresh);
    widget("air_frame_xscale", C::DoubleSpinBox, C::NoCaption, SLOT(frameScaleXChanged(double)),
           SIGNAL(setFrameScaleX(double)), fresh, scaleRange);
    widget("air_frame_yscale_lb", C::Label, 187, nullptr, nullptr, fresh);
    widget("air_frame_yscale", C::DoubleSpinBox, C::NoCaption, SLOT(frameScaleYChanged(double)),
           SIGNAL(setFrameScaleY(double)), fresh, scaleRange);
    widget("air_frame_angle_lb", C::Label, 188, nullptr, nullptr, fresh);
    widget("air_frame_angle", C::DoubleSpinBox, C::NoCaption, SLOT(frameAngleChanged(double)),
           SIGNAL(setFrameAngle(double)), fresh, angleRange);
    widget("air_frame_intp", C::Label, 189, nullptr, nullptr, fresh);
    widget("air_frame_intp_offset", C::CheckBox, 190, SLOT(frameIOffsetChanged(bool)), SIGNAL(setFrameIOffset(bool)),
           fresh);
    widget("air_frame_intp_blend", C::CheckBox, 191, SLOT(frameIBlendChanged(bool)), SIGNAL(setFrameIBlend(bool)),
           fresh);
    widget("air_frame_intp_scale", C::CheckBox, 192, SLOT(frameIScaleChanged(bool)), SIGNAL(setFrameIScale(bool)),
           fresh);
    widget("air_frame_intp_angle", C::CheckBox, 193, SLOT(frameIAngleChanged(bool)), SIGNAL(setFrameIAngle(bool)),
           fresh);
    // The button ids go on at 199 because 194 to 198 are taken by the entries of the two combo
    // boxes.
    action("air_prev_anim", 199, SLOT(prevAnim()), anim);
    action("air_next_anim", 200, SLOT(nextAnim()), anim);
    action("air_prev_frame", 201, SLOT(prevFrame()), frame);
    action("air_next_frame", 202, SLOT(nextFrame()), frame);
    controls.widenSelectors({"air_sel", "air_frame_sel"}, 1);
    controls.widenLabels({"air_sel_lb", "air_frame_sel_lb"});
}

// 0 is the text workspace, 1 the graphic one. Without a menu there is no mode action, and the
// editor counts as visual.
int QAnimationsEditor::workspaceIndex() const
{
    return m_textModeAction && m_textModeAction->isChecked() ? 0 : 1;
}

bool QAnimationsEditor::isModified() const
{
    return m_animations && m_animations->isModified();
}

QSyntaxTextEditor *QAnimationsEditor::document() const
{
    return m_animations ? m_animations->source() : nullptr;
}

void QAnimationsEditor::setProject(QProject *project)
{
    // Playback ends while m_animations still points to the old project's animations, before
    // anything is swapped.
    forceStop();
    // The dialog's text belongs to the animation of the project shown so far.
    if (m_textDialog && project != m_project)
        m_textDialog->hide();
    // The old links go before the pointers change and the new ones come after, because
    // connectModel reads m_animations when it connects. An inactive editor only takes the
    // pointers; activate connects them later.
    if (m_active)
        connectModel(false);
    m_project = project;
    m_animations = project ? project->animations : nullptr;
    if (m_textDialog)
        matchTextDialogHighlighting();
    if (m_active)
        connectModel(true);
}

AnimEditTxt *QAnimationsEditor::textDialog()
{
    // Made at its first showing: most sessions never open it, and its text
    // editor is costly to build at start-up.
    if (!m_textDialog) {
        QEditorHost *controller = host();
        m_textDialog = new AnimEditTxt(controller ? controller->window() : nullptr);
        connect(m_textDialog, &AnimEditTxt::updateFromText, this, &QAnimationsEditor::updateFromText);
        matchTextDialogHighlighting();
    }
    return m_textDialog;
}

// Needs m_textDialog to exist, which both callers make sure of. Flags are written only when they
// differ, and nothing happens while either text lacks a processor.
void QAnimationsEditor::matchTextDialogHighlighting()
{
    // The dialog highlights as the project's own AIR text does.
    if (m_animations && m_animations->source() && m_animations->source()->processor()
        && m_textDialog->document()->processor()
        && m_textDialog->document()->processor()->flags() != m_animations->source()->processor()->flags())
        m_textDialog->document()->processor()->setFlags(m_animations->source()->processor()->flags());
}

void QAnimationsEditor::retranslate(QTranslationUnit &unit)
{
    // 140 is the editor's own actionId(), one below the id of the first command. The sub-menu was
    // added without an id, so its title is set separately.
    if (m_menu)
        unit.translateMenu(m_menu, 140);
    if (m_clsnMenu)
        m_clsnMenu->setTitle(tr("Collision &boxes"));
    m_rateText.clear(); // made again in the new language
}

void QAnimationsEditor::navigateTo(int file, int column, int line)
{
    // The mark is set before the editor is selected again, because workspaceIndex reads it to name
    // the workspace. The base class then moves within the text view, which visual mode does not
    // show.
    if (m_textModeAction && !m_textModeAction->isChecked()) {
        m_textModeAction->setChecked(true);
        if (QEditorHost *c = host())
            c->setCurrentEditor(2);
    }
    QTextDocumentEditor::navigateTo(file, column, line);
}

void QAnimationsEditor::connectModel(bool on)
{
    // Dropping the stored links first also makes a second connectModel(true) harmless: activate
    // may call it after setProject has already connected, and each signal still arrives once. Only
    // links made here are cut, not others between the same objects.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!on)
        return;
    if (m_animations) {
        m_connections << connect(m_animations, &QAnimations::updated, this, &QAnimationsEditor::updated);
        // The title of the editor follows the text document's modified state, so undoing back to
        // the saved text reaches modified() too.
        if (QSyntaxTextEditor *text = m_animations->source(); text && text->document)
            m_connections << connect(text->document, &QTextDocument::modificationChanged, this,
                                     &QAnimationsEditor::modified);
    }
    if (m_renderer) {
        m_connections << connect(m_renderer, &QSprRender::clsnModeExit, this, &QAnimationsEditor::clsnModeExit);
        m_connections << connect(m_renderer, &QSprRender::extraAxisChanged, this, &QAnimationsEditor::extraAxisMoved);
        m_connections << connect(m_renderer, &QSprRender::axisChanged, this, &QAnimationsEditor::axisChanged);
        m_connections << connect(m_renderer, &QSprRender::cursorChanged, this, &QAnimationsEditor::cursorChanged);
    }
    if (m_workspace && m_workspace->extraDialog())
        m_connections << connect(m_workspace->extraDialog(), &ExAxisDlg::axisChanged, this,
                                 &QAnimationsEditor::extraAxisChanged);
    // No position is taken from the signal; the lambda reads the model's current one at the moment
    // of the step, and 0 stands in when there are no animations.
    if (m_workspace)
        m_connections << connect(m_workspace, &QAnimSpriteWorkspace::animationStepped, this,
                                 [this]() { selPosChanged(m_animations ? m_animations->currentAnimation : 0); });
    QEditorControls::connectOrganizer(host(), this, m_connections);
}

void QAnimationsEditor::activate(bool connect)
{
    QTextDocumentEditor::activate(connect);
    // Sent even when connect is false, unlike everything after the return. With an empty list
    // position 0 is not below count 0, so the commands go off.
    emit enabled(m_animations && m_animations->currentAnimation < m_animations->count());
    if (!connect)
        return;
    connectModel(true);
    // Extra editor 2 is the thumbnails panel that refreshList informs; 0 is chosen when the
    // organizer setting is on.
    if (QEditorHost *shell = host())
        shell->setCurrentExtraEditor(setting(QStringLiteral("show_organizer")).toBool() ? 0 : 2);
    // The canvas content stays hidden while mode, onion skin and list are being set up, so no
    // half-prepared picture appears. The setContentHidden(false) near the end must be reached on
    // every path from here.
    if (m_renderer) {
        m_renderer->setLocked(false);
        m_renderer->setContentHidden(true);
        if (m_renderer->mode() != 1)
            m_renderer->setMode(1);
        // The onion skin's state is kept in a data object that hangs directly under the sprites.
        // If there is none, the onion skin is switched off and no sprite is set for it.
        auto *data = m_project && m_project->sprites
                         ? m_project->sprites->findChild<QSpritesEditorData *>(QString(), Qt::FindDirectChildrenOnly)
                         : nullptr;
        m_renderer->setOnionSkin(data && data->onionSkin, setting(QStringLiteral("onion_effect")).toInt(),
                                 setting(QStringLiteral("onion_opacity")).toInt());
        if (data)
            m_renderer->setOnionSprite(data->onionPosition);
    }
    // Kept for deactivate, which must know how the editor was last activated; the check mark may
    // have changed by then.
    m_activeInText = workspaceIndex() == 0;
    refreshList();
    // The text view holds the AIR document in both modes: its undo is the
    // editor's. Shown only now, so that showing the frame above does not move
    // its cursor: text mode comes back where it was left.
    if (workspace())
        workspace()->showDocument(document());
    if (m_renderer) {
        if (!m_animations || m_animations->count() == 0)
            m_renderer->setSprite(0);
        m_renderer->setContentHidden(false);
        if (workspaceIndex() == 1)
            m_renderer->update();
    }
}

void QAnimationsEditor::deactivate()
{
    // Playback is stopped while the model's signals are still connected, and only then are the
    // links cut.
    forceStop();
    connectModel(false);
    // Left open, its Apply would write into whatever project is shown next.
    if (m_textDialog)
        m_textDialog->hide();
    // Only text mode moves the saved view position: the hidden view of the
    // visual mode follows undo and edits, which the user never saw there.
    QSyntaxTextEditor *text = m_active && !m_activeInText ? document() : nullptr;
    // A copy, taken before the base class deactivates, since the state in the document may be
    // overwritten during that call.
    const QSyntaxTextEditor::ViewState kept = text ? text->viewState : QSyntaxTextEditor::ViewState();
    QTextDocumentEditor::deactivate();
    // The document is asked for again, so the kept state goes back only into the text it was taken
    // from.
    if (text && text == document())
        text->viewState = kept;
}

// ---- refresh routines

QAnimation *QAnimationsEditor::shownAnimation() const
{
    if (!m_animations)
        return nullptr;
    // The stored position can outlast a shorter list, so it is checked at every call. With three
    // animations 0 to 2 are valid and 3 gives null, as does any position in an empty list.
    const int i = m_animations->currentAnimation;
    return i >= 0 && i < m_animations->count() ? m_animations->at(uint(i)) : nullptr;
}

// The position is stored in the animation and not in the editor, so each animation keeps its own
// current frame while others are shown.
QAnimationFrame *QAnimationsEditor::shownFrame() const
{
    QAnimation *a = shownAnimation();
    if (!a || a->currentFrame < 0 || a->currentFrame >= a->frameCount())
        return nullptr;
    return a->frameAt(uint(a->currentFrame));
}

bool QAnimationsEditor::engineIsNew() const
{
    // An exact comparison: every other version, a higher one included, counts as not new, and so
    // does a project without definitions.
    return m_project && m_project->definitions && m_project->definitions->version() == 0x01010000u;
}

void QAnimationsEditor::refreshList()
{
    // Brings the position back into the list before anything uses it. If the last of three
    // animations is deleted, position 2 with count 2 becomes 1; an empty list gives max(-1, 0) =
    // 0.
    const int count = m_animations ? m_animations->count() : 0;
    if (m_animations && m_animations->currentAnimation >= count)
        m_animations->currentAnimation = qMax(count - 1, 0);
    const int current = m_animations ? m_animations->currentAnimation : 0;
    if (QEditorHost *controller = host()) {
        if (auto *bar = qobject_cast<QScrollBar *>(controller->controlWidget(QStringLiteral("air_sel")))) {
            // A new range can itself move the bar and make it report a change, so the mark is
            // raised before setRange and not just around the signal. It is a counter, so nested
            // updates keep it raised until the outermost one ends.
            ++m_updating;
            bar->setRange(0, qMax(count - 1, 0));
            emit setSelPos(current);
            --m_updating;
        }
    }
    // Called directly because the bar reports nothing when its value stays the same, and may not
    // exist at all.
    selPosChanged(current);
    emit enabled(current < count);
    // The thumbnails panel builds on the shown animation (it may be absent).
    if (QEditorHost *controller = host()) {
        // The panel is reached by slot name only, so this file need not know its class. The slot
        // is looked up first, as Qt would log a warning for a missing one, and the direct call
        // finishes before refreshList returns.
        QObject *thumbnails = controller->extraEditor(2);
        if (thumbnails && thumbnails->metaObject()->indexOfSlot("updateEnabled()") >= 0)
            QMetaObject::invokeMethod(thumbnails, "updateEnabled", Qt::DirectConnection);
    }
}

void QAnimationsEditor::refreshFrameRange()
{
    QAnimation *a = shownAnimation();
    if (QEditorHost *controller = host()) {
        // Positions start at 0: five frames give 0 to 4, while one frame, none or no animation all
        // give 0 to 0.
        if (auto *bar = qobject_cast<QScrollBar *>(controller->controlWidget(QStringLiteral("air_frame_sel"))))
            bar->setRange(0, a ? qMax(a->frameCount() - 1, 0) : 0);
    }
    const bool hasFrame = shownFrame() != nullptr;
    // During playback the frame fields are off although a frame is shown, so this has to be sent
    // again when playback starts or stops.
    emit frameEnabled(hasFrame && !m_playing);
    emit transEnabled(blendFieldsEnabled());
    emit enableNew(hasFrame && engineIsNew());
}

void QAnimationsEditor::syncTextCursor()
{
    // Runs only in text mode, and not while updated() holds m_syncText down: the change then came
    // from the text, and the cursor must not be pulled away from where the user is typing.
    if (!m_textModeAction || !m_textModeAction->isChecked() || !m_syncText)
        return;
    QAnimation *a = shownAnimation();
    QTextEditor *v = view();
    if (!a || !v || !v->document())
        return;
    QAnimationFrame *f = shownFrame();
    // An animation without a shown frame still has a place in the text, its own first line.
    const int line = f ? f->firstBlockNumber() : a->firstBlockNumber();
    QTextCursor cursor(v->document()->findBlockByNumber(line));
    v->setTextCursor(cursor);
    v->showLine(line, 2);
}

// ---- model notifications

void QAnimationsEditor::updated(bool changed)
{
    // Changes that arrive while another editor is current are dropped; activate builds the list
    // anew anyway. Without a host the update goes through.
    QEditorHost *controller = host();
    if (controller && controller->currentEditorIndex() != 2)
        return;
    // The canvas made this change and shows it already, so only the text dialog has to catch up.
    if (m_renderer && m_renderer->ownEdit()) {
        animChanged();
        return;
    }
    // A field's value rewrote its own line: the panel shows it already.
    if (m_fieldEditing > 0 && !changed)
        return;
    // Must be raised again on every way out, or the cursor would stop following the shown
    // animation. With changed set the whole list is refreshed, since the number of animations may
    // differ; otherwise showing the current one again is enough.
    m_syncText = false;
    if (changed)
        refreshList();
    else
        selPosChanged(m_animations ? m_animations->currentAnimation : 0);
    m_syncText = true;
}

void QAnimationsEditor::modified(bool)
{
    if (QEditorHost *c = host())
        c->updateEditorName();
}

// A hidden dialog is emptied instead of filled, so it holds no text of an animation shown earlier.
// editText fills it when it opens.
void QAnimationsEditor::animChanged()
{
    if (!m_textDialog)
        return;
    QAnimation *a = shownAnimation();
    // Qt separates the lines of selected text with U+2029, the paragraph separator; it is turned
    // into a plain newline for the dialog.
    m_textDialog->setText(m_textDialog->isVisible() && a ? a->text().replace(QChar(0x2029), QLatin1Char('\n'))
                                                          : QString());
}

void QAnimationsEditor::editText()
{
    QAnimation *a = shownAnimation();
    if (!a)
        return;
    makeCurrent();
    forceStop();
    AnimEditTxt *dialog = textDialog();
    // The text is set by hand before show(), because animChanged would give a dialog that is not
    // yet visible an empty text.
    dialog->setText(a->text().replace(QChar(0x2029), QLatin1Char('\n')));
    dialog->show();
    dialog->raise();
}

QString QAnimationsEditor::gifFolder() const
{
    // The first folder that is not empty wins, and the project's own two come before the general
    // settings. A project with only proj_path therefore starts there, even if the settings
    // remember a GIF folder.
    const QStringList candidates{m_project ? m_project->paths.value(QStringLiteral("gif_path")) : QString(),
                                 m_project ? m_project->paths.value(QStringLiteral("proj_path")) : QString(),
                                 setting(QStringLiteral("gif_path")).toString(),
                                 setting(QStringLiteral("proj_path")).toString()};
    for (const QString &c : candidates) {
        if (!c.isEmpty())
            return c;
    }
    return QString();
}

void QAnimationsEditor::saveGIF()
{
    // Playback ends first, so the animation being saved does not step on behind the open dialog.
    forceStop();
    makeCurrent();
    const QString title = tr2("Save as animated GIF...");
    QAnimation *a = shownAnimation();
    if (!a || a->frameCount() == 0) {
        QUserPrompt::instance()->warning(title, tr2("You can't save an empty animation as GIF."));
        return;
    }
    const QString path =
        QUserPrompt::instance()->saveFileName(title, gifFolder(), tr2("Graphics Interchange Format (*.gif)"));
    if (path.isEmpty() || !m_project)
        return;
    // The folder is remembered before writing, so it is offered again even if the write fails.
    // absolutePath gives the folder without the file name.
    setLastPath(m_project->paths, QStringLiteral("gif_path"), QFileInfo(path).absolutePath());
    // A failed write must not pass for a saved file.
    if (!saveAnimationGif(path, m_project, m_animations->currentAnimation))
        QUserPrompt::instance()->warning(title, tr2("The animated GIF %1 could not be written.").arg(path));
}

void QAnimationsEditor::updateFromText(const QString &text)
{
    // Only the open dialog speaks for the shown animation: a hidden one was
    // left with another editor or project.
    QAnimation *a = shownAnimation();
    if (!a || text.trimmed().isEmpty() || !m_textDialog || !m_textDialog->isVisible())
        return;
    makeCurrent();
    forceStop();
    a->setText(text);
    refreshList();
}

void QAnimationsEditor::definePos(int i)
{
    // The selector stays silent when it is given the value it already has, so the shown position
    // goes straight to selPosChanged. For a new position the signal moves the selector, which
    // reports back to the same slot.
    if (m_animations && i == m_animations->currentAnimation)
        selPosChanged(i);
    else
        emit setSelPos(i);
    // Without the panel's selector nothing would show the animation.
    if (m_animations && m_animations->currentAnimation != i)
        selPosChanged(i);
}

void QAnimationsEditor::updateSel()
{
    makeCurrent();
    selPosChanged(m_animations ? m_animations->currentAnimation : 0);
}

void QAnimationsEditor::axisChanged(QPoint p)
{
    // The canvas has already settled on this point and the fields merely follow. With the mark
    // raised, their change is not mistaken for the user's input and written back into the frame.
    ++m_updating;
    emit setFrameX(p.x());
    emit setFrameY(p.y());
    --m_updating;
}

QOrganizableObject *QAnimationsEditor::orgObject(bool)
{
    return m_animations;
}

void QAnimationsEditor::orgChanged(bool)
{
    // The organizer reordered the list: follow the shown animation by its number.
    QAnimation *a = shownAnimation();
    if (!a)
        return;
    const int found = m_animations->findByNumber(0, a->number());
    if (found < 0)
        return;
    ++m_updating;
    emit setSelPos(found);
    --m_updating;
    m_animations->currentAnimation = found;
}

void QAnimationsEditor::txtModeChanged(bool)
{
    // The argument is not needed, since workspaceIndex reads the check mark. Selecting the same
    // editor again lets the host bring up the workspace of the new mode.
    if (QEditorHost *c = host())
        c->setCurrentEditor(2);
}

void QAnimationsEditor::cursorChanged(QPoint p)
{
    // In text mode the point is not a place on the canvas: x carries the line and y the column.
    if (workspaceIndex() == 0) {
        QTextDocumentEditor::cursorChanged(p);
        QTextEditor *v = view();
        QSyntaxTextEditor *text = document();
        // The position is stored only while the editor is active and the view holds this very
        // document; otherwise the cursor of another text would be saved as this one's.
        if (m_active && v && text && v->document() == text->document) {
            text->viewState.line = p.x();
            text->viewState.column = p.y();
            text->viewState.scroll = v->verticalScrollBar()->value();
        }
        return;
    }
    // The hidden text view reports its cursor in visual mode too. Only reports from the canvas may
    // reach the status bar here.
    QEditorHost *c = host();
    if (!c || !m_renderer || sender() != m_renderer)
        return;
    c->setStatusText(0, tr2("Position: %1, %2").arg(p.x()).arg(p.y()));
    // A horizontal guide lies at a height and a vertical one at a distance from the side, hence y
    // before x: a guide point of (10, 20) reads as horizontal 20, vertical 10.
    c->setStatusText(1, tr2("Horizontal guide: %1, Vertical guide: %2")
                            .arg(m_renderer->guidePoint.y())
                            .arg(m_renderer->guidePoint.x()));
    c->setStatusText(2, QString());
}

// ---- file commands

void QAnimationsEditor::clear()
{
    // The question comes before anything is touched, so refusing leaves playback, canvas and list
    // as they were.
    if (!m_animations || !m_animations->confirmDiscard())
        return;
    makeCurrent();
    forceStop();
    if (m_renderer)
        m_renderer->clear();
    m_animations->clear();
    refreshList();
}

void QAnimationsEditor::open()
{
    if (!m_animations || !m_animations->confirmDiscard())
        return;
    const QString path = QUserPrompt::instance()->openFileName(
        tr2("Open"), m_project ? m_project->pathSetting(QStringLiteral("proj_path")) : QString(),
        tr2("Animations (*.air)"));
    if (path.isEmpty())
        return;
    makeCurrent();
    forceStop();
    // If reading fails, the method leaves before resetting the position or refreshing the list.
    if (!m_animations->fromFile(path, uint(setting(QStringLiteral("default_codepage")).toInt()), false)) {
        QUserPrompt::instance()->warning(tr2("Open"), tr2("The file %1 could not be read.").arg(path));
        return;
    }
    // The old position means nothing in the file just read, so the first animation is shown.
    m_animations->currentAnimation = 0;
    refreshList();
}

void QAnimationsEditor::save()
{
    if (!m_animations)
        return;
    QSyntaxTextEditor *text = m_animations->source();
    // Not into a file the DEF's line no longer names without asking.
    QString path = text ? text->fileName() : QString();
    bool reloaded = false;
    // settlePartLine can change path and set reloaded, so both are looked at again below. Without
    // a project or a text there is nothing to settle and the save goes on.
    const bool settled = !m_project || !text || m_project->settlePartLine(text, &path, &reloaded);
    // The text was read anew, so the list is shown from its first animation. The save then ends
    // here, even if the matter was settled.
    if (reloaded) {
        m_animations->currentAnimation = 0;
        refreshList();
    }
    if (!settled || reloaded)
        return;
    // Must be tested before the check for a missing file: that one looks at the text's present
    // name and would open the dialog although the new name is already known.
    if (text && path != text->fileName()) {
        // The name the DEF gives, no file there yet.
        if (!m_animations->canSave(0))
            return;
        makeCurrent();
        if (!m_animations->toFile(path, false, false))
            QUserPrompt::instance()->warning(tr2("Save"), tr2("The file %1 could not be written.").arg(path));
        selPosChanged(m_animations->currentAnimation);
        return;
    }
    // A text without a name, or one whose file has disappeared, goes to the dialog instead of
    // being written again at the old place.
    if (!text || text->fileName().isEmpty() || !QFileInfo::exists(text->fileName())) {
        saveAs();
        return;
    }
    if (!m_animations->canSave(0))
        return;
    makeCurrent();
    if (!m_animations->save())
        QUserPrompt::instance()->warning(tr2("Save"), tr2("The file %1 could not be written.").arg(text->fileName()));
    selPosChanged(m_animations->currentAnimation);
}

void QAnimationsEditor::saveAs()
{
    // canSave is asked before the dialog opens, so the user does not pick a name for a text that
    // cannot be saved.
    if (!m_animations || !m_animations->canSave(0))
        return;
    makeCurrent();
    // The dialog opens on the animations' own name.
    const QString path = QUserPrompt::instance()->saveFileName(
        tr2("Save"), m_project ? m_project->proposedSavePath(FileAIR) : QString(), tr2("Animations (*.air)"));
    if (path.isEmpty())
        return;
    QEditorHost *c = host();
    // The UTF-8 question is put only when the project's definitions give a version other than 0.
    // In all other cases it is skipped and toFile gets false.
    const bool declared = m_project && m_project->definitions && m_project->definitions->version() != 0;
    const bool utf8 = declared && c && c->askSaveAsUtf8();
    if (!m_animations->toFile(path, utf8, false))
        QUserPrompt::instance()->warning(tr2("Save"), tr2("The file %1 could not be written.").arg(path));
    selPosChanged(m_animations->currentAnimation);
}
