// The advanced palette editor's edits of its palettes: colours set, moved,
// sent between the sides, undone; the mask and the zoom.
#include "paleditor/paleditor.h"
#include "paleditor/paleditor_p.h"

#include "actions/qactionmanager.h"
#include "image/qimagewidget.h"
#include "palette/qpalettewidget.h"

#include <QAction>
#include <QCheckBox>

using PalEditorParts::coloursOf;

// ---------------------------------------------------------------- palette edits

void PalEditor::pickColour(QPaletteWidget *grid, ushort index)
{
    // A cancelled dialog gives an invalid colour and changes nothing. The grid is the one passed
    // in, whichever side is active.
    const QColor c = askColor(grid->palette()->color(uchar(index)), tr("Color"));
    if (c.isValid())
        grid->palette()->setColor(uchar(index), QRGBA(c));
}

void PalEditor::setCor1(ushort index)
{
    pickColour(m_leftPalette, index);
}

void PalEditor::setCor2(ushort index)
{
    pickColour(m_rightPalette, index);
}

void PalEditor::setCor()
{
    // The dialog opens on the first selected colour, and the answer fills the whole selection.
    const QColor start = m_activePalette->hasSelection()
        ? m_activePalette->palette()->color(m_activePalette->firstSelected())
        : QColor(Qt::white);
    const QColor c = askColor(start, tr("Color"));
    if (c.isValid() && m_activePalette->hasSelection())
        m_activePalette->palette()->fill(m_activePalette->selection(), QRGBA(c));
}

void PalEditor::swPos()
{
    resetEffect();
    if (m_activePalette->hasSelection())
        m_activePalette->palette()->reverse(m_activePalette->selection(), false);
}

void PalEditor::delDupl()
{
    // Comes before the dialog, so a preview ends even when the question is then cancelled.
    resetEffect();
    const QColor c = askColor(QColor(Qt::magenta), QString());
    if (c.isValid())
        m_activePalette->palette()->replaceDuplicates(QRGB(c));
}

void PalEditor::addDiff()
{
    resetEffect();
    // The side that is not active is only read; the colours it has and the active one lacks are
    // added to the active one.
    const QPaletteWidget *other = leftActive() ? m_rightPalette : m_leftPalette;
    m_activePalette->palette()->appendMissing(coloursOf(other));
}

void PalEditor::autoOrg()
{
    resetEffect();
    m_activePalette->palette()->sortBySimilarity();
}

void PalEditor::invertAll()
{
    m_activePalette->palette()->reverse(nullptr, true);
}

void PalEditor::undo()
{
    // Preview colours are written with the history locked, so they are no step of it. They must go
    // before the history moves.
    resetEffect();
    m_activePalette->undo();
}

void PalEditor::redo()
{
    resetEffect();
    m_activePalette->redo();
}

void PalEditor::sendSelection(QPaletteWidget *from, QPaletteWidget *to)
{
    // All 256 flags are copied, so the target's old selection is replaced, not added to. Writing
    // through the raw pointer bypasses the widget, hence the repaint and the selection handler
    // called by hand.
    std::copy(from->selection(), from->selection() + 256, to->selection());
    to->update();
    if (to == m_leftPalette)
        pal1SelChanged();
    else
        pal2SelChanged();
}

void PalEditor::selToLeft()
{
    sendSelection(m_rightPalette, m_leftPalette);
}

void PalEditor::selToRight()
{
    sendSelection(m_leftPalette, m_rightPalette);
}

// Pairs the selected entries of both sides in index order. With 3 and 7 selected in the source and
// 10, 11 and 12 in the target, 10 gets 3, 11 gets 7, and 12 keeps its colour because the source
// has run out.
void PalEditor::sendColours(QPaletteWidget *from, QPaletteWidget *to)
{
    resetEffect();
    const QRGBPal source = coloursOf(from);
    QRGBPal result = coloursOf(to);
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        if (!to->selection()[i])
            continue;
        while (j < 256 && !from->selection()[j])
            ++j;
        if (j >= 256)
            break;
        result[i] = source[j++];
    }
    // The whole result is set in one call, not entry by entry.
    to->palette()->setColors(result);
}

void PalEditor::corToLeft()
{
    sendColours(m_rightPalette, m_leftPalette);
}

void PalEditor::corToRight()
{
    sendColours(m_leftPalette, m_rightPalette);
}

// Clicks change the active side's selection only while the pick action is checked; a missing
// action counts as unchecked.
void PalEditor::colorClicked(uchar index, bool set)
{
    QAction *pick = m_actionManager->action(QStringLiteral("advpal_pick_color"));
    if (!pick || !pick->isChecked())
        return;
    m_activePalette->selection()[index] = set ? 1 : 0;
    if (leftActive())
        pal1SelChanged();
    else
        pal2SelChanged();
    m_activePalette->update();
}

void PalEditor::maskToggled(bool)
{
    // The same colours are shown again so that the picture follows the mask; the argument is not
    // used.
    showColors(activeColours(), true);
}

void PalEditor::maskCl()
{
    const QColor c = askColor(m_maskColor, QString());
    if (!c.isValid())
        return;
    m_maskColor = c;
    maskToggled(m_mask->isChecked());
}

void PalEditor::zoomOut()
{
    // The test comes before the halving: from 1 the steps are 0.5 and 0.25, where it stops. zoomIn
    // goes 2, 4, 8 in the same way.
    if (m_activeImage->zoom() > 0.25f)
        m_activeImage->setZoom(m_activeImage->zoom() / 2.0f);
}

void PalEditor::zoomIn()
{
    if (m_activeImage->zoom() < 8.0f)
        m_activeImage->setZoom(m_activeImage->zoom() * 2.0f);
}
