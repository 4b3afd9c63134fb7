/*
 * Exposes a project's sprite archive, its sprites and its palettes to Lua as three luabind
 * classes. Script objects hold refs, which the members resolve with get(L) when they are called,
 * and projectSprites hands out the ref to the archive. Changes to a sprite or a palette go through
 * an edited overload, which opens the script's edit step on the owning archive before the model is
 * touched. Loading or clearing the whole archive closes that step instead. Arguments are checked
 * ahead of the edit, so that a refused mode or an index that is ignored leaves no step behind.
 */
#include "project/graphicclasses.h"

#include "project/graphicrefs.h"
#include "qtobjects/qluanoloop.h"
#include "qtvalues/image.h"

#include "imaging/qspriteimagerecord.h"
#include "qproject.h"
#include "sprites/qsprite.h"
#include "sprites/qspritepalette.h"
#include "sprites/qsprites.h"
#include "sprites/qspritetypes.h"

#include <luabind/luabind.hpp>

#include "values/qluamembers.h"
#include "values/qluavalues.h"
#include "sandbox/qscriptpathacts.h"

#include "core/fileutils.h"
#include "core/qmessages.h"
#include "core/quserprompt.h"

namespace {

// The sign is tested before the cast, because uint(-1) is 4294967295 and not a negative number. A
// count of 0 refuses every index.
bool inRange(int i, uint count)
{
    return i >= 0 && uint(i) < count;
}

// Given to scripts as the index of an item whose ref reports a negative one. It equals uint(-1),
// which a double holds exactly and a signed 32-bit int cannot.
constexpr double noIndex = 4294967295.0;

luabind::object spriteOrNil(lua_State *L, QSprite *s)
{
    return s ? luabind::object(L, SpriteRef(s)) : nilObject(L);
}

luabind::object paletteOrNil(lua_State *L, QSpritePalette *p)
{
    return p ? luabind::object(L, PaletteRef(p)) : nilObject(L);
}

// The archive an edit goes to, opened as the run's one step.
QSprites *edited(lua_State *L, QSprites *sprites)
{
    beginScriptEdit(L, sprites);
    return sprites;
}

// The step is opened on the owning archive and not on the sprite, so edits to the archive, its
// sprites and its palettes are all recorded against the same object.
QSprite *edited(lua_State *L, const SpriteRef &ref)
{
    QSprite *s = ref.get(L);
    beginScriptEdit(L, s->owner());
    return s;
}

QSpritePalette *edited(lua_State *L, const PaletteRef &ref)
{
    QSpritePalette *p = ref.get(L);
    beginScriptEdit(L, p->owner());
    return p;
}

// Lua lists count from 1, so colour 0 lands in table[1]. The values go out as doubles because an
// opaque colour is beyond a signed int: 0xFF000000 is 4278190080.
luabind::object colorTable(lua_State *L, const QVector<QRgb> &colors)
{
    luabind::object table = luabind::newtable(L);
    for (int i = 0; i < colors.size(); ++i)
        table[i + 1] = double(colors.at(i));
    return table;
}

// AskToShare may ask the user, in a box or the sprites editor's dialog, whose
// event loop must not run where Qt deletes an object or paints: refused there
// for member, as exec is.
QSpriteShareMode shareMode(lua_State *L, int mode, const char *member)
{
    // The test relies on Share being the lowest and AskToShare the highest value of the enum, as
    // whatever lies between them is cast without a further look. A mode added outside that span
    // would be refused here.
    if (mode < Share || mode > AskToShare)
        raiseError(L, "unknown share mode");
    if (mode == AskToShare)
        QLuaNoLoop::refuse(member);
    return QSpriteShareMode(mode);
}

QSpritePaletteShareMode paletteShareMode(lua_State *L, int mode)
{
    // Like shareMode, this needs NewPalette and ShareEqualExceptGroup1 to stay the first and last
    // values of their enum.
    if (mode < NewPalette || mode > ShareEqualExceptGroup1)
        raiseError(L, "unknown palette share mode");
    return QSpritePaletteShareMode(mode);
}

namespace spritesMembers {

double version(const SpritesRef &self, lua_State *L) { return double(self.get(L)->version()); }
void setVersion(const SpritesRef &self, double v, lua_State *L)
{
    QSprites *s = self.get(L);
    // Versions travel as doubles and are narrowed to 32 bits here. The comparison comes before the
    // model is changed, so a refused number leaves the archive's version as it was.
    const uint version = uint(luaNumberToInt64(v));
    if (version != QSprites::Version101 && version != QSprites::Version200 && version != QSprites::Version201)
        raiseError(L, "unknown sprite file version");
    s->setVersion(version);
}
int currentIndex(const SpritesRef &self, lua_State *L) { return int(self.get(L)->currentIndex()); }
void setCurrentIndex(const SpritesRef &self, int i, lua_State *L)
{
    QSprites *s = self.get(L);
    // An index outside the archive is ignored without an error, and the current sprite stays
    // selected. An empty archive therefore ignores every value.
    if (inRange(i, s->count()))
        s->setCurrentIndex(uint(i));
}
bool isModified(const SpritesRef &self, lua_State *L) { return self.get(L)->isModified(); }
int count(const SpritesRef &self, lua_State *L) { return int(self.get(L)->count()); }

// A read replaces the archive and its history: the run's step closes first.
// A file that does not load gives false, without the program's box.
bool fromFile(const SpritesRef &self, const QString &path, bool flag, lua_State *L)
{
    QSprites *s = self.get(L);
    // The archive reader takes the whole file in before it looks at it.
    if (!scriptMayReadFile(path))
        return false;
    // Reached only once the path has passed, so a refused path leaves the run's open step
    // untouched.
    endScriptEdit(L, s);
    // The readers judge what they open, not only the name looked at above.
    const OpenedFileCheckScope judged(scriptMayUseDescriptor);
    QQuietPrompt quiet;
    return s->fromFile(path, flag);
}
bool toFile(const SpritesRef &self, const QString &path, double version, bool flag, lua_State *L)
{
    QSprites *s = self.get(L);
    const uint v = uint(luaNumberToInt64(version));
    // Here 0 is let through beside the three known versions and handed to the model as it is,
    // whereas setVersion refuses it.
    if (v != 0 && v != QSprites::Version101 && v != QSprites::Version200 && v != QSprites::Version201)
        raiseError(L, "unknown sprite file version");
    if (!scriptMayUsePath(path, ScriptPathUse::File))
        return false;
    QQuietPrompt quiet;
    // This guard and the prompt guard are named locals so that they last until toFile has
    // returned. An unnamed temporary would end at its own semicolon, before the save begins.
    const ScriptSaveScope judged;
    return s->toFile(path, v, flag);
}
luabind::object at(const SpritesRef &self, int i, lua_State *L)
{
    QSprites *s = self.get(L);
    return spriteOrNil(L, inRange(i, s->count()) ? s->at(uint(i)) : nullptr);
}
luabind::object add(const SpritesRef &self, lua_State *L) { return spriteOrNil(L, edited(L, self.get(L))->add()); }
luabind::object insert(const SpritesRef &self, int i, lua_State *L)
{
    QSprites *s = edited(L, self.get(L));
    // A negative index appends: with 5 sprites, insert(-1) becomes insert(5). An index past the
    // end is not checked here and reaches the model as given.
    return spriteOrNil(L, s->insert(i < 0 ? s->count() : uint(i)));
}
void remove(const SpritesRef &self, int i, lua_State *L)
{
    QSprites *s = self.get(L);
    // The range is tested before edited is called, so removing a sprite that is not there does
    // nothing and opens no edit step.
    if (inRange(i, s->count()))
        edited(L, s)->remove(uint(i));
}
// The model's clear() empties the history as well: the run's step closes
// first.
void clear(const SpritesRef &self, lua_State *L)
{
    QSprites *s = self.get(L);
    endScriptEdit(L, s);
    s->clear();
}
void move(const SpritesRef &self, int i, int j, lua_State *L)
{
    QSprites *s = self.get(L);
    // Both positions must exist already. With 3 sprites, move(0, 3) is ignored, because 3 is one
    // past the last sprite.
    if (inRange(i, s->count()) && inRange(j, s->count()))
        edited(L, s)->move(uint(i), uint(j));
}
int find(const SpritesRef &self, int from, double group, double index, lua_State *L)
{
    // Group and index arrive as doubles since an unsigned 32-bit value can be too large for an int
    // argument. The start position goes to the model unchecked.
    return self.get(L)->find(from, uint(luaNumberToInt64(group)), uint(luaNumberToInt64(index)));
}
int paletteCount(const SpritesRef &self, lua_State *L) { return int(self.get(L)->paletteCount()); }
luabind::object paletteAt(const SpritesRef &self, int i, lua_State *L)
{
    QSprites *s = self.get(L);
    return paletteOrNil(L, inRange(i, s->paletteCount()) ? s->paletteAt(uint(i)) : nullptr);
}
luabind::object addPalette(const SpritesRef &self, const luabind::object &colors, int share, int group, int index,
                           lua_State *L)
{
    QSprites *s = self.get(L);
    // Judged before edited runs, so an unknown mode raises its error while no step has been opened
    // for this call.
    const QSpritePaletteShareMode mode = paletteShareMode(L, share);
    return paletteOrNil(L, edited(L, s)->addPalette(luaColorTable(colors), mode, group, index));
}
luabind::object insertPalette(const SpritesRef &self, int i, const luabind::object &colors, int share, int group,
                              int index, lua_State *L)
{
    QSprites *s = self.get(L);
    const QSpritePaletteShareMode mode = paletteShareMode(L, share);
    // As for sprites, a negative position means the end: with 3 palettes, -1 becomes 3. The count
    // is read before the new palette is added.
    const uint position = i < 0 ? s->paletteCount() : uint(i);
    return paletteOrNil(L, edited(L, s)->insertPalette(position, luaColorTable(colors), mode, group, index));
}
void removePalette(const SpritesRef &self, int i, lua_State *L)
{
    QSprites *s = self.get(L);
    if (inRange(i, s->paletteCount()))
        edited(L, s)->removePalette(uint(i));
}
void removeDuplicatePalettes(const SpritesRef &self, lua_State *L) { edited(L, self.get(L))->removeDuplicatePalettes(); }
void clearPalettes(const SpritesRef &self, lua_State *L) { edited(L, self.get(L))->clearPalettes(); }
void clearUnusedPalettes(const SpritesRef &self, lua_State *L) { edited(L, self.get(L))->removeUnusedPalettes(); }
int findPalette(const SpritesRef &self, int from, double group, double index, lua_State *L)
{
    return self.get(L)->findPalette(from, uint(luaNumberToInt64(group)), uint(luaNumberToInt64(index)));
}

} // namespace spritesMembers

namespace spriteMembers {

// Asks the ref itself instead of resolving it to a sprite, so no lua_State is needed. A negative
// answer becomes noIndex, which a script can compare with 4294967295.
double index(const SpriteRef &self)
{
    const int i = self.index();
    return i < 0 ? noIndex : double(i);
}
double itemGroup(const SpriteRef &self, lua_State *L) { return double(self.get(L)->itemGroup()); }
void setItemGroup(const SpriteRef &self, double v, lua_State *L) { edited(L, self)->setItemGroup(uint(luaNumberToInt64(v))); }
double itemIndex(const SpriteRef &self, lua_State *L) { return double(self.get(L)->itemIndex()); }
void setItemIndex(const SpriteRef &self, double v, lua_State *L) { edited(L, self)->setItemIndex(uint(luaNumberToInt64(v))); }
int offsetX(const SpriteRef &self, lua_State *L) { return self.get(L)->offsetX(); }
void setOffsetX(const SpriteRef &self, int v, lua_State *L) { edited(L, self)->setOffsetX(v); }
int offsetY(const SpriteRef &self, lua_State *L) { return self.get(L)->offsetY(); }
void setOffsetY(const SpriteRef &self, int v, lua_State *L) { edited(L, self)->setOffsetY(v); }
luabind::object palette(const SpriteRef &self, lua_State *L) { return paletteOrNil(L, self.get(L)->palette()); }
void setPalette(const SpriteRef &self, const PaletteRef &palette, lua_State *L)
{
    QSprite *s = self.get(L);
    QSpritePalette *p = palette.get(L);
    // A palette can be assigned only within its own archive. Owners are compared before the edit
    // opens, so a refused palette leaves the sprite and the step alone.
    if (p->owner() != s->owner())
        raiseError(L, "the palette belongs to another sprite file");
    edited(L, self)->setPalette(p);
}
// The sign test comes first and short-circuits, so 0 or a negative number gives false without the
// sprite being looked up.
bool flag(const SpriteRef &self, int bit, lua_State *L) { return bit > 0 && self.get(L)->flag(ushort(bit)); }
void setFlag(const SpriteRef &self, int bit, bool on, lua_State *L)
{
    // The upper limit is what a ushort can carry. Without it the cast below would drop the high
    // bits, and 0x10001 would set flag 1.
    if (bit <= 0 || bit > 0xFFFF)
        raiseError(L, "unknown sprite flag");
    edited(L, self)->setFlag(ushort(bit), on);
}
bool imageIsShared(const SpriteRef &self, lua_State *L) { return self.get(L)->imageIsShared(); }
// A plain table: the model's image facts have no class of their own.
luabind::object imageProperties(const SpriteRef &self, lua_State *L)
{
    const QImageInfo info = self.get(L)->imageProperties();
    luabind::object table = luabind::newtable(L);
    table["width"] = int(info.width);
    table["height"] = int(info.height);
    table["format"] = double(info.format);
    return table;
}
ScriptImage image(const SpriteRef &self, int kind, lua_State *L) { return self.get(L)->image(kind); }

// The checks the sprites editor makes before an image reaches a sprite:
// a size the file can hold, an indexed image with the colours it uses.
void checkSpriteImage(lua_State *L, const QImage &image, int paletteMode)
{
    // A null image has neither size nor pixels to check. It is passed on, and the model decides
    // what it means for the sprite.
    if (image.isNull())
        return;
    // Each side is checked by itself against the 16-bit limit: 65535 by 1 passes, 65536 by 1
    // raises.
    if (image.width() > 0xFFFF || image.height() > 0xFFFF)
        raiseError(L, "the image is larger than 65535 pixels");
    // Images deeper than 8 bits have no colour table, so the checks below cannot apply to them.
    if (image.depth() > 8)
        return;
    // This also catches 8-bit greyscale and alpha images, which carry no colour table in Qt. The
    // Ignore mode lets them through.
    if (image.colorCount() == 0 && paletteMode != Ignore)
        raiseError(L, "the indexed image has no colours");
    // Pixels past the colour table would show colours nobody chose.
    if (image.format() == QImage::Format_Indexed8 && paletteMode != Ignore) {
        const int colors = image.colorCount();
        // Only the 8-bit indexed format is scanned, as one byte is one pixel there. With 16
        // colours the pixels may be 0 to 15, and a 16 raises. Rows are fetched one at a time and
        // read up to the width, because Qt pads them and the padding bytes mean nothing. The const
        // accessor keeps Qt from copying the pixel data.
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                if (line[x] >= colors)
                    raiseError(L, "the image uses a colour index its colour table does not have");
            }
        }
    }
}

