// Navigation, the sprite's fields, the axis, onion skin and find/replace.

#include "sprites/qspriteseditor.h"

#include "actions/qactionmanager.h"
#include "canvas/qsprrender.h"
#include "core/qmugenmodel.h"
#include "common/qeditorcontrols.h"
#include "common/qfieldedits.h"
#include "core/quserprompt.h"
#include "framework/qeditorhost.h"
#include "framework/qinterfaceextraeditor.h"
#include "palettes/qpaletteseditor.h"
#include "imaging/qspriteimagerecord.h"
#include "sprites/qspriteseditordata.h"
#include "sprites/qsprites.h"
#include "workspace/qanimspriteworkspace.h"

#include <QRegularExpression>

namespace {

// Keeps one current sprite in step with the selector, the entry fields, the renderer and the
// palette panel, and turns field edits back into changes of that sprite. Navigation and search end
// in definePos(), which leads to selPosChanged(), where the display is filled. The counter
// m_updating is raised while widgets are being set, and slots that see it above zero ignore the
// reports this causes. Sprites store the axis unreversed; the sign is flipped only on the way to
// and from the fields. The onion skin keeps a second position of its own in the editor data.
bool reversedAxis()
{
    return setting(QStringLiteral("reverse_spr_axis")).toBool();
}

QString label(const QSprite *s)
{
    return QStringLiteral("%1,%2").arg(s->itemGroup()).arg(s->itemIndex());
}

} // namespace

// Gives for example "320 x 240 px (8 bit) - unique". A format outside the three cases leaves the
// depth at 0, so the text then reads "(0 bit)".
QString QSpritesEditor::infoText(const QSprite *sprite)
{
    if (!sprite)
        return tr("No image");
    const QImageInfo info = sprite->imageProperties();
    int depth = 0;
    switch (info.format) {
    case 3: depth = 8; break;
    case 4: depth = 24; break;
    case 5: depth = 32; break;
    default: break;
    }
    return tr("%1 x %2 px (%3 bit) - %4")
        .arg(info.width)
        .arg(info.height)
        .arg(depth)
        .arg(sprite->imageIsShared() ? tr("shared") : tr("unique"));
}

// The result can be null, with no sprite set or nothing at the current index, so callers test it
// before use.
QSprite *QSpritesEditor::shownSprite() const
{
    if (!m_sprites)
        return nullptr;
    return m_sprites->at(m_sprites->currentIndex());
}

// The field slots call this first and then use shownSprite() without a further test, so the check
// for a sprite has to stay part of the condition. It also refuses reports that come from the
// editor filling its own fields, and edits while the workspace is inactive.
bool QSpritesEditor::fieldEditAllowed() const
{
    return m_updating == 0 && (!m_workspace || m_workspace->isActive()) && shownSprite();
}

// To be called when the number of sprites may have changed. It fits the selector's range and the
// current index to the new count, then shows the result again.
void QSpritesEditor::refreshList()
{
    const uint count = m_sprites ? m_sprites->count() : 0;
    // A new range can make the selector report a position of its own. The raised counter keeps
    // selPosChanged() from acting on it before the index has been clamped.
    ++m_updating;
    QEditorControls::setSelectorRange(host(), QStringLiteral("spr_sel"), int(count));
    // With 5 sprites left and index 7 the index becomes 4. An empty list gives 0, since count - 1
    // would wrap round in unsigned arithmetic.
    if (m_sprites && m_sprites->currentIndex() >= count)
        m_sprites->setCurrentIndex(count > 0 ? count - 1 : 0);
    emit setSelPos(m_sprites ? int(m_sprites->currentIndex()) : 0);
    // The counter has to be down again before the calls below: onionSelPosChanged() and
    // selPosChanged() both return at once while it is raised.
    --m_updating;
    updateOnionRange();
    emit enabled(m_sprites && m_sprites->currentIndex() < count);
    selPosChanged(m_sprites ? int(m_sprites->currentIndex()) : 0);
    refreshPalettesPanel();
    QEditorControls::refreshOrganizer(host());
}

// Null without a host, and also when extra editor 1 is absent or of another type, because
// qobject_cast then yields null.
QPalettesEditor *QSpritesEditor::palettesPanel() const
{
    QEditorHost *controller = host();
    return controller ? qobject_cast<QPalettesEditor *>(controller->extraEditor(1)) : nullptr;
}

void QSpritesEditor::refreshPalettesPanel() const
{
    if (QPalettesEditor *panel = palettesPanel())
        panel->refresh();
}

