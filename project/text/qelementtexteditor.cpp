#include "text/qelementtexteditor.h"

#include "text/qtextdoclayout.h"
#include "text/qtexteditorblockdata.h"
#include "text/qtextelementreg.h"
#include "text/qtokenizer.h"

#include <QTextDocument>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace {

QTextEditorBlockData *blockData(const QTextBlock &block)
{
    return dynamic_cast<QTextEditorBlockData *>(block.userData());
}

QTextEditorBlockData *ensureBlockData(QTextBlock block)
{
    QTextEditorBlockData *data = blockData(block);
    if (!data) {
        data = new QTextEditorBlockData;
        block.setUserData(data);
    }
    return data;
}

int clampedSum(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

using Candidates = QVarLengthArray<QTextElementReg *, 32>;

// Every candidate sees the token, the last registered first; those that
// refuse it drop out.
void offer(Candidates &candidates, int stage, const QElementToken &token)
{
    for (int i = candidates.size() - 1; i >= 0; --i) {
        if (!candidates[i]->match(stage, token))
            candidates.remove(i);
    }
}

} // namespace

QElementCursor::QElementCursor(QElementTextEditor *owner)
    : cursor(owner->document)
    , editor(owner)
{
}

QElementTextEditor::QElementTextEditor(bool connectChanges)
    : QFileWatchObject(nullptr)
{
    suppressCount = 1;
    document = new QTextDocument();
    if (connectChanges) {
        connect(document, &QTextDocument::contentsChange, this,
                &QElementTextEditor::contentsChanged);
    }
    // A change outside a block (typing, undo, redo, an edit of ours made
    // without one) or a save comes between two blocks: they stay apart.
    connect(document, &QTextDocument::contentsChange, this, [this]() {
        if (editDepth == 0)
            m_joinKey = 0;
    });
    // Only a save (or an undo back to it) marks the text unmodified. The
    // first edit of a text just opened marks it modified from inside its own
    // block: that must not part it from the next key of the same field.
    connect(document, &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (!modified)
            m_joinKey = 0;
    });
    installTextDocLayout(document);
    editCursor = QElementCursor(this);
    suppressCount = 0;
}

QElementTextEditor::~QElementTextEditor()
{
    ++suppressCount;
    while (firstElement) {
        QTextElement *e = firstElement;
        e->valid = true;
        ++e->generation;
        e->release();
        unlink(e);
        e->owner = nullptr;
        e->previous = nullptr;
        e->next = nullptr;
        e->firstBlock = QTextBlock();
    }
    delete document;
    document = nullptr;
}

void QElementTextEditor::enableElements(bool on, int type, int subType)
{
    const quint64 key = QTextElementReg::kindKey(type, subType);
    enabledKinds[key] += on ? 1 : -1;
    m_enabledRegsDirty = true;
}

bool QElementTextEditor::isEnabled(int type, int subType) const
{
    return enabledKinds.value(QTextElementReg::kindKey(type, subType)) > 0;
}

const QVector<QTextElementReg *> &QElementTextEditor::enabledRecognisers()
{
    const quint64 generation = textElementRegistryGeneration();
    if (m_enabledRegsDirty || generation != m_enabledRegistryGeneration) {
        m_enabledRegs.clear();
        for (QTextElementReg *reg : textElementRegistry()) {
            if (enabledKinds.value(reg->kindKey()) > 0)
                m_enabledRegs.append(reg);
        }
        m_enabledRegistryGeneration = generation;
        m_enabledRegsDirty = false;
    }
    return m_enabledRegs;
}

QTextElement *QElementTextEditor::elementAt(const QTextBlock &block)
{
    if (!block.isValid())
        return nullptr;
    QTextEditorBlockData *data = blockData(block);
    return data ? data->element() : nullptr;
}

QTextElementReg *QElementTextEditor::recognizeLine(const QTextBlock &block, QTokenizer &tok,
                                                   int code, QList<QElementToken> &tokens)
{
    return recognize(block, block.text(), tok, code, tokens);
}

