// Showing animations and frames, and the commands that change them.

#include "animations/animalign.h"
#include "animations/gtotodlg.h"
#include "animations/qanimationseditor.h"

#include "canvas/canvasmath.h"
#include "canvas/exaxisdlg.h"
#include "canvas/qsprrender.h"
#include "common/qfieldedits.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "framework/qeditorhost.h"
#include "workspace/qanimspriteworkspace.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>

namespace {

// The kinds that checkInterFrame() and setInterFrame() take. Their values are passed on as plain
// numbers, so reordering them would make a field read and write another flag.
enum { LoopStart = 0, InterpolateBlend = 1, InterpolateOffset = 2, InterpolateScale = 3, InterpolateAngle = 4 };

QString tr2(const char *text)
{
    return QCoreApplication::translate("QAnimationsEditor", text);
}

QWidget *dialogParent(QEditorHost *c)
{
    return c ? c->window() : nullptr;
}

// With the confirm_delete setting off this answers yes without asking. Title and text come in
// untranslated and pass through tr2() here.
bool confirm(const char *title, const char *text)
{
    if (!setting(QStringLiteral("confirm_delete")).toBool())
        return true;
    return QUserPrompt::instance()->question(tr2(title), tr2(text), QUserPrompt::Buttons(QUserPrompt::Yes | QUserPrompt::No),
                                             QUserPrompt::Yes)
           == QUserPrompt::Yes;
}

} // namespace

// Gives the position and the ticks from the start to the end of this frame. Times 5, 7 and 3 at
// frame index 1 give "2 / 3 - 12 ticks". A negative time has no end to count to, so one at or
// before this frame makes the total -1. Without a valid frame the text is "0 / 0".
QString QAnimationsEditor::frameText(const QAnimation *animation, int frame)
{
    if (!animation || frame < 0 || frame >= animation->frameCount())
        return QStringLiteral("0 / 0");
    // Summed wide: times from a file may each be near the int limit.
    qint64 ticks = 0;
    for (int i = 0; i <= frame; ++i) {
        const int t = animation->frameAt(uint(i))->time();
        if (t < 0) {
            ticks = -1;
            break;
        }
        ticks += t;
    }
    return tr2("%1 / %2 - %3 ticks").arg(frame + 1).arg(animation->frameCount()).arg(ticks);
}

// ---- showing

void QAnimationsEditor::selPosChanged(int i)
{
    if (m_updating > 0)
        return;
    makeCurrent();
    forceStop();
    const int count = m_animations ? m_animations->count() : 0;
    if (m_animations)
        m_animations->currentAnimation = i;
    if (m_renderer) {
        if (m_renderer->mode() != 1)
            m_renderer->setMode(1);
        // A negative index is passed on as count, one past the last animation, because the cast
        // would otherwise turn it into a huge number.
        m_renderer->setSprite(i >= 0 ? uint(i) : uint(count));
    }
    QAnimation *a = shownAnimation();
    animChanged();
    if (a) {
        // Filling the fields can bring their change signals back to this class. While m_updating
        // is raised, the slots that check it return, so that showing an animation does not edit
        // it.
        ++m_updating;
        emit setPosText(QStringLiteral("%1 / %2").arg(i + 1).arg(count));
        emit setNumber(a->number());
        emit setName(a->name());
        refreshFrameRange();
        --m_updating;
        // Each animation keeps its own current frame, which may no longer exist after an edit. An
        // index of 4 in an animation of 3 frames falls back to 0.
        const int j = a->currentFrame >= 0 && a->currentFrame < a->frameCount() ? a->currentFrame : 0;
        ++m_updating;
        emit setFrameSelPos(j);
        --m_updating;
        // Called directly, since the signal above was sent with the guard up and could not bring
        // it here. The guard must be down again by now, or this call would return at once.
        frameSelPosChanged(j);
    } else {
        refreshFrameRange();
        ++m_updating;
        emit setPosText(QStringLiteral("0 / 0"));
        emit setNumber(0);
        emit setName(QString());
        emit setFramePosText(QStringLiteral("0 / 0"));
        --m_updating;
        syncTextCursor();
        if (m_renderer)
            m_renderer->refresh();
    }
}