// Makes the position current and fills everything that depends on it. A position outside the list
// leaves the current index as it was.
void QSpritesEditor::selPosChanged(int position)
{
    if (m_updating > 0 || !m_sprites)
        return;
    makeCurrent();
    if (position >= 0 && uint(position) < m_sprites->count())
        m_sprites->setCurrentIndex(uint(position));
    QSprite *s = m_sprites->at(uint(qMax(0, position)));
    // Through the workspace, which also keeps its status fields.
    if (m_workspace)
        m_workspace->showSprite(s ? uint(position) : m_sprites->count());
    else if (m_renderer)
        m_renderer->setSprite(s ? uint(position) : m_sprites->count());
    int followPalette = -1;
    if (s) {
        // Filling the fields makes them report their new values. Without the guard grpChanged(),
        // xChanged() and the others would treat those reports as edits by the user.
        ++m_updating;
        emit setPosText(positionText(uint(position), m_sprites->count()));
        emit setGroup(int(s->itemGroup()));
        emit setNumber(int(s->itemIndex()));
        showAxis(s->offset());
        emit setDecLoad(s->flag(DecompressOnLoad));
        emit setInfoText(infoText(s));
        --m_updating;
        // Only noted here and applied further down, after the fields are filled. It stays at -1
        // when the sprite has no palette, the set has none or the setting is off, and the current
        // palette is then kept.
        if (s->palette() && m_sprites->paletteCount() > 0 && setting(QStringLiteral("switch_to_imgpal")).toBool())
            followPalette = m_sprites->paletteIndexOf(s->palette());
    } else {
        emit setPosText(positionText(0, 0));
        emit setGroup(0);
        emit setNumber(0);
        emit setX(0);
        emit setY(0);
        emit setDecLoad(false);
        emit setInfoText(infoText(nullptr));
    }
    if (followPalette >= 0) {
        // Through the panel, so that what it shows and acts on is the
        // palette the canvas shows.
        if (QPalettesEditor *panel = palettesPanel(); panel && panel->sprites() == m_sprites)
            panel->selectPalette(followPalette);
        else
            m_sprites->setCurrentPalette(uint(followPalette));
    }
    // Comes last because the step above may have changed the current palette; the renderer takes
    // whichever one is current now.
    if (m_renderer) {
        m_renderer->setPalette(int(m_sprites->currentPalette()));
        m_renderer->refreshContent();
    }
}

// Clamps to the list: with 10 sprites, 12 becomes 9 and -3 becomes 0. An empty list gives -1 first
// and then 0, which is why the lower bound is applied second.
void QSpritesEditor::definePos(int position)
{
    if (!m_sprites)
        return;
    const int count = int(m_sprites->count());
    if (position >= count)
        position = count - 1;
    position = qMax(0, position);
    const int before = int(m_sprites->currentIndex());
    emit setSelPos(position);
    // The selector reports no unchanged value (and there may be no selector).
    if (position == before || int(m_sprites->currentIndex()) != position)
        selPosChanged(position);
}

void QSpritesEditor::updateSel()
{
    if (m_sprites)
        selPosChanged(int(m_sprites->currentIndex()));
}

void QSpritesEditor::prevSpr()
{
    if (m_sprites && m_sprites->currentIndex() > 0)
        definePos(int(m_sprites->currentIndex()) - 1);
}

void QSpritesEditor::nextSpr()
{
    // Written as index + 1 < count, because count - 1 would wrap round for an empty list and let
    // the step through.
    if (m_sprites && m_sprites->currentIndex() + 1 < m_sprites->count())
        definePos(int(m_sprites->currentIndex()) + 1);
}

void QSpritesEditor::prevGrp()
{
    makeCurrent();
    if (QSprite *s = shownSprite())
        definePos(int(s->previousGroupIndex()));
}

void QSpritesEditor::nextGrp()
{
    makeCurrent();
    if (QSprite *s = shownSprite())
        definePos(int(s->nextGroupIndex()));
}

// ---- Fields ----

void QSpritesEditor::showAxis(QPoint axis)
{
    showAxisX(axis.x());
    showAxisY(axis.y());
}

// With the axis reversed a stored 12 is shown as -12, and xChanged() negates the entry again
// before storing it. Both directions must read the same setting.
void QSpritesEditor::showAxisX(int x)
{
    emit setX(reversedAxis() ? -x : x);
}

void QSpritesEditor::showAxisY(int y)
{
    emit setY(reversedAxis() ? -y : y);
}