QTextElementReg *QElementTextEditor::recognize(const QTextBlock &block, const QString &line,
                                               QTokenizer &tok, int code,
                                               QList<QElementToken> &tokens, bool whole)
{
    tokens.clear();
    Candidates candidates;
    {
        const QString first = tok.text();
        const QChar ch = first.isEmpty() ? QChar() : first.at(0);
        if (!ch.isNull() || tok.hasComment()) {
            for (QTextElementReg *reg : enabledRecognisers()) {
                if (QTextElementReg::firstCharPasses(reg->firstCharTest(), ch))
                    candidates.append(reg);
            }
        }
    }

    int stage = 0;
    int previousEnd = 0;
    while (!candidates.isEmpty() && code != QTokenizer::End) {
        // A header line of a megabyte (a whole DEF on one line) is read on
        // every key typed in it: once the remaining candidates take any rest
        // of the line, reading it would change nothing.
        if (!whole && stage > 0
            && std::all_of(candidates.cbegin(), candidates.cend(),
                           [stage](const QTextElementReg *reg) { return reg->acceptsRestFrom(stage); }))
            return candidates.first();
        QElementToken token;
        token.code = code;
        token.text = tok.text();
        // Only blanks stand between two tokens of a line. Counting back from
        // the tokenizer's position by the text's length would miss a
        // string's quotes, the 0 put before a leading '.' and the part of an
        // overlong token that was dropped.
        int start = previousEnd;
        while (start < line.size() && (line.at(start) == QLatin1Char(' ') || line.at(start) == QLatin1Char('\t')
                                       || line.at(start) == QLatin1Char('\r')))
            ++start;
        token.column = start;
        token.end = qMin(int(tok.position()), int(line.size()));
        previousEnd = token.end;
        tokens.append(token);
        offer(candidates, stage, token);
        code = tok.next();
        ++stage;
    }
    // Candidates that ran out while tokens remained decide the line: nothing.
    if (candidates.isEmpty())
        return nullptr;

    // A trailing comment is offered as a token of its own only when the line
    // stands directly above a group header (empty lines in between allowed):
    // that is what makes a comment line name the group below it.
    if (tok.hasComment()) {
        QTextBlock below = block.next();
        while (below.isValid() && below.length() <= 1)
            below = below.next();
        if (below.isValid() && document->characterAt(below.position()) == QLatin1Char('[')) {
            QElementToken token;
            token.code = QTokenizer::LineEnd;
            token.text = tok.comment();
            tokens.append(token);
            offer(candidates, stage, token);
            ++stage;
        }
    }
    QElementToken end;
    end.code = QTokenizer::LineEnd;
    offer(candidates, stage, end);

    if (tokens.isEmpty() || candidates.isEmpty())
        return nullptr;
    return candidates.first();
}

void QElementTextEditor::orphan(QTextElement *e, QList<QTextElementChange> &changes)
{
    if (!e->valid)
        return;
    e->valid = false;
    changes.append({QTextElementChangeKind::Removed, e});
}

void QElementTextEditor::orphanDeleted(QTextElement *e, QList<QTextElementChange> &changes)
{
    orphan(e, changes);
    // The line went with its block: a handle on it would reach freed text.
    e->firstBlock = QTextBlock();
}

void QElementTextEditor::insertAfter(QTextElement *e, QTextElement *after)
{
    if (after) {
        e->previous = after;
        e->next = after->next;
        if (after->next)
            after->next->previous = e;
        else
            m_lastElement = e;
        after->next = e;
    } else {
        e->previous = nullptr;
        e->next = firstElement;
        if (firstElement)
            firstElement->previous = e;
        else
            m_lastElement = e;
        firstElement = e;
    }
}

void QElementTextEditor::unlink(QTextElement *e)
{
    if (e->previous)
        e->previous->next = e->next;
    else if (firstElement == e)
        firstElement = e->next;
    if (e->next)
        e->next->previous = e->previous;
    else if (m_lastElement == e)
        m_lastElement = e->previous;
    e->previous = nullptr;
    e->next = nullptr;
}

void QElementTextEditor::releaseElement(QTextElement *e)
{
    // An element that another run already released is not ours any more.
    if (e->owner != this)
        return;
    e->valid = true;
    ++e->generation;
    e->release();
    unlink(e);
    e->owner = nullptr;
    e->firstBlock = QTextBlock();
}

