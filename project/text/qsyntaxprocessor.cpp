#include "text/qsyntaxprocessor.h"

#include "core/qengineversion.h"
#include "text/qtexteditorblockdata.h"

#include <QTextBlock>
#include <QTextDocument>

QSyntaxProcessor::QSyntaxProcessor(QTextDocument *document, int language,
                                   QSyntaxProperties *properties)
    : QSyntaxHighlighter(static_cast<QObject *>(nullptr)),
      m_language(language),
      m_properties(properties),
      m_flags(engineVersion(1, 1)),
      m_index(std::make_shared<QDiagnosticIndex>())
{
    setDocument(document);
}

QSyntaxProcessor::~QSyntaxProcessor() = default;

void QSyntaxProcessor::setFlags(uint flags)
{
    // The same flags would highlight every line as it already is; the DEF
    // model hands its version to every text of a project, most of which got
    // it when they were made.
    if (flags == m_flags)
        return;
    m_flags = flags;
    refresh();
}

void QSyntaxProcessor::setContentKind(uint kind)
{
    if (kind == m_contentKind)
        return;
    m_contentKind = kind;
    refresh();
}

int QSyntaxProcessor::errorCount() const
{
    // Every line with diagnostics is in one of the two sets: counting them
    // does not walk a long text on every move of the cursor.
    const auto count = [](const QTextEditorBlockData *data) {
        int errors = 0;
        for (const QSyntaxDiagnostic &diagnostic : data->diagnostics)
            errors += diagnostic.kind == QSyntaxDiagnostic::Error;
        return errors;
    };
    int errors = 0;
    for (const QTextEditorBlockData *data : std::as_const(m_index->touched))
        errors += count(data);
    for (QTextEditorBlockData *data : std::as_const(m_index->flagged)) {
        if (!m_index->touched.contains(data))
            errors += count(data);
    }
    return errors;
}

void QSyntaxProcessor::refresh()
{
}

void QSyntaxProcessor::highlightBlock(const QString &text)
{
    Q_UNUSED(text);
    QTextEditorBlockData *data = currentBlockData();
    if (!data) {
        data = new QTextEditorBlockData;
        setCurrentBlockUserData(data);
    }
    if (data->index != m_index) {
        if (data->index) {
            data->index->touched.remove(data);
            data->index->flagged.remove(data);
        }
        data->index = m_index;
    }
    data->block = currentBlock();
    m_index->touched.insert(data);
}

QTextEditorBlockData *QSyntaxProcessor::currentBlockData() const
{
    return dynamic_cast<QTextEditorBlockData *>(currentBlockUserData());
}
