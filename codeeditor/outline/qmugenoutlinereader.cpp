#include "outline/qmugenoutlinereader.h"

#include "outline/qmugenoutlinenode.h"
#include "text/qsyntaxhierarchy.h"
#include "text/qtokenizer.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

bool sameWord(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Walks a text line by line for the outline. `token` is always the token the
// walk stands on; after nextLine() it is the first token of a line that holds
// one (or End).
class LineWalker
{
public:
    // firstLine: the number of the text's first line, when the text is a
    // piece of a longer one.
    explicit LineWalker(const QString &text, int firstLine = 1)
        : tokens(text)
        , lineOffset(firstLine - 1)
    {
        token = tokens.next();
        while (token == QTokenizer::LineEnd)
            token = tokens.next();
    }

    bool atLineEnd() const { return token == QTokenizer::LineEnd || token == QTokenizer::End; }

    // The current line, from 1, counted in the whole text.
    int line() const { return tokens.line() + lineOffset; }

    // The comment before the header the walk stands on; for a piece's
    // first header, the comment the piece before it ended on.
    QString headerComment()
    {
        if (carried) {
            carried = false;
            return carriedComment;
        }
        return tokens.readTextTrimmed();
    }

    int next()
    {
        token = tokens.next();
        return token;
    }

    // Leaves the rest of the current line (and blank or comment lines).
    void nextLine()
    {
        if (token == QTokenizer::End)
            return;
        if (token != QTokenizer::LineEnd) {
            tokens.skipLine();
            token = tokens.next();
        }
        while (token == QTokenizer::LineEnd)
            token = tokens.next();
    }

    // The raw rest of the line up to its end or a ';' comment, leaving the walk
    // on the next line. Empty when the walk already stands at a line end.
    QString restOfLine()
    {
        QString rest;
        if (atLineEnd()) {
            nextLine();
            return rest;
        }
        token = tokens.readUntil(rest, QLatin1Char('\n'));
        nextLine();
        return rest;
    }

    QTokenizer tokens;
    int token;
    int lineOffset;
    bool carried = false;
    QString carriedComment;
    // A header without its ']' ran to the end of the text.
    bool headerRanOut = false;
};

QString trimmedRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// The text of the token after '=' followed by the raw rest of its line.
QString valueFrom(LineWalker &walk)
{
    if (walk.atLineEnd()) {
        walk.nextLine();
        return QString();
    }
    const QString value = walk.tokens.text();
    return trimmedRight(value + walk.restOfLine());
}

// Reads sections into two empty roots: a text whole, or in pieces that each
// start at a header, one after the other. Nodes come from the shared pools
// on the window's thread (pooled) and from the heap on any other.
class TreeBuilder
{
public:
    TreeBuilder(QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot, QMugenOutlineTexts *texts, bool pooled)
        : m_sectionRoot(sectionRoot)
        , m_varRoot(varRoot)
        , m_texts(texts)
        , m_pooled(pooled)
    {
        const int sizes[2] = {OutlineIntegerVariables, OutlineFloatVariables};
        for (int g = 0; g < 2; ++g) {
            groups[g] = takeVarNode();
            groups[g]->index = g;
            m_varRoot->append(groups[g]);
            for (int n = 0; n < sizes[g]; ++n) {
                QMugenVarNode *variable = takeVarNode();
                variable->index = n;
                groups[g]->append(variable);
            }
        }
    }

    // Reads the sections from where the walk stands to the end of its text.
    void read(LineWalker &walk);

    // Distinct command names so far.
    int uniqueCommands = 0;
    // A header read so far went on past its own line (no ']' on it).
    bool headerCrossedLine = false;

private:
    QMugenOutlineNode *takeOutlineNode() const { return m_pooled ? ::takeOutlineNode() : new QMugenOutlineNode; }
    QMugenVarNode *takeVarNode() const { return m_pooled ? ::takeVarNode() : new QMugenVarNode; }
    // The one copy of a controller type among the rows of this build: a
    // few dozen names stand for thousands of rows.
    QMugenRowText sharedType(const QString &type)
    {
        const auto known = m_types.constFind(type);
        if (known != m_types.constEnd())
            return *known;
        const QMugenRowText kept = m_texts->add(type);
        m_types.insert(type, kept);
        return kept;
    }
    // A lasting copy of a row's text.
    QMugenRowText kept(QStringView text) const { return m_texts->add(text); }

    QMugenOutlineNode *const m_sectionRoot;
    QMugenVarNode *const m_varRoot;
    QMugenOutlineTexts *const m_texts;
    const bool m_pooled;
    QMugenVarNode *groups[2];
    QMugenOutlineNode *stateDef = nullptr;
    QMugenOutlineNode *commands = nullptr;
    QSet<QString> commandNames;
    QHash<QString, QMugenRowText> m_types;
};

void TreeBuilder::read(LineWalker &walk)
{
    const int IntegerVariables = OutlineIntegerVariables;
    static const QRegularExpression assignment(QStringLiteral("var\\s*\\(\\s*(\\d{1,3})\\s*\\)\\s*:="));

    while (walk.token != QTokenizer::End && walk.token != QTokenizer::LeftBracket)
        walk.nextLine();

    while (walk.token == QTokenizer::LeftBracket) {
        QMugenOutlineNode *section = takeOutlineNode();
        section->line = walk.line();
        const QString comment = walk.headerComment();
        QString first;
        QString rest;
        if (!walk.atLineEnd()) {
            walk.next();
            if (!walk.atLineEnd()) {
                first = walk.tokens.text();
                const int headerLine = walk.line();
                walk.token = walk.tokens.readUntil(rest, QLatin1Char(']'));
                walk.headerRanOut = walk.headerRanOut || walk.token == QTokenizer::End;
                headerCrossedLine = headerCrossedLine || walk.headerRanOut || walk.line() != headerLine;
                // A header without its ']' ends at its own line all the same.
                const qsizetype feed = rest.indexOf(QLatin1Char('\n'));
                if (feed >= 0)
                    rest.truncate(feed);
                rest = rest.trimmed();
            }
        }
        if (!comment.isEmpty() && !rest.endsWith(comment)) {
            rest += QLatin1String(" - ") + comment;
            rest.squeeze();
        }
        walk.nextLine();

        if (sameWord(first, "state")) {
            QMugenOutlineNode *owner = stateDef ? stateDef : m_sectionRoot;
            section->title = kept(rest);
            owner->append(section);
            bool setter = false;
            bool range = false;
            bool floats = false;
            QList<int> numbers;
            while (walk.token == QTokenizer::Identifier) {
                const QString key = walk.tokens.text();
                walk.next();
                if (sameWord(key, "type")) {
                    if (walk.token == QTokenizer::Equal && walk.next() == QTokenizer::Identifier) {
                        section->type = sharedType(walk.tokens.text().toLower());
                        setter = section->type == QLatin1String("varset")
                            || section->type == QLatin1String("varadd")
                            || section->type == QLatin1String("varrandom")
                            || section->type == QLatin1String("parentvarset")
                            || section->type == QLatin1String("parentvaradd");
                        range = section->type == QLatin1String("varrangeset");
                    }
                    walk.nextLine();
                    continue;
                }
                if (setter && numbers.isEmpty()) {
                    const bool call = sameWord(key, "var") || sameWord(key, "fvar");
                    const bool shortForm = sameWord(key, "v") || sameWord(key, "fv");
                    if ((call && walk.token == QTokenizer::LeftParen)
                        || (shortForm && walk.token == QTokenizer::Equal)) {
                        if (walk.next() == QTokenizer::Integer) {
                            numbers.append(walk.tokens.toInt());
                            floats = key.startsWith(QLatin1Char('f'), Qt::CaseInsensitive);
                        }
                    }
                } else if (range) {
                    if (sameWord(key, "first") && numbers.isEmpty() && walk.token == QTokenizer::Equal) {
                        if (walk.next() == QTokenizer::Integer)
                            numbers.append(walk.tokens.toInt());
                    } else if (sameWord(key, "last") && numbers.size() == 1
                               && walk.token == QTokenizer::Equal) {
                        if (walk.next() == QTokenizer::Integer) {
                            const int last = walk.tokens.toInt();
                            // Bounded by the larger group: numbers beyond it are dropped anyway.
                            for (int n = numbers.first() + 1; n <= last && n < IntegerVariables; ++n)
                                numbers.append(n);
                        }
                    } else if (sameWord(key, "fvalue") && numbers.isEmpty()) {
                        floats = true;
                    }
                }
                // Any line may assign a variable inside an expression.
                const QString line = walk.restOfLine();
                qsizetype from = 0;
                for (;;) {
                    const QRegularExpressionMatch match = assignment.match(line, from);
                    if (!match.hasMatch())
                        break;
                    numbers.append(match.captured(1).toInt());
                    from = match.capturedStart() + 6;
                }
            }
            QMugenVarNode *group = groups[floats ? 1 : 0];
            for (const int number : std::as_const(numbers)) {
                if (number < 0 || number >= group->children.size())
                    continue;
                QMugenVarNode *variable = group->children.at(number);
                bool known = false;
                for (const QMugenVarNode *use : std::as_const(variable->children))
                    known = known || use->stateDef == owner;
                if (known)
                    continue;
                QMugenVarNode *use = takeVarNode();
                use->stateDef = owner;
                variable->append(use);
            }
        } else if (sameWord(first, "command")) {
            if (!commands) {
                commands = takeOutlineNode();
                commands->type = sharedType(QStringLiteral("commands"));
                commands->title = kept(QCoreApplication::translate("QMugenSyntaxHierarchy", "Commands"));
                commands->line = section->line;
                m_sectionRoot->append(commands);
            }
            section->type = sharedType(QStringLiteral("command"));
            commands->append(section);
            while (walk.token == QTokenizer::Identifier) {
                const QString key = walk.tokens.text();
                walk.next();
                if (sameWord(key, "name")) {
                    if (walk.token == QTokenizer::Equal && walk.next() == QTokenizer::String)
                        section->title = kept(walk.tokens.text());
                    walk.nextLine();
                    break;
                }
                walk.nextLine();
            }
            if (!commandNames.contains(section->title.toString())) {
                commandNames.insert(section->title.toString());
                ++uniqueCommands;
            }
        } else if (sameWord(first, "begin")) {
            section->type = sharedType(QStringLiteral("anim"));
            section->title = kept(rest.isEmpty() ? first : first + QLatin1Char(' ') + rest);
            m_sectionRoot->append(section);
        } else if (sameWord(first, "statedef")) {
            section->type = sharedType(QStringLiteral("s"));
            section->title = kept(rest);
            m_sectionRoot->append(section);
            stateDef = section;
            while (walk.token == QTokenizer::Identifier) {
                const QString key = walk.tokens.text();
                walk.next();
                if (sameWord(key, "type")) {
                    if (walk.token == QTokenizer::Equal && walk.next() == QTokenizer::Identifier)
                        section->type = sharedType(walk.tokens.text().toLower());
                    walk.nextLine();
                    break;
                }
                walk.nextLine();
            }
        } else {
            const bool constants = sameWord(first, "data") || sameWord(first, "size")
                || sameWord(first, "velocity") || sameWord(first, "movement");
            const bool quotes = first.endsWith(QLatin1String("quotes"), Qt::CaseInsensitive);
            const bool info = sameWord(first, "info");
            section->type = sharedType(constants ? QStringLiteral("const")
                                       : quotes ? QStringLiteral("quote")
                                       : info ? QStringLiteral("info") : first.toLower());
            section->title = kept(first);
            m_sectionRoot->append(section);
            while (walk.token == QTokenizer::Identifier) {
                const int line = walk.line();
                const QString key = walk.tokens.text();
                walk.next();
                if (quotes) {
                    if (walk.token == QTokenizer::Equal && walk.next() == QTokenizer::String) {
                        QMugenOutlineNode *row = takeOutlineNode();
                        row->title = kept(walk.tokens.text());
                        row->line = line;
                        section->append(row);
                    }
                    walk.nextLine();
                    continue;
                }
                QMugenOutlineNode *row = takeOutlineNode();
                row->title = kept(key);
                row->line = line;
                section->append(row);
                if (constants) {
                    // The engine reads the word after the key without looking at it.
                    walk.next();
                    row->value = kept(valueFrom(walk));
                } else if (walk.token == QTokenizer::Equal) {
                    walk.next();
                    row->value = kept(valueFrom(walk));
                } else {
                    walk.nextLine();
                }
            }
        }
        while (walk.token != QTokenizer::End && walk.token != QTokenizer::LeftBracket)
            walk.nextLine();
    }
}

void buildTrees(const QString &text, QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot, QMugenOutlineTexts *texts,
                int *uniqueCommands, bool pooled)
{
    TreeBuilder builder(sectionRoot, varRoot, texts, pooled);
    LineWalker walk(text);
    builder.read(walk);
    *uniqueCommands = builder.uniqueCommands;
}

// About the size of the pieces a UTF-8 text is read in.
constexpr qsizetype PieceBytes = 64 * 1024;

// About the size of the pieces a document's text is copied in.
constexpr qsizetype CopyBytes = 64 * 1024;

struct FreeDecompressor
{
    void operator()(libdeflate_decompressor *decompressor) const { libdeflate_free_decompressor(decompressor); }
};

struct FreeCompressor
{
    void operator()(libdeflate_compressor *compressor) const { libdeflate_free_compressor(compressor); }
};

// Unpacks a packed piece into out, room for its size() bytes; false when its
// bytes are not the raw deflate of exactly that many.
bool unpack(libdeflate_decompressor *decompressor, const QMugenOutlinePiece &piece, char *out)
{
    if (!decompressor)
        return false;
    const QByteArray &bytes = piece.bytes();
    return libdeflate_deflate_decompress(decompressor, bytes.constData(), size_t(bytes.size()), out,
                                         size_t(piece.size()), nullptr)
        == LIBDEFLATE_SUCCESS;
}

// The UTF-8 pieces of a text read as one run of bytes, at offsets from the
// text's start. No line crosses from one piece to another. A packed piece is
// unpacked when its bytes are read, into one of two places that keep the
// pieces read last.
class Utf8Run
{
public:
    explicit Utf8Run(const QList<QMugenOutlinePiece> &pieces)
        : m_pieces(pieces)
    {
        m_starts.reserve(pieces.size() + 1);
        qsizetype start = 0;
        for (const QMugenOutlinePiece &piece : pieces) {
            m_starts.append(start);
            start += piece.size();
        }
        m_starts.append(start);
    }

    qsizetype size() const { return m_starts.last(); }
    const QList<QMugenOutlinePiece> &pieces() const { return m_pieces; }
    // Where piece i starts.
    qsizetype start(qsizetype i) const { return m_starts.at(i); }
    // Whether a packed piece could not be unpacked: it was read as blanks,
    // and what was read from this run is wrong.
    bool failed() const { return m_failed; }

    // The UTF-8 bytes of piece i, valid until a third piece is unpacked.
    QByteArrayView piece(qsizetype i) const
    {
        const QMugenOutlinePiece &piece = m_pieces.at(i);
        if (!piece.isPacked())
            return piece.bytes();
        for (Unpacked &kept : m_unpacked) {
            if (kept.index == i) {
                m_lastUsed = &kept - m_unpacked;
                return kept.bytes;
            }
        }
        m_lastUsed = 1 - m_lastUsed;
        Unpacked &slot = m_unpacked[m_lastUsed];
        slot.index = i;
        slot.bytes.resize(piece.size());
        if (!m_decompressor)
            m_decompressor.reset(libdeflate_alloc_decompressor());
        if (!unpack(m_decompressor.get(), piece, slot.bytes.data())) {
            slot.bytes.fill(' ');
            m_failed = true;
        }
        return slot.bytes;
    }

    // The bytes from from to end in one piece of memory.
    QByteArray mid(qsizetype from, qsizetype end) const
    {
        QByteArray bytes;
        bytes.reserve(std::max<qsizetype>(end - from, 0));
        forEachSpan(from, end, [&](qsizetype, QByteArrayView span) {
            bytes += span;
            return true;
        });
        return bytes;
    }

    // The byte at offset at, below size().
    char at(qsizetype at) const
    {
        const qsizetype i = pieceOf(at);
        return piece(i).at(at - m_starts.at(i));
    }

    // The first offset of c from from on, below end; -1 when there is none.
    qsizetype indexOf(char c, qsizetype from, qsizetype end) const
    {
        qsizetype found = -1;
        forEachSpan(from, end, [&](qsizetype start, QByteArrayView span) {
            const qsizetype at = span.indexOf(c);
            if (at >= 0)
                found = start + at;
            return at < 0;
        });
        return found;
    }

    // The offset of the first 0 byte; -1 when there is none. Packed pieces
    // hold none (see QMugenOutlineText::packed).
    qsizetype firstZero() const
    {
        for (qsizetype i = 0; i < m_pieces.size(); ++i) {
            if (m_pieces.at(i).isPacked())
                continue;
            const qsizetype at = QByteArrayView(m_pieces.at(i).bytes()).indexOf('\0');
            if (at >= 0)
                return m_starts.at(i) + at;
        }
        return -1;
    }

    // The bytes from from to end, both at line starts or the text's end, in
    // UTF-16. A byte order mark stays a character, as the tokenizer reads it.
    QString decoded(qsizetype from, qsizetype end) const
    {
        // No character takes more UTF-16 units than UTF-8 bytes.
        QString text(std::max<qsizetype>(end - from, 0), Qt::Uninitialized);
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QChar *out = text.data();
        forEachSpan(from, end, [&](qsizetype, QByteArrayView span) {
            out = decoder.appendToBuffer(out, span);
            return true;
        });
        text.truncate(out - text.constData());
        return text;
    }

    // The piece that holds offset at (the last piece for the end).
    qsizetype pieceOf(qsizetype at) const
    {
        return qsizetype(std::upper_bound(m_starts.cbegin(), m_starts.cend() - 1, at) - m_starts.cbegin()) - 1;
    }

private:
    // Calls visit(offset, span) for each piece's share of the bytes from from
    // to end, in order, while it returns true.
    template <typename Visit>
    void forEachSpan(qsizetype from, qsizetype end, Visit visit) const
    {
        if (from >= end)
            return;
        for (qsizetype i = pieceOf(from); i < m_pieces.size() && m_starts.at(i) < end; ++i) {
            const qsizetype first = std::max<qsizetype>(from - m_starts.at(i), 0);
            const qsizetype last = std::min(end - m_starts.at(i), m_pieces.at(i).size());
            if (!visit(m_starts.at(i) + first, piece(i).sliced(first, last - first)))
                return;
        }
    }

    struct Unpacked
    {
        qsizetype index = -1;
        QByteArray bytes;
    };

    const QList<QMugenOutlinePiece> &m_pieces;
    QList<qsizetype> m_starts;
    mutable Unpacked m_unpacked[2];
    mutable qsizetype m_lastUsed = 0;
    mutable std::unique_ptr<libdeflate_decompressor, FreeDecompressor> m_decompressor;
    mutable bool m_failed = false;
};

// The blanks the tokenizer passes over between tokens.
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Where the piece of utf8 that starts at from ends: at the start of the
// first line from about PieceBytes on whose first character other than
// blanks opens a header, or at size.
qsizetype pieceEnd(const Utf8Run &utf8, qsizetype from, qsizetype size)
{
    qsizetype at = from + PieceBytes;
    while (at < size) {
        const qsizetype feed = utf8.indexOf('\n', at, size);
        if (feed < 0)
            return size;
        qsizetype first = feed + 1;
        while (first < size && blank(utf8.at(first)))
            ++first;
        if (first < size && utf8.at(first) == '[')
            return feed + 1;
        at = feed + 1;
    }
    return size;
}

} // namespace

