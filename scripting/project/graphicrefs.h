#ifndef GRAPHICREFS_H
#define GRAPHICREFS_H

#include "project/modelrefs.h"

#include <QPointer>

#include <functional>

class QAnimation;
class QAnimationFrame;
class QAnimations;
class QCollisionBox;
class QCollisionBoxes;
class QElementTextEditor;
class QSprite;
class QSpritePalette;
class QSprites;

// What scripts hold of the animations and the sprite archive, in the manner
// of modelrefs.h: frames, declarations and boxes are pooled text elements,
// watched through their generation; sprites and palettes are objects that a
// removal keeps alive in the archive's undo history, so a reference also
// checks that its object is still in its archive's list.

using AnimationsRef = GuardedRef<QAnimations>;

struct AnimationRef : ElementRef
{
    using ElementRef::ElementRef;
    QAnimation *animation(lua_State *L) const;
};

struct FrameRef : ElementRef
{
    using ElementRef::ElementRef;
    QAnimationFrame *frame(lua_State *L) const;
};

struct HitBoxesRef : ElementRef
{
    using ElementRef::ElementRef;
    QCollisionBoxes *boxes(lua_State *L) const;
};

struct HitBoxRef : ElementRef
{
    using ElementRef::ElementRef;
    QCollisionBox *box(lua_State *L) const;
};

using SpritesRef = GuardedRef<QSprites>;

struct SpriteRef
{
    SpriteRef() = default;
    explicit SpriteRef(QSprite *sprite);

    QPointer<QSprite> sprite;
    // Where the sprite was last seen: the list is searched only when it moved.
    mutable int position = -1;

    // The sprite, or a Lua error when it left its archive.
    QSprite *get(lua_State *L) const;
    // The sprite's position in its archive; -1 when it left it.
    int index() const;
};

struct PaletteRef
{
    PaletteRef() = default;
    explicit PaletteRef(QSpritePalette *palette);

    QPointer<QSpritePalette> palette;
    mutable int position = -1;

    QSpritePalette *get(lua_State *L) const;
    int index() const;
};

// Before a script's edit of an archive, or of a text through its model (the
// commands, the animations): opens the run's one undo step of it, named after
// the script for an archive, that takes in every edit of the run and closes
// when the state closes. While it is open the archive neither checks itself
// nor says it changed, and the text tells its editors nothing; both do so
// once, when the step closes.
void beginScriptEdit(lua_State *L, QSprites *sprites);
void beginScriptEdit(lua_State *L, QElementTextEditor *text);
// Runs edit, a script's edit of text through the text's own cursor, as an
// edit block of its own that joins the run's earlier edits of the text into
// one undo step (while nothing else edited the text in between): the text's
// elements, the project and the editors follow the edit before this returns.
void scriptTextEdit(lua_State *L, QElementTextEditor *text, const std::function<void()> &edit);
// Whether the run's open step of text has taken in an edit (the text reads
// as unmodified until the step closes).
bool scriptEditPending(lua_State *L, QElementTextEditor *text);
// Closes the run's step of the text early, before an operation that replaces
// the whole text and its history.
void endScriptEdit(lua_State *L, QElementTextEditor *text);
void endScriptEdit(lua_State *L, QSprites *sprites);
// Closes the steps the run holds open on texts, and its step of sprites,
// before a whole project is read again.
void endScriptEdits(lua_State *L, QSprites *sprites);

#endif // GRAPHICREFS_H
