#include "project/graphicrefs.h"

#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcollisionbox.h"
#include "enginetext/qcollisionboxes.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "qproject.h"
#include "sprites/qsprite.h"
#include "sprites/qspritepalette.h"
#include "sprites/qsprites.h"
#include "text/qelementtexteditor.h"
#include "text/qjointundo.h"

#include <lua.hpp>

#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

#include <list>
#include <new>
#include <vector>

QAnimation *AnimationRef::animation(lua_State *L) const
{
    return static_cast<QAnimation *>(get(L));
}

QAnimationFrame *FrameRef::frame(lua_State *L) const
{
    return static_cast<QAnimationFrame *>(get(L));
}

QCollisionBoxes *HitBoxesRef::boxes(lua_State *L) const
{
    return static_cast<QCollisionBoxes *>(get(L));
}

QCollisionBox *HitBoxRef::box(lua_State *L) const
{
    return static_cast<QCollisionBox *>(get(L));
}

SpriteRef::SpriteRef(QSprite *s)
    : sprite(s)
{
}

int SpriteRef::index() const
{
    QSprite *s = sprite.data();
    if (!s || !s->owner())
        return -1;
    const QList<QSprite *> &list = s->owner()->sprites();
    if (position < 0 || position >= list.size() || list.at(position) != s)
        position = int(list.indexOf(s));
    return position;
}

QSprite *SpriteRef::get(lua_State *L) const
{
    if (index() < 0)
        raiseStale(L);
    return sprite.data();
}

PaletteRef::PaletteRef(QSpritePalette *p)
    : palette(p)
{
}

int PaletteRef::index() const
{
    QSpritePalette *p = palette.data();
    if (!p || !p->owner())
        return -1;
    const QList<QSpritePalette *> &list = p->owner()->palettes();
    if (position < 0 || position >= list.size() || list.at(position) != p)
        position = int(list.indexOf(p));
    return position;
}

QSpritePalette *PaletteRef::get(lua_State *L) const
{
    if (index() < 0)
        raiseStale(L);
    return palette.data();
}

namespace {

// One text a run edited. The run's edits of a text make one undo step: the
// commands' and animations' edits inside an edit block the run holds open
// (their model reads its own elements only, and tells its editors once, when
// the block closes); the cursor's edits each in a closed block of their own,
// so that the model and the editors follow every edit at once (templates read
// the text back), each joined to the run's block before it.
struct TextEdit
{
    QPointer<QElementTextEditor> text;
    // The run holds an edit block open on the text.
    bool held = false;
    // The undo steps of the document when the held block opened.
    int heldFrom = 0;
    // The run's block is the document's last undo step: the undo steps and
    // the revision the document had after it. Another edit of the document
    // (typed, undone) changes them, and the run's next edit is a step of its own.
    bool joinable = false;
    int steps = 0;
    int revision = 0;

    // Whether the document's last undo step is still the run's block.
    bool canJoin() const
    {
        const QTextDocument *doc = text->document;
        return joinable && doc->availableUndoSteps() == steps && doc->revision() == revision;
    }
    // After a block closed: when it joined the run's block or made an undo
    // step of its own, that step is now the run's block. stepsBefore is the
    // document's count of undo steps before the block.
    void closed(int stepsBefore, bool joined)
    {
        const QTextDocument *doc = text->document;
        if (joined || doc->availableUndoSteps() != stepsBefore) {
            joinable = true;
            steps = doc->availableUndoSteps();
            revision = doc->revision();
        }
    }
    void hold()
    {
        if (held)
            return;
        heldFrom = text->document->availableUndoSteps();
        heldJoins = canJoin();
        text->beginEditJoined(heldJoins);
        held = true;
    }
    void release()
    {
        if (!held)
            return;
        held = false;
        text->endEdit();
        closed(heldFrom, heldJoins);
    }

    bool heldJoins = false;
};

// The undo steps a run holds open; closed by the state's collector when the
// state closes, after everything the script did.
struct RunEdits
{
    ~RunEdits()
    {
        // The run's step of each text it edited, where it is still the
        // text's last: one Undo of an editor takes the run back in all of them.
        // The state files of those texts' projects that the run left alone
        // go with it: an Undo in the one shown takes the run back in the others.
        QList<QTextDocument *> joint;
        QList<QTextDocument *> besides;
        for (TextEdit &edit : texts) {
            if (edit.text)
                edit.release();
            if (edit.text && edit.text->document && edit.canJoin()) {
                joint << edit.text->document;
                const auto *file = dynamic_cast<QSyntaxTextEditor *>(edit.text.data());
                if (const QProject *project = file ? file->owner() : nullptr) {
                    for (const QSyntaxTextEditor *state : project->states)
                        besides << state->document;
                }
            }
        }
        QJointUndo::record(joint, besides);
        for (const QPointer<QSprites> &s : archives)
            close(s);
    }