// Reads a UTF-8 text a piece at a time, so that no more than a piece is ever
// held in UTF-16 besides it. The walk of the whole text stands on each
// piece's first header at its line start, as the walk of the piece does, and
// reads each piece the same: the lines are the same and the comment before
// that header is carried over. Only a string or a header without its ']'
// that goes on past a piece's end would read differently; then the text is
// read whole.
bool buildOutlineTrees(const QMugenOutlineText &text, QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot,
                       QMugenOutlineTexts *texts, int *uniqueCommands, bool pooled, bool *plainLines)
{
    if (plainLines)
        *plainLines = false;
    if (text.wide) {
        buildTrees(text.text, sectionRoot, varRoot, texts, uniqueCommands, pooled);
        return true;
    }
    const Utf8Run utf8(text.pieces);
    // What was read from a piece that could not be unpacked is dropped.
    const auto unread = [&]() {
        clearOutlineChildren(sectionRoot, varRoot, pooled);
        texts->clear();
        *uniqueCommands = 0;
        if (plainLines)
            *plainLines = false;
        return false;
    };
    // The tokenizer ends a text at its first U+0000, which UTF-8 keeps as a 0 byte.
    qsizetype size = utf8.firstZero();
    if (size < 0)
        size = utf8.size();
    {
        TreeBuilder builder(sectionRoot, varRoot, texts, pooled);
        qsizetype from = 0;
        int firstLine = 1;
        QString comment;
        bool carried = false;
        for (;;) {
            const qsizetype end = pieceEnd(utf8, from, size);
            const QString piece = utf8.decoded(from, end);
            LineWalker walk(piece, firstLine);
            walk.carried = carried;
            walk.carriedComment = comment;
            builder.read(walk);
            // A line feed inside a string is not counted as a new line.
            const int feeds = int(piece.count(QLatin1Char('\n')));
            const bool linesKept = !walk.headerRanOut && walk.tokens.line() == feeds + 1;
            if (end >= size) {
                *uniqueCommands = builder.uniqueCommands;
                if (plainLines)
                    *plainLines = linesKept && !builder.headerCrossedLine;
                return utf8.failed() ? unread() : true;
            }
            if (!linesKept)
                break;
            comment = walk.tokens.readTextTrimmed();
            carried = true;
            firstLine += feeds;
            from = end;
        }
    }
    clearOutlineChildren(sectionRoot, varRoot, pooled);
    texts->clear();
    buildTrees(utf8.decoded(0, size), sectionRoot, varRoot, texts, uniqueCommands, pooled);
    return utf8.failed() ? unread() : true;
}

