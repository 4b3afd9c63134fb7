#ifndef QPALETTEOBJECT_H
#define QPALETTEOBJECT_H

#include "core/qorganizableobject.h"

class QSprites;
class QSpritePalette;

// The list model of an archive's palettes, which the palette views and the
// organizer use; the palettes themselves live in the archive.
class QPaletteObject : public QOrganizableObject
{
    Q_OBJECT

public:
    explicit QPaletteObject(QSprites *owner);

    QSprites *owner() const { return m_owner; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Tells the views that the palette's row shows new numbers.
    void paletteChanged(QSpritePalette *palette);

public slots:
    void beginMacro() override;
    void endMacro() override;
    void remove(uint position) override;
    // Records an undo step, so that later steps still find their palettes.
    void move(uint from, uint to) override;
    // Sorts by group, then index, in one undo step.
    void autoOrganize() override;

private:
    friend class QSprites;

    QSprites *m_owner;
};

#endif // QPALETTEOBJECT_H
