#include "qtextdoclayout.h"

QTextDocLayout::QTextDocLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
}

QTextDocLayout::~QTextDocLayout() = default;
