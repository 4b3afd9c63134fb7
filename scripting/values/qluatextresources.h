#ifndef QLUATEXTRESOURCES_H
#define QLUATEXTRESOURCES_H

// What Qt reads for a text a script gives it. Qt reads the files a rich text
// names itself (an image's source, a style sheet's link or import, a
// background image, a Markdown image), with QFile::readAll and, for a picture
// it could not take from there, QImage::load of the name: no file rule, no
// bound, a device read until memory runs out, a pipe waited on for ever. A
// widget's style sheet has the style read its url() names the same way when
// it paints. None of it passes a look at the run's clock or memory.
//
// So a script's text may name only what Qt takes from memory: a rich text
// names pictures and style sheets as data: URLs (a picture's must be one Qt
// can read, since Qt reads the name of one it cannot as a file), a style
// sheet only the program's own pictures (":/..."). A text naming anything
// else is refused before Qt sees it, with an error naming what it names:
// nothing is read at all. A script showing a picture of its own reads it
// through File, held to the file rule, bounded and charged, and gives it as
// a data: URL. A style sheet sets no property: a property is set through
// its member, which keeps the member's rules.

#include <QtGlobal>

class QString;
class QUrl;
class QVariant;

enum class QLuaTextSyntax {
    Html, // read by Qt as HTML (also a text that only might be: a label's format may change)
    Markdown, // read as Markdown, with the HTML inside it
    StyleSheet // a widget's style sheet
};

// The most pixels the pictures one text names may hold together (64 MB as
// Qt holds them, 4 bytes a pixel).
constexpr qint64 luaTextPicturePixelLimit = qint64(16) << 20;

// Whether text read as syntax names nothing Qt would read from a file or a
// device, nor pictures past luaTextPicturePixelLimit. The text is read by
// Qt's own reader (a document that records what Qt asks for and the
// pictures and backgrounds its formats name, answering a style sheet given
// as a data: URL as Qt does, so that what it names is read too), so no
// spelling (entities, case, quoting, nesting) hides a name; pictures are
// decoded by luaDecodePictureData and counted as decoded; a style sheet is
// read as Qt's CSS reader reads it (hex and character escapes, strings,
// comments) and more widely (every "url(" counts, in comments and strings
// too), and may set no property ("qproperty-..."): Qt would set it at
// polish past the member's rules. False and, in why when given, what the
// text names or sets and what it may do otherwise.
// pictureBytes, when given, gets the bytes the pictures it names take as
// Qt holds them.
bool luaTextResourcesSafe(const QString &text, QLuaTextSyntax syntax, QString *why = nullptr,
                          qint64 *pictureBytes = nullptr);

// The bytes the pictures text names take once Qt shows it (decoded, as Qt
// holds them), to be charged to the run while a widget keeps the text: 0 for
// a text naming no data: picture or one luaTextResourcesSafe refuses. Read
// as syntax; the text last judged by luaTextResourcesSafe is answered from
// that judgement, in its syntax, without decoding again.
qint64 luaTextPictureBytes(const QString &text, QLuaTextSyntax syntax = QLuaTextSyntax::Html);

// What a document of the program's own measuring or showing a script's
// text answers for a resource instead of reading a file: a picture given as
// a data: URL decoded by luaDecodePictureData (within
// luaTextPicturePixelLimit), one of the program's own (":/..." or
// "qrc:/...") decoded the same way, a style sheet given as a data: URL its
// text
// (what that one names is asked for here in turn); anything else a
// transparent picture of the size of Qt's placeholder (16 by 16) for a
// picture and an empty text otherwise. Never a null answer, after which Qt
// would read the name as a file.
QVariant luaInlineResource(int type, const QUrl &name);

#endif // QLUATEXTRESOURCES_H
