#ifndef QSPRITETYPES_H
#define QSPRITETYPES_H

#include <QtGlobal>

// How a new image or new colours treat a record that other sprites or
// palettes share with the one being changed.
enum QSpriteShareMode : uint {
    // Join the record of any other item with equal data; otherwise write into
    // the item's own record, so every item sharing it changes too.
    Share = 0,
    // Never look for equal data; leave a shared record to the others.
    NoShare = 1,
    // As Share when equal data exists; otherwise ask who keeps the old data.
    AskToShare = 2,
    // Overwrite a sprite's record in place, without search or question.
    ReplaceShared = 3
};

// What a new sprite image does to the sprite's palette.
enum QSpritePaletteMode : uint {
    Ignore = 0,
    OwnPalette = 1,
    AdaptImage = 2,
    SwapPalette = 3
};

// Whether adding a palette may hand back an existing palette with equal colours.
enum QSpritePaletteShareMode : uint {
    NewPalette = 0,
    ShareEqual = 1,
    // Group 1 holds the character palettes, which must stay separate objects.
    ShareEqualExceptGroup1 = 2
};

// The colour table QSprite::image() gives an indexed image; any other value
// gives none.
enum QSpriteImagePalette : int {
    Default = 1,
    Remapped = 2
};

enum QSpriteFlag : ushort {
    // SFF 2 keeps such a sprite in the tdata block, which the engine unpacks
    // when it loads the file.
    DecompressOnLoad = 1
};

#endif // QSPRITETYPES_H
