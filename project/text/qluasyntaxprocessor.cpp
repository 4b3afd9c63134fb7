/*
 * Binds a document to the Lua language and its table, leaves each line to the base class and owns
 * the outline that hierarchy() lends out.
 */
#include "text/qluasyntaxprocessor.h"

#include "text/qluasyntaxproperties.h"

QLuaSyntaxProcessor::QLuaSyntaxProcessor(QTextDocument *document, QLuaSyntaxProperties *table)
    : QSyntaxProcessor(document, Lua, table)
{
}

QLuaSyntaxProcessor::~QLuaSyntaxProcessor() = default;

QSyntaxHierarchy *QLuaSyntaxProcessor::hierarchy()
{
    return &m_hierarchy;
}

void QLuaSyntaxProcessor::highlightBlock(const QString &text)
{
    QSyntaxProcessor::highlightBlock(text);
}
