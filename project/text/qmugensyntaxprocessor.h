#ifndef QMUGENSYNTAXPROCESSOR_H
#define QMUGENSYNTAXPROCESSOR_H

#include "text/qmugensyntaxhierarchy.h"
#include "text/qsyntaxprocessor.h"

class QMugenSyntaxProperties;

// Least engine-language processor (outline only, no highlighting or checks); the full language support replaces it.
class QMugenSyntaxProcessor : public QSyntaxProcessor
{
    Q_OBJECT
public:
    // `check` asks for the problems of each line to be recorded; this form finds none.
    QMugenSyntaxProcessor(QTextDocument *document, QMugenSyntaxProperties *table, bool check);
    ~QMugenSyntaxProcessor() override;

    QSyntaxHierarchy *hierarchy() override;
    // Highlights the whole document again under the current flags.
    void refresh() override;

    bool checking() const { return m_check; }

protected:
    void highlightBlock(const QString &text) override;

private:
    QMugenSyntaxHierarchy m_hierarchy;
    bool m_check;
};

#endif // QMUGENSYNTAXPROCESSOR_H