// Frees the rows below both roots, back to the pools or to the heap; the
// roots stay, childless.
void clearOutlineChildren(QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot, bool pooled)
{
    if (pooled) {
        releaseOutlineChildren(sectionRoot);
        releaseVarChildren(varRoot);
        return;
    }
    // Iterative, so that a deep tree cannot exhaust the stack.
    QList<QMugenOutlineNode *> sections(sectionRoot->children.begin(), sectionRoot->children.end());
    sectionRoot->children.clear();
    while (!sections.isEmpty()) {
        QMugenOutlineNode *node = sections.takeLast();
        sections.append(QList<QMugenOutlineNode *>(node->children.begin(), node->children.end()));
        delete node;
    }
    QList<QMugenVarNode *> vars = std::exchange(varRoot->children, {});
    while (!vars.isEmpty()) {
        QMugenVarNode *node = vars.takeLast();
        vars.append(node->children);
        delete node;
    }
}

namespace {

// The UTF-16 units of a document's raw text encoded into one piece at a time.
constexpr qsizetype PackUnits = 32 * 1024;

// Encodes runs of whole lines into pieces of about CopyBytes, noting the
// document positions each covers.
class PieceWriter
{
public:
    explicit PieceWriter(qsizetype start)
        : m_start(start)
        , m_at(start)
    {
    }

