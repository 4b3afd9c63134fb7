#ifndef RESOLVEFILECASE_H
#define RESOLVEFILECASE_H

#include <QString>

// Engine content is written on Windows, where file names ignore case and may
// use backslashes: a DEF saying "KFM.SFF" or "Palettes\Default.act" means
// whatever entry of that name the folder holds, in any case.
//
// Returns `name` with every "\" turned into "/" and each of its path
// components replaced by the real directory entry it names, found without
// regard to case. An exact match is preferred; among several entries that
// differ only in case the first in name order wins. Resolution stops at the
// first component that matches nothing, leaving the rest as written. A
// relative name is resolved against `folder` and stays relative; an absolute
// name stays absolute. "." and ".." are kept as they are.
QString resolveFileCase(const QString &folder, const QString &name);

#endif // RESOLVEFILECASE_H
