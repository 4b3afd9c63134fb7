#include "qtvalues/image.h"

#include "qtvalues/painter.h"

#include "values/qluacoordinate.h"
#include "values/qluaenums.h"
#include "values/qluamembers.h"
#include "values/qluapictures.h"
#include "values/qluavalues.h"
#include "sandbox/qscriptpathacts.h"

#include "core/fileutils.h"

#include <luabind/class.hpp>
#include <luabind/error.hpp>

#include <lua.hpp>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QFileInfo>
#include <QImageWriter>
#include <QSize>

#include <cmath>
#include <cstring>

#include <unistd.h>

using luabind::class_;
using luabind::constructor;

ScriptImage &ScriptImage::operator=(const ScriptImage &other)
{
    if (this != &other) {
        endPainting();
        QImage::operator=(other);
    }
    return *this;
}

void ScriptImage::chargeTo(lua_State *L)
{
    if (isNull()) {
        m_charge.clear();
        return;
    }
    qint64 texts = 0;
    for (const QString &key : textKeys())
        texts += luaTextBytes(key) + luaTextBytes(text(key));
    m_charge.set(L, sizeInBytes() + luaImageBlockBytes + texts);
}

ScriptImage::~ScriptImage()
{
    endPainting();
}

// QPainter keeps a bare pointer to its device and to the device's pixels: a
// painting still going on ends here, while they are still there.
void ScriptImage::endPainting()
{
    if (painter)
        painter->targetGone();
    painter = nullptr;
}

