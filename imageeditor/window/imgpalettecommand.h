#ifndef IMGPALETTECOMMAND_H
#define IMGPALETTECOMMAND_H

#include "imaging/qrgba.h"

#include <QImage>
#include <QPointer>
#include <QUndoCommand>
#include <QVector>

#include <functional>

class QImageLayer;
class QPaletteWidget;

// One undo step of the image editor's palette: the grid's colours before and
// after, with the layer pictures before and after a remap to the new colours.
// Undoing it puts the old indices back together with the colours they were
// painted in, so older layer edits further down the stack stay meaningful.
class ImgPaletteCommand : public QUndoCommand
{
public:
    // `changed` runs after every undo and redo (the window refreshes there).
    ImgPaletteCommand(QPaletteWidget *grid, const QRGBPal &before, const QRGBPal &after,
                      std::function<void()> changed);
    ~ImgPaletteCommand() override;

    // Keeps the layer alive for as long as the command lives.
    void addLayer(QImageLayer *layer, const QImage &before, const QImage &after);

    void undo() override;
    void redo() override;

private:
    struct Picture
    {
        QImageLayer *layer;
        QImage before;
        QImage after;
    };

    void apply(bool forward);

    QPointer<QPaletteWidget> m_grid;
    QRGBPal m_before;
    QRGBPal m_after;
    QVector<Picture> m_pictures;
    std::function<void()> m_changed;
};

#endif // IMGPALETTECOMMAND_H
