// Collision boxes: the canvas edits them with the mouse; the editor switches
// its add mode, acts on whole frames and animations, and replicates a
// frame's boxes into every frame that shows the same image.

#include "animations/qanimationseditor.h"

#include "canvas/canvasmath.h"
#include "canvas/qsprrender.h"
#include "core/quserprompt.h"
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcollisionbox.h"
#include "enginetext/qcollisionboxes.h"
#include "sprites/qsprite.h"
#include "sprites/qsprites.h"
#include "text/qelementtexteditor.h"

#include <QAction>
#include <QCoreApplication>
#include <QTextCursor>

namespace {

// Free functions in this namespace have no tr() of their own, so the class name is given as the
// translation context; the strings then share one context with those of the editor class.
QString tr2(const char *text)
{
    return QCoreApplication::translate("QAnimationsEditor", text);
}

// The sprite a frame shows in an archive; null when the archive has none.
QSprite *spriteOf(const QSprites *sprites, const QAnimationFrame *f)
{
    // A negative group or index would turn into a huge unsigned number in the casts below, so such
    // a frame is treated as showing no sprite. Callers must expect null, both here and when find()
    // gives a negative result.
    if (!sprites || !f || f->spriteGroup() < 0 || f->spriteIndex() < 0)
        return nullptr;
    const int found = sprites->find(0, uint(f->spriteGroup()), uint(f->spriteIndex()));
    return found >= 0 ? sprites->at(uint(found)) : nullptr;
}

} // namespace

// The two add actions exclude each other. Unchecking the other one can call its own slot, so
// m_updating is raised around it: that slot then returns at its guard instead of switching off the
// mode that is set last here.
void QAnimationsEditor::clsnAdd1Changed(bool on)
{
    if (m_updating > 0)
        return;
    makeCurrent();
    ++m_updating;
    if (m_clsnAdd2Action)
        m_clsnAdd2Action->setChecked(false);
    --m_updating;
    if (m_renderer)
        m_renderer->setClsnAddMode(on, 0);
}

// Mirror of clsnAdd1Changed: it unchecks the first action under the guard and passes 1 as the kind
// of box to add.
void QAnimationsEditor::clsnAdd2Changed(bool on)
{
    if (m_updating > 0)
        return;
    makeCurrent();
    ++m_updating;
    if (m_clsnAdd1Action)
        m_clsnAdd1Action->setChecked(false);
    --m_updating;
    if (m_renderer)
        m_renderer->setClsnAddMode(on, 1);
}

// Only brings the two actions back to unchecked. With m_updating raised their slots return early,
// so setClsnAddMode is not called from here.
void QAnimationsEditor::clsnModeExit()
{
    ++m_updating;
    if (m_clsnAdd1Action)
        m_clsnAdd1Action->setChecked(false);
    if (m_clsnAdd2Action)
        m_clsnAdd2Action->setChecked(false);
    --m_updating;
}

void QAnimationsEditor::clsnDel()
{
    makeCurrent();
    if (m_renderer)
        m_renderer->deleteSelectedClsn();
}

void QAnimationsEditor::clsnSwType()
{
    makeCurrent();
    if (m_renderer)
        m_renderer->switchClsnType(false);
}

void QAnimationsEditor::clsnSwDef()
{
    makeCurrent();
    if (m_renderer)
        m_renderer->switchClsnType(true);
}

// Clears all four box lists of a frame, kinds 0 to 3. A list may be null and is then skipped. It
// opens no macro itself: each caller wraps it in one, so that the removals undo as one step.
void QAnimationsEditor::removeBoxes(QAnimationFrame *f)
{
    for (int k = 0; k < 4; ++k) {
        if (QCollisionBoxes *d = f->boxes(k))
            d->remove(true);
    }
}

void QAnimationsEditor::clsnDelAll()
{
    makeCurrent();
    QAnimationFrame *f = shownFrame();
    if (!f)
        return;
    m_animations->beginMacro();
    removeBoxes(f);
    m_animations->endMacro();
    syncTextCursor();
}

void QAnimationsEditor::clsnDelAllAnim()
{
    makeCurrent();
    QAnimation *a = shownAnimation();
    if (!a)
        return;
    // One macro spans all frames, so a single undo brings back the boxes of the whole animation.
    m_animations->beginMacro();
    for (int i = 0; i < a->frameCount(); ++i)
        removeBoxes(a->frameAt(uint(i)));
    m_animations->endMacro();
    syncTextCursor();
}

// Copies the boxes as text: the lines that selectBoxes() marks in the previous frame replace those
// marked in the shown one. The first frame has no predecessor, hence the check for an index below
// 1.
void QAnimationsEditor::clsnPrev()
{
    QAnimation *a = shownAnimation();
    QAnimationFrame *f = shownFrame();
    if (!a || !f || a->currentFrame < 1)
        return;
    makeCurrent();
    // QTextCursor::selectedText() separates lines with U+2029 rather than a newline, so these are
    // turned back before the text is inserted.
    const QString text =
        a->frameAt(uint(a->currentFrame - 1))->selectBoxes().cursor.selectedText().replace(QChar(0x2029), '\n');
    // A previous frame without boxes changes nothing: the shown frame keeps the boxes it has.
    if (text.isEmpty())
        return;
    QElementCursor target = f->selectBoxes();
    if (!target.editor)
        return;
    // A selection is replaced as it stands. Without one the text goes in at the cursor and needs
    // its own line end, or its last line would run into the line that follows.
    target.editor->insertText(target, target.cursor.hasSelection() ? text : text + QLatin1Char('\n'));
    syncTextCursor();
}