// Makes frame i current in the renderer's animation and fills the frame fields from it. Without a
// frame the fields are set to zero. Both ways out must lower m_updating again, or every later
// field edit would be ignored.
void QAnimationsEditor::frameSelPosChanged(int i)
{
    if (m_updating > 0 || !m_renderer || !m_renderer->animation())
        return;
    makeCurrent();
    QAnimation *a = m_renderer->animation();
    a->currentFrame = i;
    if (m_playing) {
        // The clock goes on from the chosen frame with its tick unchanged.
        m_player.moveTo(i);
    }
    // As with animations, a negative index becomes one past the last frame.
    m_renderer->setFrame(i >= 0 ? uint(i) : uint(a->frameCount()));
    QAnimationFrame *f = m_renderer->frame();
    ++m_updating;
    if (!f) {
        emit setFramePosText(QStringLiteral("0 / 0"));
        emit setFrameGrp(0);
        emit setFrameNum(0);
        emit setFrameX(0);
        emit setFrameY(0);
        emit setFrameTime(0);
        emit setFrameFlip(0);
        emit setFrameTrans(0);
        emit setFrameSrc(0);
        emit setFrameDst(0);
        emit setFrameLoop(false);
        emit setFrameScaleX(0);
        emit setFrameScaleY(0);
        emit setFrameAngle(0);
        emit setFrameIBlend(false);
        emit setFrameIOffset(false);
        emit setFrameIScale(false);
        emit setFrameIAngle(false);
        --m_updating;
        m_renderer->refresh();
        return;
    }
    emit setFramePosText(frameText(a, i));
    // The status bar names what the canvas shows until the pointer moves over it.
    if (QEditorHost *c = host())
        c->setStatusText(1, QCoreApplication::translate("QAnimSpriteWorkspace", "Action %1, frame %2 of %3")
                                .arg(a->number())
                                .arg(i + 1)
                                .arg(a->frameCount()));
    emit setFrameGrp(f->spriteGroup());
    emit setFrameNum(f->spriteIndex());
    emit setFrameX(f->offsetX());
    emit setFrameY(f->offsetY());
    emit setFrameTime(f->time());
    emit setFrameFlip(f->flip());
    emit setFrameTrans(f->blendMode());
    emit setFrameSrc(f->blendSource());
    emit setFrameDst(f->blendDestination());
    emit setFrameLoop(f->checkInterFrame(LoopStart));
    emit setFrameScaleX(f->scaleX());
    emit setFrameScaleY(f->scaleY());
    emit setFrameAngle(f->angle());
    emit setFrameIBlend(f->checkInterFrame(InterpolateBlend));
    emit setFrameIOffset(f->checkInterFrame(InterpolateOffset));
    emit setFrameIScale(f->checkInterFrame(InterpolateScale));
    emit setFrameIAngle(f->checkInterFrame(InterpolateAngle));
    --m_updating;
    // Sent after the fields are filled, for the blend mode of the new frame decides whether the
    // two alpha fields can be used.
    emit transEnabled(blendFieldsEnabled());
    m_renderer->setPalette(-1);
    m_renderer->refreshContent();
    syncTextCursor();
}

// ---- navigation

void QAnimationsEditor::prevAnim()
{
    if (m_animations && m_animations->currentAnimation > 0)
        definePos(m_animations->currentAnimation - 1);
}

void QAnimationsEditor::nextAnim()
{
    if (m_animations && m_animations->currentAnimation + 1 < m_animations->count())
        definePos(m_animations->currentAnimation + 1);
}

void QAnimationsEditor::prevFrame()
{
    QAnimation *a = shownAnimation();
    if (a && a->currentFrame > 0) {
        const int to = a->currentFrame - 1;
        // The selector is moved with the guard up, so its own change signal is ignored, and the
        // frame is then shown by one direct call. nextFrame() does the same.
        ++m_updating;
        emit setFrameSelPos(to);
        --m_updating;
        frameSelPosChanged(to);
    }
}

void QAnimationsEditor::nextFrame()
{
    QAnimation *a = shownAnimation();
    if (a && a->currentFrame + 1 < a->frameCount()) {
        const int to = a->currentFrame + 1;
        ++m_updating;
        emit setFrameSelPos(to);
        --m_updating;
        frameSelPosChanged(to);
    }
}

// ---- animations