    // Adds text, then a line feed when feed is set, covering length document
    // positions. False when text holds a lone surrogate, which UTF-8 cannot.
    bool add(QStringView text, qsizetype length, bool feed)
    {
        const qsizetype room = m_encoder.requiredSpace(text.size()) + 1;
        if (m_used + room > m_piece.size()) {
            close();
            m_piece = QByteArray(std::max(CopyBytes, room), Qt::Uninitialized);
        }
        char *start = m_piece.data();
        char *end = m_encoder.appendToBuffer(start + m_used, text);
        if (m_encoder.hasError())
            return false;
        if (feed)
            *end++ = '\n';
        m_used = end - start;
        m_at += length;
        return true;
    }

    QList<QMugenOutlineCopy::Piece> finish()
    {
        close();
        return std::move(m_pieces);
    }

private:
    void close()
    {
        if (m_at == m_start)
            return;
        m_piece.truncate(m_used);
        m_piece.squeeze();
        m_pieces.append({m_start, m_at, QMugenOutlinePiece(std::exchange(m_piece, QByteArray())), false});
        m_start = m_at;
        m_used = 0;
    }

    QStringEncoder m_encoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    QList<QMugenOutlineCopy::Piece> m_pieces;
    QByteArray m_piece;
    qsizetype m_used = 0;
    qsizetype m_start;
    qsizetype m_at;
};

// The UTF-8 text of pieces for the outline; empty pieces are left out.
QMugenOutlineText outlineText(const QList<QMugenOutlineCopy::Piece> &pieces)
{
    QMugenOutlineText copy;
    qsizetype bytes = 0;
    for (const QMugenOutlineCopy::Piece &piece : pieces) {
        if (piece.utf8.size() == 0)
            continue;
        bytes += piece.utf8.size();
        copy.pieces.append(piece.utf8);
    }
    copy.empty = bytes == 0;
    return copy;
}

// Whether the pieces take more room in UTF-8 than their text would in
// UTF-16 (characters beyond U+07FF without much ASCII among them).
bool largerThanWide(const QList<QMugenOutlineCopy::Piece> &pieces)
{
    if (pieces.isEmpty())
        return false;
    qsizetype bytes = 0;
    for (const QMugenOutlineCopy::Piece &piece : pieces)
        bytes += piece.utf8.size();
    // The document's last position ends its text without a character of its own.
    const qsizetype units = pieces.last().end - pieces.first().start - 1;
    return bytes > 2 * units;
}

bool opensWithByteOrderMark(const QList<QMugenOutlineCopy::Piece> &pieces)
{
    for (const QMugenOutlineCopy::Piece &piece : pieces) {
        // A piece that opens with one is not packed.
        if (piece.utf8.size() != 0)
            return !piece.utf8.isPacked() && piece.utf8.bytes().startsWith("\xEF\xBB\xBF");
    }
    return false;
}

bool wordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

QByteArray lowerAscii(QByteArrayView word)
{
    QByteArray lower = word.toByteArray();
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

// Whether a line of a state's section changed from before to after leaves
// the outline as it was. The outline takes from such a line only whether it
// opens with a key, the key's word, the value of a few keys (the type, the
// variables a setter sets) and variable assignments; a line reaches others
// only through brackets and quotes, and through a comment that no '=' stands
// before (it can become the next header's). Both must open with the same
// word followed by the same blank or '=', then '=' after blanks, the word
// none of those keys, and hold none of those characters or assignments
// before a comment.
bool changeKeepsOutline(QByteArrayView before, QByteArrayView after)
{
    for (const QByteArrayView line : {before, after}) {
        bool comment = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char c = line.at(i);
            // A 0 ends the text for the tokenizer.
            if (uchar(c) < 0x20 && c != '\t' && c != '\r')
                return false;
            comment = comment || c == ';';
            if (comment)
                continue;
            if (c == '[' || c == ']' || c == '"')
                return false;
            if (c == ':' && i + 1 < line.size() && line.at(i + 1) == '=')
                return false;
        }
    }
    qsizetype start = 0;
    while (start < before.size() && blank(before.at(start)))
        ++start;
    if (start == before.size() || !wordCharacter(before.at(start)) || (before.at(start) >= '0' && before.at(start) <= '9'))
        return false;
    qsizetype end = start;
    while (end < before.size() && wordCharacter(before.at(end)))
        ++end;
    if (end == before.size() || !(blank(before.at(end)) || before.at(end) == '='))
        return false;
    // The same first token, its end included, on both, then '='.
    if (after.size() <= end || after.first(end + 1) != before.first(end + 1))
        return false;
    for (const QByteArrayView line : {before, after}) {
        qsizetype at = end;
        while (at < line.size() && blank(line.at(at)))
            ++at;
        if (at == line.size() || line.at(at) != '=')
            return false;
    }
    static const char *const read[] = {"type", "var", "fvar", "v", "fv", "first", "last", "fvalue"};
    const QByteArray key = lowerAscii(before.sliced(start, end - start));
    for (const char *word : read) {
        if (key == word)
            return false;
    }
    return true;
}

// Whether the bytes of run before offset to (at a line start) end in a
// section of states, as the last line of them that opens with '[' says:
// "[State ...]" or "[Statedef ...]". False when no such line is found
// within a reach, or when that line's first word is read otherwise.
bool inStateSection(const Utf8Run &run, qsizetype to)
{
    constexpr qsizetype Reach = 256 * 1024;
    qsizetype scanned = 0;
    if (to <= 0)
        return false;
    // Piece by piece from the last: no line crosses from one to another.
    for (qsizetype k = run.pieceOf(to - 1); k >= 0; --k) {
        const QByteArrayView whole = run.piece(k);
        const QByteArrayView chunk = whole.first(std::min(whole.size(), to - run.start(k)));
        qsizetype end = chunk.size();
        while (end > 0) {
            // The line [begin, lineEnd), its line feed left out.
            const qsizetype lineEnd = chunk.at(end - 1) == '\n' ? end - 1 : end;
            qsizetype begin = lineEnd;
            while (begin > 0 && chunk.at(begin - 1) != '\n')
                --begin;
            scanned += end - begin;
            if (scanned > Reach)
                return false;
            qsizetype at = begin;
            while (at < lineEnd && blank(chunk.at(at)))
                ++at;
            if (at < lineEnd && chunk.at(at) == '[') {
                ++at;
                while (at < lineEnd && blank(chunk.at(at)))
                    ++at;
                const qsizetype word = at;
                while (at < lineEnd && wordCharacter(chunk.at(at)))
                    ++at;
                if (at == word || at == lineEnd || !(blank(chunk.at(at)) || chunk.at(at) == ']'))
                    return false;
                const QByteArray first = lowerAscii(chunk.sliced(word, at - word));
                return first == "state" || first == "statedef";
            }
            end = begin;
        }
    }
    return false;
}

// The number of bytes two texts share at their starts (fromEnd false) or
// ends. Pieces both hold (a text kept between readings shares the pieces no
// edit reached) are passed over whole, the rest compared a span at a time.
qsizetype sharedBytes(const Utf8Run &a, const Utf8Run &b, bool fromEnd)
{
    const qsizetype na = a.pieces().size();
    const qsizetype nb = b.pieces().size();
    // The index of the piece i counted from the chosen end.
    const auto indexOf = [fromEnd](qsizetype n, qsizetype i) { return fromEnd ? n - 1 - i : i; };
    qsizetype shared = 0;
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype usedA = 0;
    qsizetype usedB = 0;
    while (i < na && j < nb) {
        const QMugenOutlinePiece &pieceA = a.pieces().at(indexOf(na, i));
        if (usedA == 0 && usedB == 0 && pieceA.sameAs(b.pieces().at(indexOf(nb, j)))) {
            shared += pieceA.size();
            ++i;
            ++j;
            continue;
        }
        const QByteArrayView wholeA = a.piece(indexOf(na, i));
        const QByteArrayView wholeB = b.piece(indexOf(nb, j));
        // What is left of each piece on the side not yet compared.
        const QByteArrayView restA = fromEnd ? wholeA.first(wholeA.size() - usedA) : wholeA.sliced(usedA);
        const QByteArrayView restB = fromEnd ? wholeB.first(wholeB.size() - usedB) : wholeB.sliced(usedB);
        const qsizetype n = std::min(restA.size(), restB.size());
        const QByteArrayView spanA = fromEnd ? restA.last(n) : restA.first(n);
        const QByteArrayView spanB = fromEnd ? restB.last(n) : restB.first(n);
        if (spanA != spanB) {
            qsizetype k = 0;
            while (fromEnd ? spanA.at(n - 1 - k) == spanB.at(n - 1 - k) : spanA.at(k) == spanB.at(k))
                ++k;
            return shared + k;
        }
        shared += n;
        usedA += n;
        usedB += n;
        if (usedA == wholeA.size()) {
            ++i;
            usedA = 0;
        }
        if (usedB == wholeB.size()) {
            ++j;
            usedB = 0;
        }
    }
    return shared;
}

// The lines of a run of whole lines, each without its line feed.
QList<QByteArrayView> linesOf(QByteArrayView run)
{
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    while (from <= run.size()) {
        const qsizetype feed = run.indexOf('\n', from);
        const qsizetype end = feed < 0 ? run.size() : feed;
        lines.append(run.sliced(from, end - from));
        if (feed < 0)
            break;
        from = end + 1;
    }
    return lines;
}

// Whether after holds the lines before held, each in its place, but for
// changes that keep the outline (see changeKeepsOutline), each in a state's
// section. unpacked is set false when a packed piece of either could not be
// unpacked; the answer is false then.
bool keepsOutline(const QList<QMugenOutlinePiece> &beforePieces, const QList<QMugenOutlinePiece> &afterPieces,
                  bool *unpacked)
{
    const Utf8Run before(beforePieces);
    const Utf8Run after(afterPieces);
    const auto keeps = [&]() {
        const qsizetype head = sharedBytes(before, after, false);
        if (head == before.size() && head == after.size())
            return true;
        const qsizetype tail = std::min(sharedBytes(before, after, true), std::min(before.size(), after.size()) - head);
        // The changed bytes widened to whole lines: from the start of the line
        // that holds the first, to the end of the line that holds the last.
        qsizetype from = head;
        while (from > 0 && after.at(from - 1) != '\n')
            --from;
        qsizetype beforeEnd = before.size() - tail;
        while (beforeEnd < before.size() && before.at(beforeEnd) != '\n')
            ++beforeEnd;
        const qsizetype afterEnd = after.size() - (before.size() - beforeEnd);
        const QByteArray old = before.mid(from, beforeEnd);
        const QByteArray now = after.mid(from, afterEnd);
        const QList<QByteArrayView> oldLines = linesOf(old);
        const QList<QByteArrayView> newLines = linesOf(now);
        if (oldLines.size() != newLines.size())
            return false;
        for (qsizetype i = 0; i < newLines.size(); ++i) {
            if (oldLines.at(i) == newLines.at(i))
                continue;
            if (!changeKeepsOutline(oldLines.at(i), newLines.at(i)))
                return false;
            if (!inStateSection(after, from + (newLines.at(i).data() - now.constData())))
                return false;
        }
        return true;
    };
    const bool kept = keeps();
    *unpacked = !before.failed() && !after.failed();
    return kept && *unpacked;
}

} // namespace