void setImage(const SpriteRef &self, const ScriptImage &image, int share, bool reversed, int paletteMode,
              double group, double index, lua_State *L)
{
    // The result is dropped, since edited resolves the ref again below. The share mode, the
    // palette mode and the image are all judged between the two, so a call refused by one of these
    // checks has not opened a step.
    self.get(L);
    const QSpriteShareMode mode = shareMode(L, share, "Sprite.setImage");
    if (paletteMode < Ignore || paletteMode > SwapPalette)
        raiseError(L, "unknown palette mode");
    checkSpriteImage(L, image, paletteMode);
    // What the model would tell in a box (an image that is not indexed) is
    // one line of the script messages: a loop over many sprites would
    // otherwise stop at a box per sprite.
    QQuietPrompt notices(
        [](const QString &, const QString &text) { scriptMessages().add(QMessage::Warning, shownScriptText(text)); });
    // The cast of paletteMode relies on the range test above. The notices guard is still in scope
    // here, so what the model reports during this call goes to the script messages.
    edited(L, self)->setImage(image, mode, reversed, QSpritePaletteMode(paletteMode),
                              QSubItem(quint32(luaNumberToInt64(group)), quint32(luaNumberToInt64(index))));
}

void setImageOwnPalette(const SpriteRef &self, const ScriptImage &image, int share, bool reversed, int paletteMode,
                        lua_State *L)
{
    // The shorter Lua form goes through the same checks as the full one, with 0 for both group and
    // index.
    setImage(self, image, share, reversed, paletteMode, 0, 0, L);
}

} // namespace spriteMembers