// Works in three passes: read the shown frame's boxes, collect the frames that show the same
// image, then rewrite those. Nothing is edited until both lists are complete.
void QAnimationsEditor::clsnAllInst()
{
    QAnimationFrame *shown = shownFrame();
    if (!shown)
        return;
    if (QUserPrompt::instance()->question(
            tr2("Confirmation"),
            tr2("Do you really want to replicate the CLSNs of the current frame in all instances of it? All existing "
                "CLSNs in these frames will be replaced."),
            QUserPrompt::Buttons(QUserPrompt::Yes | QUserPrompt::No), QUserPrompt::No)
        != QUserPrompt::Yes)
        return;
    makeCurrent();
    forceStop();
    QSprites *sprites = m_renderer ? m_renderer->sprites() : nullptr;
    const QSprite *source = spriteOf(sprites, shown);
    // The image record must exist, as the search below compares records: two sprites without one
    // would otherwise count as the same image.
    if (!source || !source->imageRecord())
        return;
    // Offsets from a file may lie anywhere in int: the sums are taken wide.
    const qint64 baseX = qint64(shown->offsetX()) - source->offsetX();
    const qint64 baseY = qint64(shown->offsetY()) - source->offsetY();
    // The boxes to write, read before any line changes under them.
    QList<QRect> boxes[4];
    for (int k = 0; k < 4; ++k) {
        if (const QCollisionBoxes *d = shown->boxes(k)) {
            for (int i = 0; i < d->count(); ++i)
                boxes[k] << d->at(uint(i))->rect();
        }
    }
    QList<QAnimationFrame *> instances;
    for (int a = 0; a < m_animations->count(); ++a) {
        const QAnimation *anim = m_animations->at(uint(a));
        for (int i = 0; i < anim->frameCount(); ++i) {
            QAnimationFrame *f = anim->frameAt(uint(i));
            // The shown frame is the source and keeps its own boxes untouched.
            if (f == shown)
                continue;
            const QSprite *s = spriteOf(sprites, f);
            // Compares the image record, not group and index, so a frame also counts when it
            // reaches the same image through a differently numbered sprite.
            if (s && s->imageRecord() == source->imageRecord())
                instances << f;
        }
    }
    m_animations->beginMacro();
    for (QAnimationFrame *f : std::as_const(instances)) {
        // Not null here: a frame entered the list only after spriteOf() found its sprite, and the
        // loop changes boxes, not sprite numbers.
        const QSprite *s = spriteOf(sprites, f);
        // Boxes must stay in place on the image, whose position is the frame offset less the
        // sprite offset. With the shown frame at 10 and its sprite at 4, baseX is 6; a frame at 20
        // with a sprite at 5 gives 15, so its boxes move by 9.
        const QPoint delta(clampToInt(qint64(f->offsetX()) - s->offsetX() - baseX),
                           clampToInt(qint64(f->offsetY()) - s->offsetY() - baseY));
        removeBoxes(f);
        for (int k = 0; k < 4; ++k) {
            if (boxes[k].isEmpty())
                continue;
            // The first box goes in through the frame, and only then is the list fetched for the
            // others, because the lists were just cleared. If the first insertion fails, d stays
            // null and the rest of this kind is skipped.
            QCollisionBox *first = f->insertBox(k, clampedTranslated(boxes[k].first(), delta));
            QCollisionBoxes *d = first ? f->boxes(k) : nullptr;
            for (int i = 1; d && i < boxes[k].size(); ++i)
                d->insert(clampedTranslated(boxes[k].at(i), delta));
        }
    }
    m_animations->endMacro();
    selPosChanged(m_animations->currentAnimation);
}

// ---- clipboard: boxes first, then whole animations

void QAnimationsEditor::copy()
{
    if (workspaceIndex() == 0) {
        QTextDocumentEditor::copy();
        return;
    }
    // copyClsn() tells by its result whether it took any boxes; only when it did not is the whole
    // animation copied.
    if (m_renderer && m_renderer->copyClsn())
        return;
    if (shownAnimation())
        m_animations->copy(uint(m_animations->currentAnimation));
}

void QAnimationsEditor::cut()
{
    if (workspaceIndex() == 0) {
        QTextDocumentEditor::cut();
        return;
    }
    if (m_renderer && m_renderer->copyClsn()) {
        m_renderer->deleteSelectedClsn();
        return;
    }
    if (!shownAnimation())
        return;
    forceStop();
    // The copy must come before the removal, which takes away the animation at this index.
    m_animations->copy(uint(m_animations->currentAnimation));
    m_animations->remove(uint(m_animations->currentAnimation));
    refreshList();
}

void QAnimationsEditor::paste()
{
    if (workspaceIndex() == 0) {
        QTextDocumentEditor::paste();
        return;
    }
    if (!m_animations)
        return;
    QAnimation *a = shownAnimation();
    // Boxes need an animation to go into, so they are tried only when one is shown; if pasteClsn()
    // declines, a whole animation is pasted instead.
    if (a && m_renderer && m_renderer->pasteClsn()) {
        frameSelPosChanged(a->currentFrame);
        return;
    }
    forceStop();
    // Goes in after the shown animation, or at the front when none is shown. The current index
    // moves there only if the paste succeeds.
    const int at = a ? m_animations->currentAnimation + 1 : 0;
    if (m_animations->paste(uint(at)))
        m_animations->currentAnimation = at;
    refreshList();
}
