/*
 * Makes Qt's colours, brushes, pens and fonts usable from Lua, each as a luabind class whose
 * constructors and properties end in small free functions. Numbers that stand for a style are
 * checked against Qt's values on the way in, so a bad one raises an argument error before Qt sees
 * it. An __init function builds the complete C++ value first and only then hands it to the Lua
 * object, which owns it from there. Color, Brush and Font can also be made or changed from a Lua
 * table, whose keys a static property table maps to setters. Font weights are converted between
 * the script's scale and Qt's in constructors, property and table alike.
 */
#include "qtvalues/paintvalues.h"

#include "qtvalues/image.h"
#include "values/qluaenums.h"
#include "values/qluamembers.h"
#include "values/qluavalues.h"

#include <luabind/class.hpp>

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QPen>
#include <QStringList>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <limits>

using luabind::class_;
using luabind::constructor;

namespace {

// Qt 4's weights beside the named Qt 6 weights they became.
constexpr std::array<std::array<int, 2>, 9> weightPairs{{
    {0, QFont::Thin},
    {12, QFont::ExtraLight},
    {25, QFont::Light},
    {50, QFont::Normal},
    {57, QFont::Medium},
    {63, QFont::DemiBold},
    {75, QFont::Bold},
    {81, QFont::ExtraBold},
    {87, QFont::Black},
}};

// The named weight nearest to weight, which is on the scale of from (0 Qt
// 4's, 1 Qt 6's); any int, the distance taken in 64 bits.
int nearestWeight(int weight, int from)
{
    // Starting from the largest value lets the first pair win at once. The strict comparison below
    // keeps the earlier, lighter entry on a tie: 69 on Qt 4's scale is 6 away from both 63 and 75
    // and gives DemiBold.
    qint64 best = std::numeric_limits<qint64>::max();
    int result = QFont::Normal;
    for (const auto &pair : weightPairs) {
        const qint64 distance = std::abs(qint64(pair[from]) - qint64(weight));
        if (distance < best) {
            best = distance;
            // The other column of the same row: 1 - from turns 0 into 1 and 1 into 0.
            result = pair[1 - from];
        }
    }
    return result;
}

// Tested on the plain int, before any cast to Qt::GlobalColor, so that globalColor can turn down a
// number outside the enumeration.
bool isGlobalColor(int value)
{
    return value >= Qt::color0 && value <= Qt::transparent;
}

// The patterns a number gives a brush: Qt's gradient styles need a gradient
// and its texture style a texture (Brush(image)), which no number carries.
Qt::BrushStyle brushStyleFromScript(double style)
{
    return luaEnum(style, Qt::NoBrush, Qt::DiagCrossPattern, "brush style");
}

Qt::PenStyle penStyleFromScript(double style)
{
    return luaEnum(style, Qt::NoPen, Qt::CustomDashLine, "pen style");
}

// Qt's cap styles (0x00, 0x10, 0x20) and join styles (0x00, 0x40, 0x80,
// 0x100) are bits apart: a number between two of them is refused as one past
// the last is. values holds them in order.
template <class E>
E spacedStyleFromScript(double value, std::initializer_list<E> values, const char *what)
{
    // The bounds are the first and last of values, so the list must be ascending and not empty.
    // This check alone lets gaps through: a cap style of 24 lies within 0 to 32 and is only
    // refused after the loop finds no match.
    const int checked = luaInteger(value, int(*values.begin()), int(*(values.end() - 1)), what);
    QStringList named;
    for (E style : values) {
        if (int(style) == checked)
            return style;
        // When the loop ends without a match, named holds the whole list, which the message shows:
        // for the cap styles "0, 16, 32".
        named.append(QString::number(int(style)));
    }
    // Thrown before the caller has changed or adopted anything with this value. The kind of style
    // is translated on its own and then put into the translated sentence.
    throw QLuaArgumentError(QCoreApplication::translate("QLuaEnums", "bad argument: %1 %2 is none of %3")
                                .arg(QCoreApplication::translate("QLuaEnums", what))
                                .arg(checked)
                                .arg(named.join(QLatin1String(", "))));
}

Qt::PenCapStyle capStyleFromScript(double cap)
{
    return spacedStyleFromScript(cap, {Qt::FlatCap, Qt::SquareCap, Qt::RoundCap}, "pen cap style");
}

Qt::PenJoinStyle joinStyleFromScript(double join)
{
    return spacedStyleFromScript(join, {Qt::MiterJoin, Qt::BevelJoin, Qt::RoundJoin, Qt::SvgMiterJoin},
                                 "pen join style");
}

// ------------------------------------------------------------------- Color

// A number outside Qt's named colours gives the invalid colour rather than a
// read past Qt's colour table.
QColor globalColor(int value)
{
    return isGlobalColor(value) ? QColor(Qt::GlobalColor(value)) : QColor();
}

// An __init overload: self is the Lua object under construction, and the new colour becomes its
// instance. An unknown number still constructs a Color, an invalid one, rather than raising.
void colorFromGlobal(const luabind::argument &self, int value)
{
    adoptLuaInstance(self, std::make_unique<QColor>(globalColor(value)));
}

// Replaces the whole colour, alpha included. Text that Qt cannot read as a colour leaves the
// invalid colour, not the previous one.
void setColorName(QColor &color, const QString &name)
{
    color = QColor::fromString(name);
}

// Gives the #rrggbb form, which has no alpha: Color(255, 0, 0, 128) reads as "#ff0000", and
// assigning that name to another colour makes it opaque.
QString colorName(const QColor &color)
{
    return color.name();
}

// The keys a table may set, used both by the constructor from a table and by calling a Color with
// one. The short and long channel names reach the same setters; "name" assigns the whole colour,
// so applied after a channel it overwrites it.
const QLuaPropertyTable<QColor> &colorTable()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QLuaPropertyTable<QColor> table = QLuaPropertyTable<QColor>()
        .addInt("red", &luaSetter<&QColor::setRed>)
        .addInt("green", &luaSetter<&QColor::setGreen>)
        .addInt("blue", &luaSetter<&QColor::setBlue>)
        .addInt("r", &luaSetter<&QColor::setRed>)
        .addInt("g", &luaSetter<&QColor::setGreen>)
        .addInt("b", &luaSetter<&QColor::setBlue>)
        .add("name", [](QColor &color, const luabind::object &value) {
            // A value of another type is passed over and the colour stays as it was.
            if (luabind::type(value) == LUA_TSTRING)
                setColorName(color, luabind::object_cast<QString>(value));
        });
    return table;
}

