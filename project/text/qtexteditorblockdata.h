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

#include <cstddef>
#include <type_traits>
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

struct QTextEditorLineParts;

// A line's problems or brackets, read and written as the list they once
// were. No storage of its own: it stands for its part of the line's
// QTextEditorLineParts, and is no object to copy or keep.
template <typename T>
class QLinePartList
{
public:
    using value_type = T;
    using const_iterator = const T *;
    using iterator = T *;

    QLinePartList() = default;
    QLinePartList(const QLinePartList &) = delete;
    // Copies other's items, not what it stands for.
    QLinePartList &operator=(const QLinePartList &other)
    {
        assign(other.cbegin(), other.cend());
        return *this;
    }
    QLinePartList &operator=(const QList<T> &list)
    {
        assign(list.cbegin(), list.cend());
        return *this;
    }

    // A list of the same items.
    operator QList<T>() const { return QList<T>(cbegin(), cend()); }
    QList<T> toList() const { return QList<T>(cbegin(), cend()); }

    // Replaces the items with those of [first, last), which may be these.
    template <typename It>
    void assign(It first, It last);

    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return size() == 0; }

    // i must be in range, as for a list.
    const T &at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < size());
        return cbegin()[i];
    }
    const T &operator[](qsizetype i) const { return at(i); }
    T &operator[](qsizetype i)
    {
        Q_ASSERT(i >= 0 && i < size());
        return begin()[i];
    }
    const T &first() const { return at(0); }
    const T &last() const { return at(size() - 1); }

    const T *cbegin() const;
    const T *cend() const { return cbegin() + size(); }
    const T *begin() const { return cbegin(); }
    const T *end() const { return cend(); }
    T *begin();
    T *end() { return begin() + size(); }

    // Adds item, which may be one of these.
    void append(const T &item);
    void clear() { assign(cend(), cend()); }

private:
    static constexpr int Kind = std::is_same_v<T, QSyntaxDiagnostic> ? 0 : 1;
    static_assert(std::is_same_v<T, QSyntaxDiagnostic> || std::is_same_v<T, Parenthesis>);

    const QTextEditorLineParts &line() const;
    QTextEditorLineParts &line() { return const_cast<QTextEditorLineParts &>(std::as_const(*this).line()); }
};

// The index of the processor that last highlighted a line, read and written
// as the shared pointer it once was. No storage of its own, as for
// QLinePartList.
class QLineIndexPointer
{
public:
    QLineIndexPointer() = default;
    QLineIndexPointer(const QLineIndexPointer &) = delete;
    QLineIndexPointer &operator=(const QLineIndexPointer &other)
    {
        return *this = QExplicitlySharedDataPointer<QDiagnosticIndex>(other);
    }
    QLineIndexPointer &operator=(const QExplicitlySharedDataPointer<QDiagnosticIndex> &index);

    // Null when the line has no index.
    QDiagnosticIndex *data() const;
    QDiagnosticIndex *get() const { return data(); }
    QDiagnosticIndex *operator->() const { return data(); }
    QDiagnosticIndex &operator*() const { return *data(); }
    explicit operator bool() const { return data() != nullptr; }
    bool operator!() const { return data() == nullptr; }
    operator QExplicitlySharedDataPointer<QDiagnosticIndex>() const
    {
        return QExplicitlySharedDataPointer<QDiagnosticIndex>(data());
    }
    void reset() { *this = QExplicitlySharedDataPointer<QDiagnosticIndex>(); }

    friend bool operator==(const QLineIndexPointer &a, const QExplicitlySharedDataPointer<QDiagnosticIndex> &b)
    {
        return a.data() == b.data();
    }
    friend bool operator!=(const QLineIndexPointer &a, const QExplicitlySharedDataPointer<QDiagnosticIndex> &b)
    {
        return a.data() != b.data();
    }
    friend bool operator==(const QExplicitlySharedDataPointer<QDiagnosticIndex> &a, const QLineIndexPointer &b)
    {
        return a.data() == b.data();
    }
    friend bool operator!=(const QExplicitlySharedDataPointer<QDiagnosticIndex> &a, const QLineIndexPointer &b)
    {
        return a.data() != b.data();
    }
    friend bool operator==(const QLineIndexPointer &a, const QLineIndexPointer &b) { return a.data() == b.data(); }
    friend bool operator!=(const QLineIndexPointer &a, const QLineIndexPointer &b) { return a.data() != b.data(); }

private:
    const QTextEditorLineParts &line() const;
    QTextEditorLineParts &line() { return const_cast<QTextEditorLineParts &>(std::as_const(*this).line()); }
};

