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
      m_flags(engineVersion(1, 1))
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
    const QTextDocument *doc = document();
    if (!doc)
        return 0;
    int errors = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const auto *data = dynamic_cast<const QTextEditorBlockData *>(block.userData());
        if (!data)
            continue;
        for (const QSyntaxDiagnostic &diagnostic : data->diagnostics)
            errors += diagnostic.kind == QSyntaxDiagnostic::Error;
    }
    return errors;
}

void QSyntaxProcessor::refresh()
{
}

void QSyntaxProcessor::highlightBlock(const QString &text)
{
    Q_UNUSED(text);
    if (!currentBlockData())
        setCurrentBlockUserData(new QTextEditorBlockData);
}

QTextEditorBlockData *QSyntaxProcessor::currentBlockData() const
{
    return dynamic_cast<QTextEditorBlockData *>(currentBlockUserData());
}