QMugenOutlineText QMugenOutlineCopy::readWhole(const QTextDocument &document, QList<Piece> *pieces)
{
    pieces->clear();
    QString text = QSyntaxHierarchy::documentText(document);
    // The tokenizer reads a byte order mark at the start as a character of
    // its own, which the UTF-8 reading would have to put back.
    if (text.startsWith(QChar::ByteOrderMark))
        return QMugenOutlineText::of(text);
    const qsizetype size = text.size();
    PieceWriter writer(0);
    for (qsizetype from = 0; from < size;) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), std::min(size - 1, from + PackUnits - 1));
        end = end < 0 ? size : end + 1;
        // The document's last position, after its last line, has no character.
        const qsizetype length = end - from + (end == size ? 1 : 0);
        if (!writer.add(QStringView(text).mid(from, end - from), length, false))
            return QMugenOutlineText::of(text);
        from = end;
    }
    QList<Piece> read = writer.finish();
    if (largerThanWide(read))
        return QMugenOutlineText::of(text);
    text = QString();
    *pieces = std::move(read);
    return outlineText(*pieces);
}

QMugenOutlineText QMugenOutlineText::of(const QTextDocument &document)
{
    QList<QMugenOutlineCopy::Piece> pieces;
    return QMugenOutlineCopy::readWhole(document, &pieces);
}

