#ifndef IMGEDITPALETTE_H
#define IMGEDITPALETTE_H

#include "painting/qimagepalette.h"

#include <QPointer>

class ImgEditColor;
class QImageTool;
class QPaletteWidget;

// The image editor's colour source over the palette grid of its dock: the grid's
// palette holds the 256 colours, this object the foreground and background
// indices and their two swatches. A click on a grid cell is offered to the
// current tool first (the remap pen takes it), otherwise the left button sets
// the foreground and any other the background.
class ImgEditPalette : public QImagePalette
{
    Q_OBJECT

public:
    // The grid is not owned and must outlive this object.
    explicit ImgEditPalette(QPaletteWidget *grid, QObject *parent = nullptr);
    ~ImgEditPalette() override;

    uchar background() const override { return m_background; }
    uchar foreground() const override { return m_foreground; }
    QRgb rgb(uchar index) const override;
    uchar indexOf(const QColor &colour) const override;
    // Also selects only the foreground's cell in the grid.
    void setForeground(uchar index) override;
    void setBackground(uchar index) override;
    const QRGBA *colors() const override;
    void copyColors(QRGBA out[256]) const override;

    // Sets both indices again, so the swatches show the grid's colours after
    // the palette changed.
    void refreshSwatches();

    // The swatches for the tool bar; owned here (the window reparents them, and
    // they go with it when the window goes first).
    ImgEditColor *foregroundSwatch() const;
    ImgEditColor *backgroundSwatch() const;
    QPaletteWidget *grid() const { return m_grid; }

    // The tool that palette clicks are offered to; null offers them to nobody.
    void setTool(QImageTool *tool) { m_tool = tool; }
    QImageTool *tool() const { return m_tool; }

signals:
    // The grid's colours changed.
    void paletteChanged();

public slots:
    void colorClicked(ushort index, Qt::MouseButton button);

private:
    QPointer<ImgEditColor> m_foregroundSwatch;
    QPointer<ImgEditColor> m_backgroundSwatch;
    QPaletteWidget *m_grid;
    QPointer<QImageTool> m_tool;
    uchar m_background = 0;
    uchar m_foreground = 0;
};

#endif // IMGEDITPALETTE_H