namespace paletteMembers {

// Follows the same convention as a sprite's index: a negative answer from the ref is reported as
// noIndex, and any other is returned unchanged.
double index(const PaletteRef &self)
{
    const int i = self.index();
    return i < 0 ? noIndex : double(i);
}
double itemGroup(const PaletteRef &self, lua_State *L) { return double(self.get(L)->itemGroup()); }
void setItemGroup(const PaletteRef &self, double v, lua_State *L) { edited(L, self)->setItemGroup(uint(luaNumberToInt64(v))); }
double itemIndex(const PaletteRef &self, lua_State *L) { return double(self.get(L)->itemIndex()); }
void setItemIndex(const PaletteRef &self, double v, lua_State *L) { edited(L, self)->setItemIndex(uint(luaNumberToInt64(v))); }
int colorCount(const PaletteRef &self, lua_State *L) { return self.get(L)->colorCount(); }
void setColorCount(const PaletteRef &self, int count, lua_State *L)
{
    // Tested as an int before it is narrowed, since the cast to ushort would turn 65537 into 1.
    // Both ends are allowed, so 0 empties the table and 256 fills it.
    if (count < 0 || count > 256)
        raiseError(L, "a palette holds 0 to 256 colours");
    edited(L, self)->setColorCount(ushort(count));
}
// Always 256 entries; a palette without colours gives 256 zeros.
luabind::object colors(const PaletteRef &self, lua_State *L)
{
    QVector<QRgb> list = self.get(L)->colors();
    // The padding is done on a local list and does not reach the palette: 16 colours come out as
    // those 16 followed by 240 zeros, while colorCount still says 16.
    list.resize(256);
    return colorTable(L, list);
}
void setColors(const PaletteRef &self, const luabind::object &table, int share, lua_State *L)
{
    // Checked first for the same reason as in setImage: a mode that is refused must not open an
    // edit step.
    const QSpriteShareMode mode = shareMode(L, share, "SpritePalette.setColors");
    edited(L, self)->setColors(luaColorTable(table), mode);
}
bool fromFile(const PaletteRef &self, const QString &path, lua_State *L)
{
    if (!scriptMayReadFile(path))
        return false;
    // The readers judge what they open, not only the name looked at above.
    const OpenedFileCheckScope judged(scriptMayUseDescriptor);
    QQuietPrompt quiet;
    // Loading a palette is an edit within the archive, so it joins the run's step, whereas loading
    // a whole archive closes it. The step is opened only after the path has been accepted.
    return edited(L, self)->fromFile(path);
}
bool toFile(const PaletteRef &self, const QString &path, lua_State *L)
{
    if (!scriptMayUsePath(path, ScriptPathUse::File))
        return false;
    QQuietPrompt quiet;
    const ScriptSaveScope judged;
    // Saving changes nothing in the archive, so the ref is resolved with get and no edit step is
    // opened.
    return self.get(L)->toFile(path);
}

} // namespace paletteMembers

} // namespace

