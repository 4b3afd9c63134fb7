/*
 * Makes a new syntax processor for the document by language number; any number but 1 and 2 gets
 * the null processor, so the result is never a null pointer.
 */
#include "createsyntaxprocessor.h"

#include "qluasyntaxprocessor.h"
#include "qmugensyntaxprocessor.h"
#include "qnullsyntaxprocessor.h"
#include "qsyntaxtexteditor.h"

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
