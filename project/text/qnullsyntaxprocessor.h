#ifndef QNULLSYNTAXPROCESSOR_H
#define QNULLSYNTAXPROCESSOR_H

#include "text/qnullsyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"

// The processor of plain text: gives every line its block data, applies no
// format and keeps an empty outline.
class QNullSyntaxProcessor : public QSyntaxProcessor
{
    Q_OBJECT
public:
    explicit QNullSyntaxProcessor(QTextDocument *document);
    ~QNullSyntaxProcessor() override;

    QSyntaxHierarchy *hierarchy() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    QNullSyntaxHierarchy m_hierarchy;
};

#endif // QNULLSYNTAXPROCESSOR_H