namespace {

// A Lua error at the script line that made the call.
[[noreturn]] void raiseError(lua_State *L, const char *message)
{
    luaL_where(L, 1);
    lua_pushstring(L, message);
    lua_concat(L, 2);
    throw luabind::error(L);
}

// One of Qt's image formats: the invalid format makes no image.
QImage::Format imageFormat(double format)
{
    return luaEnum(format, QImage::Format_Mono, QImage::Format(QImage::NImageFormats - 1), "image format");
}

// The format name of a load or save: a string, or nil to let Qt guess; any
// other value is a Lua error (a number is no format name). The bytes live as
// long as the returned array.
QByteArray formatName(const luabind::object &format)
{
    const int type = luabind::type(format);
    if (type == LUA_TNIL || type == LUA_TNONE)
        return QByteArray();
    if (type != LUA_TSTRING)
        raiseError(format.interpreter(), "Image: a format name is a string, or nil to guess it");
    return QByteArray(luabind::object_cast<std::string>(format).c_str());
}

const char *formatPointer(const QByteArray &name)
{
    return name.isEmpty() ? nullptr : name.constData();
}

// A new image of that size and format with every byte zero, so that bytes a
// script does not give are never whatever the allocator left there; a Lua
// error when the arguments make no image.
ScriptImage blankImage(lua_State *L, int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        raiseError(L, "Image: the width and height must be above 0");
    checkNewScriptImage(L, width, height, format);
    ScriptImage image(QImage(width, height, format));
    if (image.isNull())
        raiseError(L, "Image: the image is too large");
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    return image;
}

// QImage leaves new pixel memory as the allocator gave it, and a script may
// save or show an image before it drew every pixel.
ScriptImage zeroedImage(int width, int height, double format, lua_State *L)
{
    const QImage::Format checked = imageFormat(format);
    checkNewScriptImage(L, width, height, checked);
    ScriptImage image(QImage(width, height, checked));
    if (!image.isNull())
        std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    return image;
}

// Lua owns the new image, charged to its state.
void adoptImage(const luabind::argument &self, ScriptImage image)
{
    auto owned = std::make_unique<ScriptImage>(std::move(image));
    owned->chargeTo(self.interpreter());
    adoptLuaInstance(self, std::move(owned));
}

void imageFromSize(const luabind::argument &self, const QSize &size, double format)
{
    const QSize s = luaSize(size);
    adoptImage(self, zeroedImage(s.width(), s.height(), format, self.interpreter()));
}

void imageFromNumbers(const luabind::argument &self, QLuaCoordinate width, QLuaCoordinate height, double format)
{
    adoptImage(self, zeroedImage(width, height, format, self.interpreter()));
}

// Decodes the picture device holds with the one decoder of a script's
// pictures (a format that reads nothing but these bytes, the pixels counted
// as decoded), in format, else the one its content says: the size the
// format's reader announces is checked first where it tells one, the
// decoded picture's always, before the image reaches Lua. A null image when
// it cannot be read, is in a format not read (SVG) or is larger than a
// script's image may be.
ScriptImage readImage(lua_State *L, QIODevice &device, const QByteArray &format)
{
    const QByteArray name = format.isEmpty() ? luaPictureFormatOf(&device) : format.toLower();
    if (!luaPictureFormatAllowed(name))
        return ScriptImage();
    {
        QImageReader announced(&device, name);
        announced.setAutoDetectImageFormat(false);
        const QSize size = announced.size();
        if (size.isValid()) {
            const QImage::Format pixels = announced.imageFormat();
            checkNewScriptImage(L, size.width(), size.height(),
                                pixels == QImage::Format_Invalid ? QImage::Format_ARGB32 : pixels);
        }
    }
    if (!device.seek(0))
        return ScriptImage();
    QImage image;
    if (!luaDecodePicture(&device, name, maxScriptImagePixels, &image))
        return ScriptImage();
    checkNewScriptImage(L, image.width(), image.height(), image.format());
    return image;
}

// A file a script names goes through the one guard; one it may not read
// gives the null image, as a file that does not load does.
ScriptImage readFile(lua_State *L, const QString &fileName, const QByteArray &format)
{
    QFile file(fileName);
    if (!scriptOpenFile(file, QIODevice::ReadOnly))
        return ScriptImage();
    // Read from the descriptor the guard judged, which has no name: the
    // content says the format, else the name's suffix (Qt's reader with a
    // name looks at both).
    QByteArray name = format;
    if (name.isEmpty()) {
        name = luaPictureFormatOf(&file);
        if (name.isEmpty())
            name = QFileInfo(fileName).suffix().toLower().toLatin1();
    }
    return readImage(L, file, name);
}

ScriptImage readData(lua_State *L, const QByteArray &bytes, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return ScriptImage();
    return readImage(L, buffer, format);
}

void imageFromFile(const luabind::argument &self, const QString &fileName, const luabind::object &format)
{
    adoptImage(self, readFile(self.interpreter(), fileName, formatName(format)));
}

void imageFromFileGuessed(const luabind::argument &self, const QString &fileName)
{
    adoptImage(self, readFile(self.interpreter(), fileName, QByteArray()));
}

// A copy is charged as an image of its own (any write gives it its own
// pixels).
void imageFromImage(const luabind::argument &self, const ScriptImage &other)
{
    checkNewScriptImage(self.interpreter(), other.width(), other.height(), other.format());
    adoptImage(self, ScriptImage(QImage(other)));
}

void imageFromBytes(const luabind::argument &self, const QByteArray &bytes, QLuaCoordinate width,
                    QLuaCoordinate height, double format)
{
    const QImage::Format checked = imageFormat(format);
    // No rows or no columns: the null image, as Image(width, height, format)
    // gives.
    if (width <= 0 || height <= 0) {
        adoptLuaInstance(self, std::make_unique<ScriptImage>());
        return;
    }
    ScriptImage image = blankImage(self.interpreter(), width, height, checked);
    std::memcpy(image.bits(), bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), image.sizeInBytes())));
    adoptImage(self, std::move(image));
}