// A value a field already shows is not stored again: the undo stack keeps
// only real changes.
void QSpritesEditor::grpChanged(int group)
{
    if (!fieldEditAllowed())
        return;
    QSprite *s = shownSprite();
    if (s->itemGroup() != uint(group)) {
        const QSprites::JoinEdits join(m_sprites, m_fieldEdits->editOf(sender(), s));
        s->setItemGroup(uint(group));
    }
}

void QSpritesEditor::numChanged(int number)
{
    if (!fieldEditAllowed())
        return;
    QSprite *s = shownSprite();
    if (s->itemIndex() != uint(number)) {
        const QSprites::JoinEdits join(m_sprites, m_fieldEdits->editOf(sender(), s));
        s->setItemIndex(uint(number));
    }
}

void QSpritesEditor::xChanged(int x)
{
    if (!fieldEditAllowed())
        return;
    QSprite *s = shownSprite();
    const int stored = reversedAxis() ? -x : x;
    if (s->offsetX() == stored)
        return;
    {
        const QSprites::JoinEdits join(m_sprites, m_fieldEdits->editOf(sender(), s));
        s->setOffsetX(stored);
    }
    if (m_renderer)
        m_renderer->refresh();
}

void QSpritesEditor::yChanged(int y)
{
    if (!fieldEditAllowed())
        return;
    QSprite *s = shownSprite();
    const int stored = reversedAxis() ? -y : y;
    if (s->offsetY() == stored)
        return;
    {
        const QSprites::JoinEdits join(m_sprites, m_fieldEdits->editOf(sender(), s));
        s->setOffsetY(stored);
    }
    if (m_renderer)
        m_renderer->refresh();
}

void QSpritesEditor::decLoadChanged(bool on)
{
    if (m_updating > 0)
        return;
    QSprite *s = shownSprite();
    if (s && s->flag(DecompressOnLoad) != on)
        s->setFlag(DecompressOnLoad, on);
}

// Works on the stored offset, so the direction of a step does not depend on the reversed display.
// The fields are updated under the guard, since the sprite already holds the new values.
void QSpritesEditor::stepAxis(int dx, int dy)
{
    if ((m_workspace && !m_workspace->isActive()) || !shownSprite())
        return;
    QSprite *s = shownSprite();
    if (dx != 0)
        s->setOffsetX(s->offsetX() + dx);
    if (dy != 0)
        s->setOffsetY(s->offsetY() + dy);
    ++m_updating;
    showAxis(s->offset());
    --m_updating;
    if (m_renderer)
        m_renderer->refresh();
}

// Adds 1 although the name says left: the offset is counted from the image's left edge, so a
// larger x means the image lies further left relative to its axis. The other three steps follow
// the same rule.
void QSpritesEditor::axisLeft()
{
    stepAxis(1, 0);
}

void QSpritesEditor::axisUp()
{
    stepAxis(0, 1);
}

void QSpritesEditor::axisRight()
{
    stepAxis(-1, 0);
}

void QSpritesEditor::axisDown()
{
    stepAxis(0, -1);
}

// Display only: with the counter raised, xChanged() and yChanged() return without storing the
// value.
void QSpritesEditor::axisChanged(QPoint axis)
{
    ++m_updating;
    showAxis(axis);
    --m_updating;
}

// horizontal/vertical: 0 start, 1 centre, 2 end of the image.
void QSpritesEditor::align(int horizontal, int vertical)
{
    if ((m_workspace && !m_workspace->isActive()) || !m_renderer || !shownSprite())
        return;
    const QPoint guide = m_renderer->guidePoint;
    const QImageInfo info = shownSprite()->imageProperties();
    const int w = info.width;
    const int h = info.height;
    // The wanted point of the image minus the guide. A centred image 101 wide with the guide at x
    // = 10 gives 101 / 2 - 10 = 40, the half pixel being dropped.
    const int x = (horizontal == 0 ? 0 : horizontal == 1 ? w / 2 : w) - guide.x();
    const int y = (vertical == 0 ? 0 : vertical == 1 ? h / 2 : h) - guide.y();
    // Through the fields, so that the fields and the sprite agree; an
    // unchanged coordinate records nothing.
    // The fields' own reports are steps of their own, not a part of what
    // the user may just have typed into them.
    m_fieldEdits->finish();
    showAxis(QPoint(x, y));
    m_fieldEdits->finish();
    // xChanged() expects the value as a field shows it. In reversed mode 40 is therefore passed as
    // -40 and stored as 40. If the field's own report has stored it already, the call finds no
    // difference and returns.
    xChanged(reversedAxis() ? -x : x);
    yChanged(reversedAxis() ? -y : y);
}

