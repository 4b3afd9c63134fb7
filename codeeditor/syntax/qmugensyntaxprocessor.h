#ifndef QMUGENSYNTAXPROCESSOR_H
#define QMUGENSYNTAXPROCESSOR_H

#include "syntax/qmugentoken.h"
#include "syntax/qmugentokenizer.h"
#include "syntax/qmugentypeinfo.h"
#include "text/qsyntaxprocessor.h"
#include "text/qtexteditorblockdata.h"

#include <QList>
#include <QMap>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextLayout>

#include <memory>
#include <vector>

class QMugenSyntaxProperties;
struct QMugenController;
struct QMugenRunScan;
struct QMugenSpanText;

// The highlighter and checker of engine-language texts (state, command, AIR
// and DEF-family files): every line is cut into tokens, recognised by its
// section, coloured with the nine shared formats, checked against the
// program's vocabulary tables for the engine version of the processor, and
// given its diagnostics, brackets and folding data in its block data.
class QMugenSyntaxProcessor : public QSyntaxProcessor
{
    Q_OBJECT
public:
    // The deepest nesting of parentheses, negations and signs an expression
    // may have; deeper text is reported, not read.
    enum { MaxExpressionDepth = 256 };

    // tables: the program's vocabulary (not owned; null reads as empty
    // tables). check: record and underline errors (deprecations and
    // warnings are recorded either way).
    QMugenSyntaxProcessor(QTextDocument *document, QMugenSyntaxProperties *tables, bool check);
    ~QMugenSyntaxProcessor() override;

    QSyntaxHierarchy *hierarchy() override;
    // Highlights and checks the whole document again.
    void refresh() override;

    // The line's colours as its processor last read it, in columns of its
    // text, whether or not a view has shown the line yet; for a line no
    // engine-language processor has read, its layout's formats. Empty for an
    // invalid block or a line without colours.
    static QList<QTextLayout::FormatRange> lineFormats(const QTextBlock &block);
    // Hands the line's colours to its layout when a view is about to lay it
    // out and the layout does not have them yet (lines no view shows keep
    // them in their block data only). True when the layout's formats
    // changed, which the document then reports as a change of the line.
    static bool showColours(const QTextBlock &block);

    bool checking() const { return m_check; }
    // The engine version the checks follow (the base's flags word).
    qint32 version() const { return qint32(flags()); }
    void setVersion(qint32 version) { setFlags(quint32(version)); }

protected:
    void highlightBlock(const QString &text) override;

private:
    // Tokens
    void next();
    QString tokenText() const { return m_tok.text(); }
    bool isIdentifier(const char *word) const;

    // Primitives shared by the checks
    // One of the shared formats, without a copy; an empty format out of range.
    const QTextCharFormat &baseFormat(int format) const;
    void mark(int start, int length, const QTextCharFormat &format);
    void addErrorAtToken(QTextCharFormat &format, const QString &message);
    void addError(QTextCharFormat &format, const QString &message, int start, int length);
    void addDeprecation(QTextCharFormat &format, const QString &message, int start, int length);
    void addWarning(QTextCharFormat &format, const QString &message, int start, int length);
    // Underlines the format and keeps the diagnostic of the line.
    void record(int kind, const QColor &underline, QTextCharFormat &format, const QString &message, int start,
                int length);
    bool expect(QMugenTokenType type, int format = -1);
    bool expectNumber(QMugenTokenType type);
    void requireValues(int n);
    void skipLine();

    // The line being read and its neighbours' state words, whether the base
    // highlighter or the processor's own pass reads it.
    QTextBlock lineBlock() const;
    int lineState() const;
    int previousLineState() const;
    void setLineState(int state);
    QTextEditorBlockData *lineData() const;
    void setLineFormat(int start, int length, const QTextCharFormat &format);

    // The processor's own pass over the lines an edit touched (and those
    // below whose section changes): the same reading as highlightBlock(),
    // with each line's colours handed to its layout as a few ranges instead
    // of one format per character.
    void formatBlocks(int position, int removed, int added);
    // Reads one line and keeps its colours; the span of the document whose
    // layout formats changed grows to cover it when they did. Returns the
    // line's data (never null).
    QTextEditorBlockData *formatBlock(const QTextBlock &block, int position, int *dirtyStart, int *dirtyEnd);
    // The text of the line at position, from the text the pass read in one
    // piece when that covers it (then valid only during the pass); empty for
    // an invalid block.
    QString passText(const QTextBlock &block, int position) const;
    // The text the pass read in one piece; no text outside such a pass.
    QMugenSpanText passSpan() const;
    void readLine(const QString &text);
    // The lines above a change that take their folding from below it.
    void fixFoldsAbove(const QTextBlock &changed);

    // Lines and sections
    void readHeader(int previousKind);
    void readTypeLine(int previousState);
    void readBody(int previousState);
    void readControllerLine(int previousState);
    void trailingCheck();
    void finishLine(const QString &text, bool header);
    // What the section has met up to this line, and on its last line the
    // errors for what it lacks.
    // span: the text the own pass read in one piece, when it has one.
    void checkRequired(const QString &text, bool header, const QTextEditorBlockData *previous, quint32 *seen,
                       bool *last, const QMugenSpanText &span);
    bool nextHeaderIsState(bool *nextIsState) const;

