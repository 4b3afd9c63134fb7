#include "text/qtextdoclayout.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace {
QTextDocLayoutFactory layoutFactory = nullptr;

// The layout of a text that no view shows. The document still announces its
// edits (highlighters and the element analysis hear of them), but nothing is
// measured.
class IdleLayout : public QAbstractTextDocumentLayout
{
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &) const override { return {}; }
    void documentChanged(int, int, int) override {}
};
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
        if (QAbstractTextDocumentLayout *layout = layoutFactory(document)) {
            document->setDocumentLayout(layout);
            return;
        }
    }
    document->setDocumentLayout(new IdleLayout(document));
}