// A line's index, problems and brackets, in the one word of parts: most
// lines have an index and nothing else, and a long text has one of these a
// line. The three members name their part of it and take no room.
struct QTextEditorLineParts
{
    // The index of the processor that last highlighted the line; null
    // before the first highlighting.
    [[no_unique_address]] QLineIndexPointer index;
    // In the order found.
    [[no_unique_address]] QLinePartList<QSyntaxDiagnostic> diagnostics;
    // In position order.
    [[no_unique_address]] QLinePartList<Parenthesis> parentheses;

    // What the three stand for; read and write it through them.
    QLineParts<QDiagnosticIndex, QSyntaxDiagnostic, Parenthesis> parts;
};

// The three find their line from where they stand in it (offsetof needs a
// class of standard layout).
static_assert(std::is_standard_layout_v<QTextEditorLineParts>, "the parts' members find their line by offset");

template <typename T>
inline const QTextEditorLineParts &QLinePartList<T>::line() const
{
    constexpr size_t offset =
        Kind == 0 ? offsetof(QTextEditorLineParts, diagnostics) : offsetof(QTextEditorLineParts, parentheses);
    return *reinterpret_cast<const QTextEditorLineParts *>(reinterpret_cast<const char *>(this) - offset);
}

template <typename T>
inline qsizetype QLinePartList<T>::size() const
{
    return line().parts.template count<Kind>();
}

template <typename T>
inline const T *QLinePartList<T>::cbegin() const
{
    return line().parts.template items<Kind>();
}

template <typename T>
inline T *QLinePartList<T>::begin()
{
    return line().parts.template items<Kind>();
}

template <typename T>
template <typename It>
inline void QLinePartList<T>::assign(It first, It last)
{
    line().parts.template assign<Kind>(first, last);
}

template <typename T>
inline void QLinePartList<T>::append(const T &item)
{
    line().parts.template append<Kind>(item);
}

inline const QTextEditorLineParts &QLineIndexPointer::line() const
{
    constexpr size_t offset = offsetof(QTextEditorLineParts, index);
    return *reinterpret_cast<const QTextEditorLineParts *>(reinterpret_cast<const char *>(this) - offset);
}

inline QDiagnosticIndex *QLineIndexPointer::data() const
{
    return line().parts.index();
}

inline QLineIndexPointer &QLineIndexPointer::operator=(const QExplicitlySharedDataPointer<QDiagnosticIndex> &index)
{
    line().parts.setIndex(index.data());
    return *this;
}

// Lines longer than this many characters (the line's end included) are
// drawn, when shown unwrapped, by the code editor itself as far as the view
// shows them; their layouts keep their shaped text.
constexpr int LongLineLength = 4096;

// What every line of a text document carries: the text element that starts
// on it, the code editor's folding state, the problems the processor found
// and the brackets. Owned by its block.
class QTextEditorBlockData : public QTextBlockUserData, public QTextEditorLineParts
{
public:
    QTextEditorBlockData();
    ~QTextEditorBlockData() override;

    // A long text has one of these per line: its members are ordered, and
    // its small fields packed, so that it takes no more room than it must.

    // Its index, diagnostics and parentheses are those of its
    // QTextEditorLineParts.

    // The element whose first line this is, or null; not owned.
    QTextElement *element = nullptr;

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

    // The colours as ranges of their formats, which index holds; empty
    // without an index.
    QList<QTextLayout::FormatRange> colourRanges() const;

    // Called as the processor that owns newIndex starts highlighting this
    // line, which block holds: makes it a line of newIndex (taking it out of
    // any other index first), touched, and newIndex's pending line, once the
    // line pending before is counted. A null newIndex changes nothing.
    void highlightingFor(const QExplicitlySharedDataPointer<QDiagnosticIndex> &newIndex, const QTextBlock &block);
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