bool QAnimationsEditor::askNumber(int preset, int *value)
{
    // Action 0 is the standing animation: it must be reachable.
    GtoToDlg dialog(dialogParent(host()), preset, 0);
    // Cancelling leaves the caller's value untouched. duplicate() builds on the returned false to
    // keep its -1, and add() to give up before anything is inserted.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *value = dialog.value();
    return true;
}

void QAnimationsEditor::add()
{
    if (!m_animations)
        return;
    makeCurrent();
    forceStop();
    QAnimation *shown = shownAnimation();
    int number = 0;
    if (!askNumber(shown ? shown->number() : 0, &number))
        return;
    // The new animation goes after the current one, or to index 0 in an empty list. From current
    // index 2 it lands at 3.
    const int p = m_animations->count() > 0 ? m_animations->currentAnimation + 1 : 0;
    // The insertion and its first frame form one undo step. The current index is set before the
    // text changes, so anything that reads it during the insertion already sees the new place.
    m_animations->beginMacro();
    m_animations->currentAnimation = p;
    if (QAnimation *a = m_animations->insert(uint(p), number))
        a->frameAdd();
    m_animations->endMacro();
    selPosChanged(m_animations->currentAnimation);
    syncTextCursor();
}

void QAnimationsEditor::del()
{
    forceStop();
    // Checked before the question, so that the user is not asked about an animation that does not
    // exist.
    if (!shownAnimation())
        return;
    if (!confirm("Delete", "Do you really want to delete the animation?"))
        return;
    makeCurrent();
    m_animations->remove(uint(m_animations->currentAnimation));
    refreshList();
    syncTextCursor();
}

void QAnimationsEditor::duplicate()
{
    forceStop();
    QAnimation *a = shownAnimation();
    if (!a)
        return;
    makeCurrent();
    // Keeps the index of the source, as currentAnimation moves on to the place of the copy before
    // duplicate() is called.
    const int i = m_animations->currentAnimation;
    m_animations->currentAnimation = i + 1;
    // Stays -1 when the user wants no new number, and also when the number dialog is cancelled:
    // the copy is made in either case.
    int number = -1;
    if (QUserPrompt::instance()->question(tr2("Duplicate"), tr2("Do you want to define a new number?"),
                                          QUserPrompt::Buttons(QUserPrompt::Yes | QUserPrompt::No), QUserPrompt::Yes)
        == QUserPrompt::Yes) {
        int chosen = 0;
        if (askNumber(a->number(), &chosen))
            number = chosen;
    }
    m_animations->duplicate(uint(i), number);
    refreshList();
    syncTextCursor();
}

// Refuses a number that another animation holds. Calls made while the fields are being filled,
// while the editor is inactive or with an unchanged number do nothing.
void QAnimationsEditor::numChanged(int v)
{
    QAnimation *a = shownAnimation();
    if (m_updating > 0 || !m_active || !a || a->number() == v)
        return;
    // Two animations with one number: the engine plays only the first.
    const int taken = m_animations->findByNumber(0, v);
    if (taken >= 0 && m_animations->at(uint(taken)) != a) {
        // The field still shows the refused number, so the old one is put back under the guard
        // before the warning opens.
        ++m_updating;
        emit setNumber(a->number());
        --m_updating;
        QUserPrompt::instance()->warning(tr2("Number"),
                                         tr2("The action number %1 is already used by another animation.").arg(v));
        return;
    }
    a->setNumber(v);
    animChanged();
}

void QAnimationsEditor::nameChanged(const QString &s)
{
    QAnimation *a = shownAnimation();
    if (m_updating > 0 || !m_active || !a || a->name() == s)
        return;
    // Typing sends one change per keystroke; the joined macro, keyed by field and animation, is
    // what lets these become one undo step.
    beginFieldEdit(a);
    a->setName(s);
    endFieldEdit();
    animChanged();
}

// ---- frames

void QAnimationsEditor::frameAdd()
{
    makeCurrent();
    forceStop();
    QAnimation *a = shownAnimation();
    if (!a)
        return;
    // The new frame follows the current one, or takes index 0 in an empty animation, where there
    // is no frame to follow.
    const int p = a->frameCount() == 0 ? 0 : a->currentFrame + 1;
    a->currentFrame = p;
    a->frameInsert(uint(p));
    selPosChanged(m_animations->currentAnimation);
    syncTextCursor();
}