QByteArray QMugenOutlinePiece::utf8(bool *ok) const
{
    if (ok)
        *ok = true;
    if (!m_packed)
        return m_bytes;
    const std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(libdeflate_alloc_decompressor());
    QByteArray plain(m_size, Qt::Uninitialized);
    if (unpack(decompressor.get(), *this, plain.data()))
        return plain;
    if (ok)
        *ok = false;
    return QByteArray();
}

// Packs the pieces of a text one after the other.
class QMugenOutlinePacker
{
public:
    // The fastest of libdeflate's levels: the next ones save a few percent
    // more of the room at up to twice the time.
    static constexpr int Level = 1;

    QMugenOutlinePacker()
        : m_compressor(libdeflate_alloc_compressor(Level))
    {
    }

    // See QMugenOutlineText::packed.
    QMugenOutlinePiece packed(const QMugenOutlinePiece &piece, qsizetype minBytes)
    {
        const QByteArray &plain = piece.m_bytes;
        if (!m_compressor || piece.m_packed || piece.m_size < std::max<qsizetype>(minBytes, 1)
            || plain.startsWith("\xEF\xBB\xBF") || plain.contains('\0'))
            return piece;
        const size_t bound = libdeflate_deflate_compress_bound(m_compressor.get(), size_t(plain.size()));
        if (m_buffer.size() < qsizetype(bound))
            m_buffer.resize(qsizetype(bound));
        // 0 when it does not fit the room given.
        const size_t bytes = libdeflate_deflate_compress(m_compressor.get(), plain.constData(), size_t(plain.size()),
                                                         m_buffer.data(), size_t(m_buffer.size()));
        if (bytes == 0 || qsizetype(bytes) > plain.size() / 4 * 3)
            return piece;
        QMugenOutlinePiece packed;
        packed.m_bytes = QByteArray(m_buffer.constData(), qsizetype(bytes));
        packed.m_size = piece.m_size;
        packed.m_packed = true;
        return packed;
    }

private:
    std::unique_ptr<libdeflate_compressor, FreeCompressor> m_compressor;
    QByteArray m_buffer;
};

