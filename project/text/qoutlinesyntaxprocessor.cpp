/*
 * Ties engine-language text to a section outline held by value, so the pointer from hierarchy()
 * lives exactly as long as the processor and must not be deleted.
 */
#include "text/qoutlinesyntaxprocessor.h"

QOutlineSyntaxProcessor::QOutlineSyntaxProcessor(QTextDocument *document, QSyntaxProperties *properties)
    : QSyntaxProcessor(document, EngineLanguage, properties)
{
}

QOutlineSyntaxProcessor::~QOutlineSyntaxProcessor() = default;

QSyntaxHierarchy *QOutlineSyntaxProcessor::hierarchy()
{
    return &m_hierarchy;
}

void QOutlineSyntaxProcessor::refresh()
{
    rehighlight();
}

void QOutlineSyntaxProcessor::highlightBlock(const QString &text)
{
    QSyntaxProcessor::highlightBlock(text);
}
