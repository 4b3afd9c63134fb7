#ifndef QTEXTEDITORBLOCKDATA_H
#define QTEXTEDITORBLOCKDATA_H

#include "text/qlinecolours.h"
#include "text/qlineparts.h"

#include <QChar>
#include <QList>
#include <QHash>
#include <QSet>
#include <QSharedData>
#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextLayout>

#include <vector>

class QTextEditorBlockData;
class QTextElement;

// The lines of one document that its processor highlighted since their
// messages were last collected, and the lines that carry messages, each with
// the block it was last highlighted on, so that collecting them reads these
// lines, not every line of a long text. Shared by the processor and the
// lines it highlighted; a line leaves both when its block goes. (The block
// is kept here rather than by every line: only these lines need it.) A pass
// over more lines than the touched set keeps marks them all touched instead:
// collecting then reads every line once, as the pass did.
//
// It also keeps the number of errors on its lines as they change, so that
// reading it does not walk the lines: a processor writes a line's messages
// while it highlights that line, so the line highlighted last is counted
// once the next one starts or the count is read.
struct QDiagnosticIndex : public QSharedData
{
    // The most lines touched keeps one by one.
    static constexpr int TouchedLimit = 4096;

    QHash<QTextEditorBlockData *, QTextBlock> touched;
    // Every line counts as touched (touched itself is empty then).
    bool touchedAll = false;
    QHash<QTextEditorBlockData *, QTextBlock> flagged;

    // The errors of every line of this index, the pending one aside.
    int errors = 0;
    // The line highlighted last, not counted yet; null when none is.
    QTextEditorBlockData *pending = nullptr;

    // Marks data, on block, touched.
    void touch(QTextEditorBlockData *data, const QTextBlock &block);
    // Marks every line touched, as a pass over the whole text is about to.
    void touchAll();
    // Counts the pending line; nothing when none is pending.
    void settle();
    // Takes data out of this index: out of both sets and the count. Leaves
    // data's own index pointer as it is.
    void remove(QTextEditorBlockData *data);
    // Forgets every line at once (their data must no longer point here).
    void clear();
    // The number of errors over all its lines.
    int errorCount()
    {
        settle();
        return errors;
    }

    // The formats of the lines' colours, each kept once: the number of
    // format, added when new. A processor gives its lines a few formats.
    int formatNumber(const QTextCharFormat &format);
    // The format of number; an empty format for a number it never gave.
    QTextCharFormat format(int number) const;

private:
    std::vector<QTextCharFormat> m_formats;
    // The errors counted for each line that has some: few lines have any.
    QHash<QTextEditorBlockData *, int> m_counted;
};

// A problem a syntax processor found on one line.
struct QSyntaxDiagnostic
{
    enum Kind { Error = 0, Deprecated = 1, Warning = 2 };

    int kind = Error;
    int start = 0;
    // The column after the last marked character.
    int end = 0;
    QString message;
};

using QSyntaxDiagnosticKind = QSyntaxDiagnostic::Kind;

// A bracket met on a line, for bracket matching in the code editor.
struct Parenthesis
{
    enum Type { Opened = 0, Closed = 1 };

    int type = Opened;
    QChar character;
    // The column in the block.
    int position = -1;
};

// A line's problems or brackets as they stand, read in place: valid until
// the line's items of that kind change.
template <typename T>
class QLineItemsView
{
public:
    QLineItemsView(const T *items, qsizetype count)
        : m_items(items)
        , m_count(count)
    {
    }

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // i must be in range, as for a list.
    const T &at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < m_count);
        return m_items[i];
    }
    const T &first() const { return at(0); }
    const T &last() const { return at(m_count - 1); }
    const T *begin() const { return m_items; }
    const T *end() const { return m_items + m_count; }

    // A list of the same items.
    QList<T> toList() const { return QList<T>(begin(), end()); }
    operator QList<T>() const { return toList(); }

private:
    const T *m_items;
    qsizetype m_count;
};

// Lines longer than this many characters (the line's end included) are
// drawn, when shown unwrapped, by the code editor itself as far as the view
// shows them; their layouts keep their shaped text.
constexpr int LongLineLength = 4096;

// What every line of a text document carries: the text element that starts
// on it, the code editor's folding state, the problems the processor found
// and the brackets. Owned by its block. Nothing derives from it.
class QTextEditorBlockData final : public QTextBlockUserData
{
public:
    QTextEditorBlockData();
    ~QTextEditorBlockData() override;

    // A line's element is kept beside the record (see element()): a copy
    // would share it without holding it.
    QTextEditorBlockData(const QTextEditorBlockData &) = delete;
    QTextEditorBlockData &operator=(const QTextEditorBlockData &) = delete;

    // A long text has one of these per line: they take their memory from a
    // pool of records of exactly their size (see QLineRecordPool), with no
    // allocator's header beside each.
    static void *operator new(size_t size);
    static void operator delete(void *data, size_t size);

