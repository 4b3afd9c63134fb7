/*
 * Attaches the engine language to a document and picks its outline when the processor is built,
 * from an installed maker or else a plain section outline.
 */
#include "text/qmugensyntaxprocessor.h"

#include "text/qmugensyntaxproperties.h"
#include "text/qsectionoutline.h"

namespace {
// Read only in the constructor, so a change reaches processors built later and existing ones keep
// their outline.
QEngineOutlineMaker outlineMaker = nullptr;
}

void setEngineOutlineMaker(QEngineOutlineMaker maker)
{
    outlineMaker = maker;
}

QMugenSyntaxProcessor::QMugenSyntaxProcessor(QTextDocument *document, QMugenSyntaxProperties *table,
                                             bool check)
    : QSyntaxProcessor(document, EngineLanguage, table)
    , m_hierarchy(outlineMaker ? outlineMaker() : nullptr)
    , m_check(check)
{
    // Also covers a maker that returns null, so hierarchy() has an object to return.
    if (!m_hierarchy)
        m_hierarchy = std::make_unique<QSectionOutline>();
}

QMugenSyntaxProcessor::~QMugenSyntaxProcessor() = default;

QSyntaxHierarchy *QMugenSyntaxProcessor::hierarchy()
{
    return m_hierarchy.get();
}

void QMugenSyntaxProcessor::refresh()
{
    rehighlight();
}

void QMugenSyntaxProcessor::highlightBlock(const QString &text)
{
    QSyntaxProcessor::highlightBlock(text);
}
