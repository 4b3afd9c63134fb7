#ifndef QSFF101LAYOUT_H
#define QSFF101LAYOUT_H

#include <QList>

class QProjectFileOwner;
class QSprite;
class QSpritePalette;
class QSprites;

// How an SFF 1.01 file holds an archive's palettes, and what reading it back
// gives. The file has no palette list: each sprite carries the colours of its
// PCX or takes the previous sprite's, and in a character sprites 0,0 and
// 9000,0 show the character palette 1,1 whatever they carry (the engine's
// rule, which QSffReader follows). The writer gives each sprite the colours
// worked out here, and the reader's rules, followed here step by step, tell
// which palette each sprite comes back with: the save, the question before
// it and the archive after it agree with what the file holds.
class QSff101Layout
{
public:
    // Worked out for the archive as it stands. With askDefinitions, a
    // character's palettes 1,1 to 1,12 are kept only where the project's DEF
    // names a palette file for them (the project loads those before the
    // sprites); without it, or without project, all twelve are kept.
    QSff101Layout(const QSprites *sprites, bool askDefinitions);

    // The palette whose colours the file gives the sprite at position i: the
    // character palette for sprites 0,0 and 9000,0 of a character, else the
    // sprite's own (a true-colour sprite's until the save converts it and
    // gives it a palette of its own); null for a sprite without palette.
    const QSpritePalette *writtenPalette(int i) const { return m_sprites.at(i).written; }
    // Whether sprite i is written as taking the previous sprite's colours.
    bool samePalette(int i) const { return m_sprites.at(i).samePalette; }
    // The earlier sprite whose data sprite i is written as a link to; -1 for
    // its own data.
    int link(int i) const { return m_sprites.at(i).link; }

    // The palette the file's reader makes for the sprite at position i: one
    // of readPalettes(); -1 for a sprite without palette.
    int readPalette(int i) const { return m_sprites.at(i).read; }
    // The palettes the reader makes, in the order it makes them. Each has the
    // colours of its source; fresh marks one the reader makes although the
    // source already stands for another (the source then keeps that one).
    struct ReadPalette
    {
        const QSpritePalette *source = nullptr;
        bool fresh = false;
        uint group = 0; // the group the reader gives it
    };
    const QList<ReadPalette> &readPalettes() const { return m_read; }

    // Sprites 0,0 and 9000,0 of a character whose own palette holds other
    // colours than the character palette the file shows them with.
    const QList<const QSprite *> &spritesLosingPalette() const { return m_losing; }
    // The palettes whose colours the file does not hold: no sprite is
    // written with them and they are not kept (see the constructor).
    const QList<const QSpritePalette *> &droppedPalettes() const { return m_dropped; }
    // Whether the palette stays without the file: a character's 1,1 to 1,12
    // under the constructor's rule.
    bool keeps(const QSpritePalette *palette) const;

private:
    struct SpriteEntry
    {
        const QSpritePalette *written = nullptr;
        bool samePalette = false;
        int link = -1;
        int read = -1;
    };

    const QProjectFileOwner *m_project;
    bool m_character;
    QList<SpriteEntry> m_sprites;
    QList<ReadPalette> m_read;
    QList<const QSprite *> m_losing;
    QList<const QSpritePalette *> m_dropped;
};

#endif // QSFF101LAYOUT_H
