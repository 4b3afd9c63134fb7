#ifndef QLUASYNTAXPROCESSOR_H
#define QLUASYNTAXPROCESSOR_H

#include "text/qluasyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"
#include "text/qtexteditorblockdata.h"

class QLuaSyntaxProperties;

// The highlighter of Lua texts (project scripts and the script editor): the
// numbers, strings, comments and reserved words of Lua (5.1 and goto), and the names the
// scripting interface lists as functions ("trigger" format) or classes
// ("controller" format). It records each line's brackets for the code
// editor's bracket matching, reports no problems and has an empty outline.
//
// Long strings ([[...]], [==[...]==]) and long comments (--[[...]]) may span
// lines: the block state carries the open one to the next line.
class QLuaSyntaxProcessor : public QSyntaxProcessor
{
    Q_OBJECT
public:
    // Token kinds of the lexer.
    enum Kind {
        EndOfLine = 0,
        OtherChar = 1,
        Name = 2,
        Number = 3,
        StringLiteral = 4,
        FirstReserved = 17, // "and" ... "while", in alphabetical order
        LastReserved = 38
    };

    // Block states: 0 nothing open at the line's end; otherwise the kind of the
    // open long bracket in the top bits and its level ("=" count) below.
    enum OpenLong { LongString = 1, LongComment = 2 };
    static int openLongState(int kind, int level) { return (kind << 16) | (level & 0xFFFF); }

    // properties: the name lists; may be null (only reserved words are coloured).
    QLuaSyntaxProcessor(QTextDocument *document, QLuaSyntaxProperties *properties);
    ~QLuaSyntaxProcessor() override;

    QSyntaxHierarchy *hierarchy() override;
    // Nothing to re-apply: the engine version does not concern Lua.
    void refresh() override;

    // Whether word is one of the 22 reserved words: Lua 5.1's and goto, which
    // the interpreter reserves (case-sensitive).
    static bool isReserved(QStringView word);

protected:
    void highlightBlock(const QString &text) override;

private:
    QLuaSyntaxHierarchy m_hierarchy;
    QList<Parenthesis> m_parentheses;
};

// Installs the Lua highlighter as the processor the model gives Lua texts.
void installLuaSyntaxProcessor();

#endif // QLUASYNTAXPROCESSOR_H
