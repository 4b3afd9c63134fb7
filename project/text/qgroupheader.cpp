#include "text/qgroupheader.h"

#include "text/qelementtexteditor.h"
#include "text/qnamecomment.h"

#include <QTextDocument>

namespace {

// The topmost line of the run of comment lines directly above block, or the
// block itself when the line above is no comment line.
int leadingCommentLine(const QTextBlock &block)
{
    int result = block.blockNumber();
    for (QTextBlock b = block.previous(); b.isValid(); b = b.previous()) {
        if (!QGroupHeader::isCommentLine(b.text()))
            break;
        result = b.blockNumber();
    }
    return result;
}

} // namespace

uint QGroupHeader::flags() const
{
    return uint(type()) | GroupHeader;
}

bool QGroupHeader::isCommentLine(const QString &text)
{
    for (const QChar ch : text) {
        const ushort c = ch.unicode();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            return false;
        if (c == ';')
            return true;
    }
    return false;
}

int QGroupHeader::firstBlockNumber() const
{
    if (!firstBlock.isValid())
        return -1;
    return leadingCommentLine(firstBlock);
}

int QGroupHeader::lastBlockNumber() const
{
    if (!firstBlock.isValid())
        return -1;
    const QTextDocument *doc = firstBlock.document();
    QTextBlock b = firstBlock.next();
    while (b.isValid() && doc->characterAt(b.position()) != QLatin1Char('['))
        b = b.next();
    if (!b.isValid())
        return doc->blockCount();
    if (QTextElement *e = QElementTextEditor::elementAt(b))
        return e->firstBlockNumber() - 1;
    // An unrecognised "[" line still ends the group, together with the
    // comment lines that lead it.
    return leadingCommentLine(b) - 1;
}

QString QGroupHeader::name() const
{
    return nameComment ? nameComment->name() : QString();
}

void QGroupHeader::setName(const QString &name)
{
    QElementTextEditor *editor = owner;
    if (!editor)
        return;
    if (nameComment) {
        if (name.isEmpty()) {
            nameComment->remove(true);
        } else {
            QNameComment *comment = nameComment;
            comment->setLineText(QStringLiteral("; ") + name, false);
            comment->setName(name);
        }
        return;
    }
    if (name.isEmpty())
        return;
    const int headerLine = firstBlock.blockNumber();
    editor->insertLineBefore(this, QStringLiteral("; ") + name, true);
    // The new line stands where the header stood; the header moved one down.
    const QTextBlock line = editor->document->findBlockByNumber(headerLine);
    if (auto *comment = qobject_cast<QNameComment *>(QElementTextEditor::elementAt(line)))
        comment->setName(name);
}

void QGroupHeader::resetHeader()
{
    if (nameComment && nameComment->group == this)
        nameComment->group = nullptr;
    nameComment = nullptr;
}
