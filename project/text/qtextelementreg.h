#ifndef QTEXTELEMENTREG_H
#define QTEXTELEMENTREG_H

#include "text/qtextelement.h"

#include <QList>

// A line recogniser: which first characters its lines may start with, which
// token sequences it accepts, and the element it makes.
//
// firstCharTest() packs a test kind in the low byte and up to three
// characters in bytes 1 to 3:
//   0, >8  never               1  always            2  decimal digit or '-'
//   3      c1                  4  c1 or c2          5  c1, c2 or c3
//   6..8   like 3..5, each letter also in lower case (the descriptor holds it
//          upper case; the test also takes the code 32 above it)
class QTextElementReg
{
public:
    virtual ~QTextElementReg();
    virtual QTextElementType type() const = 0;
    virtual QTextElementSubType subType() const;
    virtual quint32 firstCharTest() const = 0;
    // Whether the line may still be of this kind after the token at position
    // stage. The end token (code 1, empty text) follows the last token; a
    // recogniser must accept it once its line is complete.
    virtual bool match(int stage, const QElementToken &token) = 0;
    // Whether, from the token at position stage on, match() accepts every
    // token (the end token too) and the element reads none of them, so that
    // a line this recogniser alone still takes need not be read further.
    // Never by default.
    virtual bool acceptsRestFrom(int stage) const;
    virtual QTextElement *create() = 0;
    // Whether an element already on a line that this recogniser accepts may
    // stay there, read again, instead of being replaced: by default when
    // type and subtype agree.
    virtual bool sameKind(const QTextElement *element) const;

    quint64 kindKey() const;
    static quint64 kindKey(int type, int subType);
    static bool firstCharPasses(quint32 descriptor, QChar ch);
};

// The program-wide registry. The order of registration breaks ties between
// recognisers that accept the same line: the first registered wins.
void registerTextElement(QTextElementReg *reg);
void clearElementRegistry();
const QList<QTextElementReg *> &textElementRegistry();
// Changes whenever the registry does, so documents can cache their candidates.
quint64 textElementRegistryGeneration();

#endif // QTEXTELEMENTREG_H
