#ifndef FOLDINGTESTPROCESSOR_H
#define FOLDINGTESTPROCESSOR_H

#include "text/qsyntaxformats.h"
#include "text/qsyntaxprocessor.h"
#include "text/qnullsyntaxhierarchy.h"
#include "text/qtexteditorblockdata.h"

#include <QRegularExpression>

// A stand-in for the engine-language processor in the code editor's tests:
// «[Statedef ...]» opens a range of depth 1, «[State ...]» one of depth 2 inside
// it; any other header ends them. It records the brackets of each line, colours
// headers and comments, and reports the word «oops» as an error, so the editor
// can be tested without the real language tables.
class FoldingTestProcessor : public QSyntaxProcessor
{
public:
    explicit FoldingTestProcessor(QTextDocument *document)
        : QSyntaxProcessor(document, EngineLanguage, nullptr)
    {
        rehighlight();
    }

    QSyntaxHierarchy *hierarchy() override { return &m_outline; }

protected:
    void highlightBlock(const QString &text) override
    {
        QSyntaxProcessor::highlightBlock(text);
        QTextEditorBlockData *data = currentBlockData();
        // State: depth of the lines below the last header.
        const int below = qMax(0, previousBlockState());
        const QString trimmed = text.trimmed();
        int depth = below;
        int next = below;
        if (trimmed.startsWith(QLatin1Char('['))) {
            const QString word = trimmed.mid(1).section(QLatin1Char(' '), 0, 0).toLower();
            if (word == QLatin1String("statedef")) {
                depth = 0;
                next = 1;
            } else if (word == QLatin1String("state")) {
                depth = 1;
                next = 2;
            } else {
                depth = 0;
                next = 0;
            }
            setFormat(0, int(text.size()), QSyntaxFormats::instance()->format(QSyntaxFormats::Block));
        }
        data->foldingIndent = depth;
        data->setParentheses({});
        data->setDiagnostics({});
        const qsizetype comment = text.indexOf(QLatin1Char(';'));
        const qsizetype end = comment < 0 ? text.size() : comment;
        for (qsizetype i = 0; i < end; ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('(') || c == QLatin1Char('['))
                data->appendParenthesis({Parenthesis::Opened, c, int(i)});
            else if (c == QLatin1Char(')') || c == QLatin1Char(']'))
                data->appendParenthesis({Parenthesis::Closed, c, int(i)});
        }
        static const QRegularExpression oops(QStringLiteral("\\boops\\b"));
        for (auto it = oops.globalMatch(text.left(end)); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QSyntaxDiagnostic diagnostic;
            diagnostic.kind = QSyntaxDiagnostic::Error;
            diagnostic.start = int(match.capturedStart());
            diagnostic.end = int(match.capturedEnd());
            diagnostic.message = QStringLiteral("Unknown word \"oops\"");
            data->appendDiagnostic(diagnostic);
            QTextCharFormat underline;
            underline.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
            underline.setUnderlineColor(Qt::red);
            setFormat(diagnostic.start, diagnostic.end - diagnostic.start, underline);
        }
        if (comment >= 0)
            setFormat(int(comment), int(text.size() - comment),
                      QSyntaxFormats::instance()->format(QSyntaxFormats::Comment));
        setCurrentBlockState(next);
    }

private:
    QNullSyntaxHierarchy m_outline;
};

#endif // FOLDINGTESTPROCESSOR_H