// ------------------------------------------------------------------- Brush

// One number is a style: colours reach a brush through Color, which takes the
// named colours' numbers, so "Brush(n)" is never ambiguous.
void brushFromStyle(const luabind::argument &self, double style)
{
    adoptLuaInstance(self, std::make_unique<QBrush>(brushStyleFromScript(style)));
}

// The style is checked while the brush is being built, so a refused number leaves self without an
// instance.
void brushFromColorStyle(const luabind::argument &self, const QColor &color, double style)
{
    adoptLuaInstance(self, std::make_unique<QBrush>(color, brushStyleFromScript(style)));
}

// The two numbers are treated differently: a colour number out of range becomes the invalid
// colour, while a style number out of range raises.
void brushFromGlobalStyle(const luabind::argument &self, int color, double style)
{
    brushFromColorStyle(self, globalColor(color), style);
}

// A brush made from an image holds the image's pixels for as long as it
// lives, also after the image value is collected and gives its charge back:
// the brush value carries a charge of its own.
class ChargedBrushHolder : public luabind::detail::pointer_holder<std::unique_ptr<QBrush>, QBrush>
{
public:
    // brush: a new brush the holder owns from now on.
    ChargedBrushHolder(QBrush *brush, lua_State *L, qint64 bytes)
        : pointer_holder(std::unique_ptr<QBrush>(brush), luabind::detail::registered_class<QBrush>::id, brush)
    {
        m_charge.set(L, bytes);
    }

private:
    // Members of a derived class are destroyed before its base, so the charge ends just before the
    // base deletes the brush.
    QLuaMemoryCharge m_charge;
};