// Rows of bytesPerLine source bytes each; a row the bytes do not cover whole
// stays zero, unless the rows are laid out as the image's own, where the
// bytes are copied as they come, as the four-argument form does.
void imageFromRows(const luabind::argument &self, const QByteArray &bytes, QLuaCoordinate width,
                   QLuaCoordinate height, int bytesPerLine, double format)
{
    lua_State *L = self.interpreter();
    const QImage::Format checked = imageFormat(format);
    if (width <= 0 || height <= 0) {
        adoptLuaInstance(self, std::make_unique<ScriptImage>());
        return;
    }
    if (bytesPerLine <= 0)
        raiseError(L, "Image: the bytes per line must be above 0");
    ScriptImage image = blankImage(L, width, height, checked);
    const qsizetype lineLength = image.bytesPerLine();
    if (lineLength == bytesPerLine) {
        std::memcpy(image.bits(), bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), image.sizeInBytes())));
        adoptImage(self, std::move(image));
        return;
    }
    const qsizetype count = qMin<qsizetype>(lineLength, bytesPerLine);
    for (int row = 0; row < height; ++row) {
        const qsizetype offset = qsizetype(row) * bytesPerLine;
        if (offset + count > bytes.size())
            break;
        std::memcpy(image.scanLine(row), bytes.constData() + offset, size_t(count));
    }
    adoptImage(self, std::move(image));
}

ScriptImage fromData(const QByteArray &bytes, const luabind::object &format, lua_State *L)
{
    return readData(L, bytes, formatName(format));
}

ScriptImage fromDataGuessed(const QByteArray &bytes, lua_State *L)
{
    return readData(L, bytes, QByteArray());
}

bool isNull(const ScriptImage &image) { return image.isNull(); }
bool isAllGray(const ScriptImage &image) { return image.allGray(); }

// The pixels copied out, then a byte table of them: a Lua value (16 bytes)
// for each byte.
QByteArray bits(const ScriptImage &image, lua_State *L)
{
    if (image.isNull())
        return QByteArray();
    luaRequireMemory(L, 17 * qint64(image.sizeInBytes()));
    return QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
}

double byteCount(const ScriptImage &image) { return double(image.sizeInBytes()); }
int bytesPerLine(const ScriptImage &image) { return int(image.bytesPerLine()); }
double cacheKey(const ScriptImage &image) { return double(image.cacheKey()); }
int colorCount(const ScriptImage &image) { return image.colorCount(); }
// Indexed images hold at most 256 colours; other formats none.
void setColorCount(ScriptImage &image, int count)
{
    if (image.depth() <= 8 && !image.isNull() && count >= 0 && count <= 256)
        image.setColorCount(count);
}

// QImage reads past its colour table for an index it does not hold.
unsigned colorAt(const ScriptImage &image, int index)
{
    return index >= 0 && index < image.colorCount() ? image.color(index) : 0u;
}

void setColorAt(ScriptImage &image, int index, unsigned rgb)
{
    if (index >= 0 && index < image.colorCount())
        image.setColor(index, rgb);
}

luabind::object colorTable(const ScriptImage &image, lua_State *L)
{
    luabind::object table = luabind::newtable(L);
    const QList<QRgb> colors = image.colorTable();
    for (int i = 0; i < colors.size(); ++i)
        table[i + 1] = double(colors.at(i));
    return table;
}

void setColorTable(ScriptImage &image, const luabind::object &table)
{
    const QList<QRgb> colors = luaColorTable(table);
    if (image.depth() <= 8 && !image.isNull() && colors.size() <= 256)
        image.setColorTable(colors);
}

int depth(const ScriptImage &image) { return image.depth(); }
int dotsPerMeterX(const ScriptImage &image) { return image.dotsPerMeterX(); }
int dotsPerMeterY(const ScriptImage &image) { return image.dotsPerMeterY(); }
void setDotsPerMeterX(ScriptImage &image, int value) { image.setDotsPerMeterX(value); }
void setDotsPerMeterY(ScriptImage &image, int value) { image.setDotsPerMeterY(value); }
int format(const ScriptImage &image) { return int(image.format()); }
bool hasAlphaChannel(const ScriptImage &image) { return image.hasAlphaChannel(); }
int height(const ScriptImage &image) { return image.height(); }
int width(const ScriptImage &image) { return image.width(); }
bool isGrayscale(const ScriptImage &image) { return image.isGrayscale(); }
QPoint offset(const ScriptImage &image) { return image.offset(); }
void setOffset(ScriptImage &image, const QPoint &offset) { image.setOffset(luaPoint(offset)); }
QRect rect(const ScriptImage &image) { return image.rect(); }
QStringList textKeys(const ScriptImage &image) { return image.textKeys(); }

