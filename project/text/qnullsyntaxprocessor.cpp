/*
 * Processes plain text without a language table, passing each line to the base class.
 */
#include "text/qnullsyntaxprocessor.h"

QNullSyntaxProcessor::QNullSyntaxProcessor(QTextDocument *document)
    : QSyntaxProcessor(document, PlainText, nullptr)
{
}

QNullSyntaxProcessor::~QNullSyntaxProcessor() = default;

QSyntaxHierarchy *QNullSyntaxProcessor::hierarchy()
{
    return &m_hierarchy;
}

void QNullSyntaxProcessor::highlightBlock(const QString &text)
{
    QSyntaxProcessor::highlightBlock(text);
    // Set after the base call so that 0 is the state that stays, the same for every line.
    setCurrentBlockState(0);
}