// The SFF header's version words.
const std::vector<ClassConstant> &spritesConstants()
{
    // Scripts hand these values back through version and toFile, which compare them with the
    // constants of QSprites, so the two sets have to agree.
    static const std::vector<ClassConstant> constants = {
        {"Version_101", 0x01000100}, {"Version_200", 0x02000000}, {"Version_201", 0x02000100}};
    return constants;
}

const std::vector<ClassConstant> &spriteConstants()
{
    // Numbers repeat because the names serve different arguments: in setImage, Share is 0 for the
    // share argument and Ignore is 0 for the palette mode. They are written out as literals and
    // must match the enums that shareMode and setImage cast to.
    static const std::vector<ClassConstant> constants = {
        {"DecompressOnLoad", 1}, {"Share", 0}, {"NoShare", 1}, {"AskToShare", 2}, {"Ignore", 0},
        {"OwnPalette", 1}, {"AdaptImage", 2}, {"SwapPalette", 3}, {"Default", 1}, {"Remapped", 2}};
    return constants;
}

const std::vector<ClassConstant> &spritePaletteConstants()
{
    // Repeats the share modes of Sprite so that SpritePalette.Share can be read from this class
    // too. setColors sends them through the same shareMode check.
    static const std::vector<ClassConstant> constants = {{"Share", 0}, {"NoShare", 1}, {"AskToShare", 2}};
    return constants;
}

