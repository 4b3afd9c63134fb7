/*
 * Takes a snapshot of the group and index numbers an archive's sprites have at construction;
 * sprites added or renumbered later are not noticed unless the holder enters their numbers itself.
 */
#include "sprites/qspritenumbers.h"

#include "sprites/qsprites.h"

QSpriteNumbers::QSpriteNumbers(const QSprites *sprites)
    : QTakenNumbers({QSprites::tr("Confict"),
                     QSprites::tr("The index %1 of the group %2 is already in use. Do you want to use the next "
                                  "available index?\nOtherwise, choose Discard to skip this sprite or No to insert as "
                                  "is."),
                     QSprites::tr("no free index is left in group %1")})
{
    if (!sprites)
        return;
    for (const QSprite *sprite : sprites->sprites())
        insert(sprite->itemGroup(), sprite->itemIndex());
}
