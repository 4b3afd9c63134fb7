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
      m_index(new QDiagnosticIndex)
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
    // Kept as the lines' messages change: a key in a long text with many
    // flagged lines does not recount them all for the status bar.
    return m_index->errorCount();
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
    data->highlightingFor(m_index, currentBlock());
}

QTextEditorBlockData *QSyntaxProcessor::currentBlockData() const
{
    return dynamic_cast<QTextEditorBlockData *>(currentBlockUserData());
}