luabind::object projectSprites(lua_State *L, QProject *project)
{
    // A project may have no sprite archive, and a script then gets nil and must test for it before
    // using a member.
    if (!project->sprites)
        return nilObject(L);
    return luabind::object(L, SpritesRef(project->sprites));
}

luabind::scope spritesClass()
{
    // A property registered with a getter alone, such as count, cannot be assigned from Lua. The
    // trailing lua_State parameter of the members is filled in by luabind and is not a script
    // argument.
    return luabind::class_<SpritesRef>("Sprites")
        .property("version", &spritesMembers::version, &spritesMembers::setVersion)
        .property("currentIndex", &spritesMembers::currentIndex, &spritesMembers::setCurrentIndex)
        .property("isModified", &spritesMembers::isModified)
        .property("count", &spritesMembers::count)
        .def("fromFile", &spritesMembers::fromFile)
        .def("toFile", &spritesMembers::toFile)
        .def("at", &spritesMembers::at)
        .def("add", &spritesMembers::add)
        .def("insert", &spritesMembers::insert)
        .def("remove", &spritesMembers::remove)
        .def("clear", &spritesMembers::clear)
        .def("move", &spritesMembers::move)
        .def("find", &spritesMembers::find)
        .property("paletteCount", &spritesMembers::paletteCount)
        .def("paletteAt", &spritesMembers::paletteAt)
        .def("addPalette", &spritesMembers::addPalette)
        .def("insertPalette", &spritesMembers::insertPalette)
        .def("removePalette", &spritesMembers::removePalette)
        .def("removeDuplicatePalettes", &spritesMembers::removeDuplicatePalettes)
        .def("clearPalettes", &spritesMembers::clearPalettes)
        .def("clearUnusedPalettes", &spritesMembers::clearUnusedPalettes)
        .def("findPalette", &spritesMembers::findPalette)
        .enum_("versions")[constantValues(spritesConstants())];
}