void QSpritesEditor::alignTopLeft() { align(0, 0); }
void QSpritesEditor::alignTopRight() { align(2, 0); }
void QSpritesEditor::alignBotLeft() { align(0, 2); }
void QSpritesEditor::alignBotRight() { align(2, 2); }
void QSpritesEditor::alignTopCenter() { align(1, 0); }
void QSpritesEditor::alignBotCenter() { align(1, 2); }
void QSpritesEditor::alignCenterCenter() { align(1, 1); }
void QSpritesEditor::alignCenterLeft() { align(0, 1); }
void QSpritesEditor::alignCenterRight() { align(2, 1); }

QString QSpritesEditor::versionText(uint version)
{
    return QStringLiteral("Version: %1.%2.%3.%4")
        .arg(version >> 24)
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF)
        .arg(version & 0xFF);
}

void QSpritesEditor::cursorChanged(QPoint point)
{
    showStatusTexts(&point);
}

// cursor null: the position field keeps its text (the shell empties the
// fields when it switches editors).
void QSpritesEditor::showStatusTexts(const QPoint *cursor)
{
    QEditorHost *shell = host();
    // The status fields belong to the shell, so an editor that is not active must not write to
    // them.
    if (!shell || !m_renderer || !m_active)
        return;
    if (cursor)
        shell->setStatusText(0, tr("Position: %1, %2").arg(cursor->x()).arg(cursor->y()));
    // A horizontal guide is placed by its y and a vertical one by its x, hence the swapped order.
    shell->setStatusText(1, tr("Horizontal guide: %1, Vertical guide: %2")
                                .arg(m_renderer->guidePoint.y())
                                .arg(m_renderer->guidePoint.x()));
    shell->setStatusText(2, m_sprites ? versionText(m_sprites->version()) : QString());
}

// ---- Display switches and onion skin ----

void QSpritesEditor::transChanged(bool on)
{
    setting(QStringLiteral("show_trans_color")) = on;
    if (m_renderer)
        m_renderer->setTransparent(on);
}

void QSpritesEditor::switchPalChanged(bool on)
{
    if (m_updating > 0 || !m_sprites)
        return;
    setting(QStringLiteral("switch_to_imgpal")) = on;
    // Shows the current sprite again so that switching on takes effect at once. Switching off
    // leaves the palette chosen last.
    if (m_active)
        selPosChanged(int(m_sprites->currentIndex()));
}

// Same pattern as refreshList(): range and position are set under the guard, then the slot is
// called directly once the counter is down.
void QSpritesEditor::updateOnionRange()
{
    QSpritesEditorData *data = editorData();
    if (!data)
        return;
    const uint count = m_sprites->count();
    ++m_updating;
    QEditorControls::setSelectorRange(host(), QStringLiteral("spr_onion_sel"), int(count));
    if (data->onionPosition >= count)
        data->onionPosition = count > 0 ? count - 1 : 0;
    emit setOnionSelPos(int(data->onionPosition));
    --m_updating;
    onionSelPosChanged(int(data->onionPosition));
}

void QSpritesEditor::onionSelPosChanged(int position)
{
    if (m_updating > 0 || (m_workspace && !m_workspace->isActive()))
        return;
    QSpritesEditorData *data = editorData();
    if (!data || position < 0)
        return;
    data->onionPosition = uint(position);
    if (m_renderer) {
        m_renderer->setOnionSprite(uint(position));
        m_renderer->update();
    }
    const QSprite *s = m_sprites->at(uint(position));
    // The position counts from 0 but is shown from 1: position 4 of 20 with sprite 0,3 reads "5 /
    // 20 (0, 3)".
    emit setOnionText(s ? QStringLiteral("%1 / %2 (%3, %4)")
                              .arg(position + 1)
                              .arg(m_sprites->count())
                              .arg(s->itemGroup())
                              .arg(s->itemIndex())
                        : QStringLiteral("0 / 0"));
}

