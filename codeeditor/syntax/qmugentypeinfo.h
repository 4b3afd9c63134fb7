#ifndef QMUGENTYPEINFO_H
#define QMUGENTYPEINFO_H

#include <QString>

// The one numbering of the value forms of parameters (0 to 24) and of the
// argument forms of triggers (25 to 32, with 10, 11, 13 and 24 shared); 33
// means no form at all. The checks switch on these numbers.
enum QMugenValueType : int {
    TypeInt = 0,
    TypeInt2 = 1,
    TypeInt3 = 2,
    TypeIntN = 3,
    TypeIntFloat3 = 4,
    TypeIntFloat3Opt = 5,
    TypeFloat = 6,
    TypeFloat2 = 7,
    TypeFloat2Opt = 8,
    TypeFloat3 = 9,
    TypeExp = 10,
    TypeExp2 = 11,
    TypeExp2Value = 12,
    TypeExp3 = 13,
    TypeExp4 = 14,
    TypeExpN = 15,
    TypeExp2Opt = 16,
    TypeExp3Nil = 17,
    TypeString = 18,
    TypeStrExp = 19,
    TypeStrExp2 = 20,
    TypeStrExp2Nil = 21,
    TypeExpStr = 22,
    TypeExpStrExp2 = 23,
    TypeValue = 24,
    TypeNilExp = 25,
    TypeExpOpt = 26,
    TypeOpInt = 27,
    TypeOpInt2 = 28,
    TypeOp2Int2 = 29,
    TypeOpStr = 30,
    TypeValueEq = 31,
    TypeConst = 32,
    TypeNone = 33
};

// How a written name selects a table entry: by its key ignoring case (None),
// by its key followed by a parenthesised expression (IdExp), or by the
// entry's pattern as a regular expression ignoring case (RegExp).
enum QMugenValueFormat : int { FormatNone = 0, FormatIdExp = 1, FormatRegExp = 2 };

// The description of one parameter or trigger. Versions are packed as
// readVersion() packs them; 0 means "no version".
struct QMugenTypeInfo
{
    QMugenValueType type = TypeNone;
    QMugenValueFormat format = FormatNone;
    qint32 minVersion = 0;
    qint32 deprecatedVersion = 0;
    // The text shown in deprecation messages; empty when not deprecated.
    QString deprecated;
    // The "max" count of an "intn", the value pattern of the types that take
    // one, or the name pattern of a RegExp entry; empty otherwise.
    QString pattern;
    // False for a trigger that belongs to no player (math functions and
    // constants): no redirection may stand before it.
    bool redirectable = true;
};

#endif // QMUGENTYPEINFO_H