QElementTextEditor::LineResult QElementTextEditor::analyseLine(QTextBlock block,
                                                                QList<QTextElementChange> &changes,
                                                                bool full, QTextElement *&above,
                                                                bool &aboveKnown)
{
    LineResult result;
    QTextEditorBlockData *data = ensureBlockData(block);
    QTextElement *old = data->element();
    if (old && (!old->valid || old->owner != this)) {
        // A record that lost track of its element; the line is analysed afresh.
        data->setElement(nullptr);
        old = nullptr;
    }

    const QString text = block.text();
    QTokenizer tok(text);
    const int code = tok.next();
    if (code == QTokenizer::End && !tok.hasComment()) {
        if (old && !full) {
            orphan(old, changes);
            data->setElement(nullptr);
            result.removed = true;
        }
        if (QTextElement *e = data->element()) {
            above = e;
            aboveKnown = true;
        }
        return result;
    }

    QTextElementReg *reg = recognize(block, text, tok, code, m_tokens, false);
    QTextElement *anchor = nullptr;
    bool stays = false;
    if (old) {
        if (reg && reg->sameKind(old)) {
            stays = true;
        } else {
            orphan(old, changes);
            data->setElement(nullptr);
            anchor = old;
            result.removed = true;
        }
    }

    if (reg && stays) {
        if (!full) {
            old->readTokens(m_tokens);
            changes.append({QTextElementChangeKind::Updated, old});
            result.updated = true;
        }
    } else if (reg) {
        QTextElement *el = reg->create();
        el->owner = this;
        el->firstBlock = block;
        el->valid = true;
        if (!anchor) {
            if (!aboveKnown) {
                for (QTextBlock b = block.previous(); b.isValid(); b = b.previous()) {
                    if (QTextElement *e = elementAt(b)) {
                        above = e;
                        break;
                    }
                }
                aboveKnown = true;
            }
            anchor = above;
        }
        insertAfter(el, anchor);
        data->setElement(el);
        el->readTokens(m_tokens);
        changes.append({QTextElementChangeKind::Added, el});
        result.added = true;
    }
    if (QTextElement *e = data->element()) {
        above = e;
        aboveKnown = true;
    }
    return result;
}

void QElementTextEditor::contentsChanged(int position, int charsRemoved, int charsAdded)
{
    if (suppressCount != 0)
        return;
    const QTextBlock start = document->findBlock(position);
    if (!start.isValid())
        return;

    QList<QTextElementChange> changes;
    bool changed = false;
    bool updatedAny = false;

    const int probe = clampedSum(qint64(position) + qMax(charsAdded, 0) + (charsRemoved > 0 ? 1 : 0));
    const QTextBlock endLine = document->findBlock(probe);
    const int endPos = endLine.isValid() ? endLine.position() + endLine.length()
                                         : document->characterCount();

    // Elements whose lines were deleted: their block records went with the
    // lines, so walk the element list against the lines that still carry one.
    if (charsRemoved >= 1 && firstElement) {
        QTextBlock stopLine;
        for (QTextBlock b = start.previous(); b.isValid(); b = b.previous()) {
            if (elementAt(b)) {
                stopLine = b;
                break;
            }
        }
        QTextBlock from;
        if (endLine.isValid()) {
            for (QTextBlock b = endLine.next(); b.isValid(); b = b.next()) {
                if (elementAt(b)) {
                    from = b;
                    break;
                }
            }
        }
        QTextElement *cur = nullptr;
        if (from.isValid()) {
            cur = elementAt(from);
        } else {
            // Deleting down to the end of the text may leave the last line
            // with the record of a line above the deleted ones, so the
            // elements of the deleted lines follow it in the list: the walk
            // starts at the tail of the list.
            from = document->lastBlock();
            cur = m_lastElement;
        }

        bool ranPastTop = true;
        for (QTextBlock b = from; b.isValid(); b = b.previous()) {
            if (QTextElement *e = elementAt(b)) {
                while (cur && cur != e) {
                    if (cur->valid) {
                        orphanDeleted(cur, changes);
                        changed = true;
                    }
                    cur = cur->previous;
                }
                if (cur)
                    cur = cur->previous;
            }
            if (stopLine.isValid() && b == stopLine) {
                ranPastTop = false;
                break;
            }
        }
        if (ranPastTop) {
            for (; cur; cur = cur->previous) {
                if (cur->valid) {
                    orphanDeleted(cur, changes);
                    changed = true;
                }
            }
        }
    }

    // A line with a trailing comment reads differently when the next
    // non-empty line starts with "[": that line may be the one just edited,
    // so the nearest non-empty line above the change is read again too.
    QTextBlock first = start;
    for (QTextBlock b = start.previous(); b.isValid(); b = b.previous()) {
        if (b.length() <= 1)
            continue;
        if (b.text().contains(QLatin1Char(';')))
            first = b;
        break;
    }

    QTextElement *above = nullptr;
    bool aboveKnown = false;
    for (QTextBlock b = first; b.isValid() && b.position() < endPos; b = b.next()) {
        const LineResult r = analyseLine(b, changes, false, above, aboveKnown);
        changed = changed || r.added || r.removed;
        updatedAny = updatedAny || r.updated;
    }

    if (changed || updatedAny)
        deliver(changes, changed);
}

void QElementTextEditor::analyseAll()
{
    QList<QTextElementChange> changes;
    bool changed = false;
    QTextElement *above = nullptr;
    bool aboveKnown = true; // the walk starts at the top: nothing lies above
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        const LineResult r = analyseLine(b, changes, true, above, aboveKnown);
        changed = changed || r.added || r.removed;
    }
    if (changed)
        deliver(changes, true);
}