QMugenOutlineText QMugenOutlineText::packed(qsizetype minBytes) const
{
    QMugenOutlineText text = *this;
    if (wide)
        return text;
    QMugenOutlinePacker packer;
    for (QMugenOutlinePiece &piece : text.pieces)
        piece = packer.packed(piece, minBytes);
    return text;
}

QMugenOutlineCopy::QMugenOutlineCopy() = default;

QMugenOutlineCopy::~QMugenOutlineCopy()
{
    clear();
}

void QMugenOutlineCopy::clear()
{
    QObject::disconnect(m_connection);
    QObject::disconnect(m_changedConnection);
    m_connection = {};
    m_changedConnection = {};
    m_placed = false;
    m_document = nullptr;
    m_pieces.clear();
}

void QMugenOutlineCopy::takePacked(const QMugenOutlineText &plain, const QMugenOutlineText &packed)
{
    if (plain.wide || packed.wide || plain.pieces.size() != packed.pieces.size() || m_pieces.isEmpty())
        return;
    // plain keeps the bytes of its pieces alive: no other bytes can stand
    // where they do.
    QHash<const char *, QMugenOutlinePiece> packedOf;
    for (qsizetype i = 0; i < plain.pieces.size(); ++i) {
        const QMugenOutlinePiece &piece = plain.pieces.at(i);
        if (!piece.isPacked() && packed.pieces.at(i).isPacked() && packed.pieces.at(i).size() == piece.size())
            packedOf.insert(piece.bytes().constData(), packed.pieces.at(i));
    }
    if (packedOf.isEmpty())
        return;
    for (Piece &piece : m_pieces) {
        if (piece.utf8.isPacked() || piece.utf8.size() == 0)
            continue;
        const auto found = packedOf.constFind(piece.utf8.bytes().constData());
        if (found != packedOf.constEnd() && found->size() == piece.utf8.size())
            piece.utf8 = *found;
    }
}