// Every member making an image checks the size of its result (and the
// state's budget) before Qt allocates it.
void checkSameSize(lua_State *L, const QImage &image, QImage::Format format)
{
    checkNewScriptImage(L, image.width(), image.height(), format);
}

Qt::ImageConversionFlags conversionFlags(double flags)
{
    return luaFlags<Qt::ImageConversionFlags>(flags, QLuaFlagBits::imageConversion, "image conversion flags");
}

ScriptImage convert(const ScriptImage &image, double format, double flags, lua_State *L)
{
    const QImage::Format checked = imageFormat(format);
    const Qt::ImageConversionFlags conversion = conversionFlags(flags);
    if (image.isNull())
        return ScriptImage();
    checkSameSize(L, image, checked);
    return image.convertToFormat(checked, conversion);
}

ScriptImage convertDefault(const ScriptImage &image, double format, lua_State *L)
{
    return convert(image, format, double(Qt::AutoColor), L);
}

ScriptImage convertWithColors(const ScriptImage &image, double format, const luabind::object &table, double flags,
                              lua_State *L)
{
    const QImage::Format checked = imageFormat(format);
    const Qt::ImageConversionFlags conversion = conversionFlags(flags);
    const QList<QRgb> colors = luaColorTable(table);
    // Only indexed targets take a colour table (an empty one would leave
    // every pixel without a colour); the others convert as without one, as
    // in Qt.
    if (image.isNull())
        return ScriptImage();
    checkSameSize(L, image, checked);
    if (checked != QImage::Format_Indexed8 && checked != QImage::Format_Mono && checked != QImage::Format_MonoLSB)
        return image.convertToFormat(checked, conversion);
    if (colors.isEmpty() || colors.size() > 256)
        return ScriptImage();
    return image.convertToFormat(checked, colors, conversion);
}

ScriptImage convertWithColorsDefault(const ScriptImage &image, double format, const luabind::object &table,
                                     lua_State *L)
{
    return convertWithColors(image, format, table, double(Qt::AutoColor), L);
}

// A copy has the size asked for, also where it reaches past the image (the
// pixels outside are zero).
ScriptImage copyOf(const ScriptImage &image, const QRect &r, lua_State *L)
{
    if (image.isNull())
        return ScriptImage();
    if (r.isNull()) {
        checkSameSize(L, image, image.format());
        return image.copy();
    }
    checkNewScriptImage(L, r.width(), r.height(), image.format());
    return image.copy(r);
}
ScriptImage copyRect(const ScriptImage &image, const QRect &r, lua_State *L) { return copyOf(image, luaRect(r), L); }
ScriptImage copyNumbers(const ScriptImage &image, QLuaCoordinate x, QLuaCoordinate y, QLuaCoordinate w,
                        QLuaCoordinate h, lua_State *L)
{
    return copyOf(image, luaRect(x, y, w, h), L);
}
ScriptImage copyAll(const ScriptImage &image, lua_State *L) { return copyOf(image, QRect(), L); }

// A mask is one bit a pixel, worked out from a 32-bit copy of the image.
void checkMask(lua_State *L, const QImage &image)
{
    checkSameSize(L, image, QImage::Format_MonoLSB);
    if (image.depth() != 32)
        checkSameSize(L, image, QImage::Format_ARGB32);
}
ScriptImage alphaMask(const ScriptImage &image, double flags, lua_State *L)
{
    const Qt::ImageConversionFlags conversion = conversionFlags(flags);
    checkMask(L, image);
    return image.createAlphaMask(conversion);
}
ScriptImage alphaMaskDefault(const ScriptImage &image, lua_State *L) { return alphaMask(image, 0, L); }
ScriptImage heuristicMask(const ScriptImage &image, bool clipTight, lua_State *L)
{
    checkMask(L, image);
    return image.createHeuristicMask(clipTight);
}
ScriptImage heuristicMaskDefault(const ScriptImage &image, lua_State *L) { return heuristicMask(image, true, L); }
ScriptImage colorMask(const ScriptImage &image, unsigned rgb, double mode, lua_State *L)
{
    const Qt::MaskMode checked = luaEnum(mode, Qt::MaskInColor, Qt::MaskOutColor, "mask mode");
    checkMask(L, image);
    return image.createMaskFromColor(rgb, checked);
}
ScriptImage colorMaskDefault(const ScriptImage &image, unsigned rgb, lua_State *L)
{
    return colorMask(image, rgb, 0, L);
}