void QElementTextEditor::deliver(QList<QTextElementChange> &changes, bool changed)
{
    elementsChanged(changes);
    for (const QTextElementChange &c : std::as_const(changes)) {
        if (c.kind == QTextElementChangeKind::Removed)
            releaseElement(c.element);
    }
    if (editDepth < 1)
        emit updated(changed);
    else
        pendingChange = pendingChange || changed;
}

void QElementTextEditor::beginEdit(quint64 joinKey)
{
    // Only the outermost block starts collecting, so that a nested block does
    // not forget what the outer one already changed.
    bool join = false;
    if (editDepth == 0) {
        pendingChange = false;
        join = joinKey != 0 && joinKey == m_joinKey;
        m_joinKey = joinKey;
    }
    ++editDepth;
    if (join)
        editCursor.cursor.joinPreviousEditBlock();
    else
        editCursor.cursor.beginEditBlock();
}

void QElementTextEditor::beginEditJoined(bool joinPrevious)
{
    if (editDepth == 0) {
        pendingChange = false;
        m_joinKey = 0;
    }
    ++editDepth;
    if (joinPrevious)
        editCursor.cursor.joinPreviousEditBlock();
    else
        editCursor.cursor.beginEditBlock();
}

void QElementTextEditor::endEdit()
{
    if (editDepth <= 0)
        return;
    // The document delivers the block's deferred change notification here;
    // every edit inside the block has been analysed already.
    ++suppressCount;
    editCursor.cursor.endEditBlock();
    --suppressCount;
    --editDepth;
    if (editDepth == 0)
        emit updated(pendingChange);
}

void QElementTextEditor::elementsChanged(QList<QTextElementChange> &changes)
{
    emit update(this, changes);
}

void QElementTextEditor::insertText(QElementCursor &c, const QString &text)
{
    const int s = c.cursor.selectionStart();
    const int e = c.cursor.selectionEnd();
    ++suppressCount;
    c.cursor.insertText(text);
    --suppressCount;
    // One more than the selection held, so the line after a pure insertion is
    // analysed as well and the search for deleted elements always runs.
    contentsChanged(s, e - s + 1, text.length());
}

void QElementTextEditor::removeText(QElementCursor &c)
{
    const int s = c.cursor.selectionStart();
    const int e = c.cursor.selectionEnd();
    ++suppressCount;
    c.cursor.removeSelectedText();
    --suppressCount;
    contentsChanged(s, e - s + 1, 0);
}

void QElementTextEditor::appendLine(const QString &text)
{
    editCursor.cursor.movePosition(QTextCursor::End);
    insertText(editCursor, QLatin1Char('\n') + text);
}

void QElementTextEditor::insertLineAfter(QTextElement *e, const QString &text, bool afterFirstLine)
{
    QTextBlock line;
    if (e && e->owner == this)
        line = document->findBlockByNumber(afterFirstLine ? e->firstBlock.blockNumber()
                                                          : e->lastBlockNumber());
    if (line.isValid() && line != document->lastBlock())
        editCursor.cursor.setPosition(line.position() + line.length() - 1);
    else
        editCursor.cursor.movePosition(QTextCursor::End);
    insertText(editCursor, QLatin1Char('\n') + text);
}

void QElementTextEditor::insertLineBefore(QTextElement *e, const QString &text, bool beforeOwnLine)
{
    int n = 0;
    if (e && e->owner == this)
        n = beforeOwnLine ? e->firstBlock.blockNumber() : e->firstBlockNumber();
    if (n > 0) {
        const QTextBlock line = document->findBlockByNumber(n);
        if (line.isValid()) {
            editCursor.cursor.setPosition(line.position() - 1);
            insertText(editCursor, QLatin1Char('\n') + text);
            return;
        }
    }

    // Text inserted at the very start splits the first line so that its
    // record stays with the new upper line; hand the element of the old first
    // line over to the line that now holds its text, so the element keeps
    // its identity as it does for insertions anywhere else.
    const QString inserted = text + QLatin1Char('\n');
    QTextEditorBlockData *firstData = blockData(document->firstBlock());
    QTextElement *moved = firstData ? firstData->element() : nullptr;
    editCursor.cursor.setPosition(0);
    ++suppressCount;
    insertText(editCursor, inserted);
    if (moved) {
        QTextBlock target = document->findBlock(inserted.length());
        QTextEditorBlockData *oldData = blockData(document->firstBlock());
        if (target.isValid() && target != document->firstBlock() && oldData
            && oldData->element() == moved) {
            oldData->setElement(nullptr);
            ensureBlockData(target)->setElement(moved);
            moved->firstBlock = target;
        }
    }
    --suppressCount;
    contentsChanged(0, 1, inserted.length());
}
