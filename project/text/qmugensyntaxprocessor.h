#ifndef QMUGENSYNTAXPROCESSOR_H
#define QMUGENSYNTAXPROCESSOR_H

#include "text/qsyntaxprocessor.h"

#include <memory>

class QMugenSyntaxProperties;

// Makes the outline of an engine-language text; the caller owns it.
using QEngineOutlineMaker = QSyntaxHierarchy *(*)();
// The code editor installs its outline here at start-up; null restores the
// model's own section outline.
void setEngineOutlineMaker(QEngineOutlineMaker maker);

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
    std::unique_ptr<QSyntaxHierarchy> m_hierarchy;
    bool m_check;
};

#endif // QMUGENSYNTAXPROCESSOR_H