void QAnimationsEditor::frameDel()
{
    forceStop();
    QAnimationFrame *f = shownFrame();
    if (!f)
        return;
    if (!confirm("Delete frame", "Do you really want to delete the frame?"))
        return;
    makeCurrent();
    QAnimation *a = shownAnimation();
    // Deleting the last frame would leave the index past the end, so it steps back first: of 3
    // frames, index 2 becomes 1. The only frame keeps 0. Anywhere else the index stays and then
    // points at the frame that moved up.
    if (a->currentFrame == a->frameCount() - 1)
        a->currentFrame = qMax(0, a->currentFrame - 1);
    // The frame goes with the box, loop and interpolation lines above it.
    m_animations->beginMacro();
    f->remove(true);
    m_animations->endMacro();
    selPosChanged(m_animations->currentAnimation);
    syncTextCursor();
}

bool QAnimationsEditor::blendFieldsEnabled() const
{
    // Only an adding frame has alphas: a subtracting one is written without.
    const QAnimationFrame *f = shownFrame();
    return !m_playing && f && f->blendMode() == 1;
}

// Opens a macro keyed by the sending field and the edited item. sender() is only set while a
// signal runs the slot, so this belongs in slots and not in code called directly. Each call needs
// its endFieldEdit().
void QAnimationsEditor::beginFieldEdit(const void *item)
{
    ++m_fieldEditing;
    m_animations->beginJoinedMacro(m_fieldEdits->editOf(sender(), item));
}

void QAnimationsEditor::endFieldEdit()
{
    // Undoes the two steps of beginFieldEdit() in reverse, so m_fieldEditing is still raised while
    // the macro closes.
    m_animations->endMacro();
    --m_fieldEditing;
}

// The common gate of the field slots. It gives null while the fields are being filled, while the
// editor is inactive and while the animation plays, so a slot that gets a frame may write to it.
QAnimationFrame *QAnimationsEditor::editableFrame() const
{
    if (m_updating > 0 || !m_active || m_playing)
        return nullptr;
    return shownFrame();
}

// Gives the renderer the current frame anew, for edits that change which image is shown or how it
// is flipped. Offset edits need only refresh(), while alpha, scale and angle edits set the
// renderer's own value and call update().
void QAnimationsEditor::showFrameAgain()
{
    QAnimation *a = shownAnimation();
    if (!m_renderer || !a)
        return;
    m_renderer->setFrame(uint(a->currentFrame));
    m_renderer->setPalette(-1);
    m_renderer->refresh();
}

void QAnimationsEditor::frameGrpChanged(int v)
{
    // The comparison with the stored value keeps a repeated signal from opening a macro and
    // rewriting the same number. The other field slots follow the same pattern.
    if (QAnimationFrame *f = editableFrame(); f && f->spriteGroup() != v) {
        beginFieldEdit(f);
        f->setSpriteGroup(v);
        endFieldEdit();
        showFrameAgain();
        animChanged();
    }
}

void QAnimationsEditor::frameNumChanged(int v)
{
    if (QAnimationFrame *f = editableFrame(); f && f->spriteIndex() != v) {
        beginFieldEdit(f);
        f->setSpriteIndex(v);
        endFieldEdit();
        showFrameAgain();
        animChanged();
    }
}

void QAnimationsEditor::frameXChanged(int v)
{
    if (QAnimationFrame *f = editableFrame(); f && f->offsetX() != v) {
        beginFieldEdit(f);
        f->setOffsetX(v);
        endFieldEdit();
        if (m_renderer)
            m_renderer->refresh();
        animChanged();
    }
}

void QAnimationsEditor::frameYChanged(int v)
{
    if (QAnimationFrame *f = editableFrame(); f && f->offsetY() != v) {
        beginFieldEdit(f);
        f->setOffsetY(v);
        endFieldEdit();
        if (m_renderer)
            m_renderer->refresh();
        animChanged();
    }
}

void QAnimationsEditor::frameTimeChanged(int v)
{
    if (QAnimationFrame *f = editableFrame(); f && f->time() != v) {
        beginFieldEdit(f);
        f->setTime(v);
        endFieldEdit();
        // The ticks up to this frame's end changed with it; the field's own
        // edit re-shows nothing else.
        if (QAnimation *a = shownAnimation())
            emit setFramePosText(frameText(a, a->currentFrame));
        animChanged();
    }
}

