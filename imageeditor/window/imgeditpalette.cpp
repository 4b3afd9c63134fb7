/*
 * Ties the foreground and background indices to the palette grid. Only the indices are stored
 * here; colours are read from the grid's palette on every request, so a palette change needs no
 * copying but leaves the swatches stale until refreshSwatches runs. Clicks arrive through
 * colorClicked and end in setForeground or setBackground unless the tool takes them.
 */
#include "window/imgeditpalette.h"

#include "imaging/qrgbpalette.h"
#include "palette/qpalettewidget.h"
#include "tools/qimagetool.h"
#include "window/imgeditcolor.h"

#include <cstring>

ImgEditPalette::ImgEditPalette(QPaletteWidget *grid, QObject *parent)
    : QImagePalette(parent), m_grid(grid)
{
    m_foregroundSwatch = new ImgEditColor;
    m_foregroundSwatch->setToolTip(tr("Foreground color"));
    m_backgroundSwatch = new ImgEditColor;
    m_backgroundSwatch->setToolTip(tr("Background color"));
    connect(grid, &QPaletteWidget::colorClick, this, &ImgEditPalette::colorClicked);
    connect(grid, &QPaletteWidget::changed, this, &ImgEditPalette::paletteChanged);
}

ImgEditPalette::~ImgEditPalette()
{
    // A swatch already destroyed with its parent window reads as null through the QPointer, and
    // deleting null does nothing.
    delete m_foregroundSwatch.data();
    delete m_backgroundSwatch.data();
}

ImgEditColor *ImgEditPalette::foregroundSwatch() const
{
    return m_foregroundSwatch.data();
}

ImgEditColor *ImgEditPalette::backgroundSwatch() const
{
    return m_backgroundSwatch.data();
}

QRgb ImgEditPalette::rgb(uchar index) const
{
    return m_grid->palette()->rgba(index).toQRgb();
}

uchar ImgEditPalette::indexOf(const QColor &colour) const
{
    return m_grid->palette()->nearest(QRGBA(colour));
}

void ImgEditPalette::setForeground(uchar index)
{
    m_foreground = index;
    if (m_foregroundSwatch)
        m_foregroundSwatch->setColor(QColor::fromRgba(rgb(index)));
    // The selection holds one byte per cell; clearing all 256 first leaves the new foreground as
    // the single marked cell.
    std::memset(m_grid->selection(), 0, 256);
    m_grid->selection()[index] = 1;
    m_grid->update();
}

void ImgEditPalette::setBackground(uchar index)
{
    m_background = index;
    if (m_backgroundSwatch)
        m_backgroundSwatch->setColor(QColor::fromRgba(rgb(index)));
}

const QRGBA *ImgEditPalette::colors() const
{
    return m_grid->palette()->data()->entries;
}

void ImgEditPalette::copyColors(QRGBA out[256]) const
{
    std::memcpy(out, colors(), 256 * sizeof(QRGBA));
}

void ImgEditPalette::refreshSwatches()
{
    setForeground(m_foreground);
    setBackground(m_background);
}

void ImgEditPalette::colorClicked(ushort index, Qt::MouseButton button)
{
    // The index comes as a ushort and would wrap in the casts to uchar below: 256 would become 0.
    if (index > 255)
        return;
    const bool right = button == Qt::RightButton;
    if (m_tool && m_tool->colorClicked(right, uchar(index)))
        return;
    if (right)
        setBackground(uchar(index));
    else
        setForeground(uchar(index));
}