void fillValue(ScriptImage &image, unsigned value) { image.fill(value); }
void fillColor(ScriptImage &image, const QColor &color) { image.fill(color); }

void invert(ScriptImage &image, double mode)
{
    image.invertPixels(luaEnum(mode, QImage::InvertRgb, QImage::InvertRgba, "invert mode"));
}
void invertDefault(ScriptImage &image) { image.invertPixels(); }

// The image read takes the place of the old one, charged in its place.
bool replaceWith(ScriptImage &image, const ScriptImage &loaded, lua_State *L)
{
    if (loaded.isNull())
        return false;
    image = loaded;
    image.chargeTo(L);
    return true;
}
bool load(ScriptImage &image, const QString &fileName, const luabind::object &format, lua_State *L)
{
    return replaceWith(image, readFile(L, fileName, formatName(format)), L);
}
bool loadGuessed(ScriptImage &image, const QString &fileName, lua_State *L)
{
    return replaceWith(image, readFile(L, fileName, QByteArray()), L);
}
bool loadFromData(ScriptImage &image, const QByteArray &bytes, const luabind::object &format, lua_State *L)
{
    return replaceWith(image, readData(L, bytes, formatName(format)), L);
}
bool loadFromDataGuessed(ScriptImage &image, const QByteArray &bytes, lua_State *L)
{
    return replaceWith(image, readData(L, bytes, QByteArray()), L);
}

ScriptImage mirrored(const ScriptImage &image, bool horizontal, bool vertical, lua_State *L)
{
    checkSameSize(L, image, image.format());
    return image.mirrored(horizontal, vertical);
}
ScriptImage mirroredHorizontal(const ScriptImage &image, bool horizontal, lua_State *L)
{
    return mirrored(image, horizontal, true, L);
}
ScriptImage mirroredDefault(const ScriptImage &image, lua_State *L) { return mirrored(image, false, true, L); }

unsigned pixelAt(const ScriptImage &image, QLuaCoordinate x, QLuaCoordinate y)
{
    return image.valid(x, y) ? image.pixel(x, y) : 0u;
}
unsigned pixelAtPoint(const ScriptImage &image, const QPoint &p) { return pixelAt(image, p.x(), p.y()); }
int pixelIndexAt(const ScriptImage &image, QLuaCoordinate x, QLuaCoordinate y)
{
    return image.valid(x, y) && image.depth() <= 8 ? image.pixelIndex(x, y) : -1;
}
int pixelIndexAtPoint(const ScriptImage &image, const QPoint &p) { return pixelIndexAt(image, p.x(), p.y()); }

// An indexed image takes an index it has a colour for; QImage would write
// any byte and warn.
void setPixelAt(ScriptImage &image, QLuaCoordinate x, QLuaCoordinate y, unsigned value)
{
    if (!image.valid(x, y))
        return;
    if (image.depth() <= 8 && value >= unsigned(qMax(image.colorCount(), image.depth() == 8 ? 256 : 2)))
        return;
    image.setPixel(x, y, value);
}
void setPixelAtPoint(ScriptImage &image, const QPoint &p, unsigned value) { setPixelAt(image, p.x(), p.y(), value); }

ScriptImage swapped(const ScriptImage &image, lua_State *L)
{
    checkSameSize(L, image, image.format());
    return image.rgbSwapped();
}

