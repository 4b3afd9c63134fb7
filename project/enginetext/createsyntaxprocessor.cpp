/*
 * Picks a syntax processor by language number: an installed factory is tried first, and the
 * built-in one is the fallback when there is none or it returns null.
 */
#include "enginetext/createsyntaxprocessor.h"

#include "text/qluaplainprocessor.h"
#include "text/qnullsyntaxprocessor.h"
#include "text/qoutlinesyntaxprocessor.h"
#include "enginetext/qsyntaxtexteditor.h"

namespace {
// Indexed by the language number itself; setSyntaxProcessorFactory() admits only 1 and 2, so slot
// 0 stays null.
SyntaxProcessorFactory factories[3] = {nullptr, nullptr, nullptr};
}

void setSyntaxProcessorFactory(int language, SyntaxProcessorFactory factory)
{
    if (language == 1 || language == 2)
        factories[language] = factory;
}

QSyntaxProcessor *createSyntaxProcessor(int language, QTextDocument *document)
{
    if ((language == 1 || language == 2) && factories[language]) {
        if (QSyntaxProcessor *processor = factories[language](document))
            return processor;
    }
    switch (language) {
    case 1:
        return new QOutlineSyntaxProcessor(document, mugenSyntaxProperties());
    case 2:
        return new QLuaPlainProcessor(document, luaSyntaxProperties());
    default:
        return new QNullSyntaxProcessor(document);
    }
}
