/*
 * Supplies the defaults of the outline interface, which build at once on the calling thread. The
 * document variants extract the text and pass it to the string variants, so a subclass need only
 * implement rebuild().
 */
#include "text/qsyntaxhierarchy.h"

#include <QTextDocument>

QSyntaxHierarchy::QSyntaxHierarchy(QObject *parent)
    : QAbstractItemModel(parent)
{
}

QSyntaxHierarchy::~QSyntaxHierarchy() = default;

void QSyntaxHierarchy::setMode(int mode)
{
    m_mode = mode;
}

void QSyntaxHierarchy::rebuildLater(const QString &text)
{
    rebuild(text);
    emit rebuiltLater();
}

void QSyntaxHierarchy::rebuildFromDocument(const QTextDocument &document)
{
    rebuild(documentText(document));
}

void QSyntaxHierarchy::rebuildLaterFromDocument(const QTextDocument &document)
{
    rebuildLater(documentText(document));
}

QString QSyntaxHierarchy::documentText(const QTextDocument &document)
{
    QString text = document.toRawText();
    // One character replaces another, so positions in the string still match those in the
    // document.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

bool QSyntaxHierarchy::rebuildPending() const
{
    return false;
}

bool QSyntaxHierarchy::rebuildReady() const
{
    return false;
}

void QSyntaxHierarchy::finishRebuild()
{
}
