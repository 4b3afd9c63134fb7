/*
 * Declares the undo command for renaming a layer; apply() reuses undo(), since one swap serves
 * both directions.
 */
#ifndef IMAGELAYERNAME_H
#define IMAGELAYERNAME_H

#include "document/imageundocommand.h"

#include <QString>

class QImageLayer;

// Swaps the layer's name; no signal.
class ImageLayerName : public ImageUndoCommand
{
public:
    explicit ImageLayerName(QImageLayer *layer);

    void undo() override;
    void apply() override { undo(); }

private:
    QImageLayer *m_layer;
    QString m_value;
};

#endif // IMAGELAYERNAME_H
