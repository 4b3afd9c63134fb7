/*
 * Swaps layer pictures and grid colours between two stored states, undo and redo sharing apply
 * with opposite directions.
 */
#include "window/imgpalettecommand.h"

#include "document/qimagelayer.h"
#include "imaging/qrgbpalette.h"
#include "palette/qpalettewidget.h"

ImgPaletteCommand::ImgPaletteCommand(QPaletteWidget *grid, const QRGBPal &before, const QRGBPal &after,
                                     std::function<void()> changed)
    : QUndoCommand(QStringLiteral("palette")), m_grid(grid), m_before(before), m_after(after),
      m_changed(std::move(changed))
{
}

ImgPaletteCommand::~ImgPaletteCommand()
{
    for (const Picture &p : qAsConst(m_pictures))
        p.layer->release();
}

void ImgPaletteCommand::addLayer(QImageLayer *layer, const QImage &before, const QImage &after)
{
    if (!layer)
        return;
    // Paired with one release per entry in the destructor, so a layer added twice stays balanced.
    layer->retain();
    m_pictures.append({layer, before, after});
}

void ImgPaletteCommand::undo()
{
    apply(false);
}

void ImgPaletteCommand::redo()
{
    apply(true);
}

void ImgPaletteCommand::apply(bool forward)
{
    for (const Picture &p : qAsConst(m_pictures))
        p.layer->setImage(forward ? p.after : p.before);
    // A grid destroyed meanwhile is skipped, but the pictures are still swapped; the callback
    // comes last so that it sees both changes.
    if (m_grid)
        m_grid->palette()->setColors(forward ? m_after : m_before);
    if (m_changed)
        m_changed();
}