void QAnimationsEditor::frameFlipChanged(int v)
{
    // Only 0 to 3 are flips; other values, such as the -1 a combo box sends when nothing is
    // selected, are dropped.
    if (QAnimationFrame *f = editableFrame(); f && v >= 0 && v <= 3 && f->flip() != v) {
        f->setFlip(v);
        showFrameAgain();
        animChanged();
    }
}

void QAnimationsEditor::frameTransChanged(int v)
{
    if (QAnimationFrame *f = editableFrame(); f && v >= 0 && v <= 2 && f->blendMode() != v) {
        f->setBlendMode(v);
        if (m_renderer)
            m_renderer->update();
        animChanged();
    }
    // Sent even when nothing was changed, so that the alpha fields always agree with the mode the
    // frame really has.
    emit transEnabled(blendFieldsEnabled());
}

void QAnimationsEditor::frameSrcChanged(int v)
{
    // The range is checked before the value is narrowed: 65537 cast to 16 bits would otherwise
    // arrive as 1. The upper limit of 256 is itself allowed.
    if (QAnimationFrame *f = editableFrame(); f && v >= 0 && v <= 256 && f->blendSource() != v) {
        beginFieldEdit(f);
        f->setBlendSource(quint16(v));
        endFieldEdit();
        if (m_renderer) {
            // The renderer holds its own copy of the value, so it is set here too; a repaint alone
            // would still use the old one.
            m_renderer->blendSource = qint16(v);
            m_renderer->update();
        }
        animChanged();
    }
}

void QAnimationsEditor::frameDstChanged(int v)
{
    if (QAnimationFrame *f = editableFrame(); f && v >= 0 && v <= 256 && f->blendDestination() != v) {
        beginFieldEdit(f);
        f->setBlendDestination(quint16(v));
        endFieldEdit();
        if (m_renderer) {
            m_renderer->blendDestination = qint16(v);
            m_renderer->update();
        }
        animChanged();
    }
}

void QAnimationsEditor::frameScaleXChanged(double v)
{
    // An exact comparison is enough, as it only has to recognise a value that was not changed.
    if (QAnimationFrame *f = editableFrame(); f && f->scaleX() != v) {
        beginFieldEdit(f);
        f->setScaleX(v);
        endFieldEdit();
        if (m_renderer) {
            m_renderer->frameScaleX = v;
            m_renderer->update();
        }
        animChanged();
    }
}

void QAnimationsEditor::frameScaleYChanged(double v)
{
    if (QAnimationFrame *f = editableFrame(); f && f->scaleY() != v) {
        beginFieldEdit(f);
        f->setScaleY(v);
        endFieldEdit();
        if (m_renderer) {
            m_renderer->frameScaleY = v;
            m_renderer->update();
        }
        animChanged();
    }
}

void QAnimationsEditor::frameAngleChanged(double v)
{
    if (QAnimationFrame *f = editableFrame(); f && f->angle() != v) {
        beginFieldEdit(f);
        f->setAngle(v);
        endFieldEdit();
        if (m_renderer) {
            m_renderer->frameAngle = int(v);
            m_renderer->update();
        }
        animChanged();
    }
}

// Shared by the five check box slots below. The frame is written only if the flag differs from
// what it already holds.
void QAnimationsEditor::setInterFrame(int kind, bool on)
{
    if (QAnimationFrame *f = editableFrame(); f && f->checkInterFrame(kind) != on)
        f->setInterFrame(kind, on);
}

void QAnimationsEditor::frameLoopChanged(bool on) { setInterFrame(LoopStart, on); }
void QAnimationsEditor::frameIBlendChanged(bool on) { setInterFrame(InterpolateBlend, on); }
void QAnimationsEditor::frameIOffsetChanged(bool on) { setInterFrame(InterpolateOffset, on); }
void QAnimationsEditor::frameIScaleChanged(bool on) { setInterFrame(InterpolateScale, on); }
void QAnimationsEditor::frameIAngleChanged(bool on) { setInterFrame(InterpolateAngle, on); }