// Written beside the old file and put in its place once whole, so that a
// failed write (a full disk) says false and leaves the old file; the format
// comes from the name's suffix when not given, as QImage::save does. The new
// file is made, filled and put in place through the folder the guard judged
// (never by name again), and removed there when anything failed.
bool saveNamed(const QImage &image, const QString &fileName, QByteArray name, int quality)
{
    if (image.isNull())
        return false;
    if (name.isEmpty())
        name = QFileInfo(fileName).suffix().toLower().toLatin1();
    ScriptMadeFile made;
    if (!made.makeBeside(fileName))
        return false;
    QFile file;
    const int fd = made.duplicate();
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        made.remove();
        return false;
    }
    QImageWriter writer(&file, name);
    writer.setQuality(quality);
    // A last flush that stops short (a full disk) must not count as whole.
    const bool written = writer.write(image) && file.flush() && file.error() == QFileDevice::NoError
                         && ::fsync(file.handle()) == 0;
    file.close();
    if (!written || !made.commit()) {
        made.remove();
        return false;
    }
    return true;
}
bool save(const ScriptImage &image, const QString &fileName, const luabind::object &format, int quality)
{
    return saveNamed(image, fileName, formatName(format), quality);
}
bool saveFormat(const ScriptImage &image, const QString &fileName, const luabind::object &format)
{
    return save(image, fileName, format, -1);
}
bool saveGuessed(const ScriptImage &image, const QString &fileName)
{
    return saveNamed(image, fileName, QByteArray(), -1);
}

Qt::AspectRatioMode aspect(double mode)
{
    return luaEnum(mode, Qt::IgnoreAspectRatio, Qt::KeepAspectRatioByExpanding, "aspect ratio mode");
}
Qt::TransformationMode transform(double mode)
{
    return luaEnum(mode, Qt::FastTransformation, Qt::SmoothTransformation, "transformation mode");
}

// The format of a transformed image: a smooth transformation of an image of
// fewer than 32 bits a pixel gives 32 bits.
QImage::Format transformedFormat(const QImage &image, Qt::TransformationMode mode)
{
    if (mode == Qt::SmoothTransformation && image.depth() < 32)
        return QImage::Format_ARGB32;
    return image.format();
}

// The size QImage::scaled gives (QSize::scaled, then at least 1 x 1), in 64
// bits: the expanding mode can ask for far more than the target.
void scaledResultSize(const QImage &image, const QSize &target, Qt::AspectRatioMode mode, qint64 &w, qint64 &h)
{
    w = target.width();
    h = target.height();
    if (mode != Qt::IgnoreAspectRatio && image.width() > 0 && image.height() > 0) {
        const qint64 rw = qint64(target.height()) * image.width() / image.height();
        const bool useHeight = mode == Qt::KeepAspectRatio ? rw <= target.width() : rw >= target.width();
        if (useHeight)
            w = rw;
        else
            h = qint64(target.width()) * image.height() / image.width();
    }
    w = qMax<qint64>(w, 1);
    h = qMax<qint64>(h, 1);
}

