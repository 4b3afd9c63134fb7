#ifndef QLUAPLAINPROCESSOR_H
#define QLUAPLAINPROCESSOR_H

#include "text/qluasyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"

class QLuaSyntaxProperties;

// The processor a Lua text gets when the code editor installed no highlighter
// of its own (setSyntaxProcessorFactory): block data only, no formats.
class QLuaPlainProcessor : public QSyntaxProcessor
{
    Q_OBJECT
public:
    QLuaPlainProcessor(QTextDocument *document, QLuaSyntaxProperties *table);
    ~QLuaPlainProcessor() override;

    QSyntaxHierarchy *hierarchy() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    QLuaSyntaxHierarchy m_hierarchy;
};

#endif // QLUAPLAINPROCESSOR_H
