#ifndef QOUTLINESYNTAXPROCESSOR_H
#define QOUTLINESYNTAXPROCESSOR_H

#include "text/qsectionoutline.h"
#include "text/qsyntaxprocessor.h"

// The model's own processor of engine-language text, used until the code
// editor installs the full one: it colours and checks nothing, and keeps the
// outline the DEF model reads its sections and values from.
class QOutlineSyntaxProcessor : public QSyntaxProcessor
{
    Q_OBJECT
public:
    // properties: the engine table in force (not owned; may be null).
    QOutlineSyntaxProcessor(QTextDocument *document, QSyntaxProperties *properties);
    ~QOutlineSyntaxProcessor() override;

    QSyntaxHierarchy *hierarchy() override;
    void refresh() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    QSectionOutline m_hierarchy;
};

#endif // QOUTLINESYNTAXPROCESSOR_H