ScriptImage scaledSize3(const ScriptImage &image, const QSize &size, double a, double t, lua_State *L)
{
    const Qt::AspectRatioMode aspectMode = aspect(a);
    const Qt::TransformationMode transformMode = transform(t);
    const QSize target = luaSize(size);
    if (image.isNull() || target.isEmpty())
        return ScriptImage();
    qint64 w = 0;
    qint64 h = 0;
    scaledResultSize(image, target, aspectMode, w, h);
    checkNewScriptImage(L, w, h, transformedFormat(image, transformMode));
    return image.scaled(target, aspectMode, transformMode);
}
ScriptImage scaledSize2(const ScriptImage &image, const QSize &size, double a, lua_State *L)
{
    return scaledSize3(image, size, a, 0, L);
}
ScriptImage scaledSize(const ScriptImage &image, const QSize &size, lua_State *L)
{
    return scaledSize3(image, size, 0, 0, L);
}
ScriptImage scaled4(const ScriptImage &image, QLuaCoordinate w, QLuaCoordinate h, double a, double t, lua_State *L)
{
    return scaledSize3(image, QSize(w, h), a, t, L);
}
ScriptImage scaled3(const ScriptImage &image, QLuaCoordinate w, QLuaCoordinate h, double a, lua_State *L)
{
    return scaled4(image, w, h, a, 0, L);
}
ScriptImage scaled2(const ScriptImage &image, QLuaCoordinate w, QLuaCoordinate h, lua_State *L)
{
    return scaled4(image, w, h, 0, 0, L);
}
// The other side keeps the image's proportions (as QImage works it out).
ScriptImage toHeight(const ScriptImage &image, QLuaCoordinate h, double t, lua_State *L)
{
    const Qt::TransformationMode transformMode = transform(t);
    if (image.isNull() || h <= 0)
        return ScriptImage();
    const double w = std::ceil(double(image.width()) * h / image.height());
    checkNewScriptImage(L, qint64(w), h, transformedFormat(image, transformMode));
    return image.scaledToHeight(h, transformMode);
}
ScriptImage toHeightDefault(const ScriptImage &image, QLuaCoordinate h, lua_State *L) { return toHeight(image, h, 0, L); }
ScriptImage toWidth(const ScriptImage &image, QLuaCoordinate w, double t, lua_State *L)
{
    const Qt::TransformationMode transformMode = transform(t);
    if (image.isNull() || w <= 0)
        return ScriptImage();
    const double h = std::ceil(double(image.height()) * w / image.width());
    checkNewScriptImage(L, w, qint64(h), transformedFormat(image, transformMode));
    return image.scaledToWidth(w, transformMode);
}
ScriptImage toWidthDefault(const ScriptImage &image, QLuaCoordinate w, lua_State *L) { return toWidth(image, w, 0, L); }

// A row outside the image reads as no bytes and takes none.
QByteArray scanLine(const ScriptImage &image, int row)
{
    if (image.isNull() || row < 0 || row >= image.height())
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(image.constScanLine(row)), image.bytesPerLine());
}

void setScanLine(ScriptImage &image, int row, const QByteArray &bytes)
{
    if (image.isNull() || row < 0 || row >= image.height())
        return;
    std::memcpy(image.scanLine(row), bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), image.bytesPerLine())));
}

// The texts stay with the image, charged with its pixels: what the new text
// takes is checked before it is stored.
void setText(ScriptImage &image, const QString &key, const QString &text, lua_State *L)
{
    luaRequireMemory(L, luaTextBytes(key) + luaTextBytes(text));
    image.setText(key, text);
    if (image.isCharged())
        image.chargeTo(L);
}
QString text(const ScriptImage &image, const QString &key) { return image.text(key); }
QString allText(const ScriptImage &image) { return image.text(); }
bool validXY(const ScriptImage &image, QLuaCoordinate x, QLuaCoordinate y) { return image.valid(x, y); }
bool validPoint(const ScriptImage &image, const QPoint &p) { return image.valid(luaPoint(p)); }

} // namespace

