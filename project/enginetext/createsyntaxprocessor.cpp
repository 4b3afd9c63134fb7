#include "enginetext/createsyntaxprocessor.h"

#include "text/qluasyntaxprocessor.h"
#include "text/qmugensyntaxprocessor.h"
#include "text/qnullsyntaxprocessor.h"
#include "enginetext/qsyntaxtexteditor.h"

QSyntaxProcessor *createSyntaxProcessor(int language, QTextDocument *document)
{
    switch (language) {
    case 1:
        return new QMugenSyntaxProcessor(document, mugenSyntaxProperties(), true);
    case 2:
        return new QLuaSyntaxProcessor(document, luaSyntaxProperties());
    default:
        return new QNullSyntaxProcessor(document);
    }
}
