/*
 * Highlights Lua text through the base class alone, adding no step of its own.
 */
#include "text/qluaplainprocessor.h"

#include "text/qluasyntaxproperties.h"

QLuaPlainProcessor::QLuaPlainProcessor(QTextDocument *document, QLuaSyntaxProperties *table)
    : QSyntaxProcessor(document, Lua, table)
{
}

QLuaPlainProcessor::~QLuaPlainProcessor() = default;

QSyntaxHierarchy *QLuaPlainProcessor::hierarchy()
{
    // Points into this processor: callers must neither delete it nor keep it longer.
    return &m_hierarchy;
}

void QLuaPlainProcessor::highlightBlock(const QString &text)
{
    QSyntaxProcessor::highlightBlock(text);
}