luabind::scope bindImage()
{
    return class_<ScriptImage>("Image")
        .def(constructor<>())
        .def("__init", &imageFromSize)
        .def("__init", &imageFromNumbers)
        .def("__init", &imageFromFile)
        .def("__init", &imageFromFileGuessed)
        .def("__init", &imageFromImage)
        .def("__init", &imageFromBytes)
        .def("__init", &imageFromRows)
        .def("isNull", &isNull)
        .def("isAllGray", &isAllGray)
        .def("getBits", &bits)
        .def("getByteCount", &byteCount)
        .def("color", &colorAt)
        .def("convertToFormat", &convert)
        .def("convertToFormat", &convertWithColors)
        .def("convertToFormat", &convertDefault)
        .def("convertToFormat", &convertWithColorsDefault)
        .def("copy", &copyRect)
        .def("copy", &copyNumbers)
        .def("copy", &copyAll)
        .def("createAlphaMask", &alphaMask)
        .def("createAlphaMask", &alphaMaskDefault)
        .def("createHeuristicMask", &heuristicMask)
        .def("createHeuristicMask", &heuristicMaskDefault)
        .def("createMaskFromColor", &colorMask)
        .def("createMaskFromColor", &colorMaskDefault)
        .def("fill", &fillValue)
        .def("fill", &fillColor)
        .def("invertPixels", &invert)
        .def("invertPixels", &invertDefault)
        .def("load", &load)
        .def("load", &loadGuessed)
        .def("loadFromData", &loadFromData)
        .def("loadFromData", &loadFromDataGuessed)
        .def("mirrored", &mirrored)
        .def("mirrored", &mirroredHorizontal)
        .def("mirrored", &mirroredDefault)
        .def("pixel", &pixelAtPoint)
        .def("pixel", &pixelAt)
        .def("pixelIndex", &pixelIndexAtPoint)
        .def("pixelIndex", &pixelIndexAt)
        .def("rgbSwapped", &swapped)
        .def("save", &save)
        .def("save", &saveFormat)
        .def("save", &saveGuessed)
        .def("scaled", &scaledSize)
        .def("scaled", &scaledSize2)
        .def("scaled", &scaledSize3)
        .def("scaled", &scaled2)
        .def("scaled", &scaled3)
        .def("scaled", &scaled4)
        .def("scaledToHeight", &toHeight)
        .def("scaledToHeight", &toHeightDefault)
        .def("scaledToWidth", &toWidth)
        .def("scaledToWidth", &toWidthDefault)
        .def("scanLine", &scanLine)
        .def("setScanLine", &setScanLine)
        .def("setColor", &setColorAt)
        .def("setPixel", &setPixelAtPoint)
        .def("setPixel", &setPixelAt)
        .def("setText", &setText)
        .def("text", &text)
        .def("text", &allText)
        .def("valid", &validPoint)
        .def("valid", &validXY)
        .property("null", &isNull)
        .property("allGray", &isAllGray)
        .property("bits", &bits)
        .property("byteCount", &byteCount)
        .property("bytesPerLine", &bytesPerLine)
        .property("cacheKey", &cacheKey)
        .property("colorCount", &colorCount, &setColorCount)
        .property("colorTable", &colorTable, &setColorTable)
        .property("depth", &depth)
        .property("dotsPerMeterX", &dotsPerMeterX, &setDotsPerMeterX)
        .property("dotsPerMeterY", &dotsPerMeterY, &setDotsPerMeterY)
        .property("format", &format)
        .property("hasAlphaChannel", &hasAlphaChannel)
        .property("height", &height)
        .property("isGrayscale", &isGrayscale)
        .property("offset", &offset, &setOffset)
        .property("rect", &rect)
        .property("textKeys", &textKeys)
        .property("width", &width)
        .scope[luabind::def("fromData", &fromData), luabind::def("fromData", &fromDataGuessed)];
}

QList<QRgb> luaColorTable(const luabind::object &table)
{
    QList<QRgb> colors;
    if (luabind::type(table) != LUA_TTABLE)
        return colors;
    for (int i = 1;; ++i) {
        luabind::object value = table[i];
        const int type = luabind::type(value);
        if (type == LUA_TNIL)
            break;
        if (type == LUA_TNUMBER)
            colors.append(QRgb(quint32(luaNumberToInt64(luabind::object_cast<double>(value)))));
    }
    return colors;
}

bool scriptImageSizeAllowed(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        return true;
    return width <= maxScriptImagePixels && height <= maxScriptImagePixels && width * height <= maxScriptImagePixels;
}

qint64 scriptImageBytes(qint64 width, qint64 height, QImage::Format format)
{
    if (width <= 0 || height <= 0 || format <= QImage::Format_Invalid || format >= QImage::NImageFormats)
        return 0;
    const qint64 depth = QImage::toPixelFormat(format).bitsPerPixel();
    return (width * depth + 31) / 32 * 4 * height;
}

void checkNewScriptImage(lua_State *L, qint64 width, qint64 height, QImage::Format format)
{
    if (!scriptImageSizeAllowed(width, height))
        raiseError(L, "Image: larger than 8192 x 8192 pixels in all");
    const qint64 bytes = scriptImageBytes(width, height, format);
    luaRequireMemory(L, bytes > 0 ? bytes + luaImageBlockBytes : 0);
}