    // A long text has one of these per line: its members are ordered, and
    // its small fields packed, so that it takes no more room than it must.

    // The index of the processor that last highlighted the line; null
    // before the first highlighting.
    QDiagnosticIndex *index() const { return parts.index(); }
    // Holds index (one more holder of it); null lets the line's go.
    void setIndex(QDiagnosticIndex *index) { parts.setIndex(index); }

    // The problems the processor found, in the order found.
    QLineItemsView<QSyntaxDiagnostic> diagnostics() const { return view<0>(); }
    void setDiagnostics(const QList<QSyntaxDiagnostic> &list) { parts.assign<0>(list.cbegin(), list.cend()); }
    // item may be one of the line's own.
    void appendDiagnostic(const QSyntaxDiagnostic &item) { parts.append<0>(item); }

    // The brackets, in position order.
    QLineItemsView<Parenthesis> parentheses() const { return view<1>(); }
    void setParentheses(const QList<Parenthesis> &list) { parts.assign<1>(list.cbegin(), list.cend()); }
    void appendParenthesis(const Parenthesis &item) { parts.append<1>(item); }

    // The index, the problems and the brackets in one word: most lines have
    // an index and nothing else (see QLineParts).
    QLineParts<QDiagnosticIndex, QSyntaxDiagnostic, Parenthesis> parts;

    // The element whose first line this is, or null; not owned. Most lines
    // start none (in a state text only the section headers do), so the
    // record keeps only whether it has one, and the element itself is kept
    // beside the records, for as long as the record lives.
    QTextElement *element() const { return hasElement ? elementBeside() : nullptr; }
    // Makes element the one whose first line this is; null for none.
    void setElement(QTextElement *element);

    // The line's colour ranges as the engine-language processor last read
    // them, in columns of the text (ownColours true), each format a number
    // in index's formats (see QDiagnosticIndex::format); the processor hands
    // them to the line's layout only once a view lays the line out, which
    // sets coloursInLayout, and keeps that layout up to date from then on.
    // A line longer than LongLineLength in a text shown unwrapped is drawn
    // by its view from these ranges: its layout takes only the ranges that
    // change the font (see layoutColours).
    // With ownColours false the layout's own formats are the line's colours.
    QLineColours colours;

    // Kept by the engine-language processor for the check of required
    // parameters: what the section has met up to this line (one bit per
    // group of its controller).
    quint32 sectionSeen = 0;

    // Folding state of the code editor: the nesting depth of the line, a
    // few levels (it holds up to 2^24 - 1).
    int foldingIndent : 25;
    // Folding state of the code editor: whether the line is a section header,
    // whether a section ends after it, whether the range starting here is
    // folded.
    bool sectionHeader : 1;
    bool sectionEnd : 1;
    bool folded : 1;
    // Whether the line is the section's last line with content (see
    // sectionSeen).
    bool sectionLast : 1;
    bool ownColours : 1;
    bool coloursInLayout : 1;

private:
    // Whether the line has an element (see element()), which is then found
    // beside the records.
    bool hasElement : 1;

public:
    // The colours as ranges of their formats, which index holds; empty
    // without an index.
    QList<QTextLayout::FormatRange> colourRanges() const;

    // Called as the processor that owns newIndex starts highlighting this
    // line, which block holds: makes it a line of newIndex (taking it out of
    // any other index first), touched, and newIndex's pending line, once the
    // line pending before is counted. A null newIndex changes nothing.
    void highlightingFor(const QExplicitlySharedDataPointer<QDiagnosticIndex> &newIndex, const QTextBlock &block);

private:
    // The element kept beside this record; null when none is.
    QTextElement *elementBeside() const;

    template <int Kind>
    QLineItemsView<typename decltype(parts)::template Item<Kind>> view() const
    {
        return {parts.items<Kind>(), parts.count<Kind>()};
    }
};

// Whether text holds right-to-left characters (or marks that start such a
// run): a line with them is ordered over its whole length, and drawn whole.
bool hasRightToLeft(QStringView text);

// The formats block's layout takes from colours: colours itself, save for
// a long line of a text shown unwrapped, whose layout takes only what sets
// its geometry, with nothing but their font: the ranges in a font that
// changes the width of characters, and one range of each other face for the
// line's height. Every format boundary costs a layout a run of its own, and
// a view draws such a line itself (unless it holds right-to-left text,
// which the toolkit draws: such a line takes all). Empty for an invalid block.
// text, when given, is the block's text, which is then not read again.
QList<QTextLayout::FormatRange> layoutColours(const QTextBlock &block,
                                              const QList<QTextLayout::FormatRange> &colours,
                                              const QString *text = nullptr);

#endif // QTEXTEDITORBLOCKDATA_H
