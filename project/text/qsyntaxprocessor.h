#ifndef QSYNTAXPROCESSOR_H
#define QSYNTAXPROCESSOR_H

#include <QExplicitlySharedDataPointer>
#include <QSyntaxHighlighter>

struct QDiagnosticIndex;
class QSyntaxHierarchy;
class QSyntaxProperties;
class QTextEditorBlockData;

// The base of the highlighters that colour, check and outline a text
// document. The text file that holds a processor owns it; the document does
// not.
class QSyntaxProcessor : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    // The language numbers a text file compares against.
    enum Language { PlainText = 0, EngineLanguage = 1, Lua = 2 };

    // The flags word starts at the engine version 1.1.
    QSyntaxProcessor(QTextDocument *document, int language, QSyntaxProperties *properties);
    ~QSyntaxProcessor() override;

    int language() const { return m_language; }
    // The language table; not owned, null for plain text.
    QSyntaxProperties *properties() const { return m_properties; }

    // The engine version the checks follow (see engineVersion()).
    uint flags() const { return m_flags; }
    // Stores the flags word, then re-applies the processor's settings; the
    // flags it already has change nothing.
    void setFlags(uint flags);

    // The kind of project the text belongs to (a QProjectType; 0 when not
    // known): the checks that differ between kinds follow it.
    uint contentKind() const { return m_contentKind; }
    // Stores the kind, then re-applies the processor's settings when it
    // changed.
    void setContentKind(uint kind);

    // The errors the processor recorded over the whole document.
    int errorCount() const;
    // The lines this processor highlighted and those with diagnostics; never null.
    const QExplicitlySharedDataPointer<QDiagnosticIndex> &diagnosticIndex() const { return m_index; }

    // The outline model, held inside the processor.
    virtual QSyntaxHierarchy *hierarchy() = 0;
    // Re-applies the processor's settings; the base does nothing.
    virtual void refresh();

protected:
    // Makes sure the current block carries its block data; every subclass
    // calls it first.
    void highlightBlock(const QString &text) override;

    // The current block's data, or null outside highlightBlock().
    QTextEditorBlockData *currentBlockData() const;

private:
    int m_language;
    QSyntaxProperties *m_properties;
    uint m_flags;
    uint m_contentKind = 0;
    QExplicitlySharedDataPointer<QDiagnosticIndex> m_index;
};

#endif // QSYNTAXPROCESSOR_H