void QSpritesEditor::onionSkinChanged(bool on)
{
    if (m_updating > 0 || (m_workspace && !m_workspace->isActive()))
        return;
    QSpritesEditorData *data = editorData();
    if (!data)
        return;
    data->onionSkin = on;
    if (m_renderer)
        m_renderer->setOnionSkin(on, setting(QStringLiteral("onion_effect")).toInt(),
                                 setting(QStringLiteral("onion_opacity")).toInt());
    // Switching the skin on or off moves the onion position to the current sprite. A selector
    // reports the change by itself, which the comparison below detects.
    emit setOnionSelPos(int(m_sprites->currentIndex()));
    // Without a selector the position is taken here.
    if (data->onionPosition != m_sprites->currentIndex())
        onionSelPosChanged(int(m_sprites->currentIndex()));
    if (m_renderer)
        m_renderer->update();
}

// ---- Find and replace ----

QString QSpritesEditor::findPatternError(const QString &text, bool regExp)
{
    if (!regExp)
        return QString();
    QRegularExpression re(text);
    if (re.isValid())
        return QString();
    // The offset counts from 0, so 1 is added for the reader.
    return tr("The text \"%1\" is not a valid regular expression: %2 (at character %3).")
        .arg(text, re.errorString())
        .arg(re.patternErrorOffset() + 1);
}

int QSpritesEditor::searchSprite(int from, const QString &text, bool regExp, bool backward) const
{
    if (!m_sprites)
        return -1;
    return searchLabels(
        from, int(m_sprites->count()), [this](int i) { return label(m_sprites->at(uint(i))); }, text, regExp,
        backward);
}

void QSpritesEditor::find(const QString &text, const QQuickFindOptions &options)
{
    if (!m_sprites)
        return;
    const bool regExp = options.value(QQuickFindOption(0), false);
    const bool backward = options.value(QQuickFindOption(2), false);
    const bool circular = options.value(QQuickFindOption(3), false);
    QEditorHost *controller = host();
    const QString title = controller ? controller->actions()->unit().actionText(407) : tr("Find");
    const QString error = findPatternError(text, regExp);
    if (!error.isEmpty()) {
        QUserPrompt::instance()->warning(title, error);
        return;
    }
    int found = -1;
    if (!text.isEmpty()) {
        found = searchSprite(int(m_sprites->currentIndex()), text, regExp, backward);
        // The second pass starts just outside the list, at -1 going forward or at the count going
        // backward, so that the first or last sprite is included.
        if (found < 0 && circular)
            found = searchSprite(backward ? int(m_sprites->count()) : -1, text, regExp, backward);
    }
    if (found < 0) {
        QUserPrompt::instance()->information(title, tr("No sprite found!"));
        return;
    }
    definePos(found);
}

// Without "all", only the current sprite is changed, and only if it matches; the search then moves
// on to the next match. A replacement that cannot be parsed ends the call without a message.
void QSpritesEditor::replace(const QString &text, const QString &replacement, const QQuickFindOptions &options,
                             bool all)
{
    if (!m_sprites)
        return;
    const bool regExp = options.value(QQuickFindOption(0), false);
    const QString error = findPatternError(text, regExp);
    if (!error.isEmpty()) {
        QEditorHost *controller = host();
        QUserPrompt::instance()->warning(controller ? controller->actions()->unit().actionText(407) : tr("Find"),
                                         error);
        return;
    }
    NumberTarget target;
    if (text.isEmpty() || !parseNumberTarget(replacement, target))
        return;
    const auto apply = [&](QSprite *s) {
        // A part the replacement does not give is kept: with only group 200 set, sprite 0,3
        // becomes 200,3. Sprites that already have the resulting numbers are not written.
        const QSubItem next(target.hasGroup ? target.group : s->itemGroup(),
                            target.hasIndex ? target.index : s->itemIndex());
        if (!(next == s->subItem()))
            s->setSubItem(next);
    };
    const QRegularExpression re(regExp ? text : QString());
    const auto matches = [&](int i) {
        const QString l = label(m_sprites->at(uint(i)));
        // Plain text must equal the whole label, while an expression may match any part of it:
        // "1,2" as an expression also finds "11,20".
        return regExp ? re.match(l).hasMatch() : l == text;
    };
    if (all) {
        for (uint i = 0; i < m_sprites->count(); ++i) {
            if (matches(int(i)))
                apply(m_sprites->at(i));
        }
        // The current sprite may be among those changed, so its fields are filled again.
        selPosChanged(int(m_sprites->currentIndex()));
        return;
    }
    if (QSprite *s = shownSprite()) {
        if (matches(int(m_sprites->currentIndex())))
            apply(s);
    }
    selPosChanged(int(m_sprites->currentIndex()));
    find(text, options);
}
