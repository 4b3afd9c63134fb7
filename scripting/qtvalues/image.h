#ifndef IMAGE_H
#define IMAGE_H

#include "values/qluamemory.h"

#include <QImage>

#include <luabind/luabind.hpp>
#include <luabind/object.hpp>
#include <luabind/scope.hpp>

#include <QList>

class ScriptPainter;

// The image a script holds: a QImage that ends a painting on it before it
// goes or takes other pixels, so that a Painter outliving its Image never
// draws into freed memory. Every image crossing into Lua is one of these; it
// converts to QImage wherever the model takes one.
//
// Its pixels are charged to the state of the script holding it (see
// QLuaMemoryAccount): each image value Lua holds is charged its whole size
// when it reaches Lua, whether or not it shares its pixels with another. The
// charge belongs to that value: a copy made in C++ holds none (it would be
// charged again, unchecked, in the middle of luabind's work).
class ScriptImage : public QImage
{
public:
    ScriptImage() = default;
    ScriptImage(const QImage &image)
        : QImage(image)
    {
    }
    // A copy is painted by nobody and charged to nobody.
    ScriptImage(const ScriptImage &other)
        : QImage(other)
    {
    }
    ScriptImage &operator=(const ScriptImage &other);
    ~ScriptImage();

    // Charges the image's size (its pixels, its texts and QImage's own block) to L's
    // state in place of what it held
    // (unchecked: a bound call checks with luaRequireMemory before it makes
    // the pixels); nothing for a null image.
    void chargeTo(lua_State *L);
    // Whether the image's pixels are charged to a state.
    bool isCharged() const { return m_charge.bytes() > 0; }

    // The painter painting this image; null when none. Set by the painter.
    ScriptPainter *painter = nullptr;

private:
    void endPainting();
    QLuaMemoryCharge m_charge;
};

// The largest image a script may make or scale to: at most
// maxScriptImagePixels pixels in all (8192 x 8192, 256 MB at 32 bits a
// pixel). Larger ones are refused at once with a Lua error instead of
// filling gigabytes.
constexpr qint64 maxScriptImagePixels = qint64(8192) * 8192;

// Whether an image of width x height stays within those limits.
bool scriptImageSizeAllowed(qint64 width, qint64 height);

// The bytes QImage takes for width x height pixels of format (rows padded to
// 32 bits); 0 for no pixels or an unknown format.
qint64 scriptImageBytes(qint64 width, qint64 height, QImage::Format format);

// Before a bound call makes an image of width x height in format: a Lua error
// when it would pass the pixel limit, "not enough memory" when its bytes do
// not fit the state's budget. Nothing for no pixels.
void checkNewScriptImage(lua_State *L, qint64 width, qint64 height, QImage::Format format);

// A colour table from Lua: the numbers at the keys 1, 2, 3 ..., each taken
// as a 32-bit colour, up to the first nil; other values are skipped. Empty
// when table is not a table.
QList<QRgb> luaColorTable(const luabind::object &table);

// The Lua class "Image".
luabind::scope bindImage();

namespace luabind {

// An image a bound call returns is charged to the state it goes to, once its
// Lua value is made (nothing Lua allocates comes after the charge).
template <>
struct default_converter<ScriptImage> : detail::value_converter
{
    using detail::value_converter::apply;
    void apply(lua_State *L, const ScriptImage &image)
    {
        detail::value_converter::apply(L, image);
        if (detail::object_rep *rep = detail::get_instance(L, -1)) {
            auto *pushed =
                static_cast<ScriptImage *>(rep->get_instance(detail::registered_class<ScriptImage>::id).first);
            if (pushed && !pushed->isCharged())
                pushed->chargeTo(L);
        }
    }
};

} // namespace luabind

#endif // IMAGE_H
