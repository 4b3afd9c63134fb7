/*
 * Turns an element's line into document positions, edits that line, and walks the chain of
 * elements either way. Positions are looked up from the block number on every call, so they stay
 * right after edits elsewhere in the text. Both edits go through the owner's one editCursor and
 * may raise its suppressCount around the change. The walks pass over elements whose valid is
 * false, which can still be linked.
 */
#include "text/qtextelement.h"

#include "text/qelementtexteditor.h"

#include <QTextDocument>

QTextElement::QTextElement() = default;

QTextElement::~QTextElement() = default;

uint QTextElement::flags() const
{
    // Type values start at 8, so the low flag bits never collide with them: a Parameter gives 16 |
    // 1 = 17.
    return uint(type()) | LineElement;
}

QTextElementSubType QTextElement::subType() const
{
    return QTextElementSubType::None;
}

int QTextElement::firstBlockNumber() const
{
    return firstBlock.blockNumber();
}

int QTextElement::lastBlockNumber() const
{
    // An element covers one line unless a subclass overrides this; endPosition() follows the
    // override.
    return firstBlock.blockNumber();
}

int QTextElement::startPosition() const
{
    if (!owner)
        return -1;
    const QTextBlock block = owner->document->findBlockByNumber(firstBlockNumber());
    // A number that finds no block, such as the -1 of an invalid firstBlock, gives -1.
    return block.isValid() ? block.position() : -1;
}

int QTextElement::endPosition() const
{
    if (!owner)
        return -1;
    QTextDocument *doc = owner->document;
    const QTextBlock block = doc->findBlockByNumber(lastBlockNumber());
    // A block's length counts its separator, so the end is normally the start of the next line.
    // The last block has no next line and stops at the highest cursor position: in "ab", "cd" the
    // ends are 0 + 3 = 3 and 6 - 1 = 5.
    if (!block.isValid() || block == doc->lastBlock())
        return doc->characterCount() - 1;
    return block.position() + block.length();
}

void QTextElement::select(QElementCursor &c) const
{
    if (!owner)
        return;
    c.editor = owner;
    c.cursor = QTextCursor(owner->document);
    c.cursor.setPosition(startPosition());
    c.cursor.setPosition(endPosition(), QTextCursor::KeepAnchor);
}

void QTextElement::setLineText(const QString &text, bool reanalyse)
{
    QElementTextEditor *editor = owner;
    if (!editor || !firstBlock.isValid())
        return;
    QElementCursor &c = editor->editCursor;
    const int start = firstBlock.position();
    c.cursor.setPosition(start);
    // One less than the length keeps the separator out of the selection, so the new text does not
    // join this line to the next.
    c.cursor.setPosition(start + firstBlock.length() - 1, QTextCursor::KeepAnchor);
    if (!reanalyse)
        ++editor->suppressCount;
    editor->insertText(c, text);
    if (!reanalyse)
        --editor->suppressCount;
}

void QTextElement::remove(bool)
{
    QElementTextEditor *editor = owner;
    if (!editor)
        return;
    QElementCursor &c = editor->editCursor;
    select(c);
    // Read before the removal, which collapses the selection and would lose the range that
    // contentsChanged() is given.
    const int s = c.cursor.selectionStart();
    const int e = c.cursor.selectionEnd();
    ++editor->suppressCount;
    c.cursor.removeSelectedText();
    --editor->suppressCount;
    // The analysis reports this element Removed and releases it: nothing of
    // this object may be used after the call.
    editor->contentsChanged(s, e - s + 1, 0);
}

QTextElement *QTextElement::previousValid() const
{
    for (QTextElement *e = previous; e; e = e->previous) {
        if (e->valid)
            return e;
    }
    return nullptr;
}

QTextElement *QTextElement::nextValid() const
{
    for (QTextElement *e = next; e; e = e->next) {
        if (e->valid)
            return e;
    }
    return nullptr;
}

namespace {

// The walk ends at a valid element whose flags meet the stop bits: any of
// them when the high bit of stop is set, all of them otherwise.
inline bool stopsAt(uint flags, uint stop)
{
    // The high bit only picks the mode: 0x80000006 stops at either GroupHeader or ParamGroup, 6
    // only where both are set, and 0 never stops.
    const uint bits = stop & 0x7FFFFFFFu;
    if (!bits)
        return false;
    if (stop & 0x80000000u)
        return (flags & bits) != 0;
    return (flags & bits) == bits;
}

// The first valid element after from along step whose flags hold all of
// mask; null when one matching stop comes first or the chain ends.
QTextElement *findAlong(const QTextElement *from, QTextElement *QTextElement::*step, uint mask, uint stop)
{
    for (QTextElement *e = from->*step; e; e = e->*step) {
        if (!e->valid)
            continue;
        const uint f = e->flags();
        // Tested before the stop bits, so an element meeting both is returned. A mask of 0 takes
        // the first valid element.
        if ((f & mask) == mask)
            return e;
        if (stopsAt(f, stop))
            return nullptr;
    }
    return nullptr;
}

} // namespace

QTextElement *QTextElement::findPrevious(uint mask, uint stop) const
{
    return findAlong(this, &QTextElement::previous, mask, stop);
}

QTextElement *QTextElement::findNext(uint mask, uint stop) const
{
    return findAlong(this, &QTextElement::next, mask, stop);
}

QTextElement *QTextElement::findPreviousOf(int type, int subType) const
{
    for (QTextElement *e = previous; e; e = e->previous) {
        // Compares type and subtype for equality, not as bits, and has no stop condition: without
        // a match it reads to the chain's start.
        if (e->valid && int(e->type()) == type && int(e->subType()) == subType)
            return e;
    }
    return nullptr;
}

QTextElement *QTextElement::findNextOf(int type, int subType) const
{
    for (QTextElement *e = next; e; e = e->next) {
        if (e->valid && int(e->type()) == type && int(e->subType()) == subType)
            return e;
    }
    return nullptr;
}
