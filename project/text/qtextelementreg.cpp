/*
 * Keeps the program's list of line recognisers and supplies their default answers. Registering or
 * clearing advances a generation number, by which a caller can tell that candidates it cached are
 * out of date. The list owns its recognisers from registration until it is cleared.
 */
#include "text/qtextelementreg.h"

namespace {

QList<QTextElementReg *> &registry()
{
    // Built on first use, so registering during static initialisation works in whatever order
    // source files are initialised.
    static QList<QTextElementReg *> list;
    return list;
}

quint64 registryGeneration = 1;

} // namespace

QTextElementReg::~QTextElementReg() = default;

QTextElementSubType QTextElementReg::subType() const
{
    return QTextElementSubType::None;
}

bool QTextElementReg::acceptsRestFrom(int) const
{
    return false;
}

bool QTextElementReg::sameKind(const QTextElement *element) const
{
    return element->type() == type() && element->subType() == subType();
}

quint64 QTextElementReg::kindKey() const
{
    return kindKey(int(type()), int(subType()));
}

quint64 QTextElementReg::kindKey(int type, int subType)
{
    // The subtype fills the high half, so pairs never share a key: type 16 with subtype 1 gives
    // 0x100000010.
    return (quint64(quint32(subType)) << 32) | quint32(type);
}

bool QTextElementReg::firstCharPasses(quint32 descriptor, QChar ch)
{
    // Descriptor 0x4106 holds test 6 and c1 0x41, and so passes 'A' and 'a' (0x41 + 32).
    const uint c = ch.unicode();
    const uint c1 = (descriptor >> 8) & 0xFF;
    const uint c2 = (descriptor >> 16) & 0xFF;
    const uint c3 = (descriptor >> 24) & 0xFF;
    switch (descriptor & 0xFF) {
    case 1:
        return true;
    case 2:
        return (c >= '0' && c <= '9') || c == '-';
    case 3:
        return c == c1;
    case 4:
        return c == c1 || c == c2;
    case 5:
        return c == c1 || c == c2 || c == c3;
    case 6:
        return c == c1 || c == c1 + 32;
    case 7:
        return c == c1 || c == c1 + 32 || c == c2 || c == c2 + 32;
    case 8:
        return c == c1 || c == c1 + 32 || c == c2 || c == c2 + 32 || c == c3 || c == c3 + 32;
    default:
        return false;
    }
}

void registerTextElement(QTextElementReg *reg)
{
    // Null is ignored and leaves the generation as it was.
    if (!reg)
        return;
    registry().append(reg);
    ++registryGeneration;
}

void clearElementRegistry()
{
    QList<QTextElementReg *> &list = registry();
    // Pointers taken from the list earlier dangle after this.
    for (QTextElementReg *reg : list)
        delete reg;
    list.clear();
    ++registryGeneration;
}

const QList<QTextElementReg *> &textElementRegistry()
{
    return registry();
}

quint64 textElementRegistryGeneration()
{
    return registryGeneration;
}