luabind::scope spriteClass()
{
    // The two setImage entries are told apart by their argument count: after the object itself,
    // one takes four arguments and the other six, adding group and index.
    return luabind::class_<SpriteRef>("Sprite")
        .property("index", &spriteMembers::index)
        .property("itemGroup", &spriteMembers::itemGroup, &spriteMembers::setItemGroup)
        .property("itemIndex", &spriteMembers::itemIndex, &spriteMembers::setItemIndex)
        .property("offsetX", &spriteMembers::offsetX, &spriteMembers::setOffsetX)
        .property("offsetY", &spriteMembers::offsetY, &spriteMembers::setOffsetY)
        .property("palette", &spriteMembers::palette, &spriteMembers::setPalette)
        .def("flag", &spriteMembers::flag)
        .def("setFlag", &spriteMembers::setFlag)
        .property("imageIsShared", &spriteMembers::imageIsShared)
        .property("imageProperties", &spriteMembers::imageProperties)
        .def("image", &spriteMembers::image)
        .def("setImage", &spriteMembers::setImage)
        .def("setImage", &spriteMembers::setImageOwnPalette)
        .enum_("constants")[constantValues(spriteConstants())];
}

luabind::scope spritePaletteClass()
{
    // The colors property has no setter because writing needs a share mode as well, which
    // setColors takes. Each read builds a new table, so assigning to p.colors[1] changes that
    // table and not the palette; a script edits its copy and passes it to setColors.
    return luabind::class_<PaletteRef>("SpritePalette")
        .property("index", &paletteMembers::index)
        .property("itemGroup", &paletteMembers::itemGroup, &paletteMembers::setItemGroup)
        .property("itemIndex", &paletteMembers::itemIndex, &paletteMembers::setItemIndex)
        .property("colorCount", &paletteMembers::colorCount, &paletteMembers::setColorCount)
        .property("colors", &paletteMembers::colors)
        .def("setColors", &paletteMembers::setColors)
        .def("fromFile", &paletteMembers::fromFile)
        .def("toFile", &paletteMembers::toFile)
        .enum_("constants")[constantValues(spritePaletteConstants())];
}