QMugenOutlineText QMugenOutlineCopy::of(const QTextDocument &document, bool *outlineSame)
{
    if (outlineSame)
        *outlineSame = false;
    if (m_document != &document) {
        clear();
        m_document = const_cast<QTextDocument *>(&document);
        m_connection = QObject::connect(&document, &QTextDocument::contentsChange, &document,
                                        [this](int position, int removed, int added) {
                                            changed(position, removed, added);
                                        });
        // A document without a layout reports no places of its edits, only
        // that it changed: then nothing kept can be trusted.
        m_changedConnection = QObject::connect(&document, &QTextDocument::contentsChanged, &document, [this]() {
            if (!std::exchange(m_placed, false))
                m_pieces.clear();
        });
    } else {
        // The text before, to tell what the edits changed (its unchanged
        // pieces are shared with the text after).
        QList<QMugenOutlinePiece> before;
        if (outlineSame) {
            before.reserve(m_pieces.size());
            for (const Piece &piece : std::as_const(m_pieces))
                before.append(piece.utf8);
        }
        QMugenOutlineText text;
        if (refresh(document) && !opensWithByteOrderMark(m_pieces) && !largerThanWide(m_pieces))
            text = outlineText(m_pieces);
        else
            text = readWhole(document, &m_pieces);
        if (outlineSame && !text.wide && !before.isEmpty() && !m_pieces.isEmpty()) {
            bool unpacked = true;
            *outlineSame = keepsOutline(before, text.pieces, &unpacked);
            // A piece kept that cannot be unpacked is read again, with the rest.
            if (!unpacked)
                text = readWhole(document, &m_pieces);
        }
        return text;
    }
    // A text held wide is not kept: it is read whole each time.
    return readWhole(document, &m_pieces);
}

void QMugenOutlineCopy::changed(int position, int removed, int added)
{
    m_placed = true;
    if (m_pieces.isEmpty())
        return;
    const qsizetype reach = qsizetype(position) + removed;
    if (position < 0 || removed < 0 || added < 0 || reach > m_pieces.last().end) {
        m_pieces.clear();
        return;
    }
    // The piece that holds the edit's start and those the removed text
    // reached, up to the one after it (whose first line an edit joins to
    // the line before), are read again; their run keeps its start and ends
    // where the end of its last piece went. The pieces after move.
    const qsizetype delta = qsizetype(added) - removed;
    for (Piece &piece : m_pieces) {
        if (piece.end <= position)
            continue;
        if (piece.start <= reach) {
            piece.dirty = true;
        } else {
            piece.start += delta;
        }
        piece.end += delta;
    }
}

bool QMugenOutlineCopy::refresh(const QTextDocument &document)
{
    if (m_pieces.isEmpty() || m_pieces.last().end != document.characterCount())
        return false;
    // Lines are read one by one at several times the cost of the whole
    // text at once: past a share of the text, the whole is read.
    qsizetype dirty = 0;
    for (const Piece &piece : std::as_const(m_pieces)) {
        if (piece.dirty)
            dirty += piece.end - piece.start;
    }
    if (dirty > m_pieces.last().end / 4)
        return false;
    QList<Piece> fresh;
    fresh.reserve(m_pieces.size());
    for (qsizetype i = 0; i < m_pieces.size();) {
        if (!m_pieces.at(i).dirty) {
            fresh.append(std::move(m_pieces[i]));
            ++i;
            continue;
        }
        qsizetype last = i;
        while (last + 1 < m_pieces.size() && m_pieces.at(last + 1).dirty)
            ++last;
        const qsizetype start = m_pieces.at(i).start;
        const qsizetype end = m_pieces.at(last).end;
        QTextBlock block = document.findBlock(int(start));
        if (end <= start || !block.isValid() || block.position() != start)
            return false;
        // Blocks are read in order with their text: no position is looked
        // up anew and no cursor moved (which would lay the line out).
        PieceWriter writer(start);
        qsizetype at = start;
        while (at < end && block.isValid()) {
            const QTextBlock next = block.next();
            if (!writer.add(block.text(), block.length(), next.isValid()))
                return false;
            at += block.length();
            block = next;
        }
        if (at != end)
            return false;
        fresh.append(writer.finish());
        i = last + 1;
    }
    m_pieces = std::move(fresh);
    return true;
}
