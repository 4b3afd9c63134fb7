#include "text/qmugensyntaxprocessor.h"

#include "text/qmugensyntaxproperties.h"

QMugenSyntaxProcessor::QMugenSyntaxProcessor(QTextDocument *document, QMugenSyntaxProperties *table,
                                             bool check)
    : QSyntaxProcessor(document, EngineLanguage, table)
    , m_check(check)
{
}

QMugenSyntaxProcessor::~QMugenSyntaxProcessor() = default;

QSyntaxHierarchy *QMugenSyntaxProcessor::hierarchy()
{
    return &m_hierarchy;
}

void QMugenSyntaxProcessor::refresh()
{
    rehighlight();
}

void QMugenSyntaxProcessor::highlightBlock(const QString &text)
{
    QSyntaxProcessor::highlightBlock(text);
}
