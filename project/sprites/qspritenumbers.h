#ifndef QSPRITENUMBERS_H
#define QSPRITENUMBERS_H

#include "core/takennumber.h"

class QSprites;

// The group,index numbers an archive's sprites have, for an addition or an
// import of many sprites, asking the "Confict" question about a number a
// sprite has already (QTakenNumbers::settle).
class QSpriteNumbers : public QTakenNumbers
{
public:
    // The numbers of every sprite of sprites (none for null).
    explicit QSpriteNumbers(const QSprites *sprites);
};

#endif // QSPRITENUMBERS_H
