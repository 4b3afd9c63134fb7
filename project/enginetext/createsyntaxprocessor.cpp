#include "enginetext/createsyntaxprocessor.h"

#include "text/qluaplainprocessor.h"
#include "text/qmugensyntaxprocessor.h"
#include "text/qnullsyntaxprocessor.h"
#include "enginetext/qsyntaxtexteditor.h"

namespace {
QLuaSyntaxProcessorMaker luaMaker = nullptr;
}

void setLuaSyntaxProcessorMaker(QLuaSyntaxProcessorMaker maker)
{
    luaMaker = maker;
}

QSyntaxProcessor *createSyntaxProcessor(int language, QTextDocument *document)
{
    switch (language) {
    case 1:
        return new QMugenSyntaxProcessor(document, mugenSyntaxProperties(), true);
    case 2:
        if (luaMaker)
            return luaMaker(document);
        return new QLuaPlainProcessor(document, luaSyntaxProperties());
    default:
        return new QNullSyntaxProcessor(document);
    }
}