void brushFromImage(const luabind::argument &self, const ScriptImage &image)
{
    using namespace luabind::detail;
    lua_State *L = self.interpreter();
    // The pixels plus a fixed overhead: a 100 by 50 image of 32 bits per pixel counts 20000 bytes
    // and luaImageBlockBytes. The full size is taken even where Qt's implicit sharing may let
    // image and brush use the same pixels. A null image costs nothing.
    const qint64 bytes = image.isNull() ? 0 : image.sizeInBytes() + luaImageBlockBytes;
    // Comes before the brush is made, so that a refusal leaves nothing to undo.
    luaRequireMemory(L, bytes);
    auto brush = std::make_unique<QBrush>(QImage(image));
    // The instance is set by hand here because it must be a ChargedBrushHolder, which carries the
    // charge along with the brush. The storage comes from the Lua object itself and must have the
    // size of this derived holder, not of its base.
    object_rep *rep = luabind::touserdata<object_rep>(self);
    void *storage = rep->allocate(sizeof(ChargedBrushHolder));
    // From release() on, the holder's own unique_ptr is responsible for the brush. The holder in
    // turn belongs to the Lua object once set_instance has it.
    rep->set_instance(new (storage) ChargedBrushHolder(brush.release(), L, bytes));
}

// The script gets a copy: brush.color.red = 0 changes only that copy, and the brush changes when a
// colour is assigned to its color property.
QColor brushColor(const QBrush &brush)
{
    return brush.color();
}

void setBrushColor(QBrush &brush, const QColor &color)
{
    brush.setColor(color);
}

// Bound as the method setColor, which takes a named colour's number; the color property takes a
// Color. A number out of range sets the invalid colour.
void setBrushGlobalColor(QBrush &brush, int color)
{
    brush.setColor(globalColor(color));
}

// May return a number that setBrushStyle refuses: a brush made from an image reads as Qt's texture
// style, which lies past the last pattern a script may set.
int brushStyle(const QBrush &brush)
{
    return int(brush.style());
}

// A texture style needs a texture: a script sets one through Brush(image).
void setBrushStyle(QBrush &brush, double style)
{
    brush.setStyle(brushStyleFromScript(style));
}

// Serves the constructor from a table and the call with one; style is its only key, so a colour
// has to be given in another way.
const QLuaPropertyTable<QBrush> &brushTable()
{
    static const QLuaPropertyTable<QBrush> table = QLuaPropertyTable<QBrush>()
        .addNumber("style", &setBrushStyle);
    return table;
}

// --------------------------------------------------------------------- Pen

void penFromStyle(const luabind::argument &self, double style)
{
    adoptLuaInstance(self, std::make_unique<QPen>(penStyleFromScript(style)));
}

// The full form, to which the shorter constructors add their defaults.
void penFromBrush(const luabind::argument &self, const QBrush &brush, double width, double style, double cap,
                  double join)
{
    auto pen = std::make_unique<QPen>(brush, width);
    // Style, cap and join are checked in this order, so the first bad one is the one reported. The
    // unique_ptr frees the pen if any of them raises, and self adopts it only once complete.
    pen->setStyle(penStyleFromScript(style));
    pen->setCapStyle(capStyleFromScript(cap));
    pen->setJoinStyle(joinStyleFromScript(join));
    adoptLuaInstance(self, std::move(pen));
}

