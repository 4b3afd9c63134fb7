/*
 * Gives a document the layout built by the registered factory, or the toolkit's default; a factory
 * set later does not affect documents already handled.
 */
#include "qtextdoclayout.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace {
QTextDocLayoutFactory layoutFactory = nullptr;
}

void setTextDocLayoutFactory(QTextDocLayoutFactory factory)
{
    layoutFactory = factory;
}

void installTextDocLayout(QTextDocument *document)
{
    if (!document)
        return;
    if (layoutFactory) {
        // A null result falls through to the default layout.
        if (QAbstractTextDocumentLayout *layout = layoutFactory(document)) {
            document->setDocumentLayout(layout);
            return;
        }
    }
    // Creates the toolkit's default layout when the document has none yet.
    document->documentLayout();
}