// Moves the shown frame's offset by a step; the four arrow slots below pass one pixel each. The y
// axis points down, so up is -1. It tests activity and playback itself, without the m_updating
// check of editableFrame().
void QAnimationsEditor::moveAxis(int dx, int dy)
{
    if (!m_active || m_playing)
        return;
    QAnimationFrame *f = shownFrame();
    if (!f)
        return;
    // The sum is clamped, so at the int limit the offset may move less than asked. The fields are
    // therefore filled from the stored offset and not from the step.
    f->setOffset(clampedSum(f->offset(), QPoint(dx, dy)));
    // With the guard up, frameXChanged() and frameYChanged() get no frame from editableFrame(), so
    // the move is not written a second time.
    ++m_updating;
    // Only the field of the axis that moved is filled again.
    if (dx)
        emit setFrameX(f->offsetX());
    if (dy)
        emit setFrameY(f->offsetY());
    --m_updating;
    if (m_renderer)
        m_renderer->refresh();
    animChanged();
}

void QAnimationsEditor::axisLeft() { moveAxis(-1, 0); }
void QAnimationsEditor::axisUp() { moveAxis(0, -1); }
void QAnimationsEditor::axisRight() { moveAxis(1, 0); }
void QAnimationsEditor::axisDown() { moveAxis(0, 1); }

// Gives the shown frame's time to the frames after it; earlier ones keep theirs. In an animation
// of 5 frames with index 1 shown, frames 2, 3 and 4 are written.
void QAnimationsEditor::frameAllTime()
{
    QAnimation *a = shownAnimation();
    QAnimationFrame *f = shownFrame();
    if (!a || !f || a->frameCount() < 2)
        return;
    makeCurrent();
    // The time and the start index are read once, before the first edit, so the loop does not
    // depend on what the edits do to the shown frame.
    const int time = f->time();
    const int from = a->currentFrame + 1;
    m_animations->beginMacro();
    for (int i = from; i < a->frameCount(); ++i)
        a->frameAt(uint(i))->setTime(time);
    m_animations->endMacro();
    syncTextCursor();
}

void QAnimationsEditor::frameAllFlip()
{
    QAnimation *a = shownAnimation();
    QAnimationFrame *f = shownFrame();
    if (!a || !f || a->frameCount() < 2)
        return;
    makeCurrent();
    const int flip = f->flip();
    const int from = a->currentFrame + 1;
    // One macro makes the flips of all later frames a single undo step.
    m_animations->beginMacro();
    for (int i = from; i < a->frameCount(); ++i)
        a->frameAt(uint(i))->setFlip(flip);
    m_animations->endMacro();
    showFrameAgain();
    syncTextCursor();
}

void QAnimationsEditor::frameAllTrans()
{
    QAnimation *a = shownAnimation();
    QAnimationFrame *f = shownFrame();
    if (!a || !f || a->frameCount() < 2)
        return;
    makeCurrent();
    // Mode and alphas are taken together and written by one setBlend() call per frame, so that no
    // frame gets the new mode with its old alphas.
    const int mode = f->blendMode();
    const QBlendTarget target = f->blendTarget();
    const int from = a->currentFrame + 1;
    m_animations->beginMacro();
    for (int i = from; i < a->frameCount(); ++i)
        a->frameAt(uint(i))->setBlend(mode, target);
    m_animations->endMacro();
    syncTextCursor();
}

void QAnimationsEditor::frameAlign()
{
    if (!m_animations)
        return;
    makeCurrent();
    forceStop();
    AnimAlign dialog(dialogParent(host()), m_animations);
    // The dialog runs modally but reports its changes as they happen, so updateSel() is called
    // while it is still open. The connection ends with the dialog, which lives only in this
    // function.
    connect(&dialog, &AnimAlign::update, this, &QAnimationsEditor::updateSel);
    dialog.exec();
    syncTextCursor();
}

// Takes the axis from outside to the canvas; extraAxisMoved() carries it the other way, from the
// canvas to the dialog. Both do nothing unless the workspace is active.
void QAnimationsEditor::extraAxisChanged(QPoint p)
{
    if (!m_renderer || !m_workspace || !m_workspace->isActive())
        return;
    m_renderer->extraAxis = p;
    m_renderer->refresh();
}

void QAnimationsEditor::extraAxisMoved()
{
    // The dialog may not exist, so it is checked before it is given the new position.
    if (!m_renderer || !m_workspace || !m_workspace->isActive() || !m_workspace->extraDialog())
        return;
    m_workspace->extraDialog()->setAxis(m_renderer->extraAxis);
}
