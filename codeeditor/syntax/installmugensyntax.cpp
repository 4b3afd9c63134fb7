#include "syntax/installmugensyntax.h"

#include "enginetext/createsyntaxprocessor.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "syntax/qmugensyntaxproperties.h"

namespace {

QSyntaxProperties *newTables()
{
    return new QMugenSyntaxProperties;
}

QSyntaxProcessor *newProcessor(QTextDocument *document)
{
    auto *tables = dynamic_cast<QMugenSyntaxProperties *>(mugenSyntaxProperties());
    return new QMugenSyntaxProcessor(document, tables, true);
}

} // namespace

void installMugenSyntax()
{
    setMugenSyntaxPropertiesFactory(&newTables);
    setSyntaxProcessorFactory(1, &newProcessor);
}

void uninstallMugenSyntax()
{
    setSyntaxProcessorFactory(1, nullptr);
    setMugenSyntaxPropertiesFactory(nullptr);
}