    static void close(QSprites *s)
    {
        if (!s)
            return;
        s->setMacroOpen(false);
        s->undoStack()->endMacro();
        emit s->changed();
        s->check();
    }

    // The run's record of text, made on its first edit.
    TextEdit &textEdit(QElementTextEditor *text)
    {
        for (TextEdit &edit : texts) {
            if (edit.text == text)
                return edit;
        }
        TextEdit edit;
        edit.text = text;
        texts.push_back(edit);
        return texts.back();
    }
    TextEdit *find(QElementTextEditor *text)
    {
        for (TextEdit &edit : texts) {
            if (edit.text == text)
                return &edit;
        }
        return nullptr;
    }

    std::vector<QPointer<QSprites>> archives;
    // A list: a record stays where it is while an edit of its text runs.
    std::list<TextEdit> texts;
};

char runEditsKey;

int collectRunEdits(lua_State *L)
{
    static_cast<RunEdits *>(lua_touserdata(L, 1))->~RunEdits();
    return 0;
}

RunEdits *runEdits(lua_State *L)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &runEditsKey);
    if (auto *edits = static_cast<RunEdits *>(lua_touserdata(L, -1))) {
        lua_pop(L, 1);
        return edits;
    }
    lua_pop(L, 1);
    void *memory = lua_newuserdata(L, sizeof(RunEdits));
    auto *edits = new (memory) RunEdits;
    lua_newtable(L);
    lua_pushcfunction(L, collectRunEdits);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &runEditsKey);
    return edits;
}

QString scriptName(lua_State *L)
{
    lua_getglobal(L, "_SCRIPT");
    const QString name = lua_type(L, -1) == LUA_TSTRING ? QString::fromUtf8(lua_tostring(L, -1)) : QString();
    lua_pop(L, 1);
    return name.isEmpty() ? QStringLiteral("Script") : name.section(QLatin1Char('/'), -1);
}

template <class T>
bool holds(const std::vector<QPointer<T>> &list, T *item)
{
    for (const QPointer<T> &p : list) {
        if (p == item)
            return true;
    }
    return false;
}

} // namespace

void beginScriptEdit(lua_State *L, QSprites *sprites)
{
    RunEdits *edits = runEdits(L);
    if (!sprites)
        return;
    if (holds(edits->archives, sprites)) {
        // An operation with a step of its own (an organizer move) closes its
        // step and lets the archive notify again: the run's step holds on.
        sprites->setMacroOpen(true);
        return;
    }
    if (sprites->isMacroOpen())
        return;
    sprites->undoStack()->beginMacro(scriptName(L));
    sprites->setMacroOpen(true);
    edits->archives.push_back(sprites);
}

void beginScriptEdit(lua_State *L, QElementTextEditor *text)
{
    RunEdits *edits = runEdits(L);
    if (text)
        edits->textEdit(text).hold();
}

void scriptTextEdit(lua_State *L, QElementTextEditor *text, const std::function<void()> &edit)
{
    TextEdit &record = runEdits(L)->textEdit(text);
    record.release();
    // Closed however the edit ends: an open block would hold back every
    // notification of the document until the run ends.
    struct Block
    {
        TextEdit &record;
        QTextCursor cursor;
        int before;
        bool joined;
        ~Block()
        {
            cursor.endEditBlock();
            if (record.text)
                record.closed(before, joined);
        }
    } block{record, QTextCursor(text->document), text->document->availableUndoSteps(), record.canJoin()};
    if (block.joined)
        block.cursor.joinPreviousEditBlock();
    else
        block.cursor.beginEditBlock();
    edit();
}

bool scriptEditPending(lua_State *L, QElementTextEditor *text)
{
    const TextEdit *edit = runEdits(L)->find(text);
    return edit && edit->held && text->document && text->document->availableUndoSteps() != edit->heldFrom;
}

void endScriptEdit(lua_State *L, QElementTextEditor *text)
{
    RunEdits *edits = runEdits(L);
    for (auto it = edits->texts.begin(); it != edits->texts.end(); ++it) {
        if (it->text == text) {
            it->release();
            edits->texts.erase(it);
            return;
        }
    }
}

void endScriptEdits(lua_State *L, QSprites *sprites)
{
    // A text's record stays: the run's later edits of a text that was not
    // read again still join its step.
    for (TextEdit &edit : runEdits(L)->texts) {
        if (edit.text)
            edit.release();
    }
    endScriptEdit(L, sprites);
}

void endScriptEdit(lua_State *L, QSprites *sprites)
{
    RunEdits *edits = runEdits(L);
    for (auto it = edits->archives.begin(); it != edits->archives.end(); ++it) {
        if (*it == sprites) {
            RunEdits::close(sprites);
            edits->archives.erase(it);
            return;
        }
    }
}
