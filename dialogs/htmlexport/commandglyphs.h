#ifndef COMMANDGLYPHS_H
#define COMMANDGLYPHS_H

#include <QImage>
#include <QString>
#include <QStringList>

// The pictures of the command notation on an exported page: the buttons a,
// b, c, x, y, z and s, and the directions ub, uf, db, df, u, d, f and b2
// (back, named apart from the b button). Drawn by the program itself.
namespace CommandGlyphs {

// The fifteen names, which are also the picture files' base names.
QStringList names();
// The picture of a name; a null image for an unknown name.
QImage image(const QString &name);
// A notation ("~D, DF, F, x") as HTML: each direction and button becomes
// the picture of its name from folder (which ends in "/"), the two-letter
// directions taken before the single ones; everything else is escaped.
QString toHtml(const QString &notation, const QString &folder);

} // namespace CommandGlyphs

#endif // COMMANDGLYPHS_H
