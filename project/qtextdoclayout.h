#ifndef QTEXTDOCLAYOUT_H
#define QTEXTDOCLAYOUT_H

#include <QPlainTextDocumentLayout>

// The layout of every project text document: plain text, one block per line,
// which the code editor needs in order to show the document and fold its
// lines.
class QTextDocLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT
public:
    explicit QTextDocLayout(QTextDocument *document);
    ~QTextDocLayout() override;
};

#endif // QTEXTDOCLAYOUT_H