    // Parameters and values
    void checkParameter(const QMap<QString, QMugenTypeInfo> &table, const QString &displayName);
    bool matchEntry(const QString &name, const QString &key, const QMugenTypeInfo &info, int *end);
    // The entry the written name selects (null when none), with its key when
    // key is given; matching may move the range's end and consume an index.
    const QMugenTypeInfo *findEntry(const QMap<QString, QMugenTypeInfo> &table, const QString &name,
                                    const QString &lowerName, int *end, QString *key);
    // Whether a plain or pattern entry of table has this name (nothing is read).
    bool hasEntry(const QMap<QString, QMugenTypeInfo> &table, const QString &name) const;
    void checkValue(const QMugenTypeInfo &info);
    void readInt();
    void readNum();
    bool separator(int n);
    bool readNil();
    void readWord(const QString &pattern);
    void readOptWord(const QString &pattern);
    void readValueType(const QMugenTypeInfo &info);
    void readScreenLine();
    void readSelectLine();

    // Expressions and triggers
    void readExpression();
    void readLogical();
    void readBitwise();
    void readEquality();
    void readRelational();
    void readAdditive();
    void readMultiplicative();
    void readPower();
    void readPrimary();
    void readInterval();
    // The current token as written and in lower case.
    void readTrigger(const QString &word, const QString &lowerWord);
    void checkTriggerArguments(const QMugenTypeInfo &entry, const QString &lowerName);
    // A comparison operator, reported as missing when not there.
    void readOperator();
    // Consumes a comparison operator when one is there; false when none is.
    bool skipComparison();
    void readTriggerValue(const QMugenTypeInfo &entry);
    void readConstant(const QString &lowerName);
    bool enterNesting();

    // Sections with a fixed vocabulary
    // False when the name is wrong (reported, the line skipped) or no '=' follows.
    bool readNamedLine(const char *const *names, const QString &error);
    // Reports an empty value (true); false when a value is there.
    bool valueMissing();
    bool lineHasError() const;
    void readRemap();
    void readDefaults();
    void readCommand();
    bool checkCommandKeys(int format);
    void readStateDef();
    void readStateDefWord(const char *letters, const QString &error);
    void readQuotes();
    void readInfo();
    void readPaletteKeymap();
    void readAction();

    void contentsChanged(int position, int removed, int added);

    QMugenSyntaxProperties *m_properties;
    std::unique_ptr<QSyntaxHierarchy> m_hierarchy;
    bool m_check;

    QMugenTokenizer m_tok;
    QMugenToken m_token;
    QList<QSyntaxDiagnostic> m_lineDiagnostics;
    int m_valueStart = 0;
    // Where the line's first token starts.
    int m_lineStart = 0;
    int m_valueDiagnostics = 0;
    int m_state = 0;
    // The table key the line's parameter matched (lower case), and whether
    // the line is a "trigger1" line.
    QString m_matchedKey;
    bool m_sawTrigger1 = false;
    // Set between a redirection's comma and the trigger it redirects.
    bool m_redirected = false;
    int m_depth = 0;
    bool m_tooDeep = false;
    QMetaObject::Connection m_contentsConnection;
    std::unique_ptr<QMugenRunScan> m_scan;
    // Set while the lines above a change are brought up to date.
    bool m_fixingFolds = false;
    // Whether edits reach the own pass (the base highlighter's handler of
    // document changes was taken over).
    bool m_ownPass = false;
    // The line the own pass reads (invalid outside it), the formats the line
    // was given in order and, per character, the index of its latest format.
    QTextBlock m_passBlock;
    int m_passPosition = 0;
    // The number of the line the pass reads, -1 outside a pass.
    int m_passNumber = -1;
    // The data of the line the pass reads (null outside the pass, which is
    // how the reading tells the own pass from the base highlighter's), and
    // the state and data of the line above it, when known.
    QTextEditorBlockData *m_passData = nullptr;
    const QTextEditorBlockData *m_passPreviousData = nullptr;
    int m_passPreviousState = -1;
    bool m_passPreviousKnown = false;
    // The document's text when the pass reads most of it (lines end in
    // U+2029), and where it starts; empty otherwise.
    QString m_spanText;
    int m_spanStart = 0;
    // The formats the line being read was given, the first m_passFormatCount
    // of them (the rest are kept from earlier lines, so that a line that
    // takes the formats its predecessor took copies none), and the columns
    // each was given, in the order given. While each lies after the ones
    // before (the usual case), they are the line's colours as they stand;
    // m_passSpanEnd is the end of the last, or -1 once one went back over
    // another.
    struct PassSpan
    {
        int start;
        int end;
        int format;
    };
    std::vector<QTextCharFormat> m_passFormats;
    int m_passFormatCount = 0;
    // The numbers in the index of the line's formats, -1 before they are
    // looked up, -2 for an empty format.
    std::vector<int> m_passFormatNumbers;
    // The colours of the line being read, before its block data takes them.
    std::vector<QLineColour> m_passColours;
    std::vector<PassSpan> m_passSpans;
    int m_passSpanEnd = 0;
    int m_passLength = 0;
    // Which format each character shows (-1 for none), when spans overlap.
    std::vector<int> m_passFormatOf;
    // The line below the one the pass reads, and its text.
    QTextBlock m_nextBlock;
    QString m_nextText;
};

#endif // QMUGENSYNTAXPROCESSOR_H
