#ifndef QLUASYNTAXPROCESSOR_H
#define QLUASYNTAXPROCESSOR_H

#include "text/qluasyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"

class QLuaSyntaxProperties;

// Least Lua processor (no highlighting); the full language support replaces it.
class QLuaSyntaxProcessor : public QSyntaxProcessor
{
    Q_OBJECT
public:
    QLuaSyntaxProcessor(QTextDocument *document, QLuaSyntaxProperties *table);
    ~QLuaSyntaxProcessor() override;

    QSyntaxHierarchy *hierarchy() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    QLuaSyntaxHierarchy m_hierarchy;
};

#endif // QLUASYNTAXPROCESSOR_H