void penFromBrush2(const luabind::argument &self, const QBrush &brush, double width)
{
    // These are the defaults of a QPen itself, so leaving out an argument and passing Qt's default
    // give the same pen. They go through the same checks as a script's numbers.
    penFromBrush(self, brush, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void penFromBrush3(const luabind::argument &self, const QBrush &brush, double width, double style)
{
    penFromBrush(self, brush, width, style, Qt::SquareCap, Qt::BevelJoin);
}

void penFromBrush4(const luabind::argument &self, const QBrush &brush, double width, double style, double cap)
{
    penFromBrush(self, brush, width, style, cap, Qt::BevelJoin);
}

// Tells about the fill, not the line: a dashed pen with a plain colour is solid too, while one
// made from a patterned brush is not.
bool penIsSolid(const QPen &pen)
{
    return pen.isSolid();
}

QColor penColor(const QPen &pen)
{
    return pen.color();
}

// Qt gives the pen a new solid brush of this colour, so a pattern or texture the pen was made with
// is lost.
void setPenColor(QPen &pen, const QColor &color)
{
    pen.setColor(color);
}

// A whole number, though constructors take fractions: a pen made with width 2.4 reads as 2, and
// writing that back loses the fraction.
int penWidth(const QPen &pen)
{
    return pen.width();
}

void setPenWidth(QPen &pen, int width)
{
    // Zero is let through, as it is Qt's cosmetic pen, drawn one pixel wide at any scale. A
    // negative width is ignored without an error.
    if (width >= 0)
        pen.setWidth(width);
}

int penCapStyle(const QPen &pen)
{
    return int(pen.capStyle());
}

void setPenCapStyle(QPen &pen, double cap)
{
    pen.setCapStyle(capStyleFromScript(cap));
}

int penStyle(const QPen &pen)
{
    return int(pen.style());
}

// Changing to another style makes Qt drop the dash pattern and offset, so a script that wants its
// own dashes has to set the style first.
void setPenStyle(QPen &pen, double style)
{
    pen.setStyle(penStyleFromScript(style));
}

int penJoinStyle(const QPen &pen)
{
    return int(pen.joinStyle());
}

void setPenJoinStyle(QPen &pen, double join)
{
    pen.setJoinStyle(joinStyleFromScript(join));
}

double penDashOffset(const QPen &pen)
{
    return pen.dashOffset();
}

// Qt turns the pen's style into CustomDashLine when the offset changes, so the style property may
// read differently afterwards. The offset is counted in pen widths.
void setPenDashOffset(QPen &pen, double offset)
{
    pen.setDashOffset(offset);
}

luabind::object penDashPattern(const QPen &pen, lua_State *L)
{
    luabind::object table = luabind::newtable(L);
    const QList<qreal> pattern = pen.dashPattern();
    // Lua's tables start at 1, Qt's list at 0. A solid line has no pattern and gives an empty
    // table.
    for (int i = 0; i < pattern.size(); ++i)
        table[i + 1] = pattern.at(i);
    return table;
}

// The numbers of the table at the keys 1, 2, 3 ...; other values are
// skipped. Qt wants positive lengths: any other leaves the pattern as it was.
// An odd count is padded with a space of 1, as Qt pads it (without its
// warning); an empty one changes nothing, as in Qt.
void setPenDashPattern(QPen &pen, const luabind::object &table)
{
    if (luabind::type(table) != LUA_TTABLE)
        return;
    QList<qreal> pattern;
    // The first nil ends the list, so whatever follows a hole is not read: 4, "x", 2, nil, 9 gives
    // the lengths 4 and 2.
    for (int i = 1;; ++i) {
        luabind::object value = table[i];
        const int type = luabind::type(value);
        if (type == LUA_TNIL)
            break;
        if (type == LUA_TNUMBER)
            pattern.append(luabind::object_cast<double>(value));
    }
    for (qreal length : pattern) {
        // Written as a negation so that NaN, for which each comparison is false, is refused along
        // with zero and negative lengths. One bad length rejects the whole pattern.
        if (!(length > 0))
            return;
    }
    if (pattern.isEmpty())
        return;
    // Lengths alternate between dash and space, so 3, 1, 2 becomes 3, 1, 2, 1.
    if (pattern.size() % 2 != 0)
        pattern.append(1);
    // Also makes the style CustomDashLine. Lengths are in pen widths: 4, 2 on a pen of width 3
    // draws dashes of 12 and spaces of 6.
    pen.setDashPattern(pattern);
}

// -------------------------------------------------------------------- Font

void fontFromFamily(const luabind::argument &self, const QString &family)
{
    adoptLuaInstance(self, std::make_unique<QFont>(family));
}

// Qt replaces a size of zero or less with its default here, whereas the pointSize property ignores
// such a size and keeps the present one.
void fontFromFamilySize(const luabind::argument &self, const QString &family, int pointSize)
{
    adoptLuaInstance(self, std::make_unique<QFont>(family, pointSize));
}

// A weight of -1 in a constructor keeps the default weight.
int constructorWeight(double weight)
{
    // The range starts at -1, so that is the only negative number to get past this check; 75 goes
    // on to become Qt's 700.
    const int checked = luaInteger(weight, -1, 99, "font weight");
    return checked < 0 ? -1 : fontWeightFromScript(checked);
}

void fontFromFamilySizeWeight(const luabind::argument &self, const QString &family, int pointSize, double weight)
{
    adoptLuaInstance(self, std::make_unique<QFont>(family, pointSize, constructorWeight(weight)));
}

// The weight must be given to reach italic; -1 fills the place without choosing one.
void fontFromAll(const luabind::argument &self, const QString &family, int pointSize, double weight, bool italic)
{
    adoptLuaInstance(self, std::make_unique<QFont>(family, pointSize, constructorWeight(weight), italic));
}

QString fontFamily(const QFont &font) { return font.family(); }
void setFontFamily(QFont &font, const QString &family) { font.setFamily(family); }
bool fontBold(const QFont &font) { return font.bold(); }
// Writes the same setting as weight: true reads back there as 75, false as 50, so clearing bold
// also discards a light or medium weight.
void setFontBold(QFont &font, bool on) { font.setBold(on); }
int fontCapitalization(const QFont &font) { return int(font.capitalization()); }
void setFontCapitalization(QFont &font, double value)
{
    font.setCapitalization(luaEnum(value, QFont::MixedCase, QFont::Capitalize, "capitalization"));
}
bool fontFixedPitch(const QFont &font) { return font.fixedPitch(); }
void setFontFixedPitch(QFont &font, bool on) { font.setFixedPitch(on); }
// Reads true for an oblique font as well, since Qt calls every style but the normal one italic.
// Setting it to true makes an oblique font italic.
bool fontItalic(const QFont &font) { return font.italic(); }
void setFontItalic(QFont &font, bool on) { font.setItalic(on); }
bool fontKerning(const QFont &font) { return font.kerning(); }
void setFontKerning(QFont &font, bool on) { font.setKerning(on); }
bool fontOverline(const QFont &font) { return font.overline(); }
void setFontOverline(QFont &font, bool on) { font.setOverline(on); }
// Gives -1 when the size was set in points, as fontPointSize does when it was set in pixels, since
// setting one replaces the other. Writing that -1 back changes nothing, because the setters skip
// sizes below 1.
int fontPixelSize(const QFont &font) { return font.pixelSize(); }
// Qt refuses sizes below 1 with a warning: the same, silently.
void setFontPixelSize(QFont &font, int size)
{
    if (size > 0)
        font.setPixelSize(size);
}
int fontPointSize(const QFont &font) { return font.pointSize(); }
void setFontPointSize(QFont &font, int size)
{
    if (size > 0)
        font.setPointSize(size);
}
int fontStretch(const QFont &font) { return font.stretch(); }
void setFontStretch(QFont &font, double stretch)
{
    // Zero is Qt's "any stretch", 100 the unstretched width; the bounds are those Qt itself
    // accepts.
    font.setStretch(luaInteger(stretch, 0, 4000, "font stretch"));
}
bool fontStrikeOut(const QFont &font) { return font.strikeOut(); }
void setFontStrikeOut(QFont &font, bool on) { font.setStrikeOut(on); }
int fontStyle(const QFont &font) { return int(font.style()); }
void setFontStyle(QFont &font, double style)
{
    font.setStyle(luaEnum(style, QFont::StyleNormal, QFont::StyleOblique, "font style"));
}
bool fontUnderline(const QFont &font) { return font.underline(); }
void setFontUnderline(QFont &font, bool on) { font.setUnderline(on); }
int fontWeight(const QFont &font) { return fontWeightToScript(font.weight()); }
void setFontWeight(QFont &font, double weight)
{
    // Unlike in a constructor, -1 is refused here. The weight snaps to a named one: 70 is nearer
    // to 75 than to 63, is stored as 700 and reads back as 75.
    font.setWeight(QFont::Weight(fontWeightFromScript(luaInteger(weight, 0, 99, "font weight"))));
}
double fontWordSpacing(const QFont &font) { return font.wordSpacing(); }
void setFontWordSpacing(QFont &font, double spacing) { font.setWordSpacing(spacing); }

// Set is a template argument, so each flag gets a plain function of the form the property table
// takes.
template <void (*Set)(QFont &, bool)>
void setFontFlagFromTable(QFont &font, const luabind::object &value)
{
    // Only a real boolean counts. A number is passed over rather than judged by Lua's rule, under
    // which even 0 is true.
    if (luabind::type(value) == LUA_TBOOLEAN)
        Set(font, luabind::object_cast<bool>(value));
}

// Some keys write the same setting: bold and weight, italic and style, pixelSize and pointSize.
// Given together in one table, the one applied later wins.
const QLuaPropertyTable<QFont> &fontTable()
{
    static const QLuaPropertyTable<QFont> table = QLuaPropertyTable<QFont>()
        .add("family", [](QFont &font, const luabind::object &value) {
            if (luabind::type(value) == LUA_TSTRING)
                setFontFamily(font, luabind::object_cast<QString>(value));
        })
        .add("bold", &setFontFlagFromTable<&setFontBold>)
        .addNumber("capitalization", &setFontCapitalization)
        .add("fixedPitch", &setFontFlagFromTable<&setFontFixedPitch>)
        .add("italic", &setFontFlagFromTable<&setFontItalic>)
        .add("kerning", &setFontFlagFromTable<&setFontKerning>)
        .add("overline", &setFontFlagFromTable<&setFontOverline>)
        .addInt("pixelSize", &setFontPixelSize)
        .addInt("pointSize", &setFontPointSize)
        .addNumber("stretch", &setFontStretch)
        .add("strikeOut", &setFontFlagFromTable<&setFontStrikeOut>)
        .addNumber("style", &setFontStyle)
        .add("underline", &setFontFlagFromTable<&setFontUnderline>)
        .addNumber("weight", &setFontWeight)
        .add("wordSpacing", [](QFont &font, const luabind::object &value) {
            if (luabind::type(value) == LUA_TNUMBER)
                setFontWordSpacing(font, luabind::object_cast<double>(value));
        });
    return table;
}

} // namespace

// Looks up the script's column and returns Qt's: 60 is as near to 57 as to 63, and the tie gives
// Medium, 500.
int fontWeightFromScript(int weight)
{
    return nearestWeight(weight, 0);
}

// The reverse lookup. The nine named weights survive the way there and back unchanged; a weight
// between them, such as 720, comes out as its neighbour's, 75.
int fontWeightToScript(int weight)
{
    return nearestWeight(weight, 1);
}

// The result only describes the class; it enters a Lua state when openQtBinding passes it to
// luabind's module. Properties and colorTable are separate lists, so a new setting that tables
// should accept needs an entry in both.
luabind::scope bindColor()
{
    return class_<QColor>("Color")
        .def(constructor<>())
        .def("__init", &colorFromGlobal)
        .def(constructor<int, int, int>())
        .def(constructor<int, int, int, int>())
        .def(constructor<const QString &>())
        .def(constructor<const QColor &>())
        .def("__call", &luaApplyTable<QColor, &colorTable>)
        .def("__init", &luaConstructFromTable<QColor, &colorTable>)
        .def("__tostring", &colorName)
        .property("red", &luaGetter<&QColor::red>, &luaSetter<&QColor::setRed>)
        .property("green", &luaGetter<&QColor::green>, &luaSetter<&QColor::setGreen>)
        .property("blue", &luaGetter<&QColor::blue>, &luaSetter<&QColor::setBlue>)
        .property("r", &luaGetter<&QColor::red>, &luaSetter<&QColor::setRed>)
        .property("g", &luaGetter<&QColor::green>, &luaSetter<&QColor::setGreen>)
        .property("b", &luaGetter<&QColor::blue>, &luaSetter<&QColor::setBlue>)
        .property("name", &colorName, &setColorName);
}

// Overloads are told apart by their argument types: one number is a style, two are a named colour
// and a style.
luabind::scope bindBrush()
{
    return class_<QBrush>("Brush")
        .def(constructor<>())
        .def("__init", &brushFromStyle)
        .def(constructor<const QColor &>())
        .def("__init", &brushFromColorStyle)
        .def("__init", &brushFromGlobalStyle)
        .def("__init", &brushFromImage)
        .def(constructor<const QBrush &>())
        .def("__call", &luaApplyTable<QBrush, &brushTable>)
        .def("__init", &luaConstructFromTable<QBrush, &brushTable>)
        .def("setColor", &setBrushGlobalColor)
        .property("color", &brushColor, &setBrushColor)
        .property("style", &brushStyle, &setBrushStyle);
}

// Pen has neither a table constructor nor a call with a table, unlike the other three classes.
// isSolid has no setter and is read-only.
luabind::scope bindPen()
{
    return class_<QPen>("Pen")
        .def(constructor<>())
        .def("__init", &penFromStyle)
        .def(constructor<const QColor &>())
        .def(constructor<const QPen &>())
        .def("__init", &penFromBrush2)
        .def("__init", &penFromBrush3)
        .def("__init", &penFromBrush4)
        .def("__init", &penFromBrush)
        .property("isSolid", &penIsSolid)
        .property("color", &penColor, &setPenColor)
        .property("width", &penWidth, &setPenWidth)
        .property("capStyle", &penCapStyle, &setPenCapStyle)
        .property("style", &penStyle, &setPenStyle)
        .property("joinStyle", &penJoinStyle, &setPenJoinStyle)
        .property("dashOffset", &penDashOffset, &setPenDashOffset)
        .property("dashPattern", &penDashPattern, &setPenDashPattern);
}

// Weight goes through the converting functions rather than QFont's own, so scripts see the 0 to 99
// scale whichever way they reach it.
luabind::scope bindFont()
{
    return class_<QFont>("Font")
        .def(constructor<>())
        .def(constructor<const QFont &>())
        .def("__init", &fontFromFamily)
        .def("__init", &fontFromFamilySize)
        .def("__init", &fontFromFamilySizeWeight)
        .def("__init", &fontFromAll)
        .def("__call", &luaApplyTable<QFont, &fontTable>)
        .def("__init", &luaConstructFromTable<QFont, &fontTable>)
        .property("family", &fontFamily, &setFontFamily)
        .property("bold", &fontBold, &setFontBold)
        .property("capitalization", &fontCapitalization, &setFontCapitalization)
        .property("fixedPitch", &fontFixedPitch, &setFontFixedPitch)
        .property("italic", &fontItalic, &setFontItalic)
        .property("kerning", &fontKerning, &setFontKerning)
        .property("overline", &fontOverline, &setFontOverline)
        .property("pixelSize", &fontPixelSize, &setFontPixelSize)
        .property("pointSize", &fontPointSize, &setFontPointSize)
        .property("stretch", &fontStretch, &setFontStretch)
        .property("strikeOut", &fontStrikeOut, &setFontStrikeOut)
        .property("style", &fontStyle, &setFontStyle)
        .property("underline", &fontUnderline, &setFontUnderline)
        .property("weight", &fontWeight, &setFontWeight)
        .property("wordSpacing", &fontWordSpacing, &setFontWordSpacing);
}
